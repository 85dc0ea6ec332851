#include "IpsWriter.h"

#include "IpsReader.h"
#include "PatchNumbers.h"

#include <algorithm>

namespace {

constexpr qsizetype MaxRecord = 0xFFFF;
// A record's offset and size take 5 bytes: unchanged bytes between two changed
// stretches are written within one record when they are fewer.
constexpr qsizetype MergeGap = 5;
// One byte repeated this often is written as an RLE record (8 bytes).
constexpr qsizetype MinRle = 9;

void appendBigEndian(QByteArray &out, qint64 value, int length)
{
    for (int i = length - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

std::optional<QByteArray> IpsWriter::write(QByteArrayView source, QByteArrayView target, QString *error)
{
    const qsizetype size = target.size();
    if (size > PatchNumbers::MaxImageSize) {
        *error = QStringLiteral("IPS offsets reach only 16 MiB; the target is %1 bytes").arg(size);
        return std::nullopt;
    }
    // Past the source's end the target is read as grown with zero bytes, as
    // the reader grows it; its last byte is written all the same, so that it grows.
    const auto before = [&](qsizetype at) { return at < source.size() ? source[at] : '\0'; };
    const auto differs = [&](qsizetype at) { return target[at] != before(at) || (at == size - 1 && at >= source.size()); };
    const auto runOf = [&](qsizetype at) {
        qsizetype end = at + 1;
        while (end < size && end - at < MaxRecord && target[end] == target[at])
            ++end;
        return end - at;
    };

    QByteArray patch = IpsReader::Magic.toByteArray();
    qsizetype at = 0;
    while (at < size) {
        if (!differs(at)) {
            ++at;
            continue;
        }
        qsizetype start = at;
        bool forceData = false;
        if (start == IpsReader::EndOffset) {
            // The offset would read as the end of the records: begin a byte earlier.
            --start;
            forceData = true;
        }
        const qsizetype run = runOf(start);
        if (!forceData && run >= MinRle) {
            appendBigEndian(patch, start, 3);
            appendBigEndian(patch, 0, 2);
            appendBigEndian(patch, run, 2);
            patch.append(target[start]);
            at = start + run;
            continue;
        }
        // A data record up to the last changed byte before a gap of MergeGap
        // unchanged bytes, or a run worth an RLE record of its own.
        qsizetype end = at + 1;
        qsizetype lastChanged = at;
        while (end < size && end - start < MaxRecord) {
            if (differs(end)) {
                // Each run is measured once, where it begins.
                if (target[end] != target[end - 1] && runOf(end) >= MinRle)
                    break;
                lastChanged = end;
            } else if (end - lastChanged > MergeGap) {
                break;
            }
            ++end;
        }
        end = lastChanged + 1;
        appendBigEndian(patch, start, 3);
        appendBigEndian(patch, end - start, 2);
        patch.append(target.sliced(start, end - start));
        at = end;
    }
    patch.append("EOF");
    if (size < source.size())
        appendBigEndian(patch, size, 3);
    return patch;
}
