#include "OutputFile.h"

#include "FileProblem.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>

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

} // namespace

QString OutputFile::write(const QByteArray &nativePath, QByteArrayView bytes)
{
    // What lies there now: nothing, or a regular file (through links).
    const QString problem = FileProblem::saveReason(nativePath, 0);
    if (!problem.isEmpty())
        return problem;
    QByteArray target = nativePath;
    struct stat existing;
    const bool replaces = ::stat(nativePath.constData(), &existing) == 0;
    if (replaces) {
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
    if (temporary.fd < 0)
        return FileProblem::saveReason(nativePath, errno);
    if ((replaces && ::fchmod(temporary.fd, existing.st_mode & 07777) != 0) || !writeAll(temporary.fd, bytes)
        || ::fsync(temporary.fd) != 0) {
        return FileProblem::saveReason(nativePath, errno);
    }
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0 || ::rename(temporary.path.constData(), target.constData()) != 0)
        return FileProblem::saveReason(nativePath, errno);
    temporary.path.clear();
    return {};
}
