#include "InfoCommand.h"

#include "DatMatchReport.h"
#include "DatOptions.h"
#include "FileName.h"
#include "HeaderCharset.h"
#include "HeaderDocument.h"
#include "HeaderText.h"
#include "HomebrewCodes.h"
#include "ManufacturerTable.h"
#include "RomDigests.h"
#include "RomMirror.h"
#include "Output.h"
#include "RomLibrary.h"
#include "RomSizeText.h"
#include "ShiftJis.h"
#include "TitleToRomaji.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonValue>

namespace {

const QString hashOption = QStringLiteral("hash");

QString hex(QByteArrayView bytes, char separator = '\0')
{
    return QString::fromLatin1(bytes.toByteArray().toHex(separator));
}

// The lines after "dat: GAME (ROM)": how it matched, then each fact the entry has.
QString datMatchText(const QJsonObject &match)
{
    const QString how = match[u"how"].toString();
    const qint64 copies = match[u"copies"].toInteger();
    QString text = QStringLiteral("dat match: ")
                   + (how == u"copies"    ? QStringLiteral("%1 copies of the entry").arg(copies)
                      : how == u"trimmed" ? QStringLiteral("the entry is %1 copies of the image").arg(copies)
                                          : QStringLiteral("exact"))
                   + QLatin1Char('\n');
    QStringList serials;
    for (const QJsonValue &serial : match[u"serials"].toArray())
        serials.append(serial.toString());
    if (!serials.isEmpty()) {
        const QString verdict = match[u"serial"].toString();
        text += QStringLiteral("dat serials: ") + serials.join(QStringLiteral(", "))
                + (verdict == u"not listed" ? QString()
                                            : QStringLiteral(" (the header's \"%1\" %2)").arg(match[u"game_code"].toString(), verdict))
                + QLatin1Char('\n');
    }
    for (const auto &[label, key] : {std::pair{"dat description", u"description"}, std::pair{"dat year", u"year"},
                                     std::pair{"dat publisher", u"publisher"},
                                     std::pair{"dat alternative title", u"alt_title"}}) {
        if (const QString value = match[key].toString(); !value.isEmpty())
            text += QLatin1String(label) + QStringLiteral(": ") + value + QLatin1Char('\n');
    }
    return text;
}

// The title as emulators read it, where that is not the title shown above.
QString shiftJisLine(const QString &title, const QString &shiftJis)
{
    return shiftJis == title ? QString() : QStringLiteral("title (Shift-JIS): ") + quotedHeaderText(shiftJis) + u'\n';
}

} // namespace

QString InfoCommand::summary() const
{
    return QStringLiteral("Shows the size, header, checksums and mirroring of each image.");
}

QString InfoCommand::details() const
{
    return QStringLiteral("Text output is one \"field: value\" line each, a blank line between images.\n"
                          "--json prints one JSON array with an object per image; the README lists its fields.\n");
}

void InfoCommand::addOptions(QCommandLineParser &parser)
{
    addJsonOption(parser);
    parser.addOption({hashOption, QStringLiteral("Adds the CRC32, MD5, SHA-1 and SHA-256 of each file.")});
    DatOptions::add(parser, QStringLiteral("Names the entry of a DAT file (Logiqx XML, clrmamepro or a MAME software "
                                           "list) that matches; may be given several times."));
}

bool InfoCommand::prepare(const QCommandLineParser &parser, const QStringList &, QString *error)
{
    m_json = jsonRequested(parser);
    m_hash = parser.isSet(hashOption);
    m_dats = DatSet();
    return DatOptions::read(parser, &m_dats, error);
}

