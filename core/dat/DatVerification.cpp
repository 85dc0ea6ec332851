/*
 * Gives each image a verdict from its DatSet match, or else from its file name, and tallies the
 * matched entries by address, so missing() can list the entries of every DAT that no image
 * reached. judge() only reads the DatSet, and count() alone writes the tally.
 */
#include "DatVerification.h"

DatVerification::Result DatVerification::check(QByteArrayView image, QStringView fileName)
{
    Result result = judge(image, fileName);
    count(result);
    return result;
}

void DatVerification::count(const Result &result)
{
    if (!result.match)
        return;
    // Entries are tallied by address, so an equal entry in a second DAT counts as present only
    // when it is among the match's others.
    m_present.insert(result.match->entry);
    for (const DatFile::Entry *other : result.match->others)
        m_present.insert(other);
}

DatVerification::Result DatVerification::judge(QByteArrayView image, QStringView fileName) const
{
    return judge(m_set, m_set.match(image), fileName);
}

DatVerification::Result DatVerification::judge(const DatSet &set, std::optional<DatMatch> match, QStringView fileName)
{
    Result result;
    result.match = std::move(match);
    if (result.match) {
        result.status = result.match->serial == DatMatch::Serial::Differs ? Status::SerialMismatch : Status::Ok;
        return result;
    }
    result.claimed = set.findByName(fileName);
    result.status = result.claimed ? Status::BadDump : Status::Unknown;
    return result;
}

QList<const DatFile::Entry *> DatVerification::missing() const
{
    QList<const DatFile::Entry *> entries;
    for (qsizetype d = 0; d < m_set.size(); ++d) {
        for (const DatFile::Entry &entry : m_set.dat(d).entries()) {
            if (!m_present.contains(&entry))
                entries.append(&entry);
        }
    }
    return entries;
}
