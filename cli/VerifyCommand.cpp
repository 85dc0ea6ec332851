#include "VerifyCommand.h"

#include "DatMatchReport.h"
#include "DatOptions.h"
#include "DatVerification.h"
#include "DefaultDat.h"
#include "FileName.h"
#include "FixDat.h"
#include "Output.h"

#include <QCommandLineParser>
#include <QJsonObject>

namespace {

const QString fixDatOption = QStringLiteral("fixdat");

// The file's own name: a member's name in its archive, else the last part of its path.
QString ownName(const ImageSource::Item &item)
{
    const QByteArray &path = item.inArchive() ? item.member : item.fileName;
    return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
}

QString statusWord(DatVerification::Status status)
{
    switch (status) {
    case DatVerification::Status::Ok: return QStringLiteral("ok");
    case DatVerification::Status::SerialMismatch: return QStringLiteral("serial mismatch");
    case DatVerification::Status::BadDump: return QStringLiteral("bad dump");
    default: return QStringLiteral("unknown");
    }
}

// One image's line: "FILE: ok (mirrored, 4 copies) [game]", the file's name
// and the DAT's text escaped, and marked with a backslash when either is.
QString line(const FileName &name, const DatVerification::Result &result)
{
    bool escaped = name.isEscaped();
    const auto datText = [&escaped](const QString &text) {
        escaped = escaped || Output::isEscaped(text);
        return Output::datText(text);
    };
    QString text = name.shown() + QStringLiteral(": ") + statusWord(result.status);
    if (result.match) {
        const DatMatch &match = *result.match;
        if (match.how == DatMatch::How::Copies)
            text += QStringLiteral(" (mirrored, %1 copies)").arg(match.copies);
        else if (match.how == DatMatch::How::Trimmed)
            text += QStringLiteral(" (trimmed, the entry is %1 copies)").arg(match.copies);
        if (result.status == DatVerification::Status::SerialMismatch) {
            text += QStringLiteral(" (the header's \"%1\" is not %2)")
                        .arg(match.gameCode, datText(match.entry->serials.join(QStringLiteral(", "))));
        }
        text += QStringLiteral(" [%1]").arg(datText(match.entry->game));
    } else if (result.claimed) {
        text += QStringLiteral(" [%1]").arg(datText(result.claimed->game));
    }
    return (escaped ? QStringLiteral("\\") : QString()) + text + QLatin1Char('\n');
}

} // namespace

QString VerifyCommand::summary() const
{
    return QStringLiteral("Checks each image against DAT files and lists the entries missing.");
}

QString VerifyCommand::details() const
{
    return QStringLiteral(
        "One line per image: \"FILE: ok\", \"ok (mirrored, N copies)\" (the image is N copies of the entry),\n"
        "\"ok (trimmed, the entry is N copies)\", \"serial mismatch\" (the header's game code is not the\n"
        "entry's serial), \"bad dump\" (the name is an entry's, the bytes are not) or \"unknown\", with the\n"
        "entry's game in brackets; then a summary of the entries present and missing.\n"
        "DAT files may be Logiqx XML, clrmamepro text or MAME software lists. Without --dat, MAME's list\n"
        "of the console's cartridges is used where Debian's mame-data installs it\n"
        "(games/mame/hash/vboy.xml under $XDG_DATA_DIRS or /usr/share).\n"
        "Folders are walked; images inside .zip, .7z and .gz archives are read as ARCHIVE#MEMBER.\n"
        "Exit status 4: an image matched no entry, or an entry is missing (and no file failed).\n");
}

void VerifyCommand::addOptions(QCommandLineParser &parser)
{
    addJsonOption(parser);
    DatOptions::add(parser, QStringLiteral("Checks against this DAT file; may be given several times."));
    parser.addOption({fixDatOption, QStringLiteral("Writes a Logiqx XML DAT of the missing entries to OUT."),
                      QStringLiteral("OUT")});
}

