/*
 * Turns a title's carriage returns and line feeds into visible symbols, picked by what the label's
 * font can draw, so the title stays on one line.
 */
#include "TitleLabelText.h"

#include <QFontMetrics>

namespace {

constexpr char16_t carriageReturn = 0x0D;
constexpr char16_t lineFeed = 0x0A;

QChar symbolFor(const QFontMetrics &metrics, char16_t picture, char16_t fallback)
{
    return QChar(metrics.inFontUcs4(picture) ? picture : fallback);
}

} // namespace

QString titleLabelText(const QString &title, const QFont &font)
{
    // A title without either character comes back unchanged, so font metrics are made only when a
    // symbol is needed.
    if (!title.contains(QChar(carriageReturn)) && !title.contains(QChar(lineFeed)))
        return title;
    const QFontMetrics metrics(font);
    const QChar returnSymbol = symbolFor(metrics, 0x240D, 0x23CE);
    const QChar feedSymbol = symbolFor(metrics, 0x240A, 0x2193);
    QString shown = title;
    for (QChar &ch : shown) {
        if (ch == QChar(carriageReturn))
            ch = returnSymbol;
        else if (ch == QChar(lineFeed))
            ch = feedSymbol;
    }
    return shown;
}
