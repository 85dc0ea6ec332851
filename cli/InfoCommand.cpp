/*
 * Implements the info command. prepare reads --json, --hash and the DAT options into members. run
 * loads each file through forEachReadImage, builds an ImageReport from the loaded document, and
 * then either queues a JSON object on Output or writes text lines. The text form is put together
 * by text() with helpers for DAT lines, the Shift-JIS title and the reserved bytes. An image the
 * library rejects while reporting is told on standard error and, with --json, also recorded as a
 * LibraryError object.
 */
#include "InfoCommand.h"

#include "DatOptions.h"
#include "FileName.h"
#include "HeaderText.h"
#include "ImageReport.h"
#include "ImageReportJson.h"
#include "Output.h"
#include "RomLibrary.h"

#include <QCommandLineParser>

#include <algorithm>

namespace {

const QString hashOption = QStringLiteral("hash");

// Gives lowercase hex of the bytes, with pairs joined by separator unless it is the null
// character. For example, bytes 0x56 0x55 with ' ' give "56 55".
QString hex(QByteArrayView bytes, char separator = '\0')
{
    return QString::fromLatin1(bytes.toByteArray().toHex(separator));
}

// A line of DAT text, given escaped (Output::datText()): marked when escaped is.
QString datLine(const QString &label, const QString &text, bool escaped)
{
    // Only the label and separator are added here. The leading backslash marks the whole line, as
    // md5sum marks lines with escaped names.
    return (escaped ? QStringLiteral("\\") : QString()) + label + QStringLiteral(": ") + text + QLatin1Char('\n');
}

// The lines after "dat: GAME (ROM)": how it matched, then each fact the entry has.
QString datMatchText(const DatMatch &match)
{
    const DatFile::Entry &entry = *match.entry;
    // Copies means the image holds several copies of the entry, and Trimmed means the reverse. For
    // example, How::Copies with copies 2 gives "dat match: 2 copies of the entry".
    QString text = QStringLiteral("dat match: ")
                   + (match.how == DatMatch::How::Copies    ? QStringLiteral("%1 copies of the entry").arg(match.copies)
                      : match.how == DatMatch::How::Trimmed ? QStringLiteral("the entry is %1 copies of the image").arg(match.copies)
                                                            : QStringLiteral("exact"))
                   + QLatin1Char('\n');
    // The serials line appears only when the entry lists serials. The header's game code and the
    // verdict are appended unless the match reports NotListed.
    if (!entry.serials.isEmpty()) {
        const QString verdict = match.serial == DatMatch::Serial::Matches ? QStringLiteral("matches") : QStringLiteral("differs");
        const QString serials = entry.serials.join(QStringLiteral(", "));
        // The line's escape mark is decided by the joined serials alone.
        text += datLine(QStringLiteral("dat serials"),
                        Output::datText(serials)
                            + (match.serial == DatMatch::Serial::NotListed
                                   ? QString()
                                   : QStringLiteral(" (the header's \"%1\" %2)").arg(match.gameCode, verdict)),
                        Output::isEscaped(serials));
    }
    // The pairs hold pointers to the entry's strings, so the braced list does not copy them. Each
    // fact is printed only when it is not empty, in this fixed order.
    for (const auto &[label, value] : {std::pair{"dat description", &entry.description}, std::pair{"dat year", &entry.year},
                                       std::pair{"dat publisher", &entry.publisher},
                                       std::pair{"dat alternative title", &entry.altTitle}}) {
        if (!value->isEmpty())
            text += datLine(QLatin1String(label), Output::datText(*value), Output::isEscaped(*value));
    }
    return text;
}

// The title as emulators read it, where that is not the title shown above.
QString shiftJisLine(const QString &title, const QString &shiftJis)
{
    // Returns empty when the Shift-JIS reading equals the title, so the extra line appears only
    // when the two readings differ.
    return shiftJis == title ? QString() : QStringLiteral("title (Shift-JIS): ") + quotedHeaderText(shiftJis) + u'\n';
}

// The four reserved bytes the library checks, and its verdict when they refuse the image.
QString reservedText(const QByteArray &bytes)
{
    // An empty array counts as all zero, since all_of over an empty range is true.
    const bool zero = std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == 0; });
    // For example, bytes 00 00 01 00 give "00 00 01 00 (not all zero: the library refuses to load
    // the image)".
    return hex(bytes, ' ') + (zero ? QString() : QStringLiteral(" (not all zero: the library refuses to load the image)"));
}

} // namespace

QString InfoCommand::summary() const
{
    return QStringLiteral("Shows the size, header, checksums and mirroring of each image.");
}

QString InfoCommand::details() const
{
    return QStringLiteral("Text output is one \"field: value\" line each, a blank line between images.\n"
                          "--json prints one JSON array with an object per image; tamaro(1) lists its\n"
                          "fields (\"man tamaro\").\n");
}

void InfoCommand::addOptions(QCommandLineParser &parser)
{
    addJsonOption(parser);
    parser.addOption({hashOption, QStringLiteral("Adds the CRC32, MD5, SHA-1 and SHA-256 of each file.")});
    DatOptions::add(parser, QStringLiteral("Names the entry of a DAT file (Logiqx XML, clrmamepro or a MAME software "
                                           "list) that matches; may be given several times."));
}

