#include "PadCommand.h"

#include "HeaderDocument.h"
#include "Output.h"
#include "RomMirror.h"

#include <QCommandLineParser>

namespace {

const QString sizeOption = QStringLiteral("size");
const QString outputOption = QStringLiteral("o");
const QString dryRunOption = QStringLiteral("dry-run");

} // namespace

QString PadCommand::summary() const
{
    return QStringLiteral("Mirrors each image up to a larger size, as flash cartridges need.");
}

QString PadCommand::details() const
{
    return QStringLiteral(
        "The image must be a power of two in size; it is repeated until it is SIZE\n"
        "bytes, so its header stays at the end. SIZE is a power of two of at most 4\n"
        "MiB, written in bytes (\"4194304\"), K or KiB, M or MiB (\"2M\"), or Kbit and\n"
        "Mbit (\"16Mbit\"). Prints \"size: OLD -> NEW\" (after \"FILE: \" when several\n"
        "images are given); an image already SIZE bytes is left as it is.\n");
}

void PadCommand::addOptions(QCommandLineParser &parser)
{
    parser.addOption({sizeOption, QStringLiteral("The size to pad to (required)."), QStringLiteral("SIZE")});
    parser.addOption({outputOption, QStringLiteral("Writes the image to OUT and leaves the ROM as it is (one ROM only)."),
                      QStringLiteral("OUT")});
    parser.addOption({dryRunOption, QStringLiteral("Prints the change and writes nothing.")});
}

bool PadCommand::prepare(const QCommandLineParser &parser, const QStringList &files, QString *error)
{
    if (!parser.isSet(sizeOption)) {
        *error = QStringLiteral("--size is required");
        return false;
    }
    QString problem;
    const std::optional<qint64> size = RomMirror::parseSize(parser.value(sizeOption), &problem);
    if (!size) {
        *error = QStringLiteral("--size: ") + problem;
        return false;
    }
    m_size = *size;
    m_outputPath = parser.value(outputOption);
    if (parser.isSet(outputOption) && (files.size() != 1 || m_outputPath.isEmpty())) {
        *error = QStringLiteral("-o takes one file name and one ROM image");
        return false;
    }
    m_dryRun = parser.isSet(dryRunOption);
    return true;
}

int PadCommand::run(const QStringList &files, CommandContext &context)
{
    int status = ExitOk;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        context.output.progress().step(i, path);
        if (!load(path, context)) {
            status = ExitFileFailed;
            continue;
        }
        const RomImage &image = context.document.image();
        QString problem;
        const std::optional<QByteArray> padded =
            RomMirror::pad(QByteArrayView(image.bytes.get(), image.length), m_size, &problem);
        if (!padded) {
            context.output.problem(path, problem);
            status = ExitFileFailed;
            continue;
        }
        if (!saveResized(path, *padded, {m_outputPath, m_dryRun}, files.size() > 1, context))
            status = ExitFileFailed;
    }
    return status;
}
