// A BPS patch: "BPS1", the source's and the target's sizes and the metadata's
// size (variable-length numbers, PatchNumbers), the metadata, then actions to
// the last 12 bytes, each a number whose low two bits name it and whose rest
// is its length less one:
//   SourceRead (0): the source's bytes at the target's current offset;
//   TargetRead (1): bytes that follow in the patch;
//   SourceCopy (2): bytes of the source at an offset moved by a signed number;
//   TargetCopy (3): bytes of the target written already, the same way.
// (A signed number is its size shifted left once, the low bit set when it is
// negative.) It ends with the CRC32s of the source, the target and the patch
// before its own, little-endian.
#ifndef BPSREADER_H
#define BPSREADER_H

#include "PatchInfo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class BpsReader
{
public:
    static constexpr QByteArrayView Magic = "BPS1";

    // Reads the whole patch and checks every action against the sizes it
    // gives, each at most PatchNumbers::MaxImageSize: nothing is read past
    // the source's end or the target's, and the actions make the whole target.
    // Nothing, with *error set to one line, when the patch is damaged (a patch
    // CRC32 that does not match is told by info(), not refused).
    static std::optional<BpsReader> read(QByteArrayView patch, QString *error);

    const PatchInfo &info() const { return m_info; }
    // The target built from source. Checks no CRC32 (the caller compares them
    // with info()); fails, with *error set to one line, only when an action
    // reads past the end of a source of another size than the patch's.
    std::optional<QByteArray> apply(QByteArrayView source, QString *error) const;

private:
    QByteArray m_patch;
    PatchInfo m_info;
    qsizetype m_actionsStart = 0;
};

#endif
