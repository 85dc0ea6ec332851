/*
 * Keeps a header text box to characters that have a header byte, and to a length counted only over
 * what is kept. validate filters the text on each side of the caret on its own, cuts any overflow
 * from just before the caret, and moves the caret to the end of what is kept before it. fixup
 * filters and cuts without a caret, so the text keeps its first characters.
 */
#include "HeaderTextValidator.h"

#include "HeaderCharset.h"
#include "KanaConversion.h"

HeaderTextValidator::HeaderTextValidator(int maxLength, QObject *parent)
    : QValidator(parent)
    , m_maxLength(maxLength)
{
}

HeaderTextValidator::HeaderTextValidator(int maxLength, Kana kana, QObject *parent)
    : QValidator(parent)
    , m_maxLength(maxLength)
    , m_kana(kana)
{
}

QString HeaderTextValidator::kept(const QString &text) const
{
    if (m_kana == Kana::Dropped)
        return keepMapped(text);
    // Full-width kana and ASCII are converted first, or keepMapped would drop them as characters
    // without a byte.
    return keepMapped(composedHalfWidth(text));
}

QString HeaderTextValidator::keepMapped(const QString &text)
{
    QString kept;
    // Unicode's composed form: every mapped character is already composed, so
    // this only ever joins a letter and a combining mark.
    for (const QChar ch : text.normalized(QString::NormalizationForm_C)) {
        if (HeaderCharset::hasByte(ch))
            kept += ch;
    }
    return kept;
}

QValidator::State HeaderTextValidator::validate(QString &input, int &pos) const
{
    // The caret is clamped to the text so that left() and mid() split it at a valid place.
    const qsizetype caret = qBound(qsizetype(0), qsizetype(pos), input.size());
    QString before = kept(input.left(caret));
    QString after = kept(input.mid(caret));
    if (m_maxLength >= 0) {
        const qsizetype excess = before.size() + after.size() - m_maxLength;
        // With a limit of 4, "abcde" before the caret and nothing after gives an excess of 1,
        // chopped to "abcd".
        if (excess > 0 && excess <= before.size()) {
            before.chop(excess);
        } else if (excess > 0) {
            before.clear();
            after.truncate(m_maxLength);
        }
    }
    // The input and the caret are rewritten only when filtering or cutting changed something.
    if (before + after != input) {
        input = before + after;
        pos = int(before.size());
    }
    // The text has been repaired in place, so it is always accepted.
    return Acceptable;
}

void HeaderTextValidator::fixup(QString &input) const
{
    input = kept(input);
    if (m_maxLength >= 0)
        input.truncate(m_maxLength);
}
