#include "BpsWriter.h"

#include "BpsReader.h"
#include "PatchNumbers.h"

#include <cstring>
#include <vector>

namespace {

using Action = PatchNumbers::BpsAction;
using enum PatchNumbers::BpsAction;

// The window a match is found by, and the shortest copy written.
constexpr qsizetype Window = 8;
// A stretch the source has at the same offset is read from it from this long on.
constexpr qsizetype MinSourceRead = 4;
constexpr int HashBits = 20;
constexpr qint32 Empty = -1;

quint32 hashAt(const char *bytes)
{
    quint64 word;
    std::memcpy(&word, bytes, sizeof word);
    return quint32((word * 0x9E3779B97F4A7C15ull) >> (64 - HashBits));
}

// How many bytes from a and b agree, at most limit.
qsizetype agreeing(const char *a, const char *b, qsizetype limit)
{
    qsizetype n = 0;
    while (n + 8 <= limit) {
        quint64 x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + (__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

class Encoder
{
public:
    explicit Encoder(QByteArray &patch) : m_patch(patch) {}

    void action(Action action, qsizetype length) { PatchNumbers::appendNumber(m_patch, (quint64(length - 1) << 2) | action); }
    // A copy from offset, as a move from where the last copy of its kind ended.
    void copy(Action kind, qsizetype offset, qsizetype length)
    {
        action(kind, length);
        qint64 &last = kind == SourceCopy ? m_sourceOffset : m_targetOffset;
        const qint64 move = qint64(offset) - last;
        PatchNumbers::appendNumber(m_patch, (quint64(move < 0 ? -move : move) << 1) | (move < 0 ? 1 : 0));
        last = offset + length;
    }

private:
    QByteArray &m_patch;
    qint64 m_sourceOffset = 0;
    qint64 m_targetOffset = 0;
};

} // namespace

QByteArray BpsWriter::write(QByteArrayView source, QByteArrayView target, QByteArrayView metadata)
{
    QByteArray patch = BpsReader::Magic.toByteArray();
    patch.reserve(64 + metadata.size() + target.size() / 16);
    PatchNumbers::appendNumber(patch, quint64(source.size()));
    PatchNumbers::appendNumber(patch, quint64(target.size()));
    PatchNumbers::appendNumber(patch, quint64(metadata.size()));
    patch.append(metadata);

    const char *const s = source.data();
    const char *const t = target.data();
    const qsizetype sourceSize = source.size();
    const qsizetype targetSize = target.size();

    // The first offset of each window's hash in the source, and the latest in
    // the target written so far.
    std::vector<qint32> inSource(size_t(1) << HashBits, Empty);
    std::vector<qint32> inTarget(size_t(1) << HashBits, Empty);
    for (qsizetype at = sourceSize - Window; at >= 0; --at)
        inSource[hashAt(s + at)] = qint32(at);
    qsizetype hashed = 0; // target windows before this are in inTarget
    const auto hashTargetUpTo = [&](qsizetype end) {
        for (end = std::min(end, targetSize - Window + 1); hashed < end; ++hashed)
            inTarget[hashAt(t + hashed)] = qint32(hashed);
    };

    Encoder encoder(patch);
    qsizetype literal = 0; // where the bytes not yet written start
    const auto flushLiteral = [&](qsizetype end) {
        if (end > literal) {
            encoder.action(TargetRead, end - literal);
            patch.append(t + literal, end - literal);
        }
    };
    // Where the last copy of each kind would go on, in the target's offsets:
    // a copy that a few changed bytes interrupt picks up there.
    qint64 sourceShift = 0;
    qint64 targetShift = 0;
    qsizetype at = 0;
    while (at < targetSize) {
        const qsizetype left = targetSize - at;
        const qsizetype same = at < sourceSize ? agreeing(s + at, t + at, std::min(left, sourceSize - at)) : 0;
        if (same >= MinSourceRead || (same > 0 && same == left && literal == at)) {
            flushLiteral(at);
            encoder.action(SourceRead, same);
            at += same;
            literal = at;
            continue;
        }
        qsizetype best = 0;
        qsizetype bestOffset = 0;
        Action bestKind = SourceCopy;
        if (left >= Window) {
            const auto consider = [&](Action kind, qint64 offset) {
                if (offset < 0)
                    return;
                qsizetype length;
                if (kind == SourceCopy) {
                    if (offset >= sourceSize)
                        return;
                    length = agreeing(s + offset, t + at, std::min(left, sourceSize - qsizetype(offset)));
                } else {
                    if (offset >= at)
                        return;
                    length = agreeing(t + offset, t + at, left);
                }
                if (length > best) {
                    best = length;
                    bestOffset = qsizetype(offset);
                    bestKind = kind;
                }
            };
            consider(SourceCopy, at + sourceShift);
            consider(TargetCopy, at + targetShift);
            const quint32 hash = hashAt(t + at);
            consider(SourceCopy, inSource[hash]);
            hashTargetUpTo(at);
            consider(TargetCopy, inTarget[hash]);
        }
        if (best >= Window) {
            flushLiteral(at);
            encoder.copy(bestKind, bestOffset, best);
            (bestKind == SourceCopy ? sourceShift : targetShift) = qint64(bestOffset) - at;
            at += best;
            literal = at;
            continue;
        }
        ++at;
    }
    flushLiteral(targetSize);

    PatchNumbers::appendUint32(patch, PatchNumbers::crc32(source));
    PatchNumbers::appendUint32(patch, PatchNumbers::crc32(target));
    PatchNumbers::appendUint32(patch, PatchNumbers::crc32(patch));
    return patch;
}
