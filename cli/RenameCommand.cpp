/*
 * Carries out the rename command: prepare() refuses "-" and a missing --dat and reads the DATs,
 * and run() reads every named file, folder and archive, matches each image against the DATs and
 * collects the renames in a RenamePlan. The plan is applied once at the end (unless --dry-run) and
 * its items are then printed. Archive members are tallied through the variables shared by the
 * enter(), finishArchive() and handle lambdas, so an archive is planned for renaming only after
 * its last member was seen. The exit status is 1 when any file failed, else 4 when an image
 * matched nothing, else 0.
 */
#include "RenameCommand.h"

#include "DatOptions.h"
#include "FileName.h"
#include "OptionNames.h"
#include "Output.h"
#include "PipedImage.h"
#include "RenamePlan.h"

#include <QCommandLineParser>

namespace {


// A name for a line of output, escaped as a command-line argument is.
QString shown(const QByteArray &path)
{
    // Native path bytes become a FileName and come back escaped, so odd bytes stay visible on one
    // line.
    return FileName(FileName::fromNative(path)).shown();
}

} // namespace

QString RenameCommand::summary() const
{
    return QStringLiteral("Renames each image that matches a DAT entry to the entry's ROM name.");
}

QString RenameCommand::details() const
{
    return QStringLiteral(
        "Prints \"OLD -> NEW\" for each file renamed and \"FILE: no entry matches; left\n"
        "alone\" for the others. A file stays in its folder and is never renamed over\n"
        "another file: a name that exists, that two files would take, that holds a\n"
        "path separator or that starts with \".\" (a hidden file, which folder walks\n"
        "leave out) is refused and the file left alone.\n"
        "An archive holding exactly one matching image is renamed, keeping its\n"
        "extension; nothing inside an archive is renamed. Folders are walked.\n"
        "\"-\" (standard input) has no name to change and is refused; a file named \"-\"\n"
        "is given as ./-. The DAT may come from a pipe or \"-\", as for verify.\n"
        "Exit status 4: an image matched no entry (and no file failed).\n");
}

void RenameCommand::addOptions(QCommandLineParser &parser)
{
    DatOptions::add(parser, QStringLiteral("The DAT file whose ROM names to give; may be given several times."));
    parser.addOption({OptionNames::dryRun, QStringLiteral("Prints the renames and renames nothing.")});
}

bool RenameCommand::prepare(const QCommandLineParser &parser, const QStringList &files, QString *error)
{
    m_dryRun = parser.isSet(OptionNames::dryRun);
    // Emptied first so a second prepare() does not keep the DATs of an earlier one.
    m_dats = DatSet();
    // Standard input has no name to change; a file called "-" is "./-".
    if (files.contains(PipedImage::StreamName.toString())) {
        *error = QStringLiteral("\"-\" (standard input) has no name to change; a file named \"-\" is given as ./-");
        return false;
    }
    if (!DatOptions::isSet(parser)) {
        *error = QStringLiteral("--dat FILE is needed: the names come from a DAT");
        return false;
    }
    return DatOptions::read(parser, files, &m_dats, error);
}

int RenameCommand::run(const QStringList &files, CommandContext &context)
{
    Output &output = context.output;
    int status = ExitOk;
    bool unmatched = false;
    RenamePlan plan;

    // An archive is renamed only when all of it was read and exactly one of
    // its members matched: the members seen so far of the current archive.
    QByteArray archive;
    QString archiveRom;
    int archiveMatches = 0;
    bool archiveFailed = false;
    const auto finishArchive = [&] {
        // An empty path means no archive is being tallied, as for loose files.
        if (archive.isEmpty())
            return;
        // No match adds nothing here, because each unmatched member was already reported as left
        // alone.
        if (archiveMatches == 1 && !archiveFailed)
            plan.add(archive, RenamePlan::archiveName(archiveRom, archive));
        else if (archiveMatches > 1)
            output.write(QStringLiteral("%1: holds %2 matching images; left alone\n").arg(shown(archive)).arg(archiveMatches));
        // Cleared so a later call, from enter() or after the walk, does not add the same archive
        // twice.
        archive.clear();
    };

    // Members named on their own are never renamed.
    QStringList whole;
    for (const QString &file : files) {
        QByteArray archivePath, member;
        const QByteArray path = FileName(file).native();
        // splitMember never splits the name of a file that exists.
        if (ImageSource::splitMember(path, &archivePath, &member)) {
            output.problem(file, QStringLiteral("the image is inside an archive; nothing inside an archive is renamed "
                                                "(name the archive)"));
            status = ExitFileFailed;
        } else {
            whole.append(file);
        }
    }

    const auto enter = [&](const ImageSource::Item &item) {
        // A problem of the whole archive carries the archive's own path.
        if (item.archive != archive && item.fileName != archive) {
            finishArchive();
            archive = item.archive;
            archiveMatches = 0;
            archiveFailed = false;
        }
    };
    if (!whole.isEmpty()) {
        const auto handle = [&](const ImageSource::Item &item) {
            enter(item);
            const std::optional<DatMatch> match = m_dats.match(item.bytes);
            if (!match) {
                unmatched = true;
                output.write(shown(item.fileName) + QStringLiteral(": no entry matches; left alone\n"));
            } else if (item.inArchive()) {
                ++archiveMatches;
                // Only the last matching member's name is kept; it is used only when exactly one
                // matched.
                archiveRom = match->entry->rom;
            } else {
                plan.add(item.fileName, match->entry->rom);
            }
            return true;
        };
        // A member that could not be read leaves its archive alone.
        const auto unread = [&](const ImageSource::Item &item) {
            enter(item);
            archiveFailed = true;
        };
        // Any status other than ExitOk from the walk counts as a failed file.
        if (forEachReadItem(whole, context, handle, unread) != ExitOk)
            status = ExitFileFailed;
        // The last archive has no later item to finish it.
        finishArchive();
    }

    // The listing below is read from the plan's items whether or not apply() ran.
    if (!m_dryRun)
        plan.apply();
    for (const RenamePlan::Item &item : plan.items()) {
        // Items with any other verdict print nothing here.
        if (item.verdict == RenamePlan::Verdict::Rename)
            output.write(QStringLiteral("%1 -> %2\n").arg(shown(item.path), shown(item.newPath)));
        else if (item.verdict == RenamePlan::Verdict::Refused) {
            output.problem(shown(item.path), QStringLiteral("not renamed to \"%1\": %2")
                                                 .arg(Output::datText(item.newName), item.problem));
            status = ExitFileFailed;
        }
    }
    // Status 4 only when nothing failed; a failed file's status 1 wins.
    if (status == ExitOk && unmatched)
        status = ExitMismatch;
    return status;
}
