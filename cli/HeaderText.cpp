/*
 * Turns header fields into printable text. quotedHeaderText escapes quotes, backslashes and C0/C1
 * control characters inside double quotes. headerChanges compares two field sets through those
 * printed forms, one line per field that differs.
 */
#include "HeaderText.h"

QString quotedHeaderText(QStringView text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        // A quote or a backslash gets a backslash before it, so the closing quote stays the only
        // bare one; for example a"b becomes "a\"b".
        if (ch == u'"' || ch == u'\\') {
            quoted += QLatin1Char('\\');
            quoted += ch;
        } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            // The control characters are the bytes of the same value.
            quoted += QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
        } else {
            quoted += ch;
        }
    }
    return quoted + QLatin1Char('"');
}

QString headerChanges(const HeaderDocument::Fields &before, const HeaderDocument::Fields &after, const QString &prefix)
{
    QString changes;
    // The lambda compares the printed forms, so a field is listed only when its printed text
    // differs. Version goes through versionText rather than quoting.
    const auto change = [&](const char *field, const QString &old, const QString &now) {
        if (old != now)
            changes += prefix + QLatin1String(field) + QStringLiteral(": ") + old + QStringLiteral(" -> ") + now
                       + QLatin1Char('\n');
    };
    change("title", quotedHeaderText(before.title), quotedHeaderText(after.title));
    change("maker", quotedHeaderText(before.manufacturerId), quotedHeaderText(after.manufacturerId));
    change("rom id", quotedHeaderText(before.romId), quotedHeaderText(after.romId));
    change("version", HeaderDocument::versionText(before.version), HeaderDocument::versionText(after.version));
    return changes;
}
