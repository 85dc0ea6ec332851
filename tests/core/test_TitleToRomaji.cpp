/*
 * Tests TitleToRomaji, which turns a title of single-byte header codes into Latin text, and
 * titleToRomajiText, which does the same for a QString. WholeTitles checks sample titles end to
 * end: the capital on the first kept letter, small kana joining the kana before them, voiced and
 * semi-voiced marks, codes that are dropped, and that the caller's array is left as it was. The
 * other tests sweep every code from 0xA1 to 0xDF alone, with each mark and with each small kana,
 * and compare each result with what expectedReading builds from three hand-written tables. Each
 * swept title starts with a blank so its reading stays in lower case.
 */
#include "TitleToRomaji.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

// char(code) keeps the low eight bits, so codes above 0x7F become the matching negative char with
// the same byte value.
QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int code : codes)
        out.append(char(code));
    return out;
}

std::string romaji(const QByteArray &title)
{
    // The comparison is of raw bytes, so output bytes above 0x7F, such as 0xA5 or 0xB0, are
    // compared as they are.
    return TitleToRomaji(title).toStdString();
}

// Space-separated hex such as "b7 ac" makes a failing title readable, since most of its bytes are
// not printable.
std::string hex(const QByteArray &title)
{
    return title.toHex(' ').toStdString();
}

// Kana names for the table below.
enum : int {
    A = 0xB1, U = 0xB3, O = 0xB5, KA = 0xB6, KI = 0xB7, KU = 0xB8, KE = 0xB9, SHI = 0xBC, SU = 0xBD,
    CHI = 0xC1, TSU = 0xC2, TE = 0xC3, NI = 0xC6, HA = 0xCA, HI = 0xCB, MA = 0xCF, MU = 0xD1,
    RI = 0xD8, RO = 0xDB, WO = 0xA6, N = 0xDD,
    // The small kana are contiguous from 0xA7 to 0xAE, which lets expectedWithSmallKana index its
    // columns by small - 0xA7.
    SMALL_A = 0xA7, SMALL_I = 0xA8, SMALL_U = 0xA9, SMALL_E = 0xAA, SMALL_O = 0xAB,
    SMALL_YA = 0xAC, SMALL_YU = 0xAD, SMALL_YO = 0xAE, SMALL_TSU = 0xAF,
    // The two marks modify the kana before them; after a kana that cannot take them, they read as
    // their own text.
    DASH = 0xB0, VOICED = 0xDE, SEMI = 0xDF,
};

struct TitleCase {
    QByteArray title;
    QByteArray expected;
};

