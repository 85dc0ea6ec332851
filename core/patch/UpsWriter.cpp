/*
 * Builds a UPS patch by scanning the target against the source (zero past the source's end), with
 * one hunk for each run of non-zero XOR bytes. Source bytes past the target's end need no hunk,
 * since UpsReader::apply cuts the source to the target's size.
 */
#include "UpsWriter.h"

#include "PatchNumbers.h"
#include "UpsReader.h"

QByteArray UpsWriter::write(QByteArrayView source, QByteArrayView target)
{
    QByteArray patch = UpsReader::Magic.toByteArray();
    PatchNumbers::appendNumber(patch, quint64(source.size()));
    PatchNumbers::appendNumber(patch, quint64(target.size()));
    // Past the source's end the target is XORed with zero bytes.
    const auto xorAt = [&](qsizetype at) { return char(target[at] ^ (at < source.size() ? source[at] : '\0')); };
    qsizetype position = 0; // the reader's place: after the last hunk's zero byte
    qsizetype at = 0;
    while (at < target.size()) {
        if (xorAt(at) == 0) {
            ++at;
            continue;
        }
        // The skip counts from the reader's place: a first difference at 5 gives 5; a run over
        // bytes 5 and 6 ends with a zero byte standing for byte 7, so position becomes 8.
        PatchNumbers::appendNumber(patch, quint64(at - position));
        while (at < target.size() && xorAt(at) != 0)
            patch.append(xorAt(at++));
        patch.append('\0');
        position = at + 1;
        ++at;
    }
    PatchNumbers::appendUint32(patch, PatchNumbers::crc32(source));
    PatchNumbers::appendUint32(patch, PatchNumbers::crc32(target));
    // Covers every byte written so far, as UpsReader checks.
    PatchNumbers::appendUint32(patch, PatchNumbers::crc32(patch));
    return patch;
}
