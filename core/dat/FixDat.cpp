#include "FixDat.h"

#include "DatFields.h"
#include "FileProblem.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

#include <iterator>

namespace {

// The entries but those whose ROM an entry before them lists. Two entries of
// one ROM give a digest of the same kind and value, so an entry is compared
// only with the entries kept that share one of its digests. Entries sharing a
// digest but not their ROM are rare (a CRC32 collision, or a DAT made to
// have them): past a few under one digest, the rest are kept unmatched
// rather than each compared with all, which for a huge DAT would never end.
QList<const DatFile::Entry *> firstOfEachRom(const QList<const DatFile::Entry *> &entries)
{
    constexpr qsizetype MaxCompared = 16;
    constexpr QByteArray DatFile::Entry::*kinds[] = {&DatFile::Entry::crc32, &DatFile::Entry::md5,
                                                     &DatFile::Entry::sha1, &DatFile::Entry::sha256};
    QList<const DatFile::Entry *> kept;
    // The entries kept by each digest of each kind (the readers keep digests
    // in lower case, and the keys share their bytes).
    QHash<QByteArray, QList<const DatFile::Entry *>> byDigest[std::size(kinds)];
    for (const DatFile::Entry *entry : entries) {
        bool listed = false;
        for (size_t k = 0; k < std::size(kinds) && !listed; ++k) {
            if (const QByteArray &digest = entry->*kinds[k]; !digest.isEmpty()) {
                for (const DatFile::Entry *other : byDigest[k].value(digest))
                    listed = listed || entry->sameRom(*other);
            }
        }
        if (listed)
            continue;
        kept.append(entry);
        for (size_t k = 0; k < std::size(kinds); ++k) {
            if (const QByteArray &digest = entry->*kinds[k]; !digest.isEmpty()) {
                if (QList<const DatFile::Entry *> &others = byDigest[k][digest]; others.size() < MaxCompared)
                    others.append(entry);
            }
        }
    }
    return kept;
}

} // namespace

bool FixDat::xmlCanHold(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            return false;
    }
    return true;
}

QByteArray FixDat::text(const QString &name, const QList<const DatFile::Entry *> &all,
                        QList<const DatFile::Entry *> *refused)
{
    // Written without its control characters an entry would name another
    // game or file: it is left out whole.
    QList<const DatFile::Entry *> entries;
    for (const DatFile::Entry *entry : all) {
        bool holds = true;
        for (const QString *text : {&entry->game, &entry->description, &entry->year, &entry->publisher, &entry->rom})
            holds = holds && xmlCanHold(*text);
        for (const QString &serial : entry->serials)
            holds = holds && xmlCanHold(serial);
        if (holds)
            entries.append(entry);
        else if (refused)
            refused->append(entry);
    }
    entries = firstOfEachRom(entries);

    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("datafile"));
    xml.writeStartElement(QStringLiteral("header"));
    // The fixdat's own name, made from the DAT's, is written escaped if it must be.
    const QString header = xmlCanHold(name) ? name : DatFields::controlsEscaped(name);
    xml.writeTextElement(QStringLiteral("name"), header);
    xml.writeTextElement(QStringLiteral("description"), header);
    xml.writeEndElement();

    // The entries of each game, the games in the order they first appear.
    QStringList order;
    QHash<QString, QList<const DatFile::Entry *>> games;
    for (const DatFile::Entry *entry : firstOfEachRom(entries)) {
        QList<const DatFile::Entry *> &roms = games[entry->game];
        if (roms.isEmpty())
            order.append(entry->game);
        roms.append(entry);
    }
    for (const QString &gameName : std::as_const(order)) {
        const QList<const DatFile::Entry *> &roms = games[gameName];
        const DatFile::Entry &game = *roms.first();
        xml.writeStartElement(QStringLiteral("game"));
        xml.writeAttribute(QStringLiteral("name"), game.game);
        xml.writeTextElement(QStringLiteral("description"), game.description.isEmpty() ? game.game : game.description);
        if (!game.year.isEmpty())
            xml.writeTextElement(QStringLiteral("year"), game.year);
        if (!game.publisher.isEmpty())
            xml.writeTextElement(QStringLiteral("manufacturer"), game.publisher);
        for (const DatFile::Entry *entry : roms) {
            const DatFile::Entry &rom = *entry;
            xml.writeEmptyElement(QStringLiteral("rom"));
            xml.writeAttribute(QStringLiteral("name"), rom.rom);
            if (rom.size >= 0)
                xml.writeAttribute(QStringLiteral("size"), QString::number(rom.size));
            for (const auto &[attribute, digest] : {std::pair{"crc", &rom.crc32}, std::pair{"md5", &rom.md5},
                                                    std::pair{"sha1", &rom.sha1}, std::pair{"sha256", &rom.sha256}}) {
                if (!digest->isEmpty())
                    xml.writeAttribute(QLatin1String(attribute), QString::fromLatin1(*digest));
            }
            if (!rom.serials.isEmpty())
                xml.writeAttribute(QStringLiteral("serial"), rom.serials.join(QStringLiteral(", ")));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

bool FixDat::write(const QString &path, const QString &name, const QList<const DatFile::Entry *> &entries,
                   QString *error, QList<const DatFile::Entry *> *refused)
{
    // Only a regular file is replaced, or a new one made: never a FIFO, a
    // device or a folder, which the temporary file would take the place of.
    const QString refusal = FileProblem::saveReason(QFile::encodeName(path), 0);
    if (!refusal.isEmpty()) {
        *error = refusal;
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray bytes = text(name, entries, refused);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
