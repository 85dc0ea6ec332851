// Replace against a plain reference: one position at a time, left to right.
#include "Replace.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A few code units, so that matches are frequent: letters in both cases, the
// ampersand of menu captions, and a lone half of a surrogate pair.
constexpr char16_t alphabet[] = {u'a', u'b', u'&', u'A', u'B', 0x00E4, 0x00C4, 0xD83D};

// The length is drawn first, but the loop stops when the input runs out, so the text may come out
// shorter.
QString draw(FuzzedDataProvider &in, std::size_t maxLength)
{
    const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(0, maxLength);
    QString text;
    for (std::size_t i = 0; i < length && in.remaining_bytes() > 0; ++i)
        text += QChar(alphabet[in.ConsumeIntegralInRange<std::size_t>(0, std::size(alphabet) - 1)]);
    return text;
}

int32_t drawPosition(FuzzedDataProvider &in)
{
    // Half the time any int32_t, including negatives and extremes; otherwise a small value near
    // the start of the text, where the boundary cases lie.
    return in.ConsumeBool() ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-3, 40);
}

bool sameAt(const QString &text, qsizetype at, const QString &old, int32_t compare)
{
    const QStringView piece = QStringView(text).mid(at, old.size());
    // Only compare 1 is case-insensitive; -1, 0 and 2 all compare exactly.
    return compare == 1 ? piece.compare(old, Qt::CaseInsensitive) == 0 : piece == old;
}

QString reference(const QString &text, const QString &old, const QString &replacement, int32_t start,
                  int32_t count, int32_t compare)
{
    if (text.isEmpty() || old.isEmpty())
        return text;
    // start counts from 1, and anything below 1 means the first unit: start 3 gives from 2.
    const int64_t from = start < 1 ? 0 : int64_t(start) - 1;
    QString out;
    int64_t made = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A count below 1 means no limit. Scanning resumes past each match, so matches never
        // overlap: "aaa" with old "aa" replaces once and keeps the last "a".
        if (i >= from && i + old.size() <= text.size() && (count < 1 || made < count)
            && sameAt(text, i, old, compare)) {
            out += replacement;
            i += old.size();
            ++made;
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int32_t start = drawPosition(in);
    const int32_t count = drawPosition(in);
    const int32_t compare = in.ConsumeIntegralInRange<int32_t>(-1, 2);
    const QString old = draw(in, 4);
    const QString replacement = draw(in, 6);
    const QString text = draw(in, 300);

    if (Replace(text, old, replacement, start, count, compare)
        != reference(text, old, replacement, start, count, compare))
        std::abort();
    return 0;
}
