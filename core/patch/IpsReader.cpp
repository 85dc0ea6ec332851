/*
 * Parses IPS patches with one record walker that reading and applying share. read() walks once to
 * check every record, count them and find how far they reach, then accepts an optional 3-byte
 * truncation size after EOF. apply() copies the source, grows it to that reach and walks the
 * stored patch again, writing each record in order so later records overwrite earlier ones.
 */
#include "IpsReader.h"

#include "PatchNumbers.h"

#include <algorithm>
#include <cstring>

namespace {

// For bytes 01 02 03 and a length of 3 the value is 0x010203; callers read at most 3 bytes, so the
// value stays small.
qint64 bigEndian(QByteArrayView bytes, qsizetype at, int length)
{
    qint64 value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Walks the records of a patch whose magic has been checked, handing each to
// record(offset, size, data, rleByte): data null for an RLE record. Returns
// the position of the bytes after "EOF", or -1 with *error set.
template <typename Record>
qsizetype walk(QByteArrayView patch, QString *error, Record record)
{
    qsizetype at = IpsReader::Magic.size();
    for (;;) {
        const qsizetype start = at;
        // A patch that ends exactly here, with no bytes left, is told apart from one cut inside a
        // record.
        if (at + 3 > patch.size()) {
            *error = at == patch.size() ? QStringLiteral("the patch ends without its EOF marker")
                                        : QStringLiteral("the patch ends inside the record at byte %1").arg(start);
            return -1;
        }
        const qint64 offset = bigEndian(patch, at, 3);
        at += 3;
        // The offset is compared with EOF before any size is read, so a patch may end right after
        // the marker.
        if (offset == IpsReader::EndOffset)
            return at;
        if (at + 2 > patch.size()) {
            *error = QStringLiteral("the patch ends inside the record at byte %1").arg(start);
            return -1;
        }
        qint64 size = bigEndian(patch, at, 2);
        at += 2;
        const char *data = nullptr;
        char rleByte = 0;
        // An RLE record: the bytes 00 10 FF after the zero size write 16 bytes of 0xFF.
        if (size == 0) {
            if (at + 3 > patch.size()) {
                *error = QStringLiteral("the patch ends inside the record at byte %1").arg(start);
                return -1;
            }
            size = bigEndian(patch, at, 2);
            rleByte = patch[at + 2];
            at += 3;
        } else {
            if (at + size > patch.size()) {
                *error = QStringLiteral("the patch ends inside the record at byte %1").arg(start);
                return -1;
            }
            data = patch.data() + at;
            at += size;
        }
        // Both record kinds are checked, so apply() never grows the target past 16 MiB.
        if (offset + size > PatchNumbers::MaxImageSize) {
            *error = QStringLiteral("the record at byte %1 writes offsets 0x%2 to 0x%3, past the 16 MiB of the largest image")
                         .arg(start)
                         .arg(QString::number(offset, 16).toUpper())
                         .arg(QString::number(offset + size - 1, 16).toUpper());
            return -1;
        }
        record(offset, size, data, rleByte);
    }
}

} // namespace

std::optional<IpsReader> IpsReader::read(QByteArrayView patch, QString *error)
{
    if (!patch.startsWith(Magic)) {
        *error = QStringLiteral("not an IPS patch: it does not start with \"PATCH\"");
        return std::nullopt;
    }
    IpsReader reader;
    reader.m_info.format = PatchInfo::Format::Ips;
    PatchInfo &info = reader.m_info;
    // recordsEnd is one past the furthest byte any record writes.
    const qsizetype end = walk(patch, error, [&](qint64 offset, qint64 size, const char *, char) {
        ++info.records;
        info.recordsEnd = std::max(info.recordsEnd, offset + size);
    });
    if (end < 0)
        return std::nullopt;
    // rest is what follows EOF, and it must be either nothing or exactly three bytes.
    const qsizetype rest = patch.size() - end;
    if (rest == 3) {
        info.targetSize = bigEndian(patch, end, 3);
    } else if (rest != 0) {
        *error = QStringLiteral("%1 bytes follow the EOF marker, where only a 3-byte truncation size may").arg(rest);
        return std::nullopt;
    }
    reader.m_patch = patch.toByteArray();
    return reader;
}

QByteArray IpsReader::apply(QByteArrayView source) const
{
    QByteArray target = source.toByteArray();
    // The target is grown first, so every record's memcpy or memset lands inside the buffer.
    if (target.size() < m_info.recordsEnd)
        target.resize(m_info.recordsEnd, '\0');
    QString unused;
    // The stored patch already passed read(), so this walk does not fail and its error is
    // discarded.
    walk(m_patch, &unused, [&](qint64 offset, qint64 size, const char *data, char rleByte) {
        if (data)
            std::memcpy(target.data() + offset, data, size_t(size));
        else
            std::memset(target.data() + offset, rleByte, size_t(size));
    });
    // resize cuts the target, or pads it with zero bytes when the truncation size is the larger.
    if (m_info.targetSize)
        target.resize(*m_info.targetSize, '\0');
    return target;
}
