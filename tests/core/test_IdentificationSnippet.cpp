/*
 * Tests buildIdentificationSnippet, which turns a title, manufacturer code, ROM id and version
 * into five CRLF-joined lines that build a string named IdentifyHeader. Titles are written as raw
 * header bytes and shown through HeaderCharset::bytesToText as the window does. Expected lines go
 * through the same conversion, so bytes above 0x7F compare as the same characters. Printable runs
 * stay quoted, while a double quote or a byte outside printable ASCII becomes Chr of the header
 * byte. A trailing comment then repeats the title, with control bytes shown as '?'. Field lines
 * are padded but not trimmed.
 */
#include "HeaderCharset.h"
#include "IdentificationSnippet.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cctype>

namespace {

// Header bytes as the window shows them.
QString title(const QByteArray &bytes)
{
    return HeaderCharset::bytesToText(bytes);
}

// The default fields let title cases vary only the title. Splitting on CRLF makes a stray line end
// inside a line show up as more than five lines.
QStringList snippetLines(const QString &title, const QString &manufacturer = QStringLiteral("01"),
                         const QString &romId = QStringLiteral("VXBE"), int version = 0)
{
    return buildIdentificationSnippet(title, manufacturer, romId, version).split(QStringLiteral("\r\n"));
}

} // namespace

TEST(IdentificationSnippet, FiveLinesJoinedByCrLf)
{
    const QString snippet = buildIdentificationSnippet(QStringLiteral("ABC"), QStringLiteral("01"),
                                                       QStringLiteral("VXBE"), 0);
    // The second line pads the title with spaces (code 32) up to 20 characters and then adds five
    // zero characters; for "ABC" that is 20 - 3 = 17 spaces.
    EXPECT_EQ(snippet, QStringLiteral("IdentifyHeader = \"ABC\"\r\n"
                                      "IdentifyHeader = IdentifyHeader & String(20 - Len(IdentifyHeader), 32) & "
                                      "String(5, 0)\r\n"
                                      "IdentifyHeader = IdentifyHeader & \"01\"\r\n"
                                      "IdentifyHeader = IdentifyHeader & \"VXBE\"\r\n"
                                      "IdentifyHeader = IdentifyHeader & Chr(0)"));
}

// titleBytes are raw header bytes; line1 is the expected first line, also given as bytes and
// converted the same way before comparing.
struct TitleCase
{
    const char *name;
    QByteArray titleBytes;
    const char *line1;
};

class IdentificationTitle : public testing::TestWithParam<TitleCase>
{
};

TEST_P(IdentificationTitle, LineOne)
{
    const TitleCase &c = GetParam();
    const QStringList lines = snippetLines(title(c.titleBytes));
    // Checked first so that indexing the first line is sound.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], HeaderCharset::bytesToText(QByteArray(c.line1))) << c.name;
}