QJsonObject InfoCommand::describe(const QString &path, CommandContext &context) const
{
    HeaderDocument &document = context.document;
    const RomImage &image = document.image();
    const int32_t offset = image.length - RomHeader::OffsetFromEnd;
    const QByteArrayView header(image.bytes.get() + offset, RomHeader::Size);
    const QByteArrayView title = header.sliced(RomHeader::TitleOffset, RomHeader::TitleLength);
    const HeaderDocument::Fields fields = document.fields();
    const int row = ManufacturerTable::find(fields.manufacturerId);

    QJsonObject facts;
    Output::insertPath(facts, path);
    facts.insert(QStringLiteral("size"), image.length);
    facts.insert(QStringLiteral("size_text"), romSizeText(image.length));
    facts.insert(QStringLiteral("header_offset"), offset);
    facts.insert(QStringLiteral("title"), fields.title);
    facts.insert(QStringLiteral("title_shift_jis"), ShiftJis::decode(RomHeader::read(image).Title));
    facts.insert(QStringLiteral("title_hex"), hex(title));
    facts.insert(QStringLiteral("title_romaji"), titleToRomajiText(fields.title));
    facts.insert(QStringLiteral("maker"), fields.manufacturerId);
    const QStringView homebrewMaker = HomebrewCodes::makerName(fields.manufacturerId);
    facts.insert(QStringLiteral("maker_name"),
                 row >= 0 ? QJsonValue(ManufacturerTable::rows()[row].name.trimmed().toString())
                 : homebrewMaker.isEmpty() ? QJsonValue() : QJsonValue(homebrewMaker.toString()));
    facts.insert(QStringLiteral("maker_homebrew"), row < 0 && !homebrewMaker.isEmpty());
    facts.insert(QStringLiteral("rom_id"), fields.romId);
    facts.insert(QStringLiteral("version"), fields.version);
    facts.insert(QStringLiteral("version_text"), HeaderDocument::versionText(fields.version));
    facts.insert(QStringLiteral("reserved_byte"), uint8_t(header[RomHeader::FifthReservedOffset]));
    facts.insert(QStringLiteral("checksum_with_header"),
                 QString::fromLatin1(document.checksum(HeaderDocument::Checksum::WithHeader)));
    facts.insert(QStringLiteral("checksum_without_header"),
                 QString::fromLatin1(document.checksum(HeaderDocument::Checksum::WithoutHeader)));
    const QByteArrayView bytes(image.bytes.get(), image.length);
    const qint64 part = RomMirror::smallestPart(bytes);
    facts.insert(QStringLiteral("mirror_part"), part);
    facts.insert(QStringLiteral("mirror_copies"), part > 0 ? image.length / part : 0);

    if (m_hash) {
        const RomDigests digests = RomDigests::compute(bytes);
        facts.insert(QStringLiteral("crc32"), QString::fromLatin1(digests.crc32));
        facts.insert(QStringLiteral("md5"), QString::fromLatin1(digests.md5));
        facts.insert(QStringLiteral("sha1"), QString::fromLatin1(digests.sha1));
        facts.insert(QStringLiteral("sha256"), QString::fromLatin1(digests.sha256));
    }
    if (!m_dats.isEmpty()) {
        const std::optional<DatMatch> match = m_dats.match(bytes);
        facts.insert(QStringLiteral("dat_match"), match ? QJsonValue(DatMatchReport::json(*match, m_dats)) : QJsonValue());
    }
    return facts;
}

QString InfoCommand::text(const QString &path, const QJsonObject &facts)
{
    const auto field = [&facts](const char *name) { return facts.value(QLatin1String(name)); };
    const auto line = [](const char *label, const QString &value) {
        return QLatin1String(label) + QStringLiteral(": ") + value + QLatin1Char('\n');
    };
    const int offset = field("header_offset").toInt();
    QString maker = field("maker_name").isNull() ? QStringLiteral("(unknown)") : field("maker_name").toString();
    if (field("maker_homebrew").toBool())
        maker += QStringLiteral(" (homebrew maker code)");
    const FileName name(path);
    QString text = name.lineStart() + line("file", name.shown())
                   + line("size", field("size_text").toString())
                   + line("header offset", QStringLiteral("0x%1 (%2)").arg(QString::number(offset, 16).toUpper()).arg(offset))
                   + line("title", quotedHeaderText(field("title").toString()))
                   + shiftJisLine(field("title").toString(), field("title_shift_jis").toString())
                   + line("title bytes", hex(QByteArray::fromHex(field("title_hex").toString().toLatin1()), ' '))
                   + line("title romaji", field("title_romaji").toString())
                   + line("maker", quotedHeaderText(field("maker").toString()) + QLatin1Char(' ') + maker)
                   + line("rom id", quotedHeaderText(field("rom_id").toString()))
                   + line("version", QStringLiteral("%1 (%2)").arg(field("version").toInt()).arg(field("version_text").toString()))
                   + line("reserved byte", QStringLiteral("0x%1").arg(field("reserved_byte").toInt(), 2, 16, QLatin1Char('0')))
                   + line("checksum with header", field("checksum_with_header").toString())
                   + line("checksum without header", field("checksum_without_header").toString());
    const qint64 copies = field("mirror_copies").toInteger();
    text += line("mirroring", copies > 1 ? QStringLiteral("%1 copies of %2 bytes").arg(copies).arg(field("mirror_part").toInteger())
                                         : QStringLiteral("none"));
    for (const char *hash : {"crc32", "md5", "sha1", "sha256"}) {
        if (facts.contains(QLatin1String(hash)))
            text += line(hash, field(hash).toString());
    }
    if (facts.contains(QLatin1String("dat_match"))) {
        const QJsonValue match = field("dat_match");
        text += line("dat", match.isNull() ? QStringLiteral("no entry matches")
                                           : QStringLiteral("%1 (%2)").arg(match[u"game"].toString(), match[u"rom"].toString()));
        if (!match.isNull())
            text += datMatchText(match.toObject());
    }
    return text;
}

int InfoCommand::run(const QStringList &files, CommandContext &context)
{
    Output &output = context.output;
    output.setJson(m_json);
    bool first = true;
    return forEachReadImage(files, context, [&](const QString &path) {
        QJsonObject facts;
        try {
            facts = describe(path, context);
        } catch (const RomLibraryError &error) {
            output.problem(path, QString::fromUtf8(error.what()));
            if (m_json)
                output.addError(path, QStringLiteral("LibraryError"), QString::fromUtf8(error.what()));
            return false;
        }
        if (m_json) {
            output.addObject(facts);
        } else {
            output.write((first ? QString() : QStringLiteral("\n")) + text(path, facts));
            first = false;
        }
        return true;
    });
}
