/*
 * Parses a Logiqx XML DAT into one DatEntry for each <rom> of each <game> or <machine>, and also
 * takes the header's name. The reader tracks only the kind of the first three levels of open
 * elements: ROMs and game texts are read at the third level. A game's name, description, year and
 * manufacturer are copied into its ROMs' entries when the game closes, because those texts may
 * come after the ROMs. The first problem found stops reading and is returned with the reader's
 * line.
 */
#include "LogiqxReader.h"

#include "DatFields.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <utility>

namespace {

// An attribute's value; null when the element has no such attribute.
QStringView attribute(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        // A present attribute with a null value becomes an empty, non-null view, so callers can
        // tell it apart from an absent one.
        if (a.qualifiedName() == name)
            return a.value().isNull() ? QStringView(u"") : a.value();
    }
    return {};
}

// One <rom> element's attributes, checked. Returns an empty string when they are
// good, else the problem (without the line).
QString readRom(const QXmlStreamAttributes &attributes, DatEntry &entry)
{
    // The name goes to takeText even when it is absent (a null view). Size, digests and serials
    // are read only when their attribute is present.
    QString problem = DatFields::takeText(u"ROM name", attribute(attributes, QLatin1StringView("name")), &entry.rom);
    if (!problem.isEmpty())
        return problem;
    if (const QStringView size = attribute(attributes, QLatin1StringView("size")); !size.isNull()) {
        if (problem = DatFields::takeSize(size, false, &entry.size); !problem.isEmpty())
            return problem;
    }

    struct Digest
    {
        QLatin1StringView attribute;
        qsizetype length;
        QByteArray DatEntry::*field;
    };
    // Each digest's length in hex characters is passed to takeDigest with its attribute name, and
    // the first bad attribute ends the read.
    static constexpr Digest digests[] = {
        {QLatin1StringView("crc"), 8, &DatEntry::crc32},
        {QLatin1StringView("md5"), 32, &DatEntry::md5},
        {QLatin1StringView("sha1"), 40, &DatEntry::sha1},
        {QLatin1StringView("sha256"), 64, &DatEntry::sha256},
    };
    for (const Digest &digest : digests) {
        const QStringView value = attribute(attributes, digest.attribute);
        if (value.isNull())
            continue;
        if (problem = DatFields::takeDigest(QString(digest.attribute), value, digest.length, &(entry.*digest.field));
            !problem.isEmpty())
            return problem;
    }
    if (const QStringView serial = attribute(attributes, QLatin1StringView("serial")); !serial.isNull()) {
        if (problem = DatFields::takeSerials(serial, &entry.serials); !problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace

QString LogiqxReader::read(const QByteArray &text, DatContents *contents)
{
    // What each of the first three levels of open elements is.
    enum class Kind { Other, Datafile, Header, Game, Name, Rom, Description, Year, Manufacturer };
    // Levels deeper than three are only counted in depth and never classified, so nothing below a
    // game's direct children is read.
    Kind open[3] = {};
    int depth = 0;
    contents->format = DatContents::Format::Logiqx;
    QList<DatEntry> &entries = contents->entries;
    // What the current game's elements say; its ROMs' entries are completed when it ends.
    DatEntry game;
    qsizetype gameFirstEntry = 0;
    QString problem;
    // Where the current element's text goes, and its name for messages. It is null outside a
    // header name or a game's description, year or manufacturer.
    QString *textTarget = nullptr;
    QStringView textWhat;

    QBuffer buffer;
    QXmlStreamReader xml;
    DatFields::readXml(xml, buffer, text);
    while (problem.isEmpty() && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            problem = DatFields::dtdProblem(xml);
            break;
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            ++depth;
            // Text is collected only between a target's start tag and the next start or end tag,
            // so text inside a nested child is not appended.
            textTarget = nullptr;
            if (depth > DatContents::MaxDepth) {
                problem = QStringLiteral("elements are nested more than %1 deep").arg(DatContents::MaxDepth);
            } else if (depth == 1) {
                if (name != u"datafile")
                    problem = QStringLiteral("the root element is %1, not \"datafile\" or \"softwarelist\"")
                              .arg(DatFields::quoted(name));
                open[0] = Kind::Datafile;
            } else if (depth == 2) {
                open[1] = name == u"game" || name == u"machine" ? Kind::Game
                          : name == u"header"                   ? Kind::Header
                                                                : Kind::Other;
                if (open[1] == Kind::Game) {
                    game = DatEntry();
                    // Marks the first entry this game's ROMs will add, so that the closing tag
                    // completes only those entries.
                    gameFirstEntry = entries.size();
                    problem = DatFields::takeText(u"game name", attribute(xml.attributes(), QLatin1StringView("name")),
                                                  &game.game);
                }
            } else if (depth == 3) {
                open[2] = name == u"rom"            ? Kind::Rom
                          : name == u"name"         ? Kind::Name
                          : name == u"description"  ? Kind::Description
                          : name == u"year"         ? Kind::Year
                          : name == u"manufacturer" ? Kind::Manufacturer
                                                    : Kind::Other;
                if (open[1] == Kind::Game && open[2] == Kind::Rom) {
                    // Checked before the entry is read, so the list never grows past MaxEntries;
                    // the break leaves the switch, and the loop then stops on the problem.
                    if (entries.size() >= DatContents::MaxEntries) {
                        problem = QStringLiteral("more than %1 ROM entries").arg(DatContents::MaxEntries);
                        break;
                    }
                    DatEntry entry;
                    problem = readRom(xml.attributes(), entry);
                    if (problem.isEmpty())
                        entries.append(std::move(entry));
                } else if (open[1] == Kind::Header && open[2] == Kind::Name) {
                    textTarget = &contents->name;
                    textWhat = u"DAT's name";
                } else if (open[1] == Kind::Game && open[2] == Kind::Description) {
                    textTarget = &game.description;
                    textWhat = u"description";
                } else if (open[1] == Kind::Game && open[2] == Kind::Year) {
                    textTarget = &game.year;
                    textWhat = u"year";
                } else if (open[1] == Kind::Game && open[2] == Kind::Manufacturer) {
                    textTarget = &game.publisher;
                    textWhat = u"manufacturer";
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == 2 && open[1] == Kind::Game) {
                // At a game's end tag, every entry added since gameFirstEntry takes the game's
                // texts, whatever order they came in. For example, with two entries before the
                // game and three ROMs in it, entries 2 to 4 are filled.
                for (qsizetype i = gameFirstEntry; i < entries.size(); ++i) {
                    DatEntry &entry = entries[i];
                    entry.game = game.game;
                    entry.description = game.description;
                    entry.year = game.year;
                    entry.publisher = game.publisher;
                    // Game codes are derived from the serials here, one for each serial, after all
                    // of the ROM's attributes have been read.
                    for (const QString &serial : std::as_const(entry.serials))
                        entry.gameCodes.append(DatFields::gameCode(serial, false));
                }
            }
            --depth;
            textTarget = nullptr;
            break;
        case QXmlStreamReader::Characters:
            if (textTarget) {
                // Text may arrive in several Characters tokens, so the length already taken is
                // added in: the limit counts the whole text, not each piece.
                if (textTarget->size() + xml.text().size() > DatContents::MaxNameLength)
                    problem = QStringLiteral("the %1 is longer than %2 characters").arg(textWhat).arg(DatContents::MaxNameLength);
                else
                    *textTarget += xml.text();
            }
            break;
        default:
            break;
        }
    }

    // A reader error is reported only when no problem of ours came first, since the loop stops at
    // either one.
    if (problem.isEmpty() && xml.hasError())
        problem = DatFields::xmlProblem(xml);
    if (!problem.isEmpty())
        return QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(problem);
    return {};
}
