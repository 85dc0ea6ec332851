#include "TitleToRomaji.h"

#include "HeaderCharset.h"

#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <iterator>

namespace {

// Half-width katakana and their punctuation take the codes 0xA1..0xDF.
constexpr uint8_t kanaFirst = 0xA1;
constexpr uint8_t kanaLast = 0xDF;
constexpr int kanaCount = kanaLast - kanaFirst + 1;

constexpr uint8_t voicedMark = 0xDE;     // ﾞ
constexpr uint8_t semiVoicedMark = 0xDF; // ﾟ

// Marks a place in the charts below where nothing is formed.
constexpr const char *no = nullptr;

// Up to five consecutive codes starting at `first`; for the kana rows the five
// places are the vowels a, i, u, e, o as on a kana chart.
struct CodeRun {
    uint8_t first;
    std::array<const char *, 5> pieces;
};

// Each code on its own. 0xB7 is the middle dot and 0xB0 the degree sign of
// code page 1252, the code the result is shown in.
constexpr CodeRun kanaAlone[] = {
    //        a       i       u       e       o
    {0xB1, {"a",    "i",    "u",    "e",    "o"   }}, // ｱ ｲ ｳ ｴ ｵ
    {0xB6, {"ka",   "ki",   "ku",   "ke",   "ko"  }}, // ｶ ｷ ｸ ｹ ｺ
    {0xBB, {"sa",   "shi",  "su",   "se",   "so"  }}, // ｻ ｼ ｽ ｾ ｿ
    {0xC0, {"ta",   "chi",  "tsu",  "te",   "to"  }}, // ﾀ ﾁ ﾂ ﾃ ﾄ
    {0xC5, {"na",   "ni",   "nu",   "ne",   "no"  }}, // ﾅ ﾆ ﾇ ﾈ ﾉ
    {0xCA, {"ha",   "hi",   "fu",   "he",   "ho"  }}, // ﾊ ﾋ ﾌ ﾍ ﾎ
    {0xCF, {"ma",   "mi",   "mu",   "me",   "mo"  }}, // ﾏ ﾐ ﾑ ﾒ ﾓ
    {0xD4, {"ya",           "yu",           "yo"  }}, // ﾔ   ﾕ   ﾖ   (three codes in a row)
    {0xD7, {"ra",   "ri",   "ru",   "re",   "ro"  }}, // ﾗ ﾘ ﾙ ﾚ ﾛ
    {0xDC, {"wa"                                  }}, // ﾜ
    {0xA6, {"wo"                                  }}, // ｦ
    {0xDD, {"n"                                   }}, // ﾝ
    {0xA7, {"xa",   "xi",   "xu",   "xe",   "xo"  }}, // small ｧ ｨ ｩ ｪ ｫ
    {0xAC, {"xya",          "xyu",          "xyo" }}, // small ｬ   ｭ   ｮ   (three codes in a row)
    {0xAF, {"tt"                                  }}, // small ｯ
    {0xB0, {"-"                                   }}, // ｰ prolonged sound mark
    {0xDE, {"\""                                  }}, // ﾞ voiced sound mark
    {0xDF, {"\xB0"                                }}, // ﾟ semi-voiced sound mark
    {0xA1, {".",    "'",    "'",    ",",    "\xB7"}}, // ｡ ｢ ｣ ､ ･
};

// Forms with a sound mark after the kana; the mark is taken in. No other kana takes one.
struct MarkRow {
    uint8_t first;
    std::array<const char *, 5> voiced;     // followed by ﾞ
    std::array<const char *, 5> semiVoiced;  // followed by ﾟ
};

constexpr MarkRow markForms[] = {
    //        with ﾞ: a     i      u      e      o        with ﾟ: a     i     u     e     o
    {0xB3, {"vu"                                  }, {no                               }}, // ｳ
    {0xB6, {"ga",   "gi",  "gu",  "ge",  "go"     }, {no,   no,   no,   no,   no       }}, // ｶ..ｺ
    {0xBB, {"za",   "ji",  "zu",  "ze",  "zo"     }, {no,   no,   no,   no,   no       }}, // ｻ..ｿ
    {0xC0, {"da",   "dji", "du",  "de",  "do"     }, {no,   no,   no,   no,   no       }}, // ﾀ..ﾄ
    {0xCA, {"ba",   "bi",  "bu",  "be",  "bo"     }, {"pa", "pi", "pu", "pe", "po"     }}, // ﾊ..ﾎ
};

// Combinations of a kana (with its mark, if any) and the small kana right after it.
// The columns are the small kana by vowel: a is ｧ or ｬ, i is ｨ, u is ｩ or ｭ, e is ｪ,
// o is ｫ or ｮ. Where `withSmallY` is false, ｬ ｭ ｮ do not combine.
struct SmallKanaRow {
    uint8_t base;
    uint8_t mark; // 0: the kana alone
    bool withSmallY;
    std::array<const char *, 5> pieces;
};

constexpr SmallKanaRow smallKanaForms[] = {
    // base  mark            ｬｭｮ    a      i      u      e      o
    {0xB7, 0,              true,  {"kya", "kyi", "kyu", "kye", "kyo"}}, // ｷ
    {0xBC, 0,              true,  {"sha", "shi", "shu", "she", "sho"}}, // ｼ
    {0xC1, 0,              true,  {"cha", "chi", "chu", "che", "cho"}}, // ﾁ
    {0xC6, 0,              true,  {"nya", "nyi", "nyu", "nye", "nyo"}}, // ﾆ
    {0xCB, 0,              true,  {"hya", "hyi", "hyu", "hye", "hyo"}}, // ﾋ
    {0xD0, 0,              true,  {"mya", "myi", "myu", "mye", "myo"}}, // ﾐ
    {0xD8, 0,              true,  {"rya", "ryi", "ryu", "rye", "ryo"}}, // ﾘ
    {0xB7, voicedMark,     true,  {"gya", "gyi", "gyu", "gye", "gyo"}}, // ｷﾞ
    {0xBC, voicedMark,     true,  {"ja",  "ji",  "ju",  "je",  "jo" }}, // ｼﾞ
    {0xC1, voicedMark,     true,  {"dja", "dji", "dju", "dje", "djo"}}, // ﾁﾞ
    {0xCB, voicedMark,     true,  {"bya", "byi", "byu", "bye", "byo"}}, // ﾋﾞ
    {0xCB, semiVoicedMark, true,  {"pya", "pyi", "pyu", "pye", "pyo"}}, // ﾋﾟ
    {0xC2, voicedMark,     true,  {"tsa", "tsi", "tsu", "tse", "tso"}}, // ﾂﾞ
    {0xB3, voicedMark,     false, {"va",  "vi",  "vu",  "ve",  "vo" }}, // ｳﾞ
    {0xBD, voicedMark,     true,  {no,    "zi",  no,    no,    no   }}, // ｽﾞ
    {0xC3, voicedMark,     true,  {no,    "di",  no,    no,    no   }}, // ﾃﾞ
};

// The charts above, indexed by code - 0xA1 for the scan.
struct Lookup {
    std::array<const char *, kanaCount> alone{};
    std::array<const char *, kanaCount> voiced{};
    std::array<const char *, kanaCount> semiVoiced{};
    // Index into smallKanaForms + 1 for the kana alone, with ﾞ and with ﾟ; 0 for none.
    std::array<uint8_t, kanaCount> smallRowAlone{};
    std::array<uint8_t, kanaCount> smallRowVoiced{};
    std::array<uint8_t, kanaCount> smallRowSemiVoiced{};
    bool wellFormed = true;
};

constexpr Lookup makeLookup()
{
    Lookup t;
    for (const CodeRun &run : kanaAlone) {
        for (std::size_t i = 0; i < run.pieces.size() && run.pieces[i]; ++i) {
            const int k = run.first + int(i) - kanaFirst;
            if (k < 0 || k >= kanaCount || t.alone[k])
                t.wellFormed = false;
            else
                t.alone[k] = run.pieces[i];
        }
    }
    for (const char *piece : t.alone)
        t.wellFormed = t.wellFormed && piece;
    for (const MarkRow &row : markForms) {
        for (std::size_t i = 0; i < 5; ++i) {
            const int k = row.first + int(i) - kanaFirst;
            if (row.voiced[i])
                t.voiced[k] = row.voiced[i];
            if (row.semiVoiced[i])
                t.semiVoiced[k] = row.semiVoiced[i];
        }
    }
    for (std::size_t r = 0; r < std::size(smallKanaForms); ++r) {
        const SmallKanaRow &row = smallKanaForms[r];
        const int k = row.base - kanaFirst;
        auto &slot = row.mark == voicedMark       ? t.smallRowVoiced[k]
                     : row.mark == semiVoicedMark ? t.smallRowSemiVoiced[k]
                                                  : t.smallRowAlone[k];
        // A base with a mark must have that mark's form.
        if (slot || (row.mark == voicedMark && !t.voiced[k])
            || (row.mark == semiVoicedMark && !t.semiVoiced[k]))
            t.wellFormed = false;
        slot = uint8_t(r + 1);
    }
    return t;
}

constexpr Lookup lookup = makeLookup();
static_assert(lookup.wellFormed, "every code 0xA1..0xDF has exactly one piece of its own");

// The column of a small kana in smallKanaForms, or -1 when the code is none that
// the row accepts.
int smallKanaColumn(uint8_t code, bool withSmallY)
{
    switch (code) {
    case 0xA7: return 0; // ｧ
    case 0xA8: return 1; // ｨ
    case 0xA9: return 2; // ｩ
    case 0xAA: return 3; // ｪ
    case 0xAB: return 4; // ｫ
    case 0xAC: return withSmallY ? 0 : -1; // ｬ
    case 0xAD: return withSmallY ? 2 : -1; // ｭ
    case 0xAE: return withSmallY ? 4 : -1; // ｮ
    default: return -1;
    }
}

} // namespace

