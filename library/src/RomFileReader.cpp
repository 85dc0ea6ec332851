#include "RomFileReader.h"

#include "RomFilePath.h"

#include <algorithm>
#include <cerrno>
#include <string>

#ifdef _WIN32
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

namespace tamaro {

namespace {

// A missing file is "empty" only when the folder that would hold it exists;
// a missing folder, or a name that ends in a separator, cannot be opened.
// errno keeps the reason the file was missing.
TamaroLoadStatus statusOfMissing(const char *path)
{
    const int reason = errno;
    const std::string name(path);
    const bool inFolder = !nameOf(name).empty() && isFolder(folderOf(name));
    errno = reason;
    return inFolder ? LoadEmpty : LoadOpenFailed;
}

// The most one read request asks for; the loop reads larger files in pieces.
constexpr std::uint64_t maxRequest = 1u << 30;

} // namespace

RomFileReader::~RomFileReader()
{
    close();
}

#ifdef _WIN32

TamaroLoadStatus RomFileReader::open(const char *path)
{
    close();
    m_size = 0;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? statusOfMissing(path) : TamaroLoadStatus(LoadOpenFailed);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return LoadOpenFailed;

    // Opening an existing file only; other readers and writers are not excluded.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? statusOfMissing(path) : TamaroLoadStatus(LoadOpenFailed);
    m_handle = handle;

    LARGE_INTEGER size;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) || size.QuadPart < 0) {
        close();
        return LoadOpenFailed;
    }
    m_size = static_cast<std::uint64_t>(size.QuadPart);
    return LoadOk;
}

bool RomFileReader::readAll(void *destination, std::uint64_t count)
{
    if (!m_handle)
        return false;
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(static_cast<HANDLE>(m_handle), start, nullptr, FILE_BEGIN))
        return false;
    auto *bytes = static_cast<unsigned char *>(destination);
    std::uint64_t done = 0;
    while (done < count) {
        const auto request = static_cast<DWORD>(std::min(count - done, maxRequest));
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(m_handle), bytes + done, request, &got, nullptr))
            return false;
        if (got == 0)
            return false; // the file ended early: it shrank after it was measured
        done += got;
    }
    return true;
}

void RomFileReader::close()
{
    if (m_handle) {
        CloseHandle(static_cast<HANDLE>(m_handle));
        m_handle = nullptr;
    }
}

#else

TamaroLoadStatus RomFileReader::open(const char *path)
{
    close();
    m_size = 0;
    // Look before opening, so that devices and FIFOs are never opened at all.
    struct stat info;
    if (::stat(path, &info) != 0)
        return errno == ENOENT ? statusOfMissing(path) : TamaroLoadStatus(LoadOpenFailed);
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return LoadOpenFailed;
    }

    // O_NONBLOCK: should the name be swapped for a FIFO meanwhile, the open
    // still returns at once, and the check on the open file refuses it.
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT ? statusOfMissing(path) : TamaroLoadStatus(LoadOpenFailed);
    m_fd = fd;

    const bool measured = ::fstat(fd, &info) == 0;
    if (!measured || !S_ISREG(info.st_mode) || info.st_size < 0) {
        if (measured)
            errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        close();
        return LoadOpenFailed;
    }
    // A regular file: from here on, reads may wait for the disk as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close();
        return LoadOpenFailed;
    }
    m_size = static_cast<std::uint64_t>(info.st_size);
    return LoadOk;
}

bool RomFileReader::readAll(void *destination, std::uint64_t count)
{
    if (m_fd < 0)
        return false;
    auto *bytes = static_cast<unsigned char *>(destination);
    std::uint64_t done = 0;
    while (done < count) {
        const auto request = static_cast<std::size_t>(std::min(count - done, maxRequest));
        const ssize_t got = ::pread(m_fd, bytes + done, request, static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0) {
            errno = 0; // the file ended early: it shrank after it was measured
            return false;
        }
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

void RomFileReader::close()
{
    if (m_fd >= 0) {
        // Nothing was written, so nothing can be lost here; errno keeps the
        // reason of a failure before.
        const int reason = errno;
        ::close(m_fd);
        errno = reason;
        m_fd = -1;
    }
}

#endif

} // namespace tamaro
