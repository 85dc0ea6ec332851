/*
 * Turns a failed load or save into one line naming its cause. loadReason tries the library status
 * first, then what lies at the path, then errno, and falls back to the window's own text. For
 * LoadBadReserved it reads the file's tail to list the header's reserved bytes. Nothing here
 * changes the file.
 */
#include "FileProblem.h"

#include "HeaderDocument.h"
#include "RomHeader.h"
#include "RomImage.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFile>
#include <QFileInfo>
#endif

namespace {

#ifdef Q_OS_UNIX

// The folder part of a path, as the bytes the file system takes.
QByteArray folderOf(const QByteArray &path)
{
    // "a/b" gives "a", "/x" gives "/" and "x" gives ".", so stat always has a folder to look at.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}
#endif

} // namespace

QString FileProblem::loadReason(const QByteArray &nativePath, TamaroLoadStatus status, int error)
{
    // The library's message, its lines joined into one, is the fallback when no finer cause is
    // found.
    const QString windowText = HeaderDocument::loadMessage(status).lines.join(QLatin1Char(' '));
    if (status == LoadBadReserved) {
        // The window's text says only that the image is refused; the bytes say why.
        const QString problem = fileReservedBytesProblem(nativePath);
        return problem.isEmpty() ? windowText : windowText + QStringLiteral(" (") + problem + QLatin1Char(')');
    }
    // A too-small file exists and is regular, so a path check would find nothing; the window's
    // text already names the cause.
    if (status == LoadTooSmall)
        return windowText;
    // Path checks come first, so a folder, device or missing file is named even when the status or
    // errno also report something.
    const QString problem = pathProblem(nativePath, true);
    if (!problem.isEmpty())
        return problem;
    if (status == LoadEmpty)
        return QStringLiteral("the file is empty");
    if (error == EFBIG)
        return QStringLiteral("the file is longer than %1 bytes").arg(RomImage::RomCapacity);
    const QString system = systemText(error);
    return system.isEmpty() ? windowText : system;
}

QString FileProblem::saveReason(const QByteArray &nativePath, int error)
{
    const QString problem = pathProblem(nativePath, false);
    // A missing file is no problem for a save, so only a missing folder or a wrong kind of file is
    // named before errno.
    return problem.isEmpty() ? systemText(error) : problem;
}

QString FileProblem::reservedBytesProblem(QByteArrayView image)
{
    // An image larger than ReadCapacity, or one that RomHeader::fits rejects as too short, gives
    // no text.
    if (image.size() > RomImage::ReadCapacity || !RomHeader::fits(int32_t(image.size())))
        return {};
    // The slice stops before FifthReservedOffset, so the last offset in the text is
    // FifthReservedOffset - 1.
    const QByteArrayView checked = RomHeader::bytesIn(image).sliced(
        RomHeader::ReservedOffset, RomHeader::FifthReservedOffset - RomHeader::ReservedOffset);
    if (std::all_of(checked.begin(), checked.end(), [](char byte) { return byte == 0; }))
        return {};
    QStringList bytes;
    for (const char byte : checked)
        bytes.append(QStringLiteral("0x%1").arg(QString::number(uchar(byte), 16).toUpper().rightJustified(2, u'0')));
    return QStringLiteral("the reserved bytes at header offsets %1 to %2 are %3; the library loads only images where "
                          "they are all zero")
        .arg(RomHeader::ReservedOffset)
        .arg(RomHeader::FifthReservedOffset - 1)
        .arg(bytes.join(u' '));
}

QString FileProblem::fileReservedBytesProblem(const QByteArray &nativePath)
{
    // Only the end that holds the header is read: the shortest image is 545 bytes.
    QByteArray tail(RomHeader::OffsetFromEnd + 1, Qt::Uninitialized);
#ifdef Q_OS_UNIX
    // Never waits on what is not a regular file, should one lie there now.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A file that cannot be opened gives empty text, and loadReason then keeps the window's text
    // alone.
    if (fd < 0)
        return {};
    struct stat info;
    // pread reads the last tail.size() bytes at their offset; a file that is not regular, is
    // shorter than the tail or reads short gives no text.
    const bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= tail.size()
                      && ::pread(fd, tail.data(), size_t(tail.size()), info.st_size - tail.size()) == tail.size();
    ::close(fd);
#else
    QFile file(QFile::decodeName(nativePath));
    const bool read = file.open(QIODevice::ReadOnly) && file.size() >= tail.size() && file.seek(file.size() - tail.size())
                      && file.read(tail.data(), tail.size()) == tail.size();
#endif
    return read ? reservedBytesProblem(QByteArrayView(tail)) : QString();
}

QString FileProblem::pathProblem(const QByteArray &nativePath, bool missingFileIsProblem)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(nativePath.constData(), &info) != 0) {
        // errno is saved at once, before the next stat can overwrite it.
        const int error = errno;
        // Any error other than a missing entry, such as permission denied, is given as the system
        // words it.
        if (error != ENOENT && error != ENOTDIR)
            return systemText(error);
        struct stat folder;
        // A trailing slash, or a folder part that is missing or is not a folder, puts the fault on
        // the folder.
        if (nativePath.endsWith('/') || ::stat(folderOf(nativePath).constData(), &folder) != 0
            || !S_ISDIR(folder.st_mode))
            return QStringLiteral("no such folder");
        return missingFileIsProblem ? QStringLiteral("no such file") : QString();
    }
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("it is a FIFO, not a regular file");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("it is a device, not a regular file");
    // Sockets and any other kind of entry that is not a regular file end here.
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
    // An errno of 0 means no known cause, so saveReason then returns empty.
    if (error == 0)
        return {};
    QString text = QString::fromLocal8Bit(std::strerror(error));
    // Only the first letter is lowered: "Permission denied" becomes "permission denied".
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
    // A status without a name is given as "Load" and its number, such as "Load7".
    default: return QStringLiteral("Load") + QString::number(status);
    }
}
