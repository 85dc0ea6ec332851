/*
 * Tamaro: reading, writing and checksumming Virtual Boy ROM images.
 *
 * Every export has C linkage and is bound by name at run time. The library keeps
 * no state between calls, raises nothing across this boundary (no C++
 * exception leaves an export: memory that cannot be had inside one gives its
 * failure result, LoadOpenFailed or SaveOpenFailed, null or -1) and reports
 * every outcome as a status or a result value.
 *
 * Only SaveVbRom writes files, and only it can meet the process's file-size
 * limit (RLIMIT_FSIZE) and with it SIGXFSZ; the other exports never raise
 * that signal (see SaveVbRom). Buffers belong to the caller and are
 * only borrowed for the length of one call, except the byte strings that
 * LoadVbRom2 and GetVbRomChecksum return, which the caller releases with
 * FreeVbRomString.
 */
#ifndef TAMARO_H
#define TAMARO_H

#include <stdint.h>

#ifdef _WIN32
#  include <windows.h>
#  include <oleauto.h>
#  ifdef TAMARO_BUILDING_LIBRARY
#    define TAMARO_API __declspec(dllexport)
#  else
#    define TAMARO_API __declspec(dllimport)
#  endif
#  define TAMARO_CALL __stdcall
#else
#  define TAMARO_API __attribute__((visibility("default")))
#  define TAMARO_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Statuses --------------------------------------------------------- */

/* Result of LoadVbRom, and what LoadVbRom2 stores in its status. */
typedef int16_t TamaroLoadStatus;
enum {
    LoadOk = 0,          /* read, and it looks like a Virtual Boy image */
    LoadOpenFailed = 1,  /* cannot be opened, or is not a regular file */
    LoadEmpty = 2,       /* zero bytes long, or missing in a folder that exists */
    LoadTooSmall = 3,    /* 1 to 544 bytes: too short to hold a header */
    LoadReadFailed = 4,  /* an input/output error, or too long for the caller's buffer */
    LoadBadReserved = 5  /* one of the first four reserved header bytes is not zero */
};

/* Result of SaveVbRom. */
typedef int16_t TamaroSaveStatus;
enum {
    SaveOk = 0,          /* every byte was written and flushed */
    SaveOpenFailed = 1,  /* the file cannot be created or opened for writing */
    SaveWriteFailed = 2  /* writing, flushing or replacing the file failed */
};

/* ---- Sizes -------------------------------------------------------------- */

/* The largest image LoadVbRom writes into a caller's buffer: 32 Mbit. */
#define TAMARO_ROM_CAPACITY 0x400000
/* The 32-byte header starts this many bytes (544) before the end of the image,
 * so 512 bytes of the image follow its last byte. */
#define TAMARO_HEADER_FROM_END 0x220
/* Bytes in the header. */
#define TAMARO_HEADER_SIZE 32
/* Where each header field starts, counted from the first header byte. Each
 * field runs up to the next one: the title has 20 bytes, the reserved bytes 5
 * (the loaders require the first four to be zero), the manufacturer ID 2, the
 * ROM ID 4 and the version 1. */
#define TAMARO_HEADER_TITLE 0
#define TAMARO_HEADER_RESERVED 20
#define TAMARO_HEADER_MANUFACTURER_ID 25
#define TAMARO_HEADER_ROM_ID 27
#define TAMARO_HEADER_VERSION 31
/* Words in a display picture buffer: one per pixel of a 384 x 224 screen. */
#define TAMARO_PICTURE_WORDS 86016

/* ---- Byte strings --------------------------------------------------------- */

/*
 * A byte string made by the library. On Windows it is an OLE Automation BSTR
 * made with SysAllocStringByteLen. Elsewhere the pointer addresses the first
 * data byte; a 32-bit unsigned length lies in the four bytes in front of it, and a
 * NUL follows the last data byte. Release it with FreeVbRomString.
 */
#ifdef _WIN32
typedef BSTR TamaroByteString;
#else
typedef char *TamaroByteString;
#endif

/* Number of data bytes in a byte string made by the library; 0 for null. */
TAMARO_API uint32_t TAMARO_CALL VbRomStringLength(TamaroByteString string);

/* Releases a byte string made by the library. Null is allowed and does nothing. */
TAMARO_API void TAMARO_CALL FreeVbRomString(TamaroByteString string);

/* ---- File access ------------------------------------------------------------ */

