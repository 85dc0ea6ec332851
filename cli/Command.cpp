/*
 * Holds the machinery shared by the subcommands: the image loops, loading, saving and the -o,
 * --dry-run and "-" rules. forEachImage loads each argument through load() in turn, while
 * forEachReadItem takes images from an ImageSource built on the arguments and reports arguments
 * that gave none and files that are not images. In both loops a failing image makes the result
 * ExitFileFailed, yet the loop goes on. context.document carries the current image from load
 * through the handler to save, and context.output gathers lines, problems, JSON errors and
 * progress.
 */
#include "Command.h"

#include "FileCount.h"
#include "FileName.h"
#include "FileProblem.h"
#include "HeaderDocument.h"
#include "ImageSource.h"
#include "NonImageFiles.h"
#include "OptionNames.h"
#include "Output.h"
#include "PipedImage.h"
#include "RomImage.h"
#include "RomLibrary.h"

#include <QCommandLineParser>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace {

// Reports an image the core could not read (or the document not take), and
// in JSON an object with its error: the window's text, and the reason first.
void reportUnread(const ImageSource::Item &item, CommandContext &context)
{
    // The name as a command-line argument, so it is shown and escaped as one.
    const QString name = FileName::fromNative(item.fileName);
    // A problem that the source already put into words wins; only without one is the reason built
    // from the status and the saved error number.
    const QString reason = item.problem.isEmpty() ? FileProblem::loadReason(item.fileName, item.status, item.error)
                                                  : item.problem;
    context.output.problem(name, reason);
    // The JSON status is the source's own when it gave a problem, and otherwise the name of the
    // load status; the message is the window's text flattened to one line.
    if (context.output.isJson())
        context.output.addError(name, item.problem.isEmpty() ? FileProblem::statusName(item.status) : item.problemStatus,
                                Output::oneLine(HeaderDocument::loadMessage(item.status).lines), reason);
}

// The size of the regular file at path, or -1 for anything else.
qint64 regularFileSize(const QByteArray &path)
{
    struct stat info;
    // stat follows links, so a link to a file counts with its target's size; directories, devices,
    // pipes and failed calls give -1, which never exceeds the capacity, so load sends them down
    // the library path.
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) ? qint64(info.st_size) : -1;
}


} // namespace

void Command::addOptions(QCommandLineParser &)
{
}

bool Command::prepare(const QCommandLineParser &, const QStringList &, QString *)
{
    return true;
}

int Command::forEachImage(const QStringList &files, CommandContext &context,
                          const std::function<bool(const QString &path)> &handle, bool readsOverdumps)
{
    // One failure makes the result ExitFileFailed for good, yet every later file is still tried;
    // the handler runs only once its own file has loaded.
    int status = ExitOk;
    for (qsizetype i = 0; i < files.size(); ++i) {
        context.output.progress().step(i + 1, files.size(), [&] { return FileName(files[i]).shown(); });
        if (!load(files[i], context, readsOverdumps) || !handle(files[i]))
            status = ExitFileFailed;
    }
    return status;
}

int Command::forEachReadImage(const QStringList &files, CommandContext &context,
                              const std::function<bool(const QString &path)> &handle)
{
    // Items that failed to read were already reported by takeReadItem; a read item can still be
    // refused by the document here, and is then reported the same way without reaching handle.
    return forEachReadItem(files, context, [&](const ImageSource::Item &item) {
        const QString name = FileName::fromNative(item.fileName);
        if (context.document.loadBytes(name, item.bytes))
            return handle(name);
        reportUnread(item, context);
        return false;
    });
}

