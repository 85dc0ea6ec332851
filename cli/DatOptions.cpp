#include "DatOptions.h"

#include "FileName.h"
#include "OptionNames.h"
#include "PipedImage.h"
#include "RomDigests.h"

#include <QCommandLineParser>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {


#ifdef Q_OS_UNIX
// The DAT in the pipe (a FIFO) at nativePath, read to its end; nothing, with
// *handled false, when no pipe is there (DatFile::read() then tells what is).
std::optional<DatFile> readPipe(const QByteArray &nativePath, bool *handled, QString *error)
{
    *handled = false;
    struct stat info;
    if (::stat(nativePath.constData(), &info) != 0 || !S_ISFIFO(info.st_mode))
        return std::nullopt;
    // Opened without waiting, so that what is opened is known to be a pipe
    // before anything waits on it (should a device have taken its place).
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    *handled = true;
    // Then read as any program reads a pipe: a FIFO no program has opened
    // for writing yet is waited on until one writes to it or closes it (the
    // shell's "<(...)" has its writer already), and read to its end.
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return std::nullopt;
    }
    return DatFile::readFrom(file, error);
}
#endif

std::optional<DatFile> readStandardInput(QString *error)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        *error = QStringLiteral("standard input could not be read");
        return std::nullopt;
    }
    return DatFile::readFrom(in, error);
}

} // namespace

void DatOptions::add(QCommandLineParser &parser, const QString &description)
{
    parser.addOption({OptionNames::dat, description, QStringLiteral("FILE")});
}

bool DatOptions::isSet(const QCommandLineParser &parser)
{
    return parser.isSet(OptionNames::dat);
}

QStringList DatOptions::paths(const QCommandLineParser &parser)
{
    return parser.values(OptionNames::dat);
}

bool DatOptions::read(const QCommandLineParser &parser, const QStringList &images, DatSet *set, QString *error)
{
    const QStringList datPaths = paths(parser);
    const qsizetype streams = datPaths.count(PipedImage::StreamName.toString());
    if (streams > 1 || (streams == 1 && images.contains(PipedImage::StreamName.toString()))) {
        *error = QStringLiteral("\"-\" (standard input) can be read once: as one DAT or as one image");
        return false;
    }
    for (const QString &path : datPaths) {
        if (!readFile(path, set, error))
            return false;
    }
    return true;
}

bool DatOptions::readFile(const QString &path, DatSet *set, QString *error)
{
    // The name reaches the file system as the bytes given.
    const FileName name(path);
    QString problem = FileName::invalidText();
    std::optional<DatFile> dat;
    if (PipedImage::isStream(path)) {
        dat = readStandardInput(&problem);
    } else if (name.isValid()) {
        bool piped = false;
#ifdef Q_OS_UNIX
        dat = readPipe(name.native(), &piped, &problem);
#endif
        if (!piped)
            dat = DatFile::read(name.native(), &problem);
    }
    if (!dat) {
        *error = QStringLiteral("--dat: %1: %2").arg(name.shown(), problem);
        return false;
    }
    // Images are matched by their MD5 and SHA digests too: without libcrypto
    // none would match, so no image is read.
    if (const QString missing = RomDigests::unavailable(); !missing.isEmpty()) {
        *error = QStringLiteral("--dat: %1: %2").arg(name.shown(), missing);
        return false;
    }
    set->add(std::move(*dat), name.shown());
    return true;
}
