// A UPS patch: "UPS1", the source's and the target's sizes (variable-length
// numbers, PatchNumbers), then hunks to the last 12 bytes: each a count of
// bytes passed over, then bytes XORed into the image up to a zero byte (which
// passes over one more). It ends with the CRC32s of the source, the target and
// the patch before its own, little-endian.
#ifndef UPSREADER_H
#define UPSREADER_H

#include "PatchInfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class UpsReader
{
public:
    static constexpr QByteArrayView Magic = "UPS1";

    // Reads the whole patch and checks every hunk: both sizes at most
    // PatchNumbers::MaxImageSize, no changed byte past the target's end.
    // Nothing, with *error set to one line, when the patch is damaged (a
    // patch CRC32 that does not match is told by info(), not refused).
    static std::optional<UpsReader> read(QByteArrayView patch, QString *error);

    const PatchInfo &info() const { return m_info; }
    // The target: the source, cut or grown with zero bytes to the target's
    // size, with the hunks XORed in. Checks no size or CRC32 (the caller
    // compares them with info()).
    QByteArray apply(QByteArrayView source) const;

private:
    QByteArray m_patch;
    PatchInfo m_info;
    qsizetype m_hunksStart = 0;
};

#endif
