#include "Command.h"

#include "HeaderDocument.h"
#include "Output.h"
#include "PipedImage.h"
#include "RomLibrary.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// The names of the library's statuses, as the JSON "error" object gives them.
QString loadStatusName(TamaroLoadStatus status)
{
    switch (status) {
    case LoadOpenFailed: return QStringLiteral("LoadOpenFailed");
    case LoadEmpty: return QStringLiteral("LoadEmpty");
    case LoadTooSmall: return QStringLiteral("LoadTooSmall");
    case LoadReadFailed: return QStringLiteral("LoadReadFailed");
    case LoadBadReserved: return QStringLiteral("LoadBadReserved");
    default: return QStringLiteral("Load") + QString::number(status);
    }
}

// The window's text for a failed load, and what lies at the path where the
// window's text alone would mislead ("File does not exist." for a folder).
QString loadProblem(const QString &path, TamaroLoadStatus status)
{
    QString text = HeaderDocument::loadMessage(status).text;
    const QFileInfo info(path);
    if (status == LoadOpenFailed || status == LoadEmpty || status == LoadReadFailed) {
        if (info.isDir())
            text += QStringLiteral(" (it is a folder)");
        else if (info.exists() && !info.isFile())
            text += QStringLiteral(" (it is not a regular file)");
        else if (info.isFile() && info.size() == 0)
            text += QStringLiteral(" (the file is empty)");
        else if (info.isFile() && !info.isReadable())
            text += QStringLiteral(" (permission denied)");
        else if (info.isFile() && info.size() > RomImage::RomCapacity)
            text += QStringLiteral(" (longer than %1 bytes)").arg(RomImage::RomCapacity);
    }
    return text;
}

const QString jsonOption = QStringLiteral("json");
const QString outputOption = QStringLiteral("o");
const QString dryRunOption = QStringLiteral("dry-run");

} // namespace

int Command::forEachImage(const QStringList &files, CommandContext &context,
                          const std::function<bool(const QString &path)> &handle)
{
    int status = ExitOk;
    for (qsizetype i = 0; i < files.size(); ++i) {
        context.output.progress().step(i, files[i]);
        if (!load(files[i], context) || !handle(files[i]))
            status = ExitFileFailed;
    }
    return status;
}

bool Command::load(const QString &path, CommandContext &context)
{
    // Standard input passes through a temporary file, gone once the image is loaded.
    std::optional<PipedImage> piped;
    QString source = path;
    if (PipedImage::isStream(path)) {
        piped.emplace();
        QFile in;
        QString problem;
        if (!in.open(stdin, QIODevice::ReadOnly) || !piped->receive(in, &problem)) {
            context.output.problem(path, problem.isEmpty() ? QStringLiteral("standard input could not be read") : problem);
            return false;
        }
        source = piped->filePath();
    }
    TamaroLoadStatus status;
    try {
        status = context.document.load(source);
    } catch (const RomLibraryError &error) {
        const QString text = QString::fromUtf8(error.what());
        context.output.problem(path, text);
        if (context.output.isJson())
            context.output.addError(path, QStringLiteral("LibraryError"), text);
        return false;
    }
    if (status == LoadOk)
        return true;
    const QString text = loadProblem(source, status);
    context.output.problem(path, text);
    if (context.output.isJson())
        context.output.addError(path, loadStatusName(status), text);
    return false;
}

bool Command::save(const QString &path, CommandContext &context)
{
    std::optional<PipedImage> piped;
    if (PipedImage::isStream(path))
        piped.emplace();
    TamaroSaveStatus status;
    try {
        status = context.document.save(piped ? piped->filePath() : path);
    } catch (const RomLibraryError &error) {
        context.output.problem(path, QString::fromUtf8(error.what()));
        return false;
    }
    if (status != SaveOk) {
        context.output.problem(path, HeaderDocument::saveMessage(status).text);
        return false;
    }
    if (piped) {
        QString problem;
        const std::optional<QByteArray> bytes = piped->contents(&problem);
        if (!bytes) {
            context.output.problem(path, problem);
            return false;
        }
        context.output.writeData(*bytes);
    }
    return true;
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

bool Command::saveChanged(const QString &path, const WriteTarget &target, bool changed, CommandContext &context)
{
    if (target.dryRun || (!changed && target.outputPath.isEmpty()))
        return true;
    return save(target.outputPath.isEmpty() ? path : target.outputPath, context);
}

bool Command::saveResized(const QString &path, const QByteArray &bytes, const WriteTarget &target, bool prefixed,
                          CommandContext &context)
{
    const int32_t before = context.document.image().length;
    if (bytes.size() != before) {
        if (!context.document.replaceImage(bytes)) {
            context.output.problem(path, QStringLiteral("the new image of %1 bytes does not fit").arg(bytes.size()));
            return false;
        }
        context.output.write((prefixed ? path + QStringLiteral(": ") : QString())
                             + QStringLiteral("size: %1 -> %2\n").arg(before).arg(bytes.size()));
    }
    return saveChanged(path, target, bytes.size() != before, context);
}
