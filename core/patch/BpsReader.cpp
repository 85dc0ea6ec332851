/*
 * Reads a BPS patch into a reusable reader. read() parses the header numbers and metadata, then
 * dry-runs every action through run() with no target buffer, so all bounds are checked once; it
 * keeps a copy of the patch and the offset where its actions begin. apply() replays the same
 * actions through run() with a real buffer, checking them again against the size of the source it
 * is given. The footer's three CRC32s are read, and the patch's own is compared with one computed
 * over every byte before it.
 */
#include "BpsReader.h"

#include "PatchNumbers.h"

#include <cstring>

namespace {

// The three little-endian CRC32s after the actions: the source's, the target's and the patch's.
constexpr qsizetype FooterSize = 12;

using enum PatchNumbers::BpsAction;

// Used only for error messages; action always comes from the two low bits of a number, so it
// indexes 0 to 3.
const char *actionName(int action)
{
    static const char *const names[] = {"SourceRead", "TargetRead", "SourceCopy", "TargetCopy"};
    return names[action];
}

// Runs the actions between at and end for a source of sourceSize bytes and a
// target of targetSize: checks each, and when target is not null builds it
// from source. Returns the number of actions, or -1 with *error set.
qint64 run(QByteArrayView patch, qsizetype at, qsizetype end, QByteArrayView source, qint64 sourceSize,
           qint64 targetSize, char *target, QString *error)
{
    // Numbers and TargetRead bytes are read from this view, so none of them can run into the
    // 12-byte footer.
    const QByteArrayView actions = patch.first(end);
    qint64 output = 0;
    // Each copy kind keeps its own cursor, and a copy's move is relative to where the previous
    // copy of the same kind ended; SourceRead and TargetRead change neither cursor.
    qint64 sourceOffset = 0;
    qint64 targetOffset = 0;
    qint64 count = 0;
    while (at < end) {
        const qsizetype start = at;
        const auto fail = [&](const QString &what) {
            *error = QStringLiteral("the action at byte %1 ").arg(start) + what;
            return -1;
        };
        const std::optional<quint64> data = PatchNumbers::readNumber(actions, &at);
        if (!data)
            return fail(at >= end ? QStringLiteral("is cut short by the patch's end")
                                  : QStringLiteral("holds a number larger than 64 bits"));
        // For data 0x0D, action is 0x0D & 3 = 1 (TargetRead) and length is (0x0D >> 2) + 1 = 4, so
        // a length of zero cannot be encoded.
        const int action = int(*data & 3);
        const quint64 length = (*data >> 2) + 1;
        const QLatin1String name(actionName(action));
        // This is checked before any kind-specific test, so every later output + size stays within
        // targetSize and the cast to qint64 below holds.
        if (length > quint64(targetSize - output))
            return fail(QStringLiteral("(%1 of %2 bytes) writes past the target's end (%3 bytes)")
                            .arg(name)
                            .arg(length)
                            .arg(targetSize));
        const qint64 size = qint64(length);
        switch (action) {
        case SourceRead:
            // SourceRead takes the source at the target's own offset, so it needs output + size
            // bytes of source. During read() sourceSize is the header's; during apply() it is the
            // given source's.
            if (output + size > sourceSize)
                return fail(QStringLiteral("(SourceRead of %1 bytes at 0x%2) reads past the source's end (%3 bytes)")
                                .arg(size)
                                .arg(QString::number(output, 16).toUpper())
                                .arg(sourceSize));
            if (target)
                std::memcpy(target + output, source.data() + output, size_t(size));
            break;
        case TargetRead:
            // The literal bytes must lie before the footer, and at then skips past them to the
            // next action.
            if (size > end - at)
                return fail(QStringLiteral("(TargetRead of %1 bytes) is cut short by the patch's end").arg(size));
            if (target)
                std::memcpy(target + output, actions.data() + at, size_t(size));
            at += size;
            break;
        default: {
            const std::optional<quint64> move = PatchNumbers::readNumber(actions, &at);
            if (!move)
                return fail(at >= end ? QStringLiteral("(%1) is cut short by the patch's end").arg(name)
                                      : QStringLiteral("(%1) holds a number larger than 64 bits").arg(name));
            // Any move that lands within an image is smaller than 2^25.
            const quint64 distance = *move >> 1;
            qint64 &offset = action == SourceCopy ? sourceOffset : targetOffset;
            // The offset is range-checked after every copy, so bounding each move keeps offset +
            // move far from the limits of qint64.
            if (distance > quint64(2 * PatchNumbers::MaxImageSize))
                return fail(QStringLiteral("(%1) moves %2 bytes, past any image").arg(name).arg(distance));
            // The low bit gives the sign: a number of 5 moves back by 2, and a number of 4 moves
            // forward by 2.
            offset += (*move & 1) ? -qint64(distance) : qint64(distance);
            if (action == SourceCopy) {
                if (offset < 0 || offset + size > sourceSize)
                    return fail(QStringLiteral("(SourceCopy of %1 bytes from 0x%2) reads outside the source (%3 bytes)")
                                    .arg(size)
                                    .arg(offset < 0 ? QStringLiteral("-") + QString::number(-offset, 16).toUpper()
                                                    : QString::number(offset, 16).toUpper())
                                    .arg(sourceSize));
                if (target)
                    std::memcpy(target + output, source.data() + offset, size_t(size));
            } else {
                // It may overlap what it writes: copied a byte at a time.
                if (offset < 0 || offset >= output)
                    return fail(QStringLiteral("(TargetCopy of %1 bytes from 0x%2) reads target bytes not yet written")
                                    .arg(size)
                                    .arg(offset < 0 ? QStringLiteral("-") + QString::number(-offset, 16).toUpper()
                                                    : QString::number(offset, 16).toUpper()));
                if (target) {
                    for (qint64 i = 0; i < size; ++i)
                        target[output + i] = target[offset + i];
                }
            }
            // The next copy of this kind moves from the byte after this one's last.
            offset += size;
            break;
        }
        }
        output += size;
        ++count;
    }
    // Actions that stop short of the target are refused, just as those that would overrun it are
    // refused above.
    if (output != targetSize) {
        *error = QStringLiteral("the actions make %1 bytes of a target of %2").arg(output).arg(targetSize);
        return -1;
    }
    return count;
}

} // namespace

