/*
 * Implements the verify command. prepare() settles the options, falls back to MAME's installed
 * list when no --dat is given, refuses an unusable --fixdat before any DAT is read, and loads the
 * DATs into m_dats. run() then judges each image on the reading threads, and tallies and reports
 * each result in file order on the calling thread. After that it lists the entries no image
 * matched, prints a summary and may write the fixdat. The helpers in the unnamed namespace build
 * the text lines; with --json the same facts go out as objects. A file failure outranks a mismatch
 * in the exit status.
 */
#include "VerifyCommand.h"

#include "DatMatchReport.h"
#include "DatOptions.h"
#include "DatVerification.h"
#include "DefaultDat.h"
#include "FileIdentity.h"
#include "FileName.h"
#include "FileProblem.h"
#include "FixDat.h"
#include "ImageSource.h"
#include "Output.h"
#include "PipedImage.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

const QString fixDatOption = QStringLiteral("fixdat");
const QString hideMissingOption = QStringLiteral("hide-missing");

// The index of the DAT in set whose entries hold entry.
qsizetype datOf(const DatSet &set, const DatFile::Entry *entry)
{
    // Each entry belongs to the DAT whose entry storage holds its address, so the DATs are
    // searched by pointer range. For example, with 3 entries in DAT 0 and 5 in DAT 1, a pointer to
    // DAT 1's third entry is outside the first range and inside the second, so the result is 1.
    for (qsizetype d = 0; d < set.size(); ++d) {
        const QList<DatFile::Entry> &entries = set.dat(d).entries();
        // std::less and std::less_equal give a total order even for pointers into different
        // arrays, which the built-in operators do not promise.
        if (std::less_equal<>()(entries.constData(), entry) && std::less<>()(entry, entries.constData() + entries.size()))
            return d;
    }
    // An entry found in no DAT is attributed to the first one.
    return 0;
}

// A missing entry's line: "missing: GAME (DESCRIPTION) [DAT]", the game and
// the description escaped as file names are (FileName::shown()), the
// description only when it is not the game's name, the line starting with a
// backslash when anything in it is escaped.
QString missingLine(const DatFile::Entry &entry, const QString &datShown)
{
    const FileName game(entry.game);
    const FileName description(entry.description);
    // An empty description, or one equal to the game, is left out. For example, game "abc" with
    // description "abc" gives "missing: abc [DAT]".
    const bool described = !entry.description.isEmpty() && entry.description != entry.game;
    // The DAT's name is shown escaped already; a backslash there marks it so.
    const bool escaped = game.isEscaped() || (described && description.isEscaped()) || datShown.contains(u'\\');
    // The leading backslash goes before "missing:", so a reader can tell from the first character
    // that the line holds escapes.
    QString text = (escaped ? QStringLiteral("\\") : QString()) + QStringLiteral("missing: ") + game.shown();
    if (described)
        text += QStringLiteral(" (%1)").arg(description.shown());
    return text + QStringLiteral(" [%1]\n").arg(datShown);
}

// The file the fixdat would replace, when it is one the run reads: the
// one-line refusal, or empty. Files are compared by device and inode, so
// another spelling of a path, a symbolic link and a hard link are the file.
QString fixDatClash(const QByteArray &fixDat, const QStringList &dats, const QStringList &images)
{
    // When the target has no identity to compare with, no input can be it, so there is no refusal.
    const std::optional<FileIdentity> target = FileIdentity::of(fixDat);
    if (!target)
        return {};
    const auto clash = [&](const QString &input) {
        // A "-" input is compared through standard input's identity, so a fixdat path naming the
        // file piped in is refused as well.
        if (PipedImage::isStream(input))
            return FileIdentity::ofStandardInput() == target;
        QByteArray path = FileName(input).native();
        QByteArray archive, member;
        // An ARCHIVE#MEMBER input is compared by its archive, because the archive is the file on
        // disk that would be replaced.
        if (ImageSource::splitMember(path, &archive, &member))
            path = archive;
        return FileIdentity::of(path) == target;
    };
    const auto named = [](const QString &input) {
        return PipedImage::isStream(input) ? QStringLiteral("standard input") : FileName(input).shown();
    };
    // DATs are checked before images, so a file given both ways is reported as the DAT.
    for (const QString &dat : dats) {
        if (clash(dat))
            return QStringLiteral("it is the DAT read from %1; the fixdat goes to another file").arg(named(dat));
    }
    for (const QString &image : images) {
        if (clash(image))
            return QStringLiteral("it is the image read from %1; the fixdat goes to another file").arg(named(image));
    }
    return {};
}

