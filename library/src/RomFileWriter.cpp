#include "RomFileWriter.h"

#include "RomFilePath.h"

#include <algorithm>
#include <cerrno>
#include <string>

#ifdef _WIN32
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/resource.h>
#  include <sys/stat.h>
#  include <sys/statvfs.h>
#  include <sys/xattr.h>
#  include <time.h>
#  include <unistd.h>

#  include <cstring>
#  include <vector>
#endif

namespace tamaro {

namespace {

// The most one write request hands over; the loop writes larger images in pieces.
constexpr std::uint64_t maxRequest = 1u << 30;

// The longest file name most file systems take, in bytes.
constexpr std::size_t maxNameLength = 255;

// Six letters or digits for a temporary name, different on each attempt and
// on each thread (the seed mixes the clock, the process and a stack address).
std::string randomSuffix(std::uint64_t seed)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // splitmix64
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    std::string suffix(6, 'A');
    for (char &c : suffix) {
        c = alphabet[z % (sizeof alphabet - 1)];
        z /= sizeof alphabet - 1;
    }
    return suffix;
}

// ".<name>." with name shortened, at a character boundary of UTF-8 text, so
// that six more letters still give a name the file system takes.
std::string temporaryPrefix(const std::string &name)
{
    std::string prefix = name;
    const std::size_t room = maxNameLength - 8; // the two dots and six letters
    if (prefix.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(prefix[cut]) & 0xC0) == 0x80)
            --cut;
        prefix.resize(cut);
    }
    return '.' + prefix + '.';
}

} // namespace

TamaroSaveStatus RomFileWriter::save(const char *path, const void *data, std::uint64_t count)
{
    RomFileWriter writer;
    return writer.run(path, data, count);
}

#ifdef _WIN32