TEST(TitleToRomaji, WholeTitles)
{
    const QByteArray quote("\"");
    // A lone small tsu reads "tt" and does not double the next consonant ("Rottkuman"). Only one
    // small kana joins, so a second reads alone ("Kyaxya"), and a dropped 0x00 between them stops
    // the join ("Kixya"). Leading blanks keep the capital from being applied. After dropped codes,
    // the capital moves to the first kept letter ("Bc").
    const TitleCase cases[] = {
        {{}, {}},
        {bytes({RO, SMALL_TSU, KU, MA, N}), "Rottkuman"},
        {bytes({SMALL_TSU, SMALL_TSU}), "Tttt"},
        {bytes({KE, VOICED, DASH, MU}), "Ge-mu"},
        {QByteArray("VB ") + bytes({TE, NI, SU}), "VB tenisu"},
        {"abc", "Abc"},
        {QByteArray("  ") + bytes({MA, RI, O}), "  mario"},
        {bytes({0xA2, MA, RI, O, 0xA3, 0xA1}), "'mario'."},
        {QByteArray("\\100"), QByteArray("\xA5") + "100"},
        {QByteArray("a\\b"), QByteArray("A\xA5") + "b"},
        {bytes({0xA5, KA}), QByteArray("\xB7") + "ka"},
        {bytes({WO}), "Wo"},
        // Small kana after a kana.
        {bytes({KI, SMALL_YA}), "Kya"},
        {bytes({KI, VOICED, SMALL_YA}), "Gya"},
        {bytes({KI, SMALL_YA, SMALL_YA}), "Kyaxya"},
        {bytes({KI, SMALL_YA, VOICED}), "Kya" + quote},
        {bytes({KI, 0x00, SMALL_YA}), "Kixya"},
        {bytes({SHI, SMALL_I}), "Shi"},
        {bytes({TE, VOICED, SMALL_I}), "Di"},
        {bytes({TE, SMALL_I}), "Texi"},
        {bytes({TSU, VOICED, SMALL_A}), "Tsa"},
        {bytes({TSU, SMALL_A}), "Tsuxa"},
        {bytes({TSU, VOICED}), "Du"},
        {bytes({U, VOICED, SMALL_YA}), "Vuxya"},
        {bytes({U, VOICED, SMALL_U}), "Vu"},
        {bytes({U, VOICED, SMALL_YU}), "Vuxyu"},
        {bytes({U, VOICED, SMALL_E}), "Ve"},
        {bytes({SU, VOICED, SMALL_A}), "Zuxa"},
        {bytes({HI, SEMI, SMALL_YO}), "Pyo"},
        {bytes({HI, VOICED, SMALL_YU}), "Byu"},
        {bytes({CHI, VOICED, SMALL_O}), "Djo"},
        {bytes({HA, SEMI, SMALL_A}), "Paxa"},
        // Marks.
        {bytes({VOICED, SEMI}), quote + "\xB0"},
        {bytes({KA, 0x00, VOICED}), "Ka" + quote},
        {bytes({KA, SEMI}), QByteArray("Ka\xB0")},
        {bytes({KA, VOICED, VOICED}), "Ga" + quote},
        {bytes({SMALL_A, VOICED}), "Xa" + quote},
        {bytes({A, VOICED}), "A" + quote},
        // The look-ahead stops at the end of the title.
        {bytes({KI}), "Ki"},
        {bytes({KI, VOICED}), "Gi"},
        {bytes({HA, SEMI}), "Pa"},
        // Dropped codes, and the capital after them.
        {bytes({0xE0, 'A'}), "A"},
        {bytes({0x01, 0x7F, 0xA0, 0xFF, 'b', 'c'}), "Bc"},
        {QByteArray(20, '\0'), {}},
        {bytes({0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
                0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB,
                0xFC, 0xFD, 0xFE, 0xFF}), {}},
        {bytes({0x09, 0x0A, 0x0D, 0x1F, 0x80, 0x9F}), {}},
    };
    for (const TitleCase &c : cases) {
        const QByteArray before = c.title;
        EXPECT_EQ(romaji(c.title), c.expected.toStdString()) << hex(c.title);
        // The title is passed by const reference, and this checks that converting it left the
        // test's copy unchanged.
        EXPECT_EQ(c.title, before) << "the caller's title changed: " << hex(before);
    }
}

TEST(TitleToRomaji, UnicodeFormForTheWindow)
{
    // Here a character with no header byte is left out before reading and does not stop a join:
    // "ｷ" + U+4E2D + "ｬ" gives "Kya", whereas the 0x00 byte in WholeTitles gave "Kixya".
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QStringLiteral(u"ﾛｯｸﾏﾝ"), QStringLiteral("Rottkuman")},
        {QStringLiteral(u"ｹﾞｰﾑ"), QStringLiteral("Ge-mu")},
        {QStringLiteral(u"\\100"), QStringLiteral(u"\u00A5" "100")},
        {QStringLiteral(u"･ﾟ"), QStringLiteral(u"\u00B7\u00B0")},
        // Characters with no header byte are left out; characters of other bytes drop.
        {QStringLiteral(u"\u3042ｶﾞ"), QStringLiteral("Ga")},
        {QStringLiteral(u"\u00E4bc\u20AC"), QStringLiteral("Bc")},
        {QStringLiteral(u"ｷ\u4E2Dｬ"), QStringLiteral("Kya")},
    };
    for (const auto &[title, expected] : cases)
        EXPECT_EQ(titleToRomajiText(title), expected) << title.toStdString();
}

// The tables below are written out from the kana chart, one code at a time, and
// checked against what the reading forms for every code, mark and small kana.