int Command::forEachReadItem(const QStringList &files, CommandContext &context,
                             const std::function<bool(const ImageSource::Item &item)> &handle,
                             const std::function<void(const ImageSource::Item &item)> &unread)
{
    int status = ExitOk;
    // One native path per argument, in order, so the source's path index also indexes files.
    const QByteArrayList paths = nativePaths(files);
    ImageSource source(paths);
    FileCount count(paths);
    // Index of the first argument not yet known to have given an image.
    qsizetype reached = 0;
    while (std::optional<ImageSource::Item> item = source.next()) {
        // Earlier arguments that gave nothing are reported first, so the messages keep the order
        // of the command line.
        if (!reportNoImage(files, &reached, source.pathIndex(), context))
            status = ExitFileFailed;
        if (!takeReadItem(*item, source.fileNumber(), count, context, unread) || !handle(*item))
            status = ExitFileFailed;
    }
    // Passing files.size() reports every trailing argument that gave no image.
    if (!reportNoImage(files, &reached, files.size(), context))
        status = ExitFileFailed;
    reportSkipped(source.skipped(), context);
    return status;
}

// Example with three arguments: an item from argument 2 reports arguments 0 and 1, returns false
// and sets *reached to 3; a second item from argument 2 reports nothing and leaves it at 3; the
// closing call with 3 finds nothing left.
bool Command::reportNoImage(const QStringList &files, qsizetype *reached, qsizetype pathIndex, CommandContext &context)
{
    const bool eachGaveOne = *reached >= pathIndex;
    const QString text = QStringLiteral("no image found");
    for (; *reached < pathIndex; ++*reached) {
        const QString &path = files[*reached];
        context.output.problem(path, text);
        if (context.output.isJson())
            context.output.addError(path, QStringLiteral("NoImage"), text, text);
    }
    *reached = std::max(*reached, pathIndex + 1);
    return eachGaveOne;
}

void Command::reportSkipped(qsizetype skipped, CommandContext &context)
{
    if (skipped == 0)
        return;
    // One skipped file gives "skipped 1 file that is not an image" and three give "skipped 3 files
    // that are not images", each followed by the kinds in parentheses.
    const QString files = skipped == 1 ? QStringLiteral("1 file that is not an image")
                                       : QStringLiteral("%1 files that are not images").arg(skipped);
    context.output.message(QStringLiteral("skipped %1 (%2)").arg(files, NonImageFiles::kinds()));
}

QByteArrayList Command::nativePaths(const QStringList &files)
{
    QByteArrayList paths;
    for (const QString &file : files)
        paths.append(FileName(file).native());
    return paths;
}

bool Command::takeReadItem(const ImageSource::Item &item, qsizetype fileNumber, FileCount &count,
                           CommandContext &context, const std::function<void(const ImageSource::Item &item)> &unread)
{
    Progress &progress = context.output.progress();
    if (progress.due()) {
        // The files are counted only for a batch long enough to show its progress.
        count.start();
        progress.step(fileNumber, count.total(), [&] { return FileName(FileName::fromNative(item.fileName)).shown(); });
    }
    // A failed item is reported, then handed to the caller's unread callback if there is one;
    // false keeps handle from running on it.
    if (item.ok())
        return true;
    reportUnread(item, context);
    if (unread)
        unread(item);
    return false;
}

