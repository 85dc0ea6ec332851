#include "Command.h"

#include "FileName.h"
#include "FileProblem.h"
#include "HeaderDocument.h"
#include "ImageSource.h"
#include "NonImageFiles.h"
#include "Output.h"
#include "PipedImage.h"
#include "RomLibrary.h"

#include <QCommandLineParser>
#include <QFile>

#include <cerrno>
#include <optional>

namespace {

// Reports an image the core could not read (or the document not take), and
// in JSON an object with its error: the window's text, and the reason first.
void reportUnread(const ImageSource::Item &item, CommandContext &context)
{
    // The name as a command-line argument, so it is shown and escaped as one.
    const QString name = FileName::fromNative(item.fileName);
    const QString reason = item.problem.isEmpty() ? FileProblem::loadReason(item.fileName, item.status, item.error)
                                                  : item.problem;
    context.output.problem(name, reason);
    if (context.output.isJson())
        context.output.addError(name, item.problem.isEmpty() ? FileProblem::statusName(item.status) : item.problemStatus,
                                Output::oneLine(HeaderDocument::loadMessage(item.status).lines), reason);
}

const QString jsonOption = QStringLiteral("json");
const QString outputOption = QStringLiteral("o");
const QString dryRunOption = QStringLiteral("dry-run");

} // namespace

void Command::addOptions(QCommandLineParser &)
{
}

bool Command::prepare(const QCommandLineParser &, const QStringList &, QString *)
{
    return true;
}

int Command::forEachImage(const QStringList &files, CommandContext &context,
                          const std::function<bool(const QString &path)> &handle)
{
    int status = ExitOk;
    for (qsizetype i = 0; i < files.size(); ++i) {
        context.output.progress().step(i, FileName(files[i]).shown());
        if (!load(files[i], context) || !handle(files[i]))
            status = ExitFileFailed;
    }
    return status;
}

int Command::forEachReadImage(const QStringList &files, CommandContext &context,
                              const std::function<bool(const QString &path)> &handle)
{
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
    ImageSource source(nativePaths(files));
    while (std::optional<ImageSource::Item> item = source.next()) {
        if (!takeReadItem(*item, source.pathIndex(), context, unread) || !handle(*item))
            status = ExitFileFailed;
    }
    reportSkipped(source.skipped(), context);
    return status;
}

void Command::reportSkipped(qsizetype skipped, CommandContext &context)
{
    if (skipped == 0)
        return;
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

bool Command::takeReadItem(const ImageSource::Item &item, qsizetype pathIndex, CommandContext &context,
                           const std::function<void(const ImageSource::Item &item)> &unread)
{
    context.output.progress().step(pathIndex, FileName(FileName::fromNative(item.fileName)).shown());
    if (item.ok())
        return true;
    reportUnread(item, context);
    if (unread)
        unread(item);
    return false;
}

bool Command::load(const QString &path, CommandContext &context)
{
    const FileName name(path);
    if (!name.isValid()) {
        context.output.problem(path, FileName::invalidText());
        if (context.output.isJson())
            context.output.addError(path, QStringLiteral("InvalidName"), FileName::invalidText());
        return false;
    }
    const QString refusal = ImageSource::refusalToWrite(name.native());
    if (!refusal.isEmpty()) {
        context.output.problem(path, refusal);
        if (context.output.isJson())
            context.output.addError(path, QStringLiteral("NotWritable"), refusal);
        return false;
    }
    // Standard input passes through a temporary file, gone once the image is loaded.
    std::optional<PipedImage> piped;
    QByteArray source = name.native();
    if (PipedImage::isStream(path)) {
        piped.emplace();
        QFile in;
        QString problem;
        if (!in.open(stdin, QIODevice::ReadOnly) || !piped->receive(in, &problem)) {
            context.output.problem(path, problem.isEmpty() ? QStringLiteral("standard input could not be read") : problem);
            return false;
        }
        source = QFile::encodeName(piped->filePath());
    }
    TamaroLoadStatus status;
    int error = 0;
    try {
        status = context.document.load(source);
        error = errno;
    } catch (const RomLibraryError &failure) {
        const QString text = QString::fromUtf8(failure.what());
        context.output.problem(path, text);
        if (context.output.isJson())
            context.output.addError(path, QStringLiteral("LibraryError"), text);
        return false;
    }
    if (status == LoadOk)
        return true;
    const QString reason = FileProblem::loadReason(source, status, error);
    context.output.problem(path, reason);
    if (context.output.isJson())
        context.output.addError(path, FileProblem::statusName(status), Output::oneLine(HeaderDocument::loadMessage(status).lines), reason);
    return false;
}

bool Command::save(const QString &path, CommandContext &context)
{
    const FileName name(path);
    if (!name.isValid()) {
        context.output.problem(path, FileName::invalidText());
        return false;
    }
    std::optional<PipedImage> piped;
    if (PipedImage::isStream(path))
        piped.emplace();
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
        context.output.writeData(*bytes);
    }
    if (status == SaveOk)
        return true;
    const QString reason = FileProblem::saveReason(target, error);
    context.output.problem(path, Output::oneLine(HeaderDocument::saveMessage(status).lines)
                                     + (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    return false;
}

QString Command::linePrefix(const QString &path, bool prefixed)
{
    if (!prefixed)
        return {};
    const FileName name(path);
    return name.lineStart() + name.shown() + QStringLiteral(": ");
}

void Command::addJsonOption(QCommandLineParser &parser)
{
    parser.addOption({jsonOption, QStringLiteral("Prints one JSON document: an array with an object per image.")});
}

bool Command::jsonRequested(const QCommandLineParser &parser)
{
    return parser.isSet(jsonOption);
}

void Command::addWriteOptions(QCommandLineParser &parser)
{
    parser.addOption({outputOption, QStringLiteral("Writes the image to OUT and leaves the ROM as it is (one ROM only)."),
                      QStringLiteral("OUT")});
    parser.addOption({dryRunOption, QStringLiteral("Prints the changes and writes nothing.")});
}

bool Command::readWriteOptions(const QCommandLineParser &parser, const QStringList &files, WriteTarget *target,
                               QString *error)
{
    target->outputPath = parser.value(outputOption);
    if (parser.isSet(outputOption) && (files.size() != 1 || target->outputPath.isEmpty())) {
        *error = QStringLiteral("-o takes one file name and one ROM image");
        return false;
    }
    if (parser.isSet(outputOption) && !FileName(target->outputPath).isValid()) {
        *error = QStringLiteral("-o: ") + FileName::invalidText();
        return false;
    }
    target->dryRun = parser.isSet(dryRunOption);
    if (!parser.isSet(outputOption) && files.contains(PipedImage::StreamName)) {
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
    const int32_t before = context.document.image().length;
    QString change;
    if (bytes.size() != before) {
        if (!context.document.replaceImage(bytes)) {
            context.output.problem(path, QStringLiteral("the new image of %1 bytes does not fit").arg(bytes.size()));
            return false;
        }
        change = linePrefix(path, prefixed) + QStringLiteral("size: %1 -> %2\n").arg(before).arg(bytes.size());
    }
    return saveChanged(path, target, change, context);
}
