#include "HeaderTextValidator.h"

#include "HeaderCharset.h"

QValidator::State HeaderTextValidator::validate(QString &input, int &) const
{
    for (const QChar ch : std::as_const(input)) {
        if (!HeaderCharset::hasByte(ch))
            return Invalid;
    }
    return Acceptable;
}