bool Command::load(const QString &path, CommandContext &context, bool readsOverdumps)
{
    // One line, and in JSON an object with the error.
    const auto fail = [&](const QString &status, const QString &message, const QString &reason = QString()) {
        // When there is a reason, it is the line shown; JSON keeps the status, the window message
        // and the reason apart.
        context.output.problem(path, reason.isEmpty() ? message : reason);
        if (context.output.isJson())
            context.output.addError(path, status, message, reason);
        return false;
    };
    const FileName name(path);
    // The name checks come first, so an invalid or refused name never reads a byte.
    if (!name.isValid())
        return fail(QStringLiteral("InvalidName"), FileName::invalidText());
    const QString refusal = ImageSource::refusalToWrite(name.native(), !readsOverdumps);
    if (!refusal.isEmpty())
        return fail(QStringLiteral("NotWritable"), refusal);
    // A command that reads overdumps accepts up to ReadCapacity and every other one stops at
    // RomCapacity, which also limits what standard input may bring.
    const qint64 capacity = readsOverdumps ? RomImage::ReadCapacity : RomImage::RomCapacity;
    // Standard input passes through a temporary file, gone once the image is loaded.
    std::optional<PipedImage> piped;
    QByteArray source = name.native();
    if (PipedImage::isStream(path)) {
        piped.emplace();
        QFile in;
        QString problem;
        if (!in.open(stdin, QIODevice::ReadOnly) || !piped->receive(in, &problem, capacity)) {
            context.output.problem(path, problem.isEmpty() ? QStringLiteral("standard input could not be read") : problem);
            return false;
        }
        source = QFile::encodeName(piped->filePath());
    }
    const auto windowText = [](TamaroLoadStatus status) { return Output::oneLine(HeaderDocument::loadMessage(status).lines); };
    // Only a command that reads overdumps, and only for a regular file above RomCapacity, takes
    // this path; piped input is checked through its temporary file as well.
    if (readsOverdumps && regularFileSize(source) > RomImage::RomCapacity) {
        // Larger than the library loads: read by the core, and refused as the
        // library refuses an image.
        const ImageSource::Item item = ImageSource::readFile(source);
        if (!item.ok()) {
            if (item.problem.isEmpty())
                return fail(FileProblem::statusName(item.status), windowText(item.status),
                            FileProblem::loadReason(source, item.status, item.error));
            // For piped input the source's problem would name the temporary file, so the length
            // limit is stated instead.
            return fail(item.problemStatus, windowText(item.status),
                        piped ? QStringLiteral("standard input is longer than %1 bytes").arg(capacity) : item.problem);
        }
        if (const QString reserved = FileProblem::reservedBytesProblem(item.bytes); !reserved.isEmpty())
            return fail(FileProblem::statusName(LoadBadReserved), windowText(LoadBadReserved),
                        windowText(LoadBadReserved) + QStringLiteral(" (") + reserved + QLatin1Char(')'));
        if (!context.document.loadBytes(path, item.bytes))
            return fail(FileProblem::statusName(LoadReadFailed), windowText(LoadReadFailed));
        return true;
    }
    TamaroLoadStatus status;
    int error = 0;
    try {
        status = context.document.load(source);
        // errno is read straight after the load, before any other call can change it; a library
        // exception becomes a LibraryError line.
        error = errno;
    } catch (const RomLibraryError &failure) {
        return fail(QStringLiteral("LibraryError"), QString::fromUtf8(failure.what()));
    }
    if (status == LoadOk)
        return true;
    // The temporary file is no name of the user's.
    if (piped && status == LoadEmpty)
        return fail(FileProblem::statusName(status), windowText(status), QStringLiteral("standard input is empty"));
    if (piped && error == EFBIG)
        return fail(FileProblem::statusName(status), windowText(status),
                    QStringLiteral("standard input is longer than %1 bytes").arg(capacity));
    return fail(FileProblem::statusName(status), windowText(status), FileProblem::loadReason(source, status, error));
}

