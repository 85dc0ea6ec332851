// One subcommand of the tamaro program: its options, its check of them, and
// its work over the images named on the command line.
#ifndef COMMAND_H
#define COMMAND_H

#include "FileCount.h"
#include "ImageSource.h"
#include "ImageReader.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class HeaderDocument;
class Output;
class QCommandLineParser;

// The program's exit statuses.
enum ExitStatus : int
{
    ExitOk = 0,         // every file was handled
    ExitFileFailed = 1, // at least one file failed; the others were handled
    ExitUsage = 2,      // the command line was wrong; nothing was done
    ExitWarnings = 3,   // lint with -Werror found warnings
    ExitMismatch = 4,   // a check found differences: verify or rename found an image that matched no
                        // entry (or an entry missing), set --check a field that differs
};

// What a command works with: the one document (and its image buffer) every
// file of the run is loaded into, and the output.
struct CommandContext
{
    HeaderDocument &document;
    Output &output;
};

class Command
{
public:
    virtual ~Command() = default;

    // The word that selects the command: "info".
    virtual QString name() const = 0;
    // One line for the program's list of commands.
    virtual QString summary() const = 0;
    // What follows the options in the usage line: "ROM...".
    virtual QString arguments() const { return QStringLiteral("ROM..."); }
    // What --help says of them.
    virtual QString argumentsHelp() const { return QStringLiteral("The ROM images (.vb files)."); }
    // Whether the command works on images; one that does not takes no ROM.
    virtual bool takesImages() const { return true; }
    // The usage error when no argument follows the command.
    virtual QString missingFilesText() const { return QStringLiteral("no ROM image given"); }
    // More text for the command's --help, after its options.
    virtual QString details() const { return {}; }

    // The command's own options; none unless a command adds some.
    virtual void addOptions(QCommandLineParser &parser);
    // The options part of --help as the command shows it, from the parser's.
    virtual QString optionsHelp(const QString &parserText) const { return parserText; }
    // The usage error for an option the parser does not know, as typed
    // ("--ha"); empty for the program's usual text.
    virtual QString unknownOptionText(const QString &typed) const
    {
        Q_UNUSED(typed);
        return {};
    }
    // Reads the parsed options and checks them and the file count before any
    // file is touched. On a usage error returns false with *error set to one
    // line naming what is wrong. A command without options of its own has
    // nothing to check.
    virtual bool prepare(const QCommandLineParser &parser, const QStringList &files, QString *error);
    // Handles each file in turn; a file that fails does not stop the others.
    // Returns the exit status.
    virtual int run(const QStringList &files, CommandContext &context) = 0;

protected:
    // Loads each file in turn into the document, with the progress line, and
    // hands each one loaded to handle. A file that fails to load (reported by
    // load(), which readsOverdumps is handed to) or whose handle returns false
    // counts as failed; the others go on. Returns ExitOk, or ExitFileFailed
    // when a file failed.
    static int forEachImage(const QStringList &files, CommandContext &context,
                            const std::function<bool(const QString &path)> &handle, bool readsOverdumps = false);
    // The same for the commands that only read: each path may be a folder
    // (walked), an archive (each member) or ARCHIVE#MEMBER (ImageSource), and
    // images up to 16 MiB are read by the core, whatever their header holds.
    // A folder with no image in it counts as failed (reportNoImage()).
    static int forEachReadImage(const QStringList &files, CommandContext &context,
                                const std::function<bool(const QString &path)> &handle);
    // The same, handing each image read to handle as the core read it (its
    // bytes, and the archive and member it lies in), not through the document;
    // each item that could not be read is reported, then handed to unread.
    static int forEachReadItem(const QStringList &files, CommandContext &context,
                               const std::function<bool(const ImageSource::Item &item)> &handle,
                               const std::function<void(const ImageSource::Item &item)> &unread = {});
    // The same, with the reading and work (which runs on several threads at
    // once, see ImageReader) done ahead; work runs for each image read (never
    // for a problem) and may move its bytes out; handle gets each item in
    // order with its work's result, on this thread.
    template <typename Result>
    static int forEachReadResult(const QStringList &files, CommandContext &context,
                                 std::function<Result(ImageSource::Item &item)> work,
                                 const std::function<bool(const ImageSource::Item &item, const Result &result)> &handle)
    {
        const QByteArrayList paths = nativePaths(files);
        ImageReader reader(paths, ImageReader::Work([work = std::move(work)](ImageReader::Entry &entry) {
            entry.result = entry.item.ok() ? work(entry.item) : Result{};
        }), {});
        FileCount count(paths);
        int status = ExitOk;
        qsizetype reached = 0;
        while (std::optional<ImageReader::Entry> entry = reader.next()) {
            if (!reportNoImage(files, &reached, entry->pathIndex, context))
                status = ExitFileFailed;
            if (!takeReadItem(entry->item, entry->fileNumber, count, context, {})
                || !handle(entry->item, *std::any_cast<Result>(&entry->result)))
                status = ExitFileFailed;
        }
        if (!reportNoImage(files, &reached, files.size(), context))
            status = ExitFileFailed;
        reportSkipped(reader.skipped(), context);
        return status;
    }
    // The paths from *reached up to pathIndex gave no item: each is a folder
    // with no image in it (a file or an archive always gives one, an image or
    // its problem). Reports each as "FOLDER: no image found" (in JSON also an
    // object with the error "NoImage"), sets *reached past pathIndex and
    // returns false when there was any. Called with each item's pathIndex, in
    // order, and with the number of paths at the end.
    static bool reportNoImage(const QStringList &files, qsizetype *reached, qsizetype pathIndex,
                              CommandContext &context);
    // Tells on one line how many files of folders and archives were passed
    // over as not images, when any were.
    static void reportSkipped(qsizetype skipped, CommandContext &context);
    // The paths named, as the file system takes them.
    static QByteArrayList nativePaths(const QStringList &files);
    // Shows the progress of an item read from the file numbered fileNumber
    // (ImageSource::fileNumber()) of the files count counts, starting the
    // count once the progress line shows; reports an item that could not be
    // read, hands it to unread and returns false.
    static bool takeReadItem(const ImageSource::Item &item, qsizetype fileNumber, FileCount &count,
                             CommandContext &context, const std::function<void(const ImageSource::Item &item)> &unread);
    // Loads path into the document, for a command that writes; "-" reads
    // standard input. On failure
    // reports the problem (and, in JSON, an object with its error) and returns
    // false; archives, their members and images over the library's limit are
    // refused by name. With readsOverdumps (trim, which cuts an overdump down
    // to what the library saves) an image larger than the library loads, up to
    // 16 MiB, is read by the core instead, and refused as the library refuses
    // an image whose reserved bytes 20 to 23 are not all zero.
    static bool load(const QString &path, CommandContext &context, bool readsOverdumps = false);
    // Saves the document's image to path through the library's atomic save;
    // "-" writes it to standard output. An image larger than the library
    // saves is refused. On failure reports the problem and returns false.
    static bool save(const QString &path, CommandContext &context);

