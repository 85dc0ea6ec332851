/*
 * Turns a failed load or save into a one-line cause. loadReason and saveReason first ask
 * pathProblem what lies at the path (stat on Unix, QFileInfo elsewhere). Only when the path itself
 * is fine do they fall back to the library's status or to errno, through systemText. statusName
 * gives each load status a fixed name.
 */
#include "FileProblem.h"

#include "HeaderDocument.h"
#include "RomImage.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#else
#include <QFile>
#include <QFileInfo>
#endif

namespace {

#ifdef Q_OS_UNIX

// The folder part of a path, as the bytes the file system takes.
QByteArray folderOf(const QByteArray &path)
{
    // For example, "roms/a.ws" gives "roms", "/a.ws" gives "/" and a bare "a.ws" gives ".", the
    // folder a relative name lies in.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}
#endif

} // namespace

QString FileProblem::loadReason(const QByteArray &nativePath, TamaroLoadStatus status, int error)
{
    const QString windowText = HeaderDocument::loadMessage(status).lines.join(QLatin1Char(' '));
    // These two statuses are about the bytes read, not the path, so the window's own text already
    // names the exact cause.
    if (status == LoadTooSmall || status == LoadBadReserved)
        return windowText;
    const QString problem = pathProblem(nativePath, true);
    if (!problem.isEmpty())
        return problem;
    if (status == LoadEmpty)
        return QStringLiteral("the file is empty");
    // EFBIG is reported as the file running past what an image can hold, RomImage::RomCapacity
    // bytes.
    if (error == EFBIG)
        return QStringLiteral("the file is longer than %1 bytes").arg(RomImage::RomCapacity);
    const QString system = systemText(error);
    // An errno of 0 gives no system text, and the window's text is then the best cause known.
    return system.isEmpty() ? windowText : system;
}

QString FileProblem::saveReason(const QByteArray &nativePath, int error)
{
    const QString problem = pathProblem(nativePath, false);
    return problem.isEmpty() ? systemText(error) : problem;
}

QString FileProblem::pathProblem(const QByteArray &nativePath, bool missingFileIsProblem)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(nativePath.constData(), &info) != 0) {
        const int error = errno;
        // Any error other than a missing entry, such as permission denied on a folder along the
        // way, is the cause itself.
        if (error != ENOENT && error != ENOTDIR)
            return systemText(error);
        struct stat folder;
        // A missing file is told from a missing folder by checking the folder part. A path ending
        // in "/" names a folder, so with nothing there the folder is what is missing.
        if (nativePath.endsWith('/') || ::stat(folderOf(nativePath).constData(), &folder) != 0
            || !S_ISDIR(folder.st_mode))
            return QStringLiteral("no such folder");
        // A save may create the file, so only a load counts its absence as a problem.
        return missingFileIsProblem ? QStringLiteral("no such file") : QString();
    }
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("it is a FIFO, not a regular file");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("it is a device, not a regular file");
    // Sockets and any other kind not named above end here.
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is not a regular file");
    return {};
#else
    const QFileInfo info(QFile::decodeName(nativePath));
    if (!info.exists()) {
        if (!QFileInfo(info.path()).isDir())
            return QStringLiteral("no such folder");
        return missingFileIsProblem ? QStringLiteral("no such file") : QString();
    }
    if (info.isDir())
        return QStringLiteral("it is a folder");
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    return {};
#endif
}

QString FileProblem::systemText(int error)
{
    if (error == 0)
        return {};
    // strerror's text is in the locale's encoding. Only the first letter is lowered, so
    // "Permission denied" becomes "permission denied" and reads well inside a sentence.
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

QString FileProblem::statusName(TamaroLoadStatus status)
{
    switch (status) {
    case LoadOpenFailed: return QStringLiteral("LoadOpenFailed");
    case LoadEmpty: return QStringLiteral("LoadEmpty");
    case LoadTooSmall: return QStringLiteral("LoadTooSmall");
    case LoadReadFailed: return QStringLiteral("LoadReadFailed");
    case LoadBadReserved: return QStringLiteral("LoadBadReserved");
    // Any other value still gets a distinct name; for example, status 7 gives "Load7".
    default: return QStringLiteral("Load") + QString::number(status);
    }
}