const std::map<int, std::string> &expectedAlone()
{
    // There is one entry for each code from 0xA1 to 0xDF, 63 in all; EveryCodeAlone asserts that
    // count.
    static const std::map<int, std::string> table = {
        {0xA1, "."},   {0xA2, "'"},   {0xA3, "'"},   {0xA4, ","},   {0xA5, "\xB7"}, {0xA6, "wo"},
        {0xA7, "xa"},  {0xA8, "xi"},  {0xA9, "xu"},  {0xAA, "xe"},  {0xAB, "xo"},
        {0xAC, "xya"}, {0xAD, "xyu"}, {0xAE, "xyo"}, {0xAF, "tt"},  {0xB0, "-"},
        {0xB1, "a"},   {0xB2, "i"},   {0xB3, "u"},   {0xB4, "e"},   {0xB5, "o"},
        {0xB6, "ka"},  {0xB7, "ki"},  {0xB8, "ku"},  {0xB9, "ke"},  {0xBA, "ko"},
        {0xBB, "sa"},  {0xBC, "shi"}, {0xBD, "su"},  {0xBE, "se"},  {0xBF, "so"},
        {0xC0, "ta"},  {0xC1, "chi"}, {0xC2, "tsu"}, {0xC3, "te"},  {0xC4, "to"},
        {0xC5, "na"},  {0xC6, "ni"},  {0xC7, "nu"},  {0xC8, "ne"},  {0xC9, "no"},
        {0xCA, "ha"},  {0xCB, "hi"},  {0xCC, "fu"},  {0xCD, "he"},  {0xCE, "ho"},
        {0xCF, "ma"},  {0xD0, "mi"},  {0xD1, "mu"},  {0xD2, "me"},  {0xD3, "mo"},
        {0xD4, "ya"},  {0xD5, "yu"},  {0xD6, "yo"},
        {0xD7, "ra"},  {0xD8, "ri"},  {0xD9, "ru"},  {0xDA, "re"},  {0xDB, "ro"},
        {0xDC, "wa"},  {0xDD, "n"},   {0xDE, "\""},  {0xDF, "\xB0"},
    };
    return table;
}

// (code, mark) -> the form with the mark.
const std::map<std::pair<int, int>, std::string> &expectedMarked()
{
    // Only the kana listed here take a mark. For any other code, expectedReading joins the kana's
    // own reading to the mark's reading.
    static const std::map<std::pair<int, int>, std::string> table = {
        {{0xB3, VOICED}, "vu"},
        {{0xB6, VOICED}, "ga"},  {{0xB7, VOICED}, "gi"},  {{0xB8, VOICED}, "gu"},
        {{0xB9, VOICED}, "ge"},  {{0xBA, VOICED}, "go"},
        {{0xBB, VOICED}, "za"},  {{0xBC, VOICED}, "ji"},  {{0xBD, VOICED}, "zu"},
        {{0xBE, VOICED}, "ze"},  {{0xBF, VOICED}, "zo"},
        {{0xC0, VOICED}, "da"},  {{0xC1, VOICED}, "dji"}, {{0xC2, VOICED}, "du"},
        {{0xC3, VOICED}, "de"},  {{0xC4, VOICED}, "do"},
        {{0xCA, VOICED}, "ba"},  {{0xCB, VOICED}, "bi"},  {{0xCC, VOICED}, "bu"},
        {{0xCD, VOICED}, "be"},  {{0xCE, VOICED}, "bo"},
        {{0xCA, SEMI}, "pa"},    {{0xCB, SEMI}, "pi"},    {{0xCC, SEMI}, "pu"},
        {{0xCD, SEMI}, "pe"},    {{0xCE, SEMI}, "po"},
    };
    return table;
}

// (code, mark or 0) -> the combination with small A, I, U, E, O, YA, YU, YO (0xA7..0xAE);
// an empty text where that small kana does not combine.
const std::map<std::pair<int, int>, std::array<std::string, 8>> &expectedWithSmallKana()
{
    // A mark of 0 means an unmarked kana. An empty entry makes expectedReading fall back to the
    // head followed by the small kana read alone: for example, (0xB3, VOICED) with small YA gives
    // "vu" + "xya", matching "Vuxya" in WholeTitles.
    static const std::map<std::pair<int, int>, std::array<std::string, 8>> table = {
        //                  ｧ      ｨ      ｩ      ｪ      ｫ      ｬ      ｭ      ｮ
        {{0xB7, 0},      {"kya", "kyi", "kyu", "kye", "kyo", "kya", "kyu", "kyo"}},
        {{0xBC, 0},      {"sha", "shi", "shu", "she", "sho", "sha", "shu", "sho"}},
        {{0xC1, 0},      {"cha", "chi", "chu", "che", "cho", "cha", "chu", "cho"}},
        {{0xC6, 0},      {"nya", "nyi", "nyu", "nye", "nyo", "nya", "nyu", "nyo"}},
        {{0xCB, 0},      {"hya", "hyi", "hyu", "hye", "hyo", "hya", "hyu", "hyo"}},
        {{0xD0, 0},      {"mya", "myi", "myu", "mye", "myo", "mya", "myu", "myo"}},
        {{0xD8, 0},      {"rya", "ryi", "ryu", "rye", "ryo", "rya", "ryu", "ryo"}},
        {{0xB7, VOICED}, {"gya", "gyi", "gyu", "gye", "gyo", "gya", "gyu", "gyo"}},
        {{0xBC, VOICED}, {"ja",  "ji",  "ju",  "je",  "jo",  "ja",  "ju",  "jo" }},
        {{0xC1, VOICED}, {"dja", "dji", "dju", "dje", "djo", "dja", "dju", "djo"}},
        {{0xCB, VOICED}, {"bya", "byi", "byu", "bye", "byo", "bya", "byu", "byo"}},
        {{0xCB, SEMI},   {"pya", "pyi", "pyu", "pye", "pyo", "pya", "pyu", "pyo"}},
        {{0xC2, VOICED}, {"tsa", "tsi", "tsu", "tse", "tso", "tsa", "tsu", "tso"}},
        {{0xB3, VOICED}, {"va",  "vi",  "vu",  "ve",  "vo",  "",    "",    ""   }},
        {{0xBD, VOICED}, {"",    "zi",  "",    "",    "",    "",    "",    ""   }},
        {{0xC3, VOICED}, {"",    "di",  "",    "",    "",    "",    "",    ""   }},
    };
    return table;
}