    // What each line of data about path starts with when several images are
    // given (prefixed): the file's name as output shows it and ": ".
    static QString linePrefix(const QString &path, bool prefixed);

    // --json, for the commands that print a report of each image.
    static void addJsonOption(QCommandLineParser &parser);
    static bool jsonRequested(const QCommandLineParser &parser);

    // Where the commands that change an image put it, and whether they write at all.
    struct WriteTarget
    {
        QString outputPath; // empty: the image's own file; "-": standard output
        bool dryRun = false;

        bool toStandardOutput() const { return !dryRun && outputPath == u"-"; }
    };
    // The options that say so: -o OUT and --dry-run.
    static void addWriteOptions(QCommandLineParser &parser);
    // Reads them; -o takes exactly one image. The image "-" (standard input)
    // goes to standard output unless -o names a file, and is then the only
    // image; standard output that is a terminal takes no image. On a usage
    // error returns false with *error set.
    static bool readWriteOptions(const QCommandLineParser &parser, const QStringList &files, WriteTarget *target,
                                 QString *error);
    // Saves the document's image of path to the target, unless a dry run; an
    // unchanged image (no changes) is written only to an output path. Prints
    // changes, the lines that tell what changed, once saved (or on a dry
    // run). On failure reports the problem, prints no changes and returns false.
    static bool saveChanged(const QString &path, const WriteTarget &target, const QString &changes,
                            CommandContext &context);
    // Replaces the loaded image of path with bytes, prints "size: OLD -> NEW"
    // (after "FILE: " when prefixed), and saves it as saveChanged() does.
    static bool saveResized(const QString &path, const QByteArray &bytes, const WriteTarget &target, bool prefixed,
                            CommandContext &context);
};

#endif