/*
 * The reason a load or save failed: outside Windows, errno on return from a
 * failed LoadVbRom, LoadVbRom2 or SaveVbRom holds the error of the system call
 * that failed (ENOENT for a missing file or folder, EACCES, EROFS, ENOSPC,
 * EIO and the like), nothing the library did after it. Where the library
 * itself refused, errno is EISDIR for a folder (or a path ending in a
 * separator, for SaveVbRom), ENOTDIR for a folder part that is a file, EINVAL
 * for another file that is not a regular file and for arguments refused,
 * ELOOP for a loop of symbolic links, EFBIG for a file too long for the
 * buffer, ENOMEM for memory that cannot be had, and 0 where the file's own
 * contents are refused (LoadEmpty for a zero-byte file, LoadTooSmall,
 * LoadBadReserved, and a file that shrank while it was read). After success
 * errno is unspecified.
 */

/*
 * Reads the file at path (NUL-terminated, in the platform's file-name encoding)
 * into buffer, which must have room for TAMARO_ROM_CAPACITY bytes. On success
 * *length receives the file length and the result is LoadOk. On every failure
 * *length is 1 and buffer[0] is 0 (other bytes may hold what was read: a file
 * refused with LoadBadReserved is in the buffer from byte 1 on).
 *
 * Never creates a file and never waits on one that is not a regular file:
 * - LoadOpenFailed: path is null, names a folder, a device, a FIFO or a file
 *   in a folder that does not exist, or cannot be opened; a null buffer or
 *   length also gives it (nothing is written through a null pointer). Also
 *   memory that cannot be had.
 * - LoadEmpty: the file has zero bytes, or does not exist in a folder that does.
 * - LoadTooSmall: 1 to 544 bytes.
 * - LoadReadFailed: an input/output error; a file that ends before the length
 *   measured at opening (it shrank while being read); or a file longer than
 *   TAMARO_ROM_CAPACITY, refused before any byte but buffer[0] is written.
 * - LoadBadReserved: one of the bytes length - 524 to length - 521 is not zero.
 */
TAMARO_API TamaroLoadStatus TAMARO_CALL LoadVbRom(const char *path, uint8_t *buffer, int32_t *length);

/*
 * Like LoadVbRom, without a caller buffer and without TAMARO_ROM_CAPACITY as a
 * limit: returns a new byte string holding exactly the file's bytes (its
 * VbRomStringLength is the file length), or null on every failure. *status
 * receives the load status, with the same meanings as for LoadVbRom except that
 * LoadReadFailed also stands for a file longer than 0x7FFFFFFF bytes or no
 * memory for the string (no memory before the file is opened gives
 * LoadOpenFailed, as for LoadVbRom). A null status gives null and reads nothing.
 */
TAMARO_API TamaroByteString TAMARO_CALL LoadVbRom2(const char *path, TamaroLoadStatus *status);

/*
 * Writes bytes 0 to length - 1 of buffer to path. The new bytes go to a
 * temporary file in the same folder, which is flushed to disk and then renamed
 * over the old file, so the old file is replaced only once the new contents are
 * completely on disk. On Linux the temporary file has no name until its bytes
 * are flushed, so a process killed during a save leaves no file behind (where
 * the file system cannot make a file without a name, it is named
 * ".<name>.XXXXXX" from the start). A symbolic link is written through to the
 * file it names and stays a link; an existing file keeps its permission bits,
 * its extended attributes and access control lists (those the file system and
 * our rights let us copy; one that cannot be copied does not fail the save),
 * and its owner where we may set it; a new one gets the usual permission bits
 * for a new file (0666 less the umask). The new file is a new file: other hard
 * links to the old one keep the old bytes.
 * - SaveOk: every byte was written and flushed.
 * - SaveOpenFailed: path is null, its folder does not exist, the file cannot be
 *   created, or it exists but is read-only for us, a folder, or not a regular
 *   file. Nothing is touched. Also memory that cannot be had.
 * - SaveWriteFailed: writing, flushing, closing or replacing failed; the old
 *   file is left byte for byte as it was and no temporary file remains. Also a
 *   negative length, or a null buffer with a positive length: nothing is
 *   touched then.
 * Where the folder takes no new file, or the old file cannot be renamed over
 * (it is a mount point of its own, or another user's file in a sticky
 * folder), but the file itself is writable, it is rewritten in place: the same
 * file, so its hard links see the new bytes too. The new length is reserved on
 * disk first (where the file system cannot reserve, its free space is
 * checked), so a disk without room, or a file-size limit below the new length,
 * gives SaveWriteFailed with the old file byte for byte as it was; only a
 * failure after the first byte was written may leave it partly new.
 *
 * A write past the process's file-size limit (RLIMIT_FSIZE) raises SIGXFSZ,
 * which ends the process unless the host ignores or handles that signal; the
 * library does not change signal dispositions. With SIGXFSZ ignored such a
 * write gives SaveWriteFailed and, through the temporary file, leaves the old
 * file as it was. Rewriting in place checks the limit before it writes and so
 * never raises SIGXFSZ.
 */
