// Placeholder: the real implementation replaces this file.
#include "TitleToRomaji.h"

#include "HeaderCharset.h"

QByteArray TitleToRomaji(QByteArrayView title)
{
    QByteArray result = title.toByteArray();
    // Only a lower-case ASCII first byte changes: "abc" gives "Abc"; an empty title or any other
    // first byte passes unchanged.
    if (!result.isEmpty() && result[0] >= 'a' && result[0] <= 'z')
        result[0] = char(result[0] - 'a' + 'A');
    return result;
}

QString TitleToRomajiText(QStringView title)
{
    // When textToBytes gives no bytes, the title is taken as empty.
    return HeaderCharset::codePage1252ToText(TitleToRomaji(HeaderCharset::textToBytes(title).value_or(QByteArray())));
}
