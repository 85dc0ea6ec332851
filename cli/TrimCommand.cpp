/*
 * Implements the trim command. Its options are the shared write options, which prepare() reads
 * into m_target, and run() passes each image through RomMirror::trim and then hands the result to
 * saveResized with that target. The per-file step reads the image from context.document rather
 * than from the path it is given. summary() and details() supply the help text.
 */
#include "TrimCommand.h"

#include "HeaderDocument.h"
#include "Output.h"
#include "RomMirror.h"

#include <QCommandLineParser>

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
        "mirrored is left as it is. An overdump of up to 16 MiB is read and cut; the\n"
        "result is written when it is within the 4 MiB the library saves.\n");
}

void TrimCommand::addOptions(QCommandLineParser &parser)
{
    addWriteOptions(parser);
}

bool TrimCommand::prepare(const QCommandLineParser &parser, const QStringList &files, QString *error)
{
    return readWriteOptions(parser, files, &m_target, error);
}

int TrimCommand::run(const QStringList &files, CommandContext &context)
{
    // Set once, before any image is handled, so the output knows from the start whether image
    // bytes are to go to standard output.
    context.output.setImageOnStandardOutput(m_target.toStandardOutput());
    return forEachImage(files, context, [&](const QString &path) {
        const RomImage &image = context.document.image();
        const QByteArray trimmed = RomMirror::trim(image.view());
        // With more than one file, the printed size line starts with the file's name, as details()
        // describes.
        return saveResized(path, trimmed, m_target, files.size() > 1, context);
    }, true);
}
