// An image that comes from standard input or goes to standard output, for build
// pipelines, where the file name "-" stands for them. The library reads and
// writes files, so the bytes pass through a file in a temporary folder of their
// own, removed with the object.
#ifndef PIPEDIMAGE_H
#define PIPEDIMAGE_H

#include "RomImage.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QTemporaryDir>

#include <optional>

class QIODevice;

class PipedImage
{
public:
    // The file name that stands for standard input or standard output.
    static constexpr QStringView StreamName = u"-";
    static bool isStream(QStringView path) { return path == StreamName; }

    // Whether standard output is a terminal, which takes no image.
    static bool standardOutputIsTerminal();
    // Puts standard input and output in binary mode where the platform has a
    // text mode (Windows); elsewhere does nothing.
    static void useBinaryStandardStreams();

    // Up to limit bytes of standard input (fewer at its end), for the
    // commands that read images themselves; empty when it gives nothing.
    static QByteArray readStandardInput(qint64 limit);

    PipedImage();

    // The file the image passes through; it does not exist until written.
    QString filePath() const;

    // Copies in to the file: at most one byte more than capacity, so a longer
    // stream is refused when the file is loaded, as a longer file is. On
    // failure returns false with *error set to one line.
    bool receive(QIODevice &in, QString *error, qint64 capacity = RomImage::RomCapacity);
    // The file's bytes, to be written to standard output. On failure returns
    // nothing with *error set to one line.
    std::optional<QByteArray> contents(QString *error) const;

private:
    QTemporaryDir m_dir;
};

#endif
