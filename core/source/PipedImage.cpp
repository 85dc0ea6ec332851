/*
 * Connects the standard streams to files. Static helpers check and prepare the process's streams.
 * An object owns a temporary folder holding one image file, which receive fills from a device and
 * contents reads back. receive must write the file before contents can find it, and the folder and
 * its file go away with the object.
 */
#include "PipedImage.h"

#include "RomImage.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <cstdio>
#else
#include <unistd.h>
#endif

bool PipedImage::standardOutputIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) == 1;
#endif
}

void PipedImage::useBinaryStandardStreams()
{
#ifdef Q_OS_WIN
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

QByteArray PipedImage::readStandardInput(qint64 limit)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray bytes;
    // Reads in chunks of at most 64 KiB, each capped by what is left, so the result never exceeds
    // limit: a limit of 100000 reads 65536 bytes, then at most 34464.
    while (bytes.size() < limit) {
        // Blocks until the pipe gives bytes or ends; nothing read is its end.
        const QByteArray chunk = in.read(std::min<qint64>(limit - bytes.size(), 1 << 16));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    return bytes;
}

PipedImage::PipedImage() = default;

QString PipedImage::filePath() const
{
    return m_dir.isValid() ? m_dir.filePath(QStringLiteral("image.vb")) : QString();
}

bool PipedImage::receive(QIODevice &in, QString *error, qint64 capacity)
{
    QFile file(filePath());
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("no temporary file for standard input: ") + (m_dir.isValid() ? file.errorString() : m_dir.errorString());
        return false;
    }
    // With capacity 4, left starts at 5, so a 10-byte stream stops after 5 bytes are written,
    // while a 3-byte stream ends at its empty read.
    qint64 left = capacity + 1;
    while (left > 0) {
        // Blocks until the pipe gives bytes or ends; nothing read is its end.
        const QByteArray chunk = in.read(std::min<qint64>(left, 1 << 16));
        if (chunk.isEmpty())
            break;
        if (file.write(chunk) != chunk.size()) {
            *error = QStringLiteral("standard input could not be kept in a temporary file: ") + file.errorString();
            return false;
        }
        left -= chunk.size();
    }
    // A failed flush counts as a failed copy too.
    if (!file.flush()) {
        *error = QStringLiteral("standard input could not be kept in a temporary file: ") + file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> PipedImage::contents(QString *error) const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the image could not be read back for standard output: ") + file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}
