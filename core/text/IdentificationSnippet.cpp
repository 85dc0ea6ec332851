#include "IdentificationSnippet.h"

#include "HeaderCharset.h"

#include <QStringList>

namespace {

const QLatin1StringView lineStart("IdentifyHeader = ");
const QLatin1StringView appendStart("IdentifyHeader = IdentifyHeader & ");
const QLatin1StringView join(" & ");
constexpr QChar quote = QLatin1Char('"');

// The header byte of a character; '?' for one that has none.
int headerByte(QChar ch)
{
    return HeaderCharset::charToByte(ch).value_or(uint8_t('?'));
}

bool isSpecial(int n)
{
    return n < 32 || n == 34 || n >= 127;
}

// The text padded with spaces to width characters; a longer text stays whole.
QString padded(const QString &text, qsizetype width)
{
    return text.size() < width ? text + QString(width - text.size(), QLatin1Char(' ')) : text;
}

// The title for the comment after line 1: a control character there would
// break the line (or end the text when copied), so each shows as '?'. The
// expression before the comment carries the exact bytes.
QString commentText(const QString &title)
{
    QString text = title;
    for (QChar &ch : text) {
        const int n = headerByte(ch);
        if (n < 32 || n == 127)
            ch = QLatin1Char('?');
    }
    return text;
}

} // namespace

QString identificationTitleExpression(const QString &title)
{
    QString expression(quote);
    bool quoteOpen = true;
    bool lastSpecial = false;
    for (const QChar ch : title) {
        const int n = headerByte(ch);
        lastSpecial = isSpecial(n);
        if (lastSpecial) {
            if (quoteOpen) {
                expression += quote;
                quoteOpen = false;
            }
            if (!expression.endsWith(join))
                expression += join;
            expression += QLatin1StringView("Chr(") + QString::number(n) + QLatin1StringView(")") + join;
        } else {
            if (!quoteOpen) {
                expression += quote;
                quoteOpen = true;
            }
            // An unmapped character goes in as the '?' it would be stored as.
            expression += HeaderCharset::hasByte(ch) ? ch : QLatin1Char('?');
        }
    }
    if (lastSpecial)
        expression.chop(join.size());
    if (quoteOpen)
        expression += quote;
    return expression;
}

QString buildIdentificationSnippet(const QString &title, const QString &manufacturer, const QString &romId,
                                   int version)
{
    bool anySpecial = false;
    for (const QChar ch : title)
        anySpecial = anySpecial || isSpecial(headerByte(ch));

    QString line1 = lineStart + identificationTitleExpression(title);
    if (anySpecial)
        line1 += QLatin1StringView(" '") + commentText(title);

    const QStringList lines = {
        line1,
        QStringLiteral("IdentifyHeader = IdentifyHeader & String(20 - Len(IdentifyHeader), 32) & String(5, 0)"),
        appendStart + identificationTitleExpression(padded(manufacturer, 2)),
        appendStart + identificationTitleExpression(padded(romId, 4)),
        appendStart + QLatin1StringView("Chr(") + QString::number(version) + QLatin1StringView(")"),
    };
    return lines.join(QLatin1StringView("\r\n"));
}
