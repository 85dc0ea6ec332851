/*
 * Holds several DAT files and finds the entry an image dumps. add files each entry's ROM and game
 * names in one index shared by all DATs. match tries the image's own size, then a smaller part the
 * image repeats, then the image repeated up to a larger entry size, and then compares the header's
 * game code with the entry. When more than one DAT matches, the one added first wins.
 */
#include "DatSet.h"

#include "RomDigests.h"
#include "RomHeader.h"
#include "RomMirror.h"

#include <utility>

namespace {

// A name as findByName() compares it: lower case, without a last extension
// of one to four letters or digits ("Game (USA).vb" -> "game (usa)").
QString nameKey(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only a last extension of one to four letters or digits is dropped: "a.b.txt" gives "a.b",
    // while "Game." and "x.backup" keep theirs.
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
        // Both names point at the entry. A key already taken, by an earlier entry or an earlier
        // DAT, is kept, and empty names are skipped.
        for (const QString &name : {entry.rom, entry.game}) {
            // The first entry of a name keeps it.
            if (const QString key = nameKey(name); !name.isEmpty() && !m_byName.contains(key))
                m_byName.insert(key, {index, i});
        }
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

bool DatSet::hasSize(qint64 size) const
{
    for (const DatFile &dat : m_dats) {
        if (dat.hasSize(size))
            return true;
    }
    return false;
}

std::optional<DatMatch> DatSet::find(qint64 size, QByteArrayView bytes, const RomDigests *known) const
{
    // Only the digest kinds that some DAT's entries of this size give are computed; none at all
    // means no entry can match.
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
    // Digests the caller already has are reused only when they cover every needed kind; otherwise
    // all needed kinds are computed from the bytes.
    const RomDigests digests = knownServe ? *known : RomDigests::compute(bytes, kinds);
    for (qsizetype i = 0; i < m_dats.size(); ++i) {
        if (const DatFile::Entry *entry = m_dats[i].find(size, digests)) {
            DatMatch match;
            match.entry = entry;
            match.datIndex = i;
            return match;
        }
    }
    return std::nullopt;
}

std::optional<DatMatch> DatSet::match(QByteArrayView image, const RomDigests *digests) const
{
    const qint64 size = image.size();
    if (size == 0)
        return std::nullopt;
    std::optional<DatMatch> match = find(size, image, digests);

    if (!match) {
        // Parts the image is copies of: the smallest part times each divisor
        // of its count of copies, the fewest copies first.
        const qint64 smallest = RomMirror::smallestPart(image);
        // Example: a 4 MiB image made of four 1 MiB copies gives a count of 4. Copies 2 tries a 2
        // MiB part, 3 is skipped because 4 % 3 is not 0, and 4 tries 1 MiB.
        const qint64 count = size / smallest;
        for (qint64 copies = 2; copies <= count && !match; ++copies) {
            if (count % copies != 0 || !hasSize(size / copies))
                continue;
            // No known digests are passed here, because any the caller gave belong to the whole
            // image, not to this part.
            if ((match = find(size / copies, image.first(size / copies)))) {
                match->how = DatMatch::How::Copies;
                match->copies = copies;
            }
        }
    }

    if (!match) {
        // Entries that are copies of the image: built, as the image mirrored
        // up to their size, only for sizes some entry has.
        QByteArray mirrored;
        for (qint64 copies = 2; !match && size * copies <= MaxMirroredSize; ++copies) {
            // Sizes that no entry has are skipped before the mirrored copy is built and hashed.
            if (!hasSize(size * copies))
                continue;
            mirrored = QByteArray(image.data(), size).repeated(copies);
            if ((match = find(size * copies, mirrored))) {
                match->how = DatMatch::How::Trimmed;
                match->copies = copies;
            }
        }
    }

    if (match) {
        // The game code comes from the whole image, even when the match was on a part or on a
        // mirrored copy.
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
    // The size is clamped before the 32-bit cast, so a huge image cannot wrap to a small or
    // negative size.
    if (!RomHeader::fits(int32_t(qMin<qint64>(image.size(), INT32_MAX))))
        return {};
    QByteArrayView code =
        RomHeader::bytesIn(image).sliced(RomHeader::RomIdOffset, RomHeader::RomIdLength);
    // Trailing spaces and NUL bytes are trimmed, so padding takes no part in the serial
    // comparison.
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