QByteArray TitleToRomaji(QByteArrayView title)
{
    // A working copy: a position that a kana takes in becomes 0x00 and later yields
    // nothing. The caller's bytes are never written.
    QVarLengthArray<uint8_t, 64> w(title.size());
    for (qsizetype i = 0; i < title.size(); ++i)
        w[i] = uint8_t(title[i]);
    const qsizetype n = w.size();

    QByteArray r;
    r.reserve(3 * n); // no piece is longer than three characters
    for (qsizetype p = 0; p < n; ++p) {
        const uint8_t c = w[p];
        if (c >= 0x20 && c <= 0x7E) {
            r.append(c == 0x5C ? char(0xA5) : char(c)); // 0x5C is the yen sign here
            continue;
        }
        if (c < kanaFirst || c > kanaLast)
            continue; // 0x00 (nothing, or taken in) and codes outside the character set

        const int k = c - kanaFirst;
        const char *piece = lookup.alone[k];
        uint8_t smallRow = lookup.smallRowAlone[k];
        qsizetype smallAt = p + 1;
        if (p + 1 < n) {
            if (w[p + 1] == voicedMark && lookup.voiced[k]) {
                piece = lookup.voiced[k];
                smallRow = lookup.smallRowVoiced[k];
                w[p + 1] = 0;
                smallAt = p + 2;
            } else if (w[p + 1] == semiVoicedMark && lookup.semiVoiced[k]) {
                piece = lookup.semiVoiced[k];
                smallRow = lookup.smallRowSemiVoiced[k];
                w[p + 1] = 0;
                smallAt = p + 2;
            }
        }
        if (smallRow && smallAt < n) {
            const SmallKanaRow &row = smallKanaForms[smallRow - 1];
            const int column = smallKanaColumn(w[smallAt], row.withSmallY);
            if (column >= 0 && row.pieces[column]) {
                piece = row.pieces[column];
                w[smallAt] = 0;
            }
        }
        r.append(piece);
    }

    if (!r.isEmpty() && r[0] >= 'a' && r[0] <= 'z')
        r[0] = char(r[0] - 'a' + 'A');
    return r;
}

QString titleToRomajiText(QStringView title)
{
    QByteArray bytes;
    bytes.reserve(title.size());
    for (const QChar ch : title) {
        if (const auto byte = HeaderCharset::charToByte(ch))
            bytes.append(char(*byte));
    }
    return HeaderCharset::codePage1252ToText(TitleToRomaji(bytes));
}
