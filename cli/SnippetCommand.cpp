/*
 * Prints the identification snippet of each image read, built from the document's fields with the
 * maker code and ROM ID upper-cased as the window shows them. One argument naming one image gets
 * the bare snippet; otherwise each snippet follows a comment line naming its file and ends with CR
 * LF.
 */
#include "SnippetCommand.h"

#include "FileName.h"
#include "HeaderDocument.h"
#include "IdentificationSnippet.h"
#include "ImageSource.h"
#include "Output.h"
#include "UpperCaseHeaderText.h"

QString SnippetCommand::summary() const
{
    return QStringLiteral("Prints the identification snippet of developer mode.");
}

QString SnippetCommand::details() const
{
    return QStringLiteral("For one image the output is the snippet exactly as the window builds it: five\n"
                          "lines in UTF-8 with CR LF line ends and no line end after the last. For\n"
                          "several, each snippet follows a comment line \"' FILE\" and ends with CR LF.\n");
}

int SnippetCommand::run(const QStringList &files, CommandContext &context)
{
    return forEachReadImage(files, context, [&](const QString &path) {
        const HeaderDocument::Fields fields = context.document.fields();
        // The window's snippet takes the codes from their boxes, which show them in upper case.
        const QString snippet = buildIdentificationSnippet(fields.title, upperCaseHeaderText(fields.manufacturerId),
                                                           upperCaseHeaderText(fields.romId), fields.version);
        // "tamaro snippet a.vb" prints the bare snippet; a folder or archive, even given alone,
        // may hold several images, so each gets its "' FILE" line.
        if (files.size() == 1 && ImageSource::namesOneImage(FileName(files.first()).native()))
            context.output.write(snippet);
        else
            // The name escaped, so that the comment stays one line.
            context.output.write(QStringLiteral("' ") + FileName(path).shown() + QStringLiteral("\r\n") + snippet
                                 + QStringLiteral("\r\n"));
        return true;
    });
}
