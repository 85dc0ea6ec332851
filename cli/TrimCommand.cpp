#include "TrimCommand.h"

#include "HeaderDocument.h"
#include "Output.h"
#include "RomMirror.h"

#include <QCommandLineParser>

namespace {

const QString outputOption = QStringLiteral("o");
const QString dryRunOption = QStringLiteral("dry-run");

} // namespace

QString TrimCommand::summary() const
{
    return QStringLiteral("Cuts each mirrored image to its smallest part.");
}

QString TrimCommand::details() const
{
    return QStringLiteral(
        "An image made of copies of its first part is cut to the smallest such part\n"
        "that still holds a whole header, which stays at the end. Prints \"size: OLD ->\n"
        "NEW\" (after \"FILE: \" when several images are given); an image that is not\n"
        "mirrored is left as it is.\n");
}

void TrimCommand::addOptions(QCommandLineParser &parser)
{
    parser.addOption({outputOption, QStringLiteral("Writes the image to OUT and leaves the ROM as it is (one ROM only)."),
                      QStringLiteral("OUT")});
    parser.addOption({dryRunOption, QStringLiteral("Prints the change and writes nothing.")});
}

bool TrimCommand::prepare(const QCommandLineParser &parser, const QStringList &files, QString *error)
{
    m_outputPath = parser.value(outputOption);
    if (parser.isSet(outputOption) && (files.size() != 1 || m_outputPath.isEmpty())) {
        *error = QStringLiteral("-o takes one file name and one ROM image");
        return false;
    }
    m_dryRun = parser.isSet(dryRunOption);
    return true;
}

int TrimCommand::run(const QStringList &files, CommandContext &context)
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
        const QByteArray trimmed = RomMirror::trim(QByteArrayView(image.bytes.get(), image.length));
        if (!saveResized(path, trimmed, {m_outputPath, m_dryRun}, files.size() > 1, context))
            status = ExitFileFailed;
    }
    return status;
}