bool InfoCommand::prepare(const QCommandLineParser &parser, const QStringList &files, QString *error)
{
    m_json = jsonRequested(parser);
    m_hash = parser.isSet(hashOption);
    m_dats = DatSet();
    // m_dats is reset before reading, so a second prepare starts without the DATs of an earlier
    // one.
    return DatOptions::read(parser, files, &m_dats, error);
}

QJsonObject InfoCommand::json(const QString &path, const ImageReport &report, const DatSet &dats)
{
    QJsonObject facts = ImageReportJson::json(report, dats);
    Output::insertPath(facts, path);
    return facts;
}

QString InfoCommand::text(const QString &path, const ImageReport &report)
{
    const auto line = [](const char *label, const QString &value) {
        return QLatin1String(label) + QStringLiteral(": ") + value + QLatin1Char('\n');
    };
    // The offset is printed as uppercase hex and then decimal; for example, 2032 gives "0x7F0
    // (2032)".
    const int offset = report.headerOffset;
    const FileName name(path);
    // Only the file line gets lineStart's escape mark. The header text fields go through
    // quotedHeaderText instead.
    QString text = name.lineStart() + line("file", name.shown())
                   + line("size", report.sizeText)
                   + line("header offset", QStringLiteral("0x%1 (%2)").arg(QString::number(offset, 16).toUpper()).arg(offset))
                   + line("title", quotedHeaderText(report.title))
                   + shiftJisLine(report.title, report.titleShiftJis)
                   + line("title bytes", hex(report.titleBytes, ' '))
                   + line("title romaji", report.titleRomaji)
                   + line("maker", quotedHeaderText(report.maker) + QLatin1Char(' ')
                                       + report.makerName.value_or(QStringLiteral("(unknown)"))
                                       + (report.makerHomebrew ? QStringLiteral(" (homebrew maker code)") : QString()))
                   + line("rom id", quotedHeaderText(report.romId))
                   + line("version", QStringLiteral("%1 (%2)").arg(report.version).arg(report.versionText))
                   + line("reserved bytes 20-23", reservedText(report.reservedBytes))
                   + line("reserved byte", QStringLiteral("0x%1").arg(int(report.reservedByte), 2, 16, QLatin1Char('0')))
                   + line("checksum with header", QString::fromLatin1(report.checksumWithHeader))
                   + line("checksum without header", QString::fromLatin1(report.checksumWithoutHeader));
    // A copy count of 1 or less reads "none". For example, 4 with a part of 524288 gives "4 copies
    // of 524288 bytes".
    text += line("mirroring", report.mirrorCopies > 1
                                  ? QStringLiteral("%1 copies of %2 bytes").arg(report.mirrorCopies).arg(report.mirrorPart)
                                  : QStringLiteral("none"));
    // Digest lines appear only when the report carries digests, which run requests according to
    // --hash.
    if (const std::optional<RomDigests> &digests = report.digests) {
        text += line("crc32", QString::fromLatin1(digests->crc32)) + line("md5", QString::fromLatin1(digests->md5))
                + line("sha1", QString::fromLatin1(digests->sha1)) + line("sha256", QString::fromLatin1(digests->sha256));
    }
    // datSearched separates two cases: with no DAT searched there is no dat line at all, and with
    // DATs searched but no match the line reads "dat: no entry matches".
    if (report.datSearched) {
        const std::optional<DatMatch> &match = report.datMatch;
        // The dat line is marked escaped when either the game name or the ROM name needed
        // escaping.
        text += match ? datLine(QStringLiteral("dat"),
                                QStringLiteral("%1 (%2)").arg(Output::datText(match->entry->game),
                                                              Output::datText(match->entry->rom)),
                                Output::isEscaped(match->entry->game) || Output::isEscaped(match->entry->rom))
                      : line("dat", QStringLiteral("no entry matches"));
        if (match)
            text += datMatchText(*match);
    }
    return text;
}

int InfoCommand::run(const QStringList &files, CommandContext &context)
{
    Output &output = context.output;
    output.setJson(m_json);
    // first puts a blank line between image blocks but not before the first block.
    bool first = true;
    return forEachReadImage(files, context, [&](const QString &path) {
        ImageReport report;
        try {
            // Building the report can throw RomLibraryError. The image then counts as failed
            // (false), and no report is written for it.
            report = ImageReport::of(context.document, {m_hash, &m_dats});
        } catch (const RomLibraryError &error) {
            output.problem(path, QString::fromUtf8(error.what()));
            // With --json the failure also becomes an error object, so the JSON document records
            // this file too.
            if (m_json)
                output.addError(path, QStringLiteral("LibraryError"), QString::fromUtf8(error.what()));
            return false;
        }
        if (m_json) {
            // Objects are only collected here; Output writes the array in finish().
            output.addObject(json(path, report, m_dats));
        } else {
            output.write((first ? QString() : QStringLiteral("\n")) + text(path, report));
            first = false;
        }
        return true;
    });
}
