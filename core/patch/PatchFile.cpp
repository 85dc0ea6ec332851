/*
 * Reads a patch file's bytes through a raw descriptor first, so fstat can check the file's kind
 * before any byte is read. It then hands the descriptor to QFile and reads in chunks until end of
 * file or one byte past PatchNumbers::MaxPatchSize.
 */
#include "PatchFile.h"

#include "FileProblem.h"
#include "PatchNumbers.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> PatchFile::read(const QByteArray &nativePath, QString *error, Accept accept)
{
    // Opened without waiting for a FIFO's writer when only a regular file will
    // do; a terminal named here is read, never made the controlling one.
    const int nonBlocking = accept == Accept::RegularFile ? O_NONBLOCK : 0;
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | nonBlocking);
    if (fd < 0) {
        *error = FileProblem::loadReason(nativePath, LoadOpenFailed, errno);
        return std::nullopt;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        *error = FileProblem::loadReason(nativePath, LoadOpenFailed, EISDIR);
        return std::nullopt;
    }
    if (accept == Accept::RegularFile && !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = FileProblem::loadReason(nativePath, LoadOpenFailed, 0);
        return std::nullopt;
    }
    QFile file;
    // With AutoCloseHandle, QFile closes the descriptor from here on, so the returns below need no
    // ::close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes;
    while (bytes.size() <= PatchNumbers::MaxPatchSize) {
        // Asks for at most 1 MiB and never more than MaxPatchSize + 1 in all: at MaxPatchSize
        // bytes it asks for one more, and if that byte comes the loop ends.
        const QByteArray chunk = file.read(std::min<qint64>(PatchNumbers::MaxPatchSize + 1 - bytes.size(), 1 << 20));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}
