/*
 * For each image that the shared read loop loads into the document, prints both checksums on one
 * line: the one with the header, a space, the one without it, two spaces, then the file name after
 * the name's line start.
 */
#include "ChecksumCommand.h"

#include "FileName.h"
#include "HeaderDocument.h"
#include "Output.h"
#include "RomLibrary.h"

QString ChecksumCommand::summary() const
{
    return QStringLiteral("Prints the two identification checksums of each image.");
}

QString ChecksumCommand::details() const
{
    return QStringLiteral("One line per image: the checksum with the header, the checksum without it\n"
                          "(eight hexadecimal digits each), two spaces and the file.\n");
}

int ChecksumCommand::run(const QStringList &files, CommandContext &context)
{
    return forEachReadImage(files, context, [&](const QString &path) {
        // A library error on one image is reported against that file and returns false, which
        // marks the run as failed while the loop goes on to the next image.
        try {
            const QByteArray with = context.document.checksum(HeaderDocument::Checksum::WithHeader);
            const QByteArray without = context.document.checksum(HeaderDocument::Checksum::WithoutHeader);
            const FileName name(path);
            context.output.write(name.lineStart() + QString::fromLatin1(with + ' ' + without + "  ") + name.shown()
                                 + QLatin1Char('\n'));
            return true;
        } catch (const RomLibraryError &error) {
            context.output.problem(path, QString::fromUtf8(error.what()));
            return false;
        }
    });
}