bool VerifyCommand::prepare(const QCommandLineParser &parser, const QStringList &, QString *error)
{
    m_json = jsonRequested(parser);
    m_fixDatPath = parser.value(fixDatOption);
    if (parser.isSet(fixDatOption) && m_fixDatPath.isEmpty()) {
        *error = QStringLiteral("--fixdat takes a file name");
        return false;
    }
    m_dats = DatSet();
    m_defaultDat.clear();
    if (DatOptions::isSet(parser))
        return DatOptions::read(parser, &m_dats, error);
    m_defaultDat = DefaultDat::find();
    if (m_defaultDat.isEmpty()) {
        *error = QStringLiteral("no --dat given, and MAME's list of Virtual Boy cartridges is not installed "
                                "(games/mame/hash/vboy.xml under $XDG_DATA_DIRS or /usr/share)");
        return false;
    }
    return DatOptions::readFile(m_defaultDat, &m_dats, error);
}

int VerifyCommand::run(const QStringList &files, CommandContext &context)
{
    Output &output = context.output;
    output.setJson(m_json);
    if (!m_defaultDat.isEmpty())
        output.message(QStringLiteral("verify: using %1").arg(m_defaultDat));

    DatVerification verification(m_dats);
    qsizetype unknown = 0, badDumps = 0, serialMismatches = 0;
    // Matching (hashing) runs on the reading threads; the tally and the lines, in order, here.
    const auto judge = [&verification](ImageSource::Item &item) {
        DatVerification::Result result = verification.judge(item.bytes, ownName(item));
        item.bytes = QByteArray(); // not needed again: memory stays one image per thread
        return result;
    };
    int status = forEachReadResult<DatVerification::Result>(files, context, judge, [&](const ImageSource::Item &item,
                                                                                       const DatVerification::Result &result) {
        verification.count(result);
        unknown += result.status == DatVerification::Status::Unknown;
        badDumps += result.status == DatVerification::Status::BadDump;
        serialMismatches += result.status == DatVerification::Status::SerialMismatch;
        // The name shown and escaped as a command-line argument is.
        const FileName name(FileName::fromNative(item.fileName));
        if (m_json) {
            QJsonObject object{{QStringLiteral("path"), name.jsonText()},
                               {QStringLiteral("status"), statusWord(result.status)}};
            if (!name.hasTextForm())
                object.insert(QStringLiteral("path_escaped"), true);
            object.insert(QStringLiteral("match"),
                          result.match ? QJsonValue(DatMatchReport::json(*result.match, m_dats)) : QJsonValue());
            if (result.claimed)
                object.insert(QStringLiteral("claimed"), DatMatchReport::entryJson(*result.claimed));
            output.addObject(object);
        } else {
            output.write(line(name, result));
        }
        return true;
    });

    const QList<const DatFile::Entry *> missing = verification.missing();
    if (m_json) {
        output.addObject({{QStringLiteral("summary"),
                           QJsonObject{{QStringLiteral("entries"), m_dats.entryCount()},
                                       {QStringLiteral("present"), verification.presentCount()},
                                       {QStringLiteral("missing"), missing.size()},
                                       {QStringLiteral("unknown"), unknown},
                                       {QStringLiteral("bad_dumps"), badDumps},
                                       {QStringLiteral("serial_mismatches"), serialMismatches}}}});
    } else {
        QString text = QStringLiteral("summary: %1 of %2 entries present, %3 missing; files unknown: %4")
                           .arg(verification.presentCount())
                           .arg(m_dats.entryCount())
                           .arg(missing.size())
                           .arg(unknown);
        if (badDumps > 0)
            text += QStringLiteral(", bad dumps: %1").arg(badDumps);
        if (serialMismatches > 0)
            text += QStringLiteral(", serial mismatches: %1").arg(serialMismatches);
        output.write(text + QLatin1Char('\n'));
    }

    if (!m_fixDatPath.isEmpty()) {
        QString problem;
        const QString name = (m_dats.dat(0).name().isEmpty() ? QStringLiteral("DAT") : m_dats.dat(0).name())
                             + QStringLiteral(" (missing)");
        QList<const DatFile::Entry *> refused;
        if (!FixDat::write(m_fixDatPath, name, missing, &problem, &refused)) {
            output.problem(m_fixDatPath, problem);
            status = ExitFileFailed;
        }
        for (const DatFile::Entry *entry : std::as_const(refused)) {
            output.problem(m_fixDatPath, QStringLiteral("%1 (%2) is left out: its texts hold a control character, "
                                                        "which XML cannot hold")
                                             .arg(Output::datText(entry->game), Output::datText(entry->rom)));
            status = ExitFileFailed;
        }
    }
    if (status == ExitOk && (unknown + badDumps + serialMismatches > 0 || !missing.isEmpty()))
        status = ExitMismatch;
    return status;
}