std::optional<BpsReader> BpsReader::read(QByteArrayView patch, QString *error)
{
    if (!patch.startsWith(Magic)) {
        *error = QStringLiteral("not a BPS patch: it does not start with \"BPS1\"");
        return std::nullopt;
    }
    // The smallest accepted patch is the 4-byte magic, three one-byte numbers and the 12-byte
    // footer: 19 bytes.
    if (patch.size() < Magic.size() + 3 + FooterSize) {
        *error = QStringLiteral("the patch is truncated: %1 bytes are too few for a BPS patch").arg(patch.size());
        return std::nullopt;
    }
    const qsizetype end = patch.size() - FooterSize;
    // The header numbers and the metadata are bounded by the footer's start, not by the patch's
    // end.
    const QByteArrayView head = patch.first(end);
    qsizetype at = Magic.size();
    BpsReader reader;
    PatchInfo &info = reader.m_info;
    info.format = PatchInfo::Format::Bps;
    qint64 sizes[3] = {};
    const char *const names[] = {"source size", "target size", "metadata size"};
    for (int i = 0; i < 3; ++i) {
        const std::optional<quint64> value = PatchNumbers::readNumber(head, &at);
        if (!value) {
            *error = at >= end ? QStringLiteral("the patch is truncated inside its %1").arg(QLatin1String(names[i]))
                               : QStringLiteral("the %1 is larger than 64 bits").arg(QLatin1String(names[i]));
            return std::nullopt;
        }
        // Image sizes over 16 MiB are refused here, so run() never counts past them and apply()
        // never allocates more; the metadata size is instead bounded by the bytes left.
        if (i < 2 && *value > quint64(PatchNumbers::MaxImageSize)) {
            *error = QStringLiteral("the %1 is %2 bytes, more than the 16 MiB of the largest image")
                         .arg(QLatin1String(names[i]))
                         .arg(*value);
            return std::nullopt;
        }
        if (i == 2 && *value > quint64(end - at)) {
            *error = QStringLiteral("the metadata size is %1 bytes, more than the patch holds").arg(*value);
            return std::nullopt;
        }
        sizes[i] = qint64(*value);
    }
    info.sourceSize = sizes[0];
    info.targetSize = sizes[1];
    // The check on the metadata size above guarantees that this slice ends at or before the
    // footer.
    info.metadata = head.sliced(at, sizes[2]).toByteArray();
    at += sizes[2];
    reader.m_actionsStart = at;
    // This is a dry run with no source bytes and no target buffer: only the sizes are checked, and
    // the action count becomes info.records.
    const qint64 actions = run(patch, at, end, {}, sizes[0], sizes[1], nullptr, error);
    if (actions < 0)
        return std::nullopt;
    info.records = actions;
    info.sourceCrc32 = PatchNumbers::uint32At(patch, end);
    info.targetCrc32 = PatchNumbers::uint32At(patch, end + 4);
    info.patchCrc32 = PatchNumbers::uint32At(patch, end + 8);
    // The patch CRC covers every byte except its own last four. A mismatch only clears the flag
    // and does not refuse the patch.
    info.patchCrc32Matches = PatchNumbers::crc32(patch.first(end + 8)) == *info.patchCrc32;
    // The reader keeps its own copy, so apply() does not need the caller's buffer to outlive
    // read().
    reader.m_patch = patch.toByteArray();
    return reader;
}

std::optional<QByteArray> BpsReader::apply(QByteArrayView source, QString *error) const
{
    // Sized from the header; run() fills every byte, since it fails unless the actions make
    // exactly targetSize bytes.
    QByteArray target(*m_info.targetSize, Qt::Uninitialized);
    // The checks are run again with the given source's size, so a source shorter than the header
    // states is caught when an action reads past its end.
    if (run(m_patch, m_actionsStart, m_patch.size() - FooterSize, source, source.size(), *m_info.targetSize,
            target.data(), error) < 0)
        return std::nullopt;
    return target;
}