// The reading of " " + code [+ mark] [+ small kana]; the leading blank keeps the
// pieces in lower case.
std::string expectedReading(int code, int mark, int small)
{
    std::string head;
    int base = 0;
    // With a mark, the head is either the marked form (base becomes the mark, so the small-kana
    // row for that mark applies) or the kana then the mark read apart. For example, KA + SEMI
    // gives "ka" + "\xB0".
    if (mark) {
        const auto marked = expectedMarked().find({code, mark});
        if (marked != expectedMarked().end()) {
            head = marked->second;
            base = mark;
        } else {
            head = expectedAlone().at(code) + expectedAlone().at(mark);
            // A base of -1 skips the small-kana lookup below, so KA + SEMI + small A reads "
            // ka\xB0xa".
            base = -1; // the mark stands between the kana and the small kana
        }
    } else {
        head = expectedAlone().at(code);
    }
    if (!small)
        return " " + head;
    if (base >= 0) {
        const auto row = expectedWithSmallKana().find({code, base});
        // Worked example: for TSU + VOICED the head is "du" and base is VOICED, and row (0xC2,
        // VOICED) column 0 gives "tsa" for small A, as in WholeTitles' "Tsa".
        if (row != expectedWithSmallKana().end() && !row->second[small - 0xA7].empty())
            return " " + row->second[small - 0xA7];
    }
    // The fallback also covers codes with no row at all, such as A + small YA, which reads "
    // axya".
    return " " + head + expectedAlone().at(small);
}

std::string tableReading(int code, int mark, int small)
{
    // The leading blank is what keeps the reading in lower case, matching the blank that
    // expectedReading prepends.
    QByteArray title(" ");
    title.append(char(code));
    if (mark)
        title.append(char(mark));
    if (small)
        title.append(char(small));
    return romaji(title);
}

TEST(TitleToRomaji, EveryCodeAlone)
{
    ASSERT_EQ(expectedAlone().size(), 63u);
    for (int code = 0xA1; code <= 0xDF; ++code)
        EXPECT_EQ(tableReading(code, 0, 0), " " + expectedAlone().at(code)) << std::hex << code;
}

TEST(TitleToRomaji, EveryCodeWithEachMark)
{
    for (int code = 0xA1; code <= 0xDF; ++code) {
        for (int mark : {int(VOICED), int(SEMI)}) {
            EXPECT_EQ(tableReading(code, mark, 0), expectedReading(code, mark, 0))
                << std::hex << code << " " << mark;
        }
    }
}

// This sweeps 63 codes × 3 mark choices × 8 small kana, which is 1512 readings.
TEST(TitleToRomaji, EveryCodeAndMarkWithEachSmallKana)
{
    for (int code = 0xA1; code <= 0xDF; ++code) {
        for (int mark : {0, int(VOICED), int(SEMI)}) {
            for (int small = 0xA7; small <= 0xAE; ++small) {
                EXPECT_EQ(tableReading(code, mark, small), expectedReading(code, mark, small))
                    << std::hex << code << " " << mark << " " << small;
            }
        }
    }
}

} // namespace
