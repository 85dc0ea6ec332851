// What a patch file says about itself, before it is applied: its format, the
// sizes and CRC32s of the image it expects and the image it makes, how many
// records or actions it holds and, for BPS, its metadata.
#ifndef PATCHINFO_H
#define PATCHINFO_H

#include <QByteArray>
#include <QString>

#include <optional>

struct PatchInfo
{
    enum class Format {
        Ips, // records of offset, size and bytes; no sizes, no checksums
        Ups, // XOR hunks between two images of known sizes and CRC32s
        Bps, // actions that build the target from the source, itself and new bytes
    };

    Format format = Format::Bps;
    // The image the patch expects and the one it makes. IPS names neither,
    // except the target's size when it ends with a truncation size.
    std::optional<qint64> sourceSize;
    std::optional<qint64> targetSize;
    std::optional<quint32> sourceCrc32;
    std::optional<quint32> targetCrc32;
    // The patch's own CRC32, as written at its end, and whether the bytes
    // before it have it (UPS and BPS).
    std::optional<quint32> patchCrc32;
    bool patchCrc32Matches = true;
    // IPS records, UPS hunks or BPS actions.
    qint64 records = 0;
    // IPS: the largest offset a record writes up to (its end); the target is
    // at least this long.
    qint64 recordsEnd = 0;
    // BPS: the metadata as written (usually XML text, often empty).
    QByteArray metadata;

    // Whether an image of this size and CRC32 is the one the patch expects,
    // or the one it makes; an IPS patch names neither, so any image may be
    // its source and none is known to be its target.
    bool isSource(qint64 size, quint32 crc32) const
    {
        return !sourceSize || !sourceCrc32 || (size == *sourceSize && crc32 == *sourceCrc32);
    }
    bool isTarget(qint64 size, quint32 crc32) const
    {
        return targetSize && targetCrc32 && size == *targetSize && crc32 == *targetCrc32;
    }

    // "IPS", "UPS", "BPS".
    static QString formatName(Format format)
    {
        switch (format) {
        case Format::Ips: return QStringLiteral("IPS");
        case Format::Ups: return QStringLiteral("UPS");
        case Format::Bps: break;
        }
        return QStringLiteral("BPS");
    }
};

#endif
