#include "HeaderTextValidator.h"

#include "HeaderCharset.h"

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
    const qsizetype caret = qBound(qsizetype(0), qsizetype(pos), input.size());
    const QString before = keepMapped(input.left(caret));
    const QString after = keepMapped(input.mid(caret));
    if (before + after != input) {
        input = before + after;
        pos = int(before.size());
    }
    return Acceptable;
}

void HeaderTextValidator::fixup(QString &input) const
{
    input = keepMapped(input);
}
