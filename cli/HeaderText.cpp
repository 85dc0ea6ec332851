#include "HeaderText.h"

QString quotedHeaderText(QStringView text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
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
