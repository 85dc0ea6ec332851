#include "ChecksumCommand.h"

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
    int status = ExitOk;
    for (qsizetype i = 0; i < files.size(); ++i) {
        context.output.progress().step(i, files[i]);
        if (!load(files[i], context)) {
            status = ExitFileFailed;
            continue;
        }
        try {
            const QByteArray with = context.document.checksum(HeaderDocument::Checksum::WithHeader);
            const QByteArray without = context.document.checksum(HeaderDocument::Checksum::WithoutHeader);
            context.output.write(QString::fromLatin1(with + ' ' + without + "  ") + files[i] + QLatin1Char('\n'));
        } catch (const RomLibraryError &error) {
            context.output.problem(files[i], QString::fromUtf8(error.what()));
            status = ExitFileFailed;
        }
    }
    return status;
}