TAMARO_API TamaroSaveStatus TAMARO_CALL SaveVbRom(const char *path, const uint8_t *buffer, int32_t length);

/* ---- Checksum ------------------------------------------------------------------- */

/*
 * The identification checksum of an image held in memory: 8 upper-case hex
 * digits in a new byte string (null only when memory cannot be had). The low 8
 * bits of flag select whether the 32 header bytes count (nonzero) or are left
 * out (zero). A length of 0 or less, or null data, gives "00000000". Reads
 * data[0 .. length - 1] only and never writes to it; safe to call from any
 * number of threads at once.
 *
 * The value: every block of 0x80000 bytes gets a sum of 0x80000 byte reads; a
 * shorter last block is read round and round from its own start until 0x80000
 * reads are done. With the header left out, reads of the 32 bytes that start
 * TAMARO_HEADER_FROM_END bytes before the end add nothing, on every round. The
 * first eight block sums that are not zero are added up.
 */
TAMARO_API TamaroByteString TAMARO_CALL GetVbRomChecksum(const uint8_t *data, int32_t length, int32_t flag);

/* ---- Tiles and display ---------------------------------------------------------------- */

/*
 * Reverses the bits within each half of every byte of buffer[0 .. length - 1],
 * in place (bit 7 <-> 4, 6 <-> 5, 3 <-> 0, 2 <-> 1): 0x80 becomes 0x10, 0x12
 * becomes 0x84. Doing it twice restores the bytes. A length of 0 or less, or a
 * null buffer, changes nothing.
 */
TAMARO_API void TAMARO_CALL FlipVbRomTiles(uint8_t *buffer, int32_t length);

#ifdef _WIN32
typedef SAFEARRAY TamaroPicture;
#else
/* The picture buffer of the display entry points: where to write, and how many
 * 32-bit words there is room for. On Windows it is a one-dimensional SAFEARRAY
 * of 4-byte elements. */
typedef struct TamaroPicture {
    uint32_t *data;
    int32_t words;
} TamaroPicture;
#endif

/*
 * With a nonzero twelfth argument, shows the message "At least it exists." with
 * an empty title and an OK button and returns the box's answer; otherwise shows
 * nothing and returns 0. Arguments 1 to 11 are not used.
 */
TAMARO_API int32_t TAMARO_CALL DisplayVbTiles32(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                                int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                                                int32_t a11, int32_t a12);

/*
 * Fill the first TAMARO_PICTURE_WORDS words of the caller's picture (passed by
 * reference: the address of a pointer to its descriptor) and return 0. A null
 * reference, descriptor or data pointer, or a picture with room for fewer than
 * TAMARO_PICTURE_WORDS words (on Windows: not one-dimensional, or elements not
 * 4 bytes wide), is refused: nothing is written and the result is -1.
 * DisplayVbTiles24 writes arguments 9, 8, 7 and 6 into every group of four
 * words; DisplayVbTiles16, 15, 8 and 4 are one entry point under four names
 * and write 0x00FF0000 (red) into every word. Arguments not named are not used.
 */
TAMARO_API int32_t TAMARO_CALL DisplayVbTiles24(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                                int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                                                int32_t a11, TamaroPicture **picture);
TAMARO_API int32_t TAMARO_CALL DisplayVbTiles16(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                                int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                                                int32_t a11, TamaroPicture **picture);
TAMARO_API int32_t TAMARO_CALL DisplayVbTiles15(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                                int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                                                int32_t a11, TamaroPicture **picture);
TAMARO_API int32_t TAMARO_CALL DisplayVbTiles8(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                               int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                                               int32_t a11, TamaroPicture **picture);
TAMARO_API int32_t TAMARO_CALL DisplayVbTiles4(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                               int32_t a6, int32_t a7, int32_t a8, int32_t a9, int32_t a10,
                                               int32_t a11, TamaroPicture **picture);

/*
 * Where DisplayVbTiles32 sends its message on platforms without MessageBoxA.
 * The hook receives the text and the title and returns the answer (1 for OK).
 * Without a hook (null, the start) the text goes to standard error as one line
 * and the answer is 1. A hook written in C++ that throws makes the answer 0;
 * the exception goes no further. May be set from any thread; Windows ignores it.
 */
typedef int32_t (*TamaroMessageHook)(const char *text, const char *title);
TAMARO_API void TAMARO_CALL SetVbMessageHook(TamaroMessageHook hook);

#ifdef __cplusplus
}
#endif

#endif /* TAMARO_H */
