/*
 * Splits a command line in one pass over its characters. It tracks whether it is inside double
 * quotes and whether the current argument has kept anything, so separators end arguments only
 * outside quotes and an argument made only of dropped field codes vanishes. After the pass it
 * rejects an open quote or a missing program, and appends the file when no file code appeared.
 */
#include "ExecLine.h"

namespace {

bool isSeparator(QChar ch)
{
    return ch == u' ' || ch == u'\t';
}

// Characters a backslash escapes inside double quotes.
bool isQuotedEscape(QChar ch)
{
    return ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\';
}

} // namespace

std::optional<QStringList> ExecLine::expand(QStringView line, const QString &file, QString *error)
{
    QStringList arguments;
    QString current;
    // Whether the argument holds anything but dropped field codes (an
    // argument of those alone is left out).
    bool kept = false;
    bool quoted = false;
    bool fileUsed = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (!quoted && isSeparator(ch)) {
            if (kept)
                arguments.append(current);
            current.clear();
            kept = false;
            continue;
        }
        // A quote adds no character but marks the argument kept, so a lone pair of quotes yields
        // an empty argument.
        if (ch == u'"') {
            quoted = !quoted;
            kept = true;
            continue;
        }
        if (quoted && ch == u'\\') {
            if (i + 1 == line.size()) {
                *error = QStringLiteral("the command ends inside a quoted argument");
                return std::nullopt;
            }
            if (isQuotedEscape(line[i + 1]))
                ++i;
            current += line[i];
            kept = true;
            continue;
        }
        if (ch == u'%') {
            if (i + 1 == line.size()) {
                *error = QStringLiteral("the command ends with a lone \"%\"; write \"%%\" for a percent sign");
                return std::nullopt;
            }
            const QChar code = line[++i];
            if (code == u'%') {
                current += code;
                kept = true;
            } else if (QStringView(u"fFuU").contains(code)) {
                // The file's text is added after scanning, so spaces, quotes or percent signs in
                // it are never read as syntax.
                current += file;
                fileUsed = kept = true;
            } else if (!QStringView(u"dDnNvmick").contains(code)) {
                *error = QStringLiteral("the command holds \"%%1\", which is no field code; write \"%%\" for a percent sign")
                             .arg(code);
                return std::nullopt;
            }
            continue;
        }
        current += ch;
        kept = true;
    }
    if (quoted) {
        *error = QStringLiteral("the command has a quote that is not closed");
        return std::nullopt;
    }
    if (kept)
        arguments.append(current);
    // An argument emptied by quotes, as in a line starting with two quotes then a space, still
    // names no program.
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        *error = QStringLiteral("the command names no program");
        return std::nullopt;
    }
    // For example, "viewer --fast" becomes viewer, --fast and the file.
    if (!fileUsed)
        arguments.append(file);
    return arguments;
}