// The file's own name: a member's name in its archive, else the last part of its path.
QString ownName(const ImageSource::Item &item)
{
    // The part after the last '/' is taken; with no '/', lastIndexOf gives -1 and the whole path
    // is kept.
    const QByteArray &path = item.inArchive() ? item.member : item.fileName;
    return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
}

QString statusWord(DatVerification::Status status)
{
    switch (status) {
    case DatVerification::Status::Ok: return QStringLiteral("ok");
    case DatVerification::Status::SerialMismatch: return QStringLiteral("serial mismatch");
    case DatVerification::Status::BadDump: return QStringLiteral("bad dump");
    // Status::Unknown and any other value not listed above print as "unknown".
    default: return QStringLiteral("unknown");
    }
}

// One image's line: "FILE: ok (mirrored, 4 copies) [game]", the file's name
// and the DAT's text escaped, and marked with a backslash when either is.
QString line(const FileName &name, const DatVerification::Result &result)
{
    bool escaped = name.isEscaped();
    // The lambda records in escaped whether any DAT text it formats holds escapes. It must
    // therefore run for every DAT text before the return line reads escaped.
    const auto datText = [&escaped](const QString &text) {
        escaped = escaped || Output::isEscaped(text);
        return Output::datText(text);
    };
    QString text = name.shown() + QStringLiteral(": ") + statusWord(result.status);
    // A matched image shows its entry's game. An unmatched one that only claims an entry by its
    // name, as a bad dump does, shows the claimed game instead.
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
        "One line per image: \"FILE: ok\", \"ok (mirrored, N copies)\" (the image is N\n"
        "copies of the entry), \"ok (trimmed, the entry is N copies)\", \"serial\n"
        "mismatch\" (the header's game code is not the entry's serial), \"bad dump\"\n"
        "(the name is an entry's, the bytes are not) or \"unknown\", with the entry's\n"
        "game in brackets. Then one line per entry no image matched,\n"
        "\"missing: GAME (DESCRIPTION) [DAT]\" (the description when it is not the\n"
        "game's name), unless --hide-missing; then a summary of the entries present\n"
        "and missing.\n"
        "DAT files may be Logiqx XML, clrmamepro text or MAME software lists, read from\n"
        "a file, a pipe (\"<(...)\") or \"-\" (standard input). Without --dat, MAME's\n"
        "list of the console's cartridges is used where Debian's mame-data installs it\n"
        "(games/mame/hash/vboy.xml under $XDG_DATA_DIRS or /usr/share).\n"
        "--fixdat replaces only a regular file, never a DAT or an image the run reads.\n"
        "Folders are walked; images inside .zip, .7z and .gz archives are read as\n"
        "ARCHIVE#MEMBER.\n"
        "Exit status 4: an image matched no entry, or an entry is missing (and no file\n"
        "failed).\n");
}

void VerifyCommand::addOptions(QCommandLineParser &parser)
{
    addJsonOption(parser);
    DatOptions::add(parser, QStringLiteral("Checks against this DAT file; may be given several times."));
    parser.addOption({fixDatOption, QStringLiteral("Writes a Logiqx XML DAT of the missing entries to OUT."),
                      QStringLiteral("OUT")});
    parser.addOption({hideMissingOption, QStringLiteral("Leaves the list of missing entries out (the summary counts "
                                                        "them), in text and JSON.")});
}

