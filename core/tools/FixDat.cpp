/*
 * Builds a Logiqx XML DAT from DAT entries and saves it. text groups the entries by game name and
 * writes one game element per group, with one rom element per entry of that group. write checks
 * the target with FileProblem, then writes text() through a QSaveFile.
 */
#include "FixDat.h"

#include "FileProblem.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

QByteArray FixDat::text(const QString &name, const QList<const DatFile::Entry *> &entries)
{
    QByteArray text;
    QXmlStreamWriter xml(&text);
    // One space per level keeps the output small yet readable line by line.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("datafile"));
    xml.writeStartElement(QStringLiteral("header"));
    xml.writeTextElement(QStringLiteral("name"), name);
    xml.writeTextElement(QStringLiteral("description"), name);
    xml.writeEndElement();

    // The entries of each game, the games in the order they first appear.
    QStringList order;
    // order keeps the first-seen sequence that the hash does not. A game's list is empty only the
    // first time its name is met, so each name enters order once.
    QHash<QString, QList<const DatFile::Entry *>> games;
    for (const DatFile::Entry *entry : entries) {
        QList<const DatFile::Entry *> &roms = games[entry->game];
        if (roms.isEmpty())
            order.append(entry->game);
        roms.append(entry);
    }
    for (const QString &gameName : std::as_const(order)) {
        const QList<const DatFile::Entry *> &roms = games[gameName];
        // The game's description, year and maker come from its first entry; later entries of the
        // same game add only their rom element.
        const DatFile::Entry &game = *roms.first();
        xml.writeStartElement(QStringLiteral("game"));
        xml.writeAttribute(QStringLiteral("name"), game.game);
        // A game element always gets a description: the game name is used when the entry has none.
        xml.writeTextElement(QStringLiteral("description"), game.description.isEmpty() ? game.game : game.description);
        if (!game.year.isEmpty())
            xml.writeTextElement(QStringLiteral("year"), game.year);
        if (!game.publisher.isEmpty())
            xml.writeTextElement(QStringLiteral("manufacturer"), game.publisher);
        for (const DatFile::Entry *entry : roms) {
            const DatFile::Entry &rom = *entry;
            xml.writeEmptyElement(QStringLiteral("rom"));
            xml.writeAttribute(QStringLiteral("name"), rom.rom);
            // A negative size is left out rather than written.
            if (rom.size >= 0)
                xml.writeAttribute(QStringLiteral("size"), QString::number(rom.size));
            // Each digest the entry has becomes an attribute under its DAT name, crc for CRC32; an
            // empty digest is left out.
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
                   QString *error)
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
    const QByteArray bytes = text(name, entries);
    // On a short write or a failed commit the file at path is left as it was, because an
    // uncommitted QSaveFile discards its temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
