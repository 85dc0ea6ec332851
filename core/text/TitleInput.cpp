/*
 * Turns header fields typed on a command line into header bytes. titleBytes and codeBytes both run
 * toBytes, which takes one character at a time through a conversion, then HeaderCharset, then the
 * Shift-JIS check; they differ only in that conversion and the width. titleHexBytes reads raw
 * bytes from hex digits instead. Each function stops at the first problem and writes a one-line
 * message only when error is not null.
 */
#include "TitleInput.h"

#include "HeaderCharset.h"
#include "KanaConversion.h"
#include "RomHeader.h"
#include "ShiftJis.h"
#include "UpperCaseHeaderText.h"

#include <QList>

#include <algorithm>
#include <functional>

namespace {

// How a character is named in a message: itself in quotes where it can be
// seen, and always its code point.
QString describe(QStringView character)
{
    // A surrogate pair is combined into one code point; any other view is taken as its first unit.
    const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                                : character[0].unicode();
    const QString codePoint = QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    // Space, control characters, DEL, the C1 range and no-break space (0xA0) are shown only by
    // code point: a tab gives U+0009, while "é" gives "é" in quotes followed by (U+00E9).
    const bool visible = code > 0x20 && code != 0x7F && !(code >= 0x80 && code <= 0xA0)
                         && QChar::category(code) != QChar::Other_Surrogate;
    if (!visible)
        return codePoint;
    return QLatin1Char('"') + character.toString() + QStringLiteral("\" (") + codePoint + QLatin1Char(')');
}

// Each character of text (a surrogate pair counts as one) goes through convert
// and then to header bytes; at most width bytes in all.
std::optional<QByteArray> toBytes(QStringView text, int width, const std::function<QString(QStringView)> &convert,
                                  QString *error)
{
    QByteArray bytes;
    int place = 0;
    for (qsizetype at = 0; at < text.size();) {
        // A lone surrogate counts as a character of one unit, so the loop always advances.
        const qsizetype length =
            text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
        const QStringView character = text.mid(at, length);
        at += length;
        ++place;
        const auto fail = [&](const QString &why) {
            if (error)
                *error = QStringLiteral("the character %1 at place %2 ").arg(describe(character)).arg(place) + why;
            return std::nullopt;
        };
        // One character may convert to several bytes. The width test below uses the whole
        // converted size, so a character is never split across the limit.
        const auto converted = HeaderCharset::textToBytes(convert(character));
        if (!converted)
            return fail(QStringLiteral("has no header byte"));
        if (!std::all_of(converted->cbegin(), converted->cend(),
                         [](char byte) { return ShiftJis::readsAsItself(uint8_t(byte)); }))
            return fail(QStringLiteral("is not printable ASCII or half-width katakana, the only characters the "
                                       "console's software and emulators read as typed"));
        if (bytes.size() + converted->size() > width)
            return fail(QStringLiteral("goes past the %1 bytes the field holds").arg(width));
        bytes += *converted;
    }
    return bytes;
}

} // namespace

std::optional<QByteArray> titleBytes(QStringView text, QString *error)
{
    return toBytes(text, RomHeader::TitleLength, toHalfWidth, error);
}

std::optional<QByteArray> titleHexBytes(QStringView text, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto isHexDigit = [](QChar ch) {
        return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
    };
    QString digits;
    for (const QStringView group : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        for (const QChar ch : group) {
            if (!isHexDigit(ch))
                return fail(QStringLiteral("\"%1\" is not a hexadecimal digit").arg(ch));
        }
        // Odd length is judged group by group, so "cfd 8" fails although it has four digits in
        // all.
        if (group.size() % 2 != 0)
            return fail(QStringLiteral("an odd number of hexadecimal digits in \"%1\"").arg(group));
        digits += group;
    }
    if (digits.size() > 2 * RomHeader::TitleLength)
        return fail(QStringLiteral("%1 bytes; a title holds at most %2").arg(digits.size() / 2).arg(RomHeader::TitleLength));
    // Every digit has been checked and every group is even, so fromHex decodes all of them. Empty
    // input gives an empty title, not an error.
    return QByteArray::fromHex(digits.toLatin1());
}

std::optional<QByteArray> codeBytes(QStringView text, int width, QString *error)
{
    return toBytes(text, width, upperCaseHeaderText, error);
}