bool VerifyCommand::prepare(const QCommandLineParser &parser, const QStringList &files, QString *error)
{
    m_json = jsonRequested(parser);
    m_listMissing = !parser.isSet(hideMissingOption);
    // Both members are reset so that a second prepare() starts clean and keeps no DATs or default
    // path from an earlier one.
    m_dats = DatSet();
    m_defaultDat.clear();
    QStringList datPaths = DatOptions::paths(parser);
    if (!DatOptions::isSet(parser)) {
        m_defaultDat = DefaultDat::find();
        if (m_defaultDat.isEmpty()) {
            *error = QStringLiteral("no --dat given, and MAME's list of Virtual Boy cartridges is not installed "
                                    "(games/mame/hash/vboy.xml under $XDG_DATA_DIRS or /usr/share)");
            return false;
        }
        // The default list stands in for --dat paths, so checkFixDat compares the fixdat with the
        // file actually read.
        datPaths = QStringList{m_defaultDat};
    }
    m_fixDatPath = parser.value(fixDatOption);
    // The fixdat is checked before any DAT is read, so a refusal leaves standard input or a pipe
    // given as a DAT unread.
    if (parser.isSet(fixDatOption) && !checkFixDat(datPaths, files, error))
        return false;
    // An empty m_defaultDat here means --dat was given, so the parser's own DAT options are read.
    if (m_defaultDat.isEmpty())
        return DatOptions::read(parser, files, &m_dats, error);
    return DatOptions::readFile(m_defaultDat, &m_dats, error);
}