bool Command::save(const QString &path, CommandContext &context)
{
    const FileName name(path);
    if (!name.isValid()) {
        context.output.problem(path, FileName::invalidText());
        return false;
    }
    // An image read as an overdump can exceed what is saved; it is refused before any file is
    // touched.
    if (context.document.image().length > RomImage::RomCapacity) {
        context.output.problem(path, ImageSource::largerThanSaved(context.document.image().length));
        return false;
    }
    std::optional<PipedImage> piped;
    if (PipedImage::isStream(path))
        piped.emplace();
    // "-" saves into the temporary file, whose contents go to standard output only after a
    // successful save.
    const QByteArray target = piped ? QFile::encodeName(piped->filePath()) : name.native();
    TamaroSaveStatus status;
    int error = 0;
    try {
        status = context.document.save(target);
        error = errno;
    } catch (const RomLibraryError &failure) {
        context.output.problem(path, QString::fromUtf8(failure.what()));
        return false;
    }
    if (status == SaveOk && piped) {
        QString problem;
        const std::optional<QByteArray> bytes = piped->contents(&problem);
        if (!bytes) {
            context.output.problem(path, problem);
            return false;
        }
        if (!context.output.writeData(*bytes, &problem)) {
            context.output.problem(path, QStringLiteral("the image could not be written to standard output (%1)").arg(problem));
            return false;
        }
    }
    if (status == SaveOk)
        return true;
    const QString reason = FileProblem::saveReason(target, error);
    context.output.problem(path, Output::oneLine(HeaderDocument::saveMessage(status).lines)
                                     + (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    return false;
}

// With prefixed set, a.vb gives the name's line start followed by "a.vb: "; without it, the prefix
// is empty.
QString Command::linePrefix(const QString &path, bool prefixed)
{
    if (!prefixed)
        return {};
    const FileName name(path);
    return name.lineStart() + name.shown() + QStringLiteral(": ");
}

void Command::addJsonOption(QCommandLineParser &parser)
{
    parser.addOption({OptionNames::json, QStringLiteral("Prints one JSON document: an array with an object per image.")});
}

bool Command::jsonRequested(const QCommandLineParser &parser)
{
    return parser.isSet(OptionNames::json);
}

void Command::addWriteOptions(QCommandLineParser &parser)
{
    parser.addOption({OptionNames::output, QStringLiteral("Writes the image to OUT and leaves the ROM as it is (one ROM only)."),
                      QStringLiteral("OUT")});
    parser.addOption({OptionNames::dryRun, QStringLiteral("Prints the changes and writes nothing.")});
}

// The rules, in order: -o needs exactly one ROM and a non-empty, valid name; without -o, "-" must
// be the only ROM and sends the result to standard output; and no image is written to a terminal.
// The first broken rule sets *error and returns false.
bool Command::readWriteOptions(const QCommandLineParser &parser, const QStringList &files, WriteTarget *target,
                               QString *error)
{
    target->outputPath = parser.value(OptionNames::output);
    if (parser.isSet(OptionNames::output) && (files.size() != 1 || target->outputPath.isEmpty())) {
        *error = QStringLiteral("-o takes one file name and one ROM image");
        return false;
    }
    if (parser.isSet(OptionNames::output) && !FileName(target->outputPath).isValid()) {
        *error = QStringLiteral("-o: ") + FileName::invalidText();
        return false;
    }
    target->dryRun = parser.isSet(OptionNames::dryRun);
    // With -o, "-" is still read from standard input, but the result is written to OUT.
    if (!parser.isSet(OptionNames::output) && files.contains(PipedImage::StreamName)) {
        if (files.size() != 1) {
            *error = QStringLiteral("\"-\" (standard input) goes to standard output and must be the only ROM image");
            return false;
        }
        target->outputPath = PipedImage::StreamName.toString();
    }
    if (target->toStandardOutput() && PipedImage::standardOutputIsTerminal()) {
        *error = QStringLiteral("standard output is a terminal, which takes no image; redirect it to a file or a pipe");
        return false;
    }
    return true;
}

// Saves when this is not a dry run and there are changes or an -o target, so -o copies even an
// unchanged image; with no changes and no -o nothing is written, and a dry run prints the changes
// without saving.
bool Command::saveChanged(const QString &path, const WriteTarget &target, const QString &changes,
                          CommandContext &context)
{
    // The changes are told only once they are in the file (or would be).
    if (!target.dryRun && (!changes.isEmpty() || !target.outputPath.isEmpty())
        && !save(target.outputPath.isEmpty() ? path : target.outputPath, context))
        return false;
    context.output.write(changes);
    return true;
}

bool Command::saveResized(const QString &path, const QByteArray &bytes, const WriteTarget &target, bool prefixed,
                          CommandContext &context)
{
    // Resizing 3145728 bytes to 4194304 gives "size: 3145728 -> 4194304" after the optional
    // prefix; an unchanged size leaves the change empty, so saveChanged then writes only for -o.
    const int32_t before = context.document.image().length;
    QString change;
    if (bytes.size() != before) {
        // Checked before replaceImage, so an image too large to save never enters the document.
        if (bytes.size() > RomImage::RomCapacity) {
            context.output.problem(path, ImageSource::largerThanSaved(bytes.size()));
            return false;
        }
        if (!context.document.replaceImage(bytes)) {
            context.output.problem(path, QStringLiteral("the new image of %1 bytes does not fit").arg(bytes.size()));
            return false;
        }
        change = linePrefix(path, prefixed) + QStringLiteral("size: %1 -> %2\n").arg(before).arg(bytes.size());
    }
    return saveChanged(path, target, change, context);
}
