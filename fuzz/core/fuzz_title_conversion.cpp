// Text typed for a header field, to header bytes: any text gives either bytes
// that read back as the converted text and as typed on emulators, or an error;
// never a crash.
#include "HeaderCharset.h"
#include "KanaConversion.h"
#include "ShiftJis.h"
#include "TitleInput.h"
#include "UpperCaseHeaderText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Characters that matter to the conversion, drawn often; any code unit otherwise.
constexpr char16_t alphabet[] = {u'A', u'z', u' ', u'ガ', u'ぱ', u'ー', u'ヴ', u'ヰ', u'ｶ', u'ﾞ', u'゛', 0x3099,
                                 u'€', u'ä', u'ß', 0x0081, 0x00C4, u'Ａ', u'～', 0x3000, u'\t', 0x007F, 0xD83D, 0xDE00, 0};

QString draw(FuzzedDataProvider &in)
{
    const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(0, 30);
    QString text;
    for (std::size_t i = 0; i < length && in.remaining_bytes() > 0; ++i) {
        if (in.ConsumeBool())
            text += QChar(alphabet[in.ConsumeIntegralInRange<std::size_t>(0, std::size(alphabet) - 1)]);
        else
            text += QChar(in.ConsumeIntegral<char16_t>());
    }
    return text;
}

bool allReadAsThemselves(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char byte) { return ShiftJis::readsAsItself(uint8_t(byte)); });
}

// Either bytes of at most width that read back as the converted text, each
// one that emulators read as itself, or an error.
void check(const std::optional<QByteArray> &bytes, const QString &error, const QString &converted, int width)
{
    if (bytes) {
        if (bytes->size() > width || HeaderCharset::bytesToText(*bytes) != converted || !allReadAsThemselves(*bytes))
            std::abort();
        return;
    }
    if (error.isEmpty())
        std::abort();
    // Refused only for a character without a byte or read as another, or for too many bytes.
    const auto all = HeaderCharset::textToBytes(converted);
    if (all && all->size() <= width && allReadAsThemselves(*all))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int width = in.ConsumeIntegralInRange<int>(0, 24);
    const QString text = draw(in);

    QString error;
    check(titleBytes(text, &error), error, toHalfWidth(text), 20);
    error.clear();
    check(codeBytes(text, width, &error), error, upperCaseHeaderText(text), width);
    return 0;
}
