#include "Replace.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The match offsets of one call start with room for this many before the table grows.
constexpr std::size_t initialMatchRoom = 513;

struct BinaryUnits {
    static char16_t fold(char16_t unit) { return unit; }
};

struct FoldedUnits {
    static char16_t fold(char16_t unit) { return QChar::toCaseFolded(unit); }
};

// Finds the next match of needle in text at or after from, up to lastStart (the
// last position where the whole needle still fits). Returns -1 when there is none.
// The first code unit is looked for eight positions at a time; where it is found,
// the rest of the needle is compared from its last code unit backwards.
template <typename Units>
qsizetype findNext(const char16_t *text, qsizetype from, qsizetype lastStart,
                   const char16_t *needle, qsizetype needleLength)
{
    const char16_t first = Units::fold(needle[0]);
    const auto rest = [&](qsizetype at) {
        for (qsizetype k = needleLength - 1; k > 0; --k) {
            if (Units::fold(text[at + k]) != Units::fold(needle[k]))
                return false;
        }
        return true;
    };
    qsizetype i = from;
    for (; i + 7 <= lastStart; i += 8) {
        for (qsizetype j = 0; j < 8; ++j) {
            if (Units::fold(text[i + j]) == first && rest(i + j))
                return i + j;
        }
    }
    for (; i <= lastStart; ++i) {
        if (Units::fold(text[i]) == first && rest(i))
            return i;
    }
    return -1;
}

template <typename Units>
QString replaceWith(QStringView Text, QStringView sOld, QStringView sNew, qsizetype from,
                    qsizetype limit)
{
    const char16_t *text = Text.utf16();
    const char16_t *oldUnits = sOld.utf16();
    const qsizetype textLength = Text.size();
    const qsizetype oldLength = sOld.size();
    const qsizetype newLength = sNew.size();
    const qsizetype lastStart = textLength - oldLength;

    if (newLength == oldLength) {
        // Same length: a copy of the text, with sNew written over each match as it is found.
        QString result;
        char16_t *out = nullptr;
        qsizetype found = 0;
        for (qsizetype at = from;
             (limit == 0 || found < limit)
             && (at = findNext<Units>(text, at, lastStart, oldUnits, oldLength)) >= 0;
             at += oldLength) {
            if (!out) {
                result = Text.toString();
                out = reinterpret_cast<char16_t *>(result.data());
            }
            std::memcpy(out + at, sNew.utf16(), std::size_t(newLength) * sizeof(char16_t));
            ++found;
        }
        return out ? result : Text.toString();
    }

    // Record the matches first, then fill a result of exactly the final length.
    std::vector<qsizetype> matches;
    matches.reserve(initialMatchRoom);
    for (qsizetype at = from;
         (limit == 0 || qsizetype(matches.size()) < limit)
         && (at = findNext<Units>(text, at, lastStart, oldUnits, oldLength)) >= 0;
         at += oldLength) {
        matches.push_back(at);
    }
    if (matches.empty())
        return Text.toString();

    const qsizetype resultLength = textLength + (newLength - oldLength) * qsizetype(matches.size());
    QString result(resultLength, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    const char16_t *newUnits = sNew.utf16();
    qsizetype copiedUpTo = 0;
    for (const qsizetype at : matches) {
        out = std::copy(text + copiedUpTo, text + at, out);
        out = std::copy(newUnits, newUnits + newLength, out);
        copiedUpTo = at + oldLength;
    }
    std::copy(text + copiedUpTo, text + textLength, out);
    return result;
}

} // namespace

QString Replace(QStringView Text, QStringView sOld, QStringView sNew, int32_t Start,
                int32_t Count, int32_t Compare)
{
    if (Text.isEmpty())
        return QString();
    if (sOld.isEmpty())
        return Text.toString();

    // Start is 1-based; anything below 1 searches from the first code unit.
    const qsizetype from = Start < 1 ? 0 : qsizetype(Start) - 1;
    // 0 stands for "no limit" from here on.
    const qsizetype limit = Count < 1 ? 0 : qsizetype(Count);

    if (Compare == ReplaceTextCompare)
        return replaceWith<FoldedUnits>(Text, sOld, sNew, from, limit);
    return replaceWith<BinaryUnits>(Text, sOld, sNew, from, limit);
}