bool VerifyCommand::checkFixDat(const QStringList &dats, const QStringList &images, QString *error) const
{
    // Reached when --fixdat is given with an empty value, since parser.value() then returns empty.
    if (m_fixDatPath.isEmpty()) {
        *error = QStringLiteral("--fixdat takes a file name");
        return false;
    }
    // "-" is refused because standard output carries the report; a file of that name must be
    // spelled "./-".
    if (PipedImage::isStream(m_fixDatPath)) {
        *error = QStringLiteral("--fixdat: \"-\": standard output carries the report; a file named \"-\" is given "
                                "as ./-");
        return false;
    }
    const FileName name(m_fixDatPath);
    // The fixdat is written by name as Qt gives it to the file system.
    if (!name.isValid() || QFile::encodeName(m_fixDatPath) != name.native()) {
        *error = QStringLiteral("--fixdat: %1: the name is not UTF-8 text; give the fixdat a UTF-8 name")
                     .arg(name.shown());
        return false;
    }
    // The check set -o makes: only a regular file is replaced (or a new one made).
    QString problem = FileProblem::saveReason(name.native(), 0);
    if (problem.isEmpty())
        problem = fixDatClash(name.native(), dats, images);
    if (!problem.isEmpty()) {
        *error = QStringLiteral("--fixdat: %1: %2").arg(name.shown(), problem);
        return false;
    }
    return true;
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
        // The bytes are dropped once judged, so a thread holds only one image at a time.
        item.bytes = QByteArray(); // not needed again: memory stays one image per thread
        return result;
    };
    // A file that a folder's walk reads, or that a link in the folder leads
    // to, cannot be told before the walk: each file read is compared with the
    // fixdat's target as it comes, and the fixdat is not written over one.
    const std::optional<FileIdentity> fixDatTarget =
        m_fixDatPath.isEmpty() ? std::nullopt : FileIdentity::of(FileName(m_fixDatPath).native());
    QString fixDatClashText;
    int status = forEachReadResult<DatVerification::Result>(files, context, judge, [&](const ImageSource::Item &item,
                                                                                       const DatVerification::Result &result) {
        // Only the first clash is recorded, and it is recorded before the result is counted. An
        // image inside an archive is compared by its archive file.
        if (fixDatTarget && fixDatClashText.isEmpty()
            && FileIdentity::of(item.inArchive() ? item.archive : item.fileName) == fixDatTarget) {
            fixDatClashText = QStringLiteral("it is the image read from %1; the fixdat goes to another file, "
                                             "and none was written")
                                  .arg(FileName(FileName::fromNative(item.fileName)).shown());
        }
        // Each status comparison adds 1 when true and 0 when false. For example, a bad dump raises
        // badDumps alone.
        verification.count(result);
        unknown += result.status == DatVerification::Status::Unknown;
        badDumps += result.status == DatVerification::Status::BadDump;
        serialMismatches += result.status == DatVerification::Status::SerialMismatch;
        // The name shown and escaped as a command-line argument is.
        const FileName name(FileName::fromNative(item.fileName));
        if (m_json) {
            QJsonObject object{{QStringLiteral("path"), name.jsonText()},
                               {QStringLiteral("status"), statusWord(result.status)}};
            // "path_escaped" appears only for a name with no plain text form, matching how
            // collection export marks such paths.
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

    // This is taken only after every image has been counted, since an entry is missing only if no
    // image matched it.
    const QList<const DatFile::Entry *> missing = verification.missing();
    if (m_json) {
        QJsonObject summary{{QStringLiteral("entries"), m_dats.entryCount()},
                            {QStringLiteral("present"), verification.presentCount()},
                            {QStringLiteral("missing"), missing.size()},
                            {QStringLiteral("unknown"), unknown},
                            {QStringLiteral("bad_dumps"), badDumps},
                            {QStringLiteral("serial_mismatches"), serialMismatches}};
        if (m_listMissing) {
            QJsonArray entries;
            for (const DatFile::Entry *entry : missing) {
                QJsonObject object = DatMatchReport::entryJson(*entry);
                object.insert(QStringLiteral("description"), entry->description);
                object.insert(QStringLiteral("dat"), m_dats.path(datOf(m_dats, entry)));
                entries.append(object);
            }
            summary.insert(QStringLiteral("missing_entries"), entries);
        }
        output.addObject({{QStringLiteral("summary"), summary}});
    } else {
        if (m_listMissing) {
            QString lines;
            for (const DatFile::Entry *entry : missing)
                lines += missingLine(*entry, m_dats.path(datOf(m_dats, entry)));
            output.write(lines);
        }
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
        // The fixdat is named after the first DAT. For example, a DAT named "X" gives "X
        // (missing)", and a DAT without a name gives "DAT (missing)".
        const QString name = (m_dats.dat(0).name().isEmpty() ? QStringLiteral("DAT") : m_dats.dat(0).name())
                             + QStringLiteral(" (missing)");
        QList<const DatFile::Entry *> refused;
        // A clash found during the walk keeps the fixdat from being written at all, so an image
        // the run read is not replaced.
        if (!fixDatClashText.isEmpty()) {
            output.problem(m_fixDatPath, fixDatClashText);
            status = ExitFileFailed;
        } else if (!FixDat::write(m_fixDatPath, name, missing, &problem, &refused)) {
            output.problem(m_fixDatPath, problem);
            status = ExitFileFailed;
        }
        // An entry that could not be written is reported one by one and fails the run, even when
        // the rest of the fixdat was written.
        for (const DatFile::Entry *entry : std::as_const(refused)) {
            output.problem(m_fixDatPath, QStringLiteral("%1 (%2) is left out: its texts hold a control character, "
                                                        "which XML cannot hold")
                                             .arg(Output::datText(entry->game), Output::datText(entry->rom)));
            status = ExitFileFailed;
        }
    }
    // A mismatch is raised only from ExitOk, so a file failure is never hidden by it. For example,
    // one unknown image and no failure gives ExitMismatch.
    if (status == ExitOk && (unknown + badDumps + serialMismatches > 0 || !missing.isEmpty()))
        status = ExitMismatch;
    return status;
}