namespace {

// The file that path names, when path is a symbolic link; otherwise path.
std::string resolveLink(const char *path)
{
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return path;
    char buffer[4 * MAX_PATH];
    const DWORD size = GetFinalPathNameByHandleA(handle, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    if (size == 0 || size >= sizeof buffer)
        return path;
    std::string target(buffer, size);
    if (target.rfind("\\\\?\\UNC\\", 0) == 0)
        return "\\\\" + target.substr(8);
    if (target.rfind("\\\\?\\", 0) == 0)
        return target.substr(4);
    return target;
}

} // namespace

RomFileWriter::~RomFileWriter()
{
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
    if (!m_temporary.empty())
        DeleteFileA(m_temporary.c_str());
}

TamaroSaveStatus RomFileWriter::run(const char *path, const void *data, std::uint64_t count)
{
    m_target = resolveLink(path);
    const std::string name = nameOf(m_target);
    const std::string folder = folderOf(m_target);
    if (name.empty() || !isFolder(folder))
        return SaveOpenFailed;

    m_attributes = GetFileAttributesA(m_target.c_str());
    m_exists = m_attributes != INVALID_FILE_ATTRIBUTES;
    if (!m_exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        return SaveOpenFailed;
    if (m_exists) {
        if (m_attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
            return SaveOpenFailed;
        // May we write it? Opening for writing without truncating changes nothing.
        HANDLE probe = CreateFileA(m_target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return SaveOpenFailed;
        const bool disk = GetFileType(probe) == FILE_TYPE_DISK;
        CloseHandle(probe);
        if (!disk)
            return SaveOpenFailed;
    }

    if (!createTemporary(folder, name)) {
        if (m_exists && GetLastError() == ERROR_ACCESS_DENIED)
            return writeInPlace(data, count);
        return SaveOpenFailed;
    }
    if (!writeAll(data, count) || !flushAndClose())
        return SaveWriteFailed;
    if (!MoveFileExA(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return SaveWriteFailed;
    m_temporary.clear();
    if (m_exists) // hidden, archive and the like, as the old file had them
        SetFileAttributesA(m_target.c_str(), m_attributes);
    return SaveOk;
}

bool RomFileWriter::createTemporary(const std::string &folder, const std::string &name)
{
    const std::string prefix = temporaryPrefix(name);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::uint64_t seed = GetTickCount64() ^ (std::uint64_t(GetCurrentProcessId()) << 32)
                                   ^ reinterpret_cast<std::uintptr_t>(&attempt) ^ (std::uint64_t(attempt) << 48);
        const std::string candidate = joinPath(folder, prefix + randomSuffix(seed));
        HANDLE handle = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handle = handle;
            m_temporary = candidate;
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

TamaroSaveStatus RomFileWriter::writeInPlace(const void *data, std::uint64_t count)
{
    HANDLE handle = CreateFileA(m_target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return SaveOpenFailed;
    m_handle = handle;
    // Not a byte of the old file changes until the disk is known to have room
    // for what the file grows by.
    LARGE_INTEGER size;
    ULARGE_INTEGER available;
    if (GetFileSizeEx(handle, &size) && count > std::uint64_t(size.QuadPart)
        && GetDiskFreeSpaceExA(folderOf(m_target).c_str(), &available, nullptr, nullptr)
        && available.QuadPart < count - std::uint64_t(size.QuadPart))
        return SaveWriteFailed;
    if (!writeAll(data, count))
        return SaveWriteFailed;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(count);
    if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle))
        return SaveWriteFailed;
    return flushAndClose() ? SaveOk : SaveWriteFailed;
}

bool RomFileWriter::writeAll(const void *data, std::uint64_t count)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::uint64_t done = 0;
    while (done < count) {
        const auto request = static_cast<DWORD>(std::min(count - done, maxRequest));
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(m_handle), bytes + done, request, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool RomFileWriter::flushAndClose()
{
    HANDLE handle = static_cast<HANDLE>(m_handle);
    m_handle = nullptr;
    const bool flushed = FlushFileBuffers(handle) != 0;
    const bool closed = CloseHandle(handle) != 0;
    return flushed && closed;
}

#else

namespace {

// The file that path finally names, following symbolic links in its last
// component (a link to a missing file gives that missing file's name, which
// the save then creates). False for a loop of links or an unreadable link.
bool resolveLinks(const char *path, std::string &target)
{
    target = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(info.st_mode))
            return true;
        std::string link(info.st_size > 0 ? std::size_t(info.st_size) + 1 : 256, '\0');
        for (;;) {
            const ssize_t size = ::readlink(target.c_str(), link.data(), link.size());
            if (size < 0)
                return false;
            if (std::size_t(size) < link.size()) {
                link.resize(std::size_t(size));
                break;
            }
            link.resize(link.size() * 2);
        }
        if (link.empty()) {
            errno = ENOENT;
            return false;
        }
        target = link.front() == '/' ? link : joinPath(folderOf(target), link);
    }
    errno = ELOOP;
    return false;
}

int openRetrying(const char *path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// A seed for a temporary name, different on each attempt and on each thread.
std::uint64_t nameSeed(unsigned attempt)
{
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (std::uint64_t(now.tv_sec) << 30) ^ std::uint64_t(now.tv_nsec) ^ (std::uint64_t(::getpid()) << 40)
           ^ reinterpret_cast<std::uintptr_t>(&attempt) ^ (std::uint64_t(attempt) << 52);
}

// Gives from's extended attributes to the file open as to: the user's own
// ones, and the access control lists, which Linux keeps as the attributes
// system.posix_acl_*. What the file system or our rights refuse is left out;
// the save goes on without it.
void copyExtendedAttributes(const std::string &from, int to)
{
    try {
        ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
        if (size <= 0)
            return;
        std::vector<char> names(std::size_t(size) + 1);
        size = ::listxattr(from.c_str(), names.data(), names.size() - 1);
        if (size <= 0)
            return;
        names.resize(std::size_t(size));
        names.push_back('\0');
        std::vector<char> value;
        for (const char *name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
            const ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
            if (length < 0)
                continue;
            value.resize(std::size_t(length));
            const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
            if (got < 0)
                continue;
            ::fsetxattr(to, name, value.data(), std::size_t(got), 0);
        }
    } catch (...) {
        // Out of memory for the list: the attributes stay behind.
    }
}

} // namespace

RomFileWriter::~RomFileWriter()
{
    // errno keeps the reason the save failed.
    const int reason = errno;
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    errno = reason;
}

TamaroSaveStatus RomFileWriter::run(const char *path, const void *data, std::uint64_t count)
{
    if (!resolveLinks(path, m_target))
        return SaveOpenFailed;
    const std::string name = nameOf(m_target);
    const std::string folder = folderOf(m_target);
    if (name.empty()) {
        errno = m_target.empty() ? ENOENT : EISDIR;
        return SaveOpenFailed;
    }
    struct stat folderInfo;
    if (::stat(folder.c_str(), &folderInfo) != 0)
        return SaveOpenFailed;
    if (!S_ISDIR(folderInfo.st_mode)) {
        errno = ENOTDIR;
        return SaveOpenFailed;
    }

    struct stat old;
    m_exists = ::stat(m_target.c_str(), &old) == 0;
    if (!m_exists && errno != ENOENT)
        return SaveOpenFailed;
    if (m_exists) {
        // Only a regular file that we may write is replaced; anything else is left alone.
        if (!S_ISREG(old.st_mode)) {
            errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
            return SaveOpenFailed;
        }
        if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
            return SaveOpenFailed;
        m_mode = old.st_mode & 07777;
        m_owner = old.st_uid;
        m_group = old.st_gid;
    }

    if (!createTemporary(folder, name)) {
        const int error = errno;
        if (m_exists && (error == EACCES || error == EPERM || error == EROFS))
            return writeInPlace(data, count);
        return SaveOpenFailed;
    }
    if (!writeAll(data, count))
        return SaveWriteFailed;
    // After the bytes: a write would take some of them off again.
    if (m_exists)
        copyExtendedAttributes(m_target, m_fd);
    // The file gets its name only once its bytes are on disk.
    if (!flush() || !nameTemporary(folder, name) || !closeFile())
        return SaveWriteFailed;
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        // A file that is a mount point of its own, or another user's file in a
        // sticky folder, cannot be replaced, but we may still write it.
        if (m_exists && (error == EBUSY || error == EPERM || error == EACCES))
            return writeInPlace(data, count);
        errno = error;
        return SaveWriteFailed;
    }
    // The new bytes were on disk before the rename, so whichever name the
    // folder holds after a crash, it names a complete image. The folder itself
    // is not flushed: that would cost a journal commit on every save.
    m_temporary.clear();
    return SaveOk;
}

bool RomFileWriter::createTemporary(const std::string &folder, const std::string &name)
{
    if (openUnnamed(folder))
        return true;
    // A folder that takes no new file refuses a named one just as well.
    if (errno == EACCES || errno == EPERM || errno == EROFS)
        return false;

    const std::string prefix = temporaryPrefix(name);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = joinPath(folder, prefix + randomSuffix(nameSeed(attempt)));
        // A new file gets 0666 less the umask, as any new file would; a
        // replacement starts private and takes the old file's bits below.
        const int fd = openRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                                    m_exists ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        m_fd = fd;
        m_temporary = candidate;
        takeOverOwnerAndMode();
        return true;
    }
    errno = EEXIST;
    return false;
}

// A file in folder without a name (O_TMPFILE). False, with errno set, where
// the folder or its file system does not make one.
bool RomFileWriter::openUnnamed(const std::string &folder)
{
#ifdef O_TMPFILE
    const int fd = openRetrying(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, m_exists ? 0600 : 0666);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_unnamed = true;
    takeOverOwnerAndMode();
    return true;
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return false;
#endif
}

void RomFileWriter::takeOverOwnerAndMode()
{
    if (!m_exists)
        return;
    // Best effort: a file we do not own keeps our ownership when we may not
    // hand it back; the permission bits are always ours to set.
    if ((m_owner != ::geteuid() || m_group != ::getegid()) && ::fchown(m_fd, m_owner, m_group) != 0
        && ::fchown(m_fd, static_cast<uid_t>(-1), m_group) != 0) {
        // keep our own owner and group
    }
    if (::fchmod(m_fd, m_mode) != 0)
        ::fchmod(m_fd, m_mode & 0777);
}

// Links the unnamed temporary file into folder under a fresh temporary name
// (a named one has it already).
bool RomFileWriter::nameTemporary(const std::string &folder, const std::string &name)
{
    if (!m_unnamed)
        return true;
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    const std::string prefix = temporaryPrefix(name);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = joinPath(folder, prefix + randomSuffix(nameSeed(attempt)));
        int result = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW);
        if (result != 0 && errno == ENOENT) // no /proc: link the descriptor itself
            result = ::linkat(m_fd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH);
        if (result == 0) {
            m_unnamed = false;
            m_temporary = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

TamaroSaveStatus RomFileWriter::writeInPlace(const void *data, std::uint64_t count)
{
    const int fd = openRetrying(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SaveOpenFailed;
    m_fd = fd;
    // Not a byte of the old file changes until the disk has room for the new ones.
    if (!reserve(count) || !writeAll(data, count))
        return SaveWriteFailed;
    int result;
    do
        result = ::ftruncate(m_fd, static_cast<off_t>(count));
    while (result != 0 && errno == EINTR);
    return result == 0 && flushAndClose() ? SaveOk : SaveWriteFailed;
}

// Makes sure the open file can take count bytes from its start without the
// disk running out, changing none of its bytes and not its length.
bool RomFileWriter::reserve(std::uint64_t count)
{
    if (count == 0)
        return true;
    // Past the file-size limit a write would fail (or raise SIGXFSZ) half way.
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && count > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    int result;
    do
        result = ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(count));
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    // The file system reserves nothing ahead: its free space must hold what
    // the file grows by. Where that cannot be told, the write goes ahead.
    struct stat info;
    struct statvfs space;
    if (::fstat(m_fd, &info) != 0 || ::fstatvfs(m_fd, &space) != 0)
        return true;
    const std::uint64_t allocated = std::uint64_t(info.st_blocks) * 512;
    const std::uint64_t growth = count > allocated ? count - allocated : 0;
    const std::uint64_t blocks = ::geteuid() == 0 ? space.f_bfree : space.f_bavail;
    if (blocks * space.f_frsize >= growth)
        return true;
    errno = ENOSPC;
    return false;
}

bool RomFileWriter::writeAll(const void *data, std::uint64_t count)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::uint64_t done = 0;
    while (done < count) {
        const auto request = static_cast<std::size_t>(std::min(count - done, maxRequest));
        const ssize_t written = ::write(m_fd, bytes + done, request);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool RomFileWriter::flush()
{
    int result;
    do
        result = ::fsync(m_fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool RomFileWriter::closeFile()
{
    // The descriptor is gone after close() whatever it reports.
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    return closed;
}

bool RomFileWriter::flushAndClose()
{
    const bool flushed = flush();
    // errno keeps the flush's reason when that failed.
    const int reason = errno;
    const bool closed = closeFile();
    if (!flushed)
        errno = reason;
    return closed && flushed;
}

#endif

} // namespace tamaro
