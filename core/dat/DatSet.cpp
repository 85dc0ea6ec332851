#include "DatSet.h"

#include "RomDigests.h"
#include "RomHeader.h"
#include "RomMirror.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace {

quint32 crc32Of(QByteArrayView bytes)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(bytes.data()), size_t(bytes.size())));
}

// A name as findByName() compares it: lower case, without a last extension
// of one to four letters or digits ("Game (USA).vb" -> "game (usa)").
QString nameKey(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0 && name.size() - dot - 1 >= 1 && name.size() - dot - 1 <= 4) {
        bool extension = true;
        for (QChar c : name.sliced(dot + 1))
            extension = extension && c.isLetterOrNumber();
        if (extension)
            name = name.first(dot);
    }
    return name.toString().toCaseFolded();
}

} // namespace

void DatSet::add(DatFile dat, const QString &path)
{
    const qsizetype index = m_dats.size();
    for (qsizetype i = 0; i < dat.entries().size(); ++i) {
        const DatFile::Entry &entry = dat.entries()[i];
        for (const QString &name : {entry.rom, entry.game}) {
            // The first entry of a name keeps it.
            if (const QString key = nameKey(name); !name.isEmpty() && !m_byName.contains(key))
                m_byName.insert(key, {index, i});
        }
    }
    for (qint64 size : dat.sizes()) {
        if (const auto at = std::lower_bound(m_sizes.begin(), m_sizes.end(), size); at == m_sizes.end() || *at != size)
            m_sizes.insert(at, size);
    }
    m_dats.append(std::move(dat));
    m_paths.append(path);
}

qsizetype DatSet::entryCount() const
{
    qsizetype count = 0;
    for (const DatFile &dat : m_dats)
        count += dat.entries().size();
    return count;
}

bool DatSet::mayMatchCrc32(qint64 size, quint32 crc32) const
{
    for (const DatFile &dat : m_dats) {
        if (dat.mayMatchCrc32(size, crc32))
            return true;
    }
    return false;
}

std::optional<DatMatch> DatSet::find(qint64 size, QByteArrayView bytes, const RomDigests *known) const
{
    int kinds = 0;
    for (const DatFile &dat : m_dats)
        kinds |= dat.digestKinds(size);
    if (kinds == 0)
        return std::nullopt;
    // The digests given serve when they hold every kind the entries give.
    const bool knownServe = known
                            && !((kinds & RomDigests::Crc32) && known->crc32.isEmpty())
                            && !((kinds & RomDigests::Md5) && known->md5.isEmpty())
                            && !((kinds & RomDigests::Sha1) && known->sha1.isEmpty())
                            && !((kinds & RomDigests::Sha256) && known->sha256.isEmpty());
    const RomDigests digests = knownServe ? *known : RomDigests::compute(bytes, kinds);
    std::optional<DatMatch> match;
    for (qsizetype i = 0; i < m_dats.size(); ++i) {
        for (const DatFile::Entry *entry : m_dats[i].findAll(size, digests)) {
            if (match) {
                match->others.append(entry);
            } else {
                match.emplace();
                match->entry = entry;
                match->datIndex = i;
            }
        }
    }
    return match;
}

std::optional<DatMatch> DatSet::match(QByteArrayView image, const RomDigests *digests) const
{
    const qint64 size = image.size();
    if (size == 0)
        return std::nullopt;
    bool known = false;
    const quint32 knownCrc32 = digests ? digests->crc32.toUInt(&known, 16) : 0;
    const quint32 crc32 = known ? knownCrc32 : crc32Of(image);
    std::optional<DatMatch> match;
    if (mayMatchCrc32(size, crc32))
        match = find(size, image, digests);

    if (!match) {
        // Parts the image is copies of: each size the DATs have that divides
        // the image's and is a multiple of its smallest part, the largest
        // (the fewest copies) first.
        const qint64 smallest = RomMirror::smallestPart(image);
        for (auto part = m_sizes.crbegin(); part != m_sizes.crend() && !match; ++part) {
            if (*part <= 0 || *part >= size || size % *part != 0 || *part % smallest != 0)
                continue;
            const QByteArrayView bytes = image.first(*part);
            if (!mayMatchCrc32(*part, crc32Of(bytes)))
                continue;
            if ((match = find(*part, bytes))) {
                match->how = DatMatch::How::Copies;
                match->copies = size / *part;
            }
        }
    }

    if (!match) {
        // Entries that are copies of the image: each size the DATs have that
        // is a multiple of the image's, up to MaxMirroredSize, the fewest
        // copies first. The copies' CRC32 comes from the image's; they are
        // built and hashed only where an entry of their size may be them.
        for (auto whole = m_sizes.cbegin(); whole != m_sizes.cend() && *whole <= MaxMirroredSize && !match; ++whole) {
            if (*whole <= size || *whole % size != 0)
                continue;
            const qint64 copies = *whole / size;
            if (!mayMatchCrc32(*whole, RomMirror::copiesCrc32(crc32, size, copies)))
                continue;
            if ((match = find(*whole, RomMirror::copies(image, copies)))) {
                match->how = DatMatch::How::Trimmed;
                match->copies = copies;
            }
        }
    }

    if (match) {
        match->gameCode = gameCode(image);
        match->serial = compareSerial(*match->entry, match->gameCode);
    }
    return match;
}

const DatFile::Entry *DatSet::findByName(QStringView fileName) const
{
    const auto found = m_byName.constFind(nameKey(fileName));
    if (found == m_byName.constEnd())
        return nullptr;
    return &m_dats[found->first].entries()[found->second];
}

QString DatSet::gameCode(QByteArrayView image)
{
    if (!RomHeader::fits(int32_t(qMin<qint64>(image.size(), INT32_MAX))))
        return {};
    QByteArrayView code =
        RomHeader::bytesIn(image).sliced(RomHeader::RomIdOffset, RomHeader::RomIdLength);
    while (!code.isEmpty() && (code.back() == ' ' || code.back() == '\0'))
        code.chop(1);
    return QString::fromLatin1(code);
}

DatMatch::Serial DatSet::compareSerial(const DatFile::Entry &entry, const QString &code)
{
    if (entry.gameCodes.isEmpty())
        return DatMatch::Serial::NotListed;
    return entry.gameCodes.contains(code) ? DatMatch::Serial::Matches : DatMatch::Serial::Differs;
}