// The quoted expression always opens with a string, which is empty when the title starts with an
// escaped byte. A trailing comment appears only when something was escaped. The boundary case
// keeps space and '~' quoted but escapes 0x1F and 0x7F.
INSTANTIATE_TEST_SUITE_P(
    Titles, IdentificationTitle,
    testing::Values(
        TitleCase{"empty", "", "IdentifyHeader = \"\""},
        TitleCase{"plain", "MARIO CLASH", "IdentifyHeader = \"MARIO CLASH\""},
        TitleCase{"ampersand kept in its run", "A & ", "IdentifyHeader = \"A & \""},
        TitleCase{"double quote", "AB\"C", "IdentifyHeader = \"AB\" & Chr(34) & \"C\" 'AB\"C"},
        TitleCase{"starts with a kana", "\xB1X", "IdentifyHeader = \"\" & Chr(177) & \"X\" '\xB1X"},
        TitleCase{"only kana", "\xB1\xB2", "IdentifyHeader = \"\" & Chr(177) & Chr(178) '\xB1\xB2"},
        TitleCase{"kana word", "\xB9\xDE\xB0\xD1",
                  "IdentifyHeader = \"\" & Chr(185) & Chr(222) & Chr(176) & Chr(209) '\xB9\xDE\xB0\xD1"},
        TitleCase{"kana inside text", "VB \xCA\xDF GO",
                  "IdentifyHeader = \"VB \" & Chr(202) & Chr(223) & \" GO\" 'VB \xCA\xDF GO"},
        // The code is the header byte, not the character's Unicode value.
        TitleCase{"code page characters", "\x80\xE4", "IdentifyHeader = \"\" & Chr(128) & Chr(228) '\x80\xE4"},
        TitleCase{"boundaries", "\x1F \x7E\x7F",
                  "IdentifyHeader = \"\" & Chr(31) & \" ~\" & Chr(127) '? ~?"},
        // Control characters stay exact in the expression; the comment shows
        // them as '?' so the snippet keeps its five lines.
        TitleCase{"zero bytes and line ends", QByteArray("AB\0\r\n", 5),
                  "IdentifyHeader = \"AB\" & Chr(0) & Chr(13) & Chr(10) 'AB???"}),
    [](const testing::TestParamInfo<TitleCase> &info) {
        // GoogleTest parameter names may hold only letters, digits and underscores, so "kana
        // inside text" becomes "kana_inside_text".
        std::string name;
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(IdentificationSnippet, FieldLinesArePaddedButNotTrimmedAndEscaped)
{
    struct Row
    {
        QString manufacturer, romId;
        int version;
        QString line3, line4, line5;
    };
    // The manufacturer is padded with trailing spaces to 2 characters and the ROM id to 4, so "
    // VX" becomes " VX ". Longer or leading-space values are kept as given. Width counts
    // characters before escaping, so the two characters of "\xE9\n" take two spaces. The version
    // is written as Chr of its number.
    const Row rows[] = {
        {QStringLiteral("0"), QStringLiteral("VXBE"), 255, QStringLiteral("\"0 \""), QStringLiteral("\"VXBE\""),
         QStringLiteral("Chr(255)")},
        {QString(), QString(), 0, QStringLiteral("\"  \""), QStringLiteral("\"    \""), QStringLiteral("Chr(0)")},
        {QStringLiteral(" 1"), QStringLiteral(" VX"), 7, QStringLiteral("\" 1\""), QStringLiteral("\" VX \""),
         QStringLiteral("Chr(7)")},
        // A double quote or a byte outside printable ASCII is written as the
        // title's are, so the line still parses.
        {QStringLiteral("A\""), title("V\x01\xB1" "E"), 1, QStringLiteral("\"A\" & Chr(34)"),
         QStringLiteral("\"V\" & Chr(1) & Chr(177) & \"E\""), QStringLiteral("Chr(1)")},
        {title(QByteArray("\0", 1)), title("\xE9\n"), 2, QStringLiteral("\"\" & Chr(0) & \" \""),
         QStringLiteral("\"\" & Chr(233) & Chr(10) & \"  \""), QStringLiteral("Chr(2)")},
    };
    const QString append = QStringLiteral("IdentifyHeader = IdentifyHeader & ");
    for (const Row &row : rows) {
        // The title is fixed because only lines three to five are checked here.
        const QStringList lines = snippetLines(QStringLiteral("X"), row.manufacturer, row.romId, row.version);
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[2], append + row.line3);
        EXPECT_EQ(lines[3], append + row.line4);
        EXPECT_EQ(lines[4], append + row.line5);
    }
}

// identificationTitleExpression builds the quoted title alone; a character with no header byte
// becomes '?' inside the quoted run rather than a Chr code.
TEST(IdentificationSnippet, CharacterWithoutByteIsWrittenAsQuestionMark)
{
    // Cannot come from a header; it must not turn into a wrong code either.
    EXPECT_EQ(identificationTitleExpression(QStringLiteral("A") + QChar(0x3042) + QStringLiteral("B")),
              QStringLiteral("\"A?B\""));
}
