// Placeholder: the real implementation replaces this file.
#include "Replace.h"

QString Replace(QStringView Text, QStringView sOld, QStringView sNew, int32_t, int32_t, int32_t)
{
    QString result = Text.toString();
    if (!sOld.isEmpty())
        result.replace(sOld.toString(), sNew.toString());
    return result;
}
