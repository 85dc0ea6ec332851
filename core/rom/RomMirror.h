// Mirrored images: an image made of k copies of its first size/k bytes, as
// flash cartridges want a small image repeated up to their size. The header
// sits at the end of each copy, so it stays at the end of the image.
#ifndef ROMMIRROR_H
#define ROMMIRROR_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

class RomMirror
{
public:
    // The smallest part the image is copies of: the image is size/part copies
    // of its first part bytes. The whole size when it is not mirrored; 0 for
    // an empty image.
    static qint64 smallestPart(QByteArrayView image);

    // An image size as a user writes it: plain bytes ("4194304", or
    // "0x400000" in hexadecimal), kibibytes ("512K", "512KiB"), mebibytes
    // ("2M", "2MiB") or bits ("256Kbit", "16Mbit"), the unit in any case. It must be a power of two, at most
    // RomImage::RomCapacity, and large enough to hold a header (1024 bytes).
    // On failure returns nothing and sets *error to one line.
    static std::optional<qint64> parseSize(QStringView text, QString *error);

    // count copies of the image, one after another: the image mirrored up to
    // count times its size.
    static QByteArray copies(QByteArrayView image, qint64 count);
    // The CRC32 of copies(image, count), from the image's own CRC32 and size
    // alone, without building them.
    static quint32 copiesCrc32(quint32 imageCrc32, qint64 imageSize, qint64 count);

    // Copies of the image up to size bytes. The image must hold a header and be
    // a power of two no larger than size; size must be a power of two of at most
    // RomImage::RomCapacity. On failure returns nothing and sets *error to one line.
    static std::optional<QByteArray> pad(QByteArrayView image, qint64 size, QString *error);

    // The image cut to its smallest part that still holds a whole header (at
    // least 1024 bytes for a power-of-two image). An image that is not mirrored
    // comes back unchanged.
    static QByteArray trim(QByteArrayView image);
};

#endif
