/*
 * Only characters whose single upper-case QChar has a header byte change, so the length stays the
 * same.
 */
#include "UpperCaseHeaderText.h"

#include "HeaderCharset.h"

QString upperCaseHeaderText(QStringView text)
{
    QString result = text.toString();
    for (QChar &ch : result) {
        const QChar upper = ch.toUpper();
        if (upper != ch && HeaderCharset::hasByte(upper))
            ch = upper;
    }
    return result;
}
