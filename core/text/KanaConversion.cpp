#include "KanaConversion.h"

#include <array>
#include <cstdint>

namespace {

// Half-width forms, as the characters U+FF61 to U+FF9F.
constexpr char16_t Voiced = u'\uFF9E';     // ﾞ
constexpr char16_t SemiVoiced = u'\uFF9F'; // ﾟ

struct HalfWidth
{
    char16_t base = 0; // 0: no half-width form
    char16_t mark = 0; // Voiced, SemiVoiced or 0
};

// Full-width katakana U+30A1 (ァ) to U+30FA (ヺ), in code order.
constexpr HalfWidth katakana(char16_t ch)
{
    // ァアィイゥウェエォオ
    constexpr char16_t vowels[] = {u'ｧ', u'ｱ', u'ｨ', u'ｲ', u'ｩ', u'ｳ', u'ｪ', u'ｴ', u'ｫ', u'ｵ'};
    // カガキギクグケゲコゴサザシジスズセゼソゾタダチヂ (pairs: plain, voiced)
    constexpr char16_t voicedRow[] = {u'ｶ', u'ｷ', u'ｸ', u'ｹ', u'ｺ', u'ｻ', u'ｼ', u'ｽ', u'ｾ', u'ｿ', u'ﾀ', u'ﾁ'};
    // ナニヌネノ
    constexpr char16_t naRow[] = {u'ﾅ', u'ﾆ', u'ﾇ', u'ﾈ', u'ﾉ'};
    // ハバパヒビピフブプヘベペホボポ (triples: plain, voiced, semi-voiced)
    constexpr char16_t haRow[] = {u'ﾊ', u'ﾋ', u'ﾌ', u'ﾍ', u'ﾎ'};
    // マミムメモャヤュユョヨラリルレロヮワヰヱヲン; ヰ and ヱ have no half-width form
    constexpr char16_t tail[] = {u'ﾏ', u'ﾐ', u'ﾑ', u'ﾒ', u'ﾓ', u'ｬ', u'ﾔ', u'ｭ', u'ﾕ', u'ｮ', u'ﾖ',
                                 u'ﾗ', u'ﾘ', u'ﾙ', u'ﾚ', u'ﾛ', u'ﾜ', u'ﾜ', 0,     0,     u'ｦ', u'ﾝ'};

    if (ch >= u'ァ' && ch <= u'オ')
        return {vowels[ch - u'ァ']};
    if (ch >= u'カ' && ch <= u'ヂ') {
        const int at = ch - u'カ';
        return {voicedRow[at / 2], at % 2 ? Voiced : char16_t(0)};
    }
    if (ch == u'ッ')
        return {u'ｯ'};
    if (ch >= u'ツ' && ch <= u'ド') { // ツヅテデトド
        constexpr char16_t row[] = {u'ﾂ', u'ﾃ', u'ﾄ'};
        const int at = ch - u'ツ';
        return {row[at / 2], at % 2 ? Voiced : char16_t(0)};
    }
    if (ch >= u'ナ' && ch <= u'ノ')
        return {naRow[ch - u'ナ']};
    if (ch >= u'ハ' && ch <= u'ポ') {
        const int at = ch - u'ハ';
        constexpr char16_t marks[] = {0, Voiced, SemiVoiced};
        return {haRow[at / 3], marks[at % 3]};
    }
    if (ch >= u'マ' && ch <= u'ン')
        return {tail[ch - u'マ']};
    switch (ch) {
    case u'ヴ': return {u'ｳ', Voiced};
    case u'ヵ': return {u'ｶ'};
    case u'ヶ': return {u'ｹ'};
    case u'ヷ': return {u'ﾜ', Voiced};
    case u'ヺ': return {u'ｦ', Voiced};
    default: return {};
    }
}

HalfWidth halfWidth(char16_t ch)
{
    // Hiragana U+3041 to U+3096 sit 0x60 below their katakana.
    if (ch >= u'ぁ' && ch <= u'ゖ')
        return katakana(char16_t(ch + 0x60));
    if (ch >= u'ァ' && ch <= u'ヺ')
        return katakana(ch);
    // Full-width ASCII U+FF01 to U+FF5E sit 0xFEE0 above their ASCII.
    if (ch >= u'！' && ch <= u'～')
        return {char16_t(ch - 0xFEE0)};
    switch (ch) {
    case u'\u3000': return {u' '}; // the ideographic space
    case u'。': return {u'｡'};
    case u'「': return {u'｢'};
    case u'」': return {u'｣'};
    case u'、': return {u'､'};
    case u'・': return {u'･'};
    case u'ー': return {u'ｰ'};
    case u'゛': return {Voiced}; // the spacing voiced and semi-voiced marks
    case u'゜': return {SemiVoiced};
    case u'\u3099': return {Voiced}; // the combining ones
    case u'\u309A': return {SemiVoiced};
    default: return {};
    }
}

} // namespace

QString toHalfWidth(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const HalfWidth half = halfWidth(ch.unicode());
        if (half.base == 0) {
            out += ch;
            continue;
        }
        out += QChar(half.base);
        if (half.mark != 0)
            out += QChar(half.mark);
    }
    return out;
}

QString composedHalfWidth(const QString &text)
{
    return toHalfWidth(text.normalized(QString::NormalizationForm_C));
}
