/*
 * Reads a UPS patch in one pass that checks every hunk against the target size and counts the
 * hunks, and applies it later by walking the same hunks again with an XOR callback. Both passes
 * share walk(), which sees only the bytes before the 12-byte footer, so no number or hunk runs
 * into the CRC32s. read() keeps a copy of the patch and the offset where the hunks begin, and
 * apply() depends on read() having passed.
 */
#include "UpsReader.h"

#include "PatchNumbers.h"

namespace {

constexpr qsizetype FooterSize = 12;

// Walks the hunks between at and end, handing each changed byte to
// change(position, xorByte). Returns the number of hunks, or -1 with *error set.
template <typename Change>
qint64 walk(QByteArrayView patch, qsizetype at, qsizetype end, qint64 targetSize, QString *error, Change change)
{
    const QByteArrayView hunks = patch.first(end);
    qint64 position = 0;
    qint64 count = 0;
    while (at < end) {
        const qsizetype start = at;
        const std::optional<quint64> skip = PatchNumbers::readNumber(hunks, &at);
        if (!skip) {
            *error = at >= end ? QStringLiteral("the patch ends inside the hunk at byte %1").arg(start)
                               : QStringLiteral("the hunk at byte %1 holds a number larger than 64 bits").arg(start);
            return -1;
        }
        // Tests position first so targetSize - position is never negative when cast: with a
        // 10-byte target, a hunk whose zero byte stood at position 10 leaves position 11, and the
        // next hunk is refused even with a skip of 0.
        if (position > targetSize || *skip > quint64(targetSize - position)) {
            *error = QStringLiteral("the hunk at byte %1 starts past the target's end (%2 bytes)").arg(start).arg(targetSize);
            return -1;
        }
        position += qint64(*skip);
        for (;;) {
            if (at >= end) {
                *error = QStringLiteral("the patch ends inside the hunk at byte %1").arg(start);
                return -1;
            }
            const char x = hunks[at++];
            if (x == 0)
                break;
            // No XOR byte lands at or past targetSize, which lets apply() index its resized target
            // without a bounds check.
            if (position >= targetSize) {
                *error = QStringLiteral("the hunk at byte %1 changes bytes past the target's end (%2 bytes)")
                             .arg(start)
                             .arg(targetSize);
                return -1;
            }
            change(position, x);
            ++position;
        }
        // The zero byte that ends the hunk passes over one byte too.
        ++position;
        ++count;
    }
    return count;
}

} // namespace

std::optional<UpsReader> UpsReader::read(QByteArrayView patch, QString *error)
{
    if (!patch.startsWith(Magic)) {
        *error = QStringLiteral("not a UPS patch: it does not start with \"UPS1\"");
        return std::nullopt;
    }
    // The magic, one byte for each size (the fewest a number takes) and the footer.
    if (patch.size() < Magic.size() + 2 + FooterSize) {
        *error = QStringLiteral("the patch is truncated: %1 bytes are too few for a UPS patch").arg(patch.size());
        return std::nullopt;
    }
    const qsizetype end = patch.size() - FooterSize;
    qsizetype at = Magic.size();
    const QByteArrayView head = patch.first(end);
    UpsReader reader;
    PatchInfo &info = reader.m_info;
    info.format = PatchInfo::Format::Ups;
    // The source size comes first, then the target size; the pointer tells which one is being
    // read, for the messages.
    for (std::optional<qint64> *size : {&info.sourceSize, &info.targetSize}) {
        const std::optional<quint64> value = PatchNumbers::readNumber(head, &at);
        const char *which = size == &info.sourceSize ? "source" : "target";
        if (!value) {
            *error = at >= end ? QStringLiteral("the patch is truncated inside its %1 size").arg(QLatin1String(which))
                               : QStringLiteral("the %1 size is larger than 64 bits").arg(QLatin1String(which));
            return std::nullopt;
        }
        if (*value > quint64(PatchNumbers::MaxImageSize)) {
            *error = QStringLiteral("the %1 size is %2 bytes, more than the 16 MiB of the largest image")
                         .arg(QLatin1String(which))
                         .arg(*value);
            return std::nullopt;
        }
        *size = qint64(*value);
    }
    reader.m_hunksStart = at;
    // A no-op callback: this walk only validates and counts, and it needs the target size set just
    // above.
    const qint64 hunks = walk(patch, at, end, *info.targetSize, error, [](qint64, char) {});
    if (hunks < 0)
        return std::nullopt;
    info.records = hunks;
    info.sourceCrc32 = PatchNumbers::uint32At(patch, end);
    info.targetCrc32 = PatchNumbers::uint32At(patch, end + 4);
    info.patchCrc32 = PatchNumbers::uint32At(patch, end + 8);
    // The patch CRC32 covers everything before its own four bytes; a mismatch is only recorded.
    info.patchCrc32Matches = PatchNumbers::crc32(patch.first(end + 8)) == *info.patchCrc32;
    reader.m_patch = patch.toByteArray();
    return reader;
}

QByteArray UpsReader::apply(QByteArrayView source) const
{
    const qint64 size = *m_info.targetSize;
    QByteArray target = source.first(std::min<qint64>(source.size(), size)).toByteArray();
    // Grows with zero bytes or keeps the cut: an 8-byte source and a 10-byte target leave bytes 8
    // and 9 zero before the XOR.
    target.resize(size, '\0');
    QString unused;
    // This walk uses the same bytes, start and size as the walk in read() that succeeded, so it
    // cannot fail and its message is dropped.
    walk(m_patch, m_hunksStart, m_patch.size() - FooterSize, size, &unused,
         [&](qint64 position, char x) { target[position] = char(target[position] ^ x); });
    return target;
}
