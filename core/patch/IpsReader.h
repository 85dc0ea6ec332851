// An IPS patch: "PATCH", then records of a 3-byte offset, a 2-byte size and
// that many bytes (or, for size 0, a 2-byte count and one byte repeated: RLE),
// all big-endian, up to the offset "EOF" (0x454F46), which ends the records.
// Three more bytes after it, when present, give the size the target is cut to.
#ifndef IPSREADER_H
#define IPSREADER_H

#include "PatchInfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class IpsReader
{
public:
    static constexpr QByteArrayView Magic = "PATCH";
    // The offset that spells "EOF", which ends the records.
    static constexpr qint64 EndOffset = 0x454F46;

    // Reads the whole patch and checks every record: none may reach past
    // PatchNumbers::MaxImageSize. Nothing, with *error set to one line, when
    // the patch is damaged.
    static std::optional<IpsReader> read(QByteArrayView patch, QString *error);

    const PatchInfo &info() const { return m_info; }
    // The source with every record written over it, grown (with zero bytes)
    // as the records reach past its end and cut to the truncation size. IPS
    // checks nothing, so this never fails on a source that read() took.
    QByteArray apply(QByteArrayView source) const;

private:
    QByteArray m_patch;
    PatchInfo m_info;
};

#endif
