#include "OutputFile.h"

#include "FileProblem.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the new file and removes it unless it took its name.
class TemporaryFile
{
public:
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!path.isEmpty())
            ::unlink(path.constData());
    }

    int fd = -1;
    QByteArray path;
};

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Where the symbolic links from path lead, followed one by one: a link to a
// file not there yet is written through as well. Nothing for a chain of more
// links than the system follows (a loop).
std::optional<QByteArray> followLinks(QByteArray path)
{
    for (int hop = 0; hop < 40; ++hop) {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer);
        if (length < 0 || size_t(length) == sizeof buffer)
            return path;
        QByteArray next(buffer, qsizetype(length));
        const qsizetype slash = path.lastIndexOf('/');
        if (!next.startsWith('/') && slash >= 0)
            next.prepend(path.first(slash + 1));
        path = next;
    }
    return std::nullopt;
}

// The file at path, a regular file we may write, rewritten with bytes: its
// other names see them too, and a failure part way leaves it damaged, so this
// is only for a file that cannot be replaced.
QString writeInPlace(const QByteArray &path, QByteArrayView bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return FileProblem::saveReason(path, errno);
    struct stat info;
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && writeAll(fd, bytes)
                    && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
    const int error = ok ? 0 : (errno ? errno : EINVAL);
    if (::close(fd) != 0 && ok)
        return FileProblem::saveReason(path, errno);
    return ok ? QString() : FileProblem::saveReason(path, error);
}

} // namespace

QString OutputFile::write(const QByteArray &nativePath, QByteArrayView bytes)
{
    // What lies there now: nothing, or a regular file (through links).
    const QString problem = FileProblem::saveReason(nativePath, 0);
    if (!problem.isEmpty())
        return problem;
    std::optional<QByteArray> linked = followLinks(nativePath);
    if (!linked)
        return FileProblem::saveReason(nativePath, ELOOP);
    QByteArray target = *linked;
    struct stat existing;
    const bool replaces = ::stat(nativePath.constData(), &existing) == 0;
    if (replaces) {
        // A file we may not write is left alone, as the library leaves it.
        if (::faccessat(AT_FDCWD, nativePath.constData(), W_OK, AT_EACCESS) != 0)
            return FileProblem::saveReason(nativePath, errno);
        char resolved[PATH_MAX];
        if (::realpath(nativePath.constData(), resolved))
            target = resolved;
    }

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.first(slash + 1);
    const QByteArray name = target.sliced(slash + 1);
    TemporaryFile temporary;
    for (int attempt = 0; attempt < 100 && temporary.fd < 0; ++attempt) {
        const QByteArray candidate = folder + '.' + name.first(std::min<qsizetype>(name.size(), 200)) + '.'
                                     + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // The process's umask shapes a new file's permissions, as for any other.
        temporary.fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (temporary.fd >= 0)
            temporary.path = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (temporary.fd < 0) {
        // A folder that takes no new file: the file there is rewritten.
        if (replaces && (errno == EACCES || errno == EPERM || errno == EROFS))
            return writeInPlace(target, bytes);
        return FileProblem::saveReason(nativePath, errno);
    }
    if (replaces) {
        // Best effort: a file of another owner keeps them where we may hand it back.
        if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            && ::fchown(temporary.fd, existing.st_uid, existing.st_gid) != 0) {
            [[maybe_unused]] const int kept = ::fchown(temporary.fd, uid_t(-1), existing.st_gid);
        }
        if (::fchmod(temporary.fd, existing.st_mode & 07777) != 0)
            return FileProblem::saveReason(nativePath, errno);
    }
    if (!writeAll(temporary.fd, bytes) || ::fsync(temporary.fd) != 0)
        return FileProblem::saveReason(nativePath, errno);
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0)
        return FileProblem::saveReason(nativePath, errno);
    if (::rename(temporary.path.constData(), target.constData()) != 0) {
        // A mount point of its own, or another user's file in a sticky folder,
        // cannot be replaced but may still be written.
        if (errno == EBUSY || errno == EPERM || errno == EACCES)
            return writeInPlace(target, bytes);
        return FileProblem::saveReason(nativePath, errno);
    }
    temporary.path.clear();
    return {};
}
