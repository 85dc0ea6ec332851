// Writing a whole image file so that the old one is replaced in one step.
#ifndef TAMARO_ROMFILEWRITER_H
#define TAMARO_ROMFILEWRITER_H

#include "Tamaro.h"

#include <cstdint>
#include <string>

namespace tamaro {

// Writes an image to a file through a temporary file beside it: the new bytes
// go to a fresh file in the same folder, are flushed to disk, and one rename
// then puts that file in place of the old one. On Linux the fresh file has no
// name until its bytes are on disk, so a process killed half way leaves
// nothing behind; where the file system cannot make such a file it gets a
// unique name from the start. A symbolic link is written through to the file
// it names; the old file's permission bits, extended attributes and access
// control lists (and, where we may, its owner) are carried over.
//
// Where the folder takes no new file, or the old file cannot be renamed over
// (it is a mount point of its own, or another user's file in a sticky
// folder), but the file itself is writable, the file is rewritten in place:
// the new length is reserved on disk first, the bytes are written over the
// old ones, and the file is then cut to the new length.
class RomFileWriter
{
public:
    // Writes count bytes from data to path (NUL-terminated, never null).
    // SaveOk: every byte is on disk under that name.
    // SaveOpenFailed: the file cannot be created or is not ours to write (it
    //   is read-only, a folder, a device, or its folder is missing); nothing
    //   was touched.
    // SaveWriteFailed: writing, flushing or replacing failed; the old file is
    //   left as it was and no temporary file remains. A file rewritten in
    //   place is left as it was when there is no room for the new bytes; only
    //   a failure after its first byte was written leaves it partly new.
    static TamaroSaveStatus save(const char *path, const void *data, std::uint64_t count);

    RomFileWriter(const RomFileWriter &) = delete;
    RomFileWriter &operator=(const RomFileWriter &) = delete;

private:
    RomFileWriter() = default;
    // Closes the file still open and removes a temporary file left behind.
    ~RomFileWriter();

    TamaroSaveStatus run(const char *path, const void *data, std::uint64_t count);
    bool createTemporary(const std::string &folder, const std::string &name);
    TamaroSaveStatus writeInPlace(const void *data, std::uint64_t count);
    bool writeAll(const void *data, std::uint64_t count);
    bool flushAndClose();
#ifndef _WIN32
    bool openUnnamed(const std::string &folder);
    void takeOverOwnerAndMode();
    bool nameTemporary(const std::string &folder, const std::string &name);
    bool reserve(std::uint64_t count);
    bool flush();
    bool closeFile();
#endif

    std::string m_target;    // the file to replace, links resolved
    std::string m_temporary; // the temporary file while it exists under its own name
    bool m_exists = false;   // whether the target existed before
#ifdef _WIN32
    void *m_handle = nullptr;
    unsigned long m_attributes = 0; // the old file's attributes
#else
    int m_fd = -1;
    bool m_unnamed = false;   // the temporary file has no name yet
    unsigned int m_mode = 0;  // the old file's permission bits
    unsigned int m_owner = 0; // its owner and group
    unsigned int m_group = 0;
#endif
};

} // namespace tamaro

#endif
