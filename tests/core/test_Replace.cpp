#include "Replace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr int32_t all = 0x7FFFFFFF;

struct ReplaceCase {
    const char16_t *text;
    const char16_t *oldText;
    const char16_t *newText;
    int32_t start;
    int32_t count;
    int32_t compare;
    const char16_t *expected;
};

TEST(Replace, Cases)
{
    const int32_t lowest = std::numeric_limits<int32_t>::min();
    const ReplaceCase cases[] = {
        // The paths of the recent-files list, to menu form and back.
        {u"a&b&c", u"&", u"&&", 1, all, 0, u"a&&b&&c"},
        {u"a&&b", u"&&", u"&", 1, all, 0, u"a&b"},
        {u"&&&&", u"&&", u"&", 1, all, 0, u"&&"},
        {u"&", u"&", u"&&", 1, all, 0, u"&&"},
        // Matches do not overlap, and the scan goes on after a partial match.
        {u"aaaa", u"aa", u"b", 1, all, 0, u"bb"},
        {u"aaa", u"aa", u"b", 1, all, 0, u"ba"},
        {u"aab", u"ab", u"X", 1, all, 0, u"aX"},
        {u"abab a", u"ab a", u"-", 1, all, 0, u"ab-"},
        {u"xxab", u"ab", u"", 1, all, 0, u"xx"},
        {u"abc", u"abc", u"", 1, all, 0, u""},
        {u"ab", u"abc", u"x", 1, all, 0, u"ab"},
        {u"a.b.", u".", u"<dot>", 1, all, 0, u"a<dot>b<dot>"},
        {u"a-b--c", u"-", u"", 1, all, 0, u"abc"},
        // The same length: written over the copy.
        {u"abcabc", u"bc", u"XY", 1, all, 0, u"aXYaXY"},
        {u"abcabc", u"bc", u"XY", 1, 1, 0, u"aXYabc"},
        {u"abcabc", u"bc", u"XY", 3, all, 0, u"abcaXY"},
        // Empty texts.
        {u"abc", u"", u"x", 1, all, 0, u"abc"},
        {u"", u"a", u"b", 1, all, 0, u""},
        {u"", u"", u"", 1, all, 0, u""},
        // Start: 1-based, the part before it kept; below 1 is the first position.
        {u"aXaXa", u"a", u"bb", 3, all, 0, u"aXbbXbb"},
        {u"aXa", u"a", u"b", 0, all, 0, u"bXb"},
        {u"aXa", u"a", u"b", -7, all, 0, u"bXb"},
        {u"aXa", u"a", u"b", lowest, all, 0, u"bXb"},
        {u"abca", u"a", u"zz", 4, all, 0, u"abczz"},
        {u"abca", u"ca", u"-", 4, all, 0, u"abca"},
        {u"abc", u"a", u"z", 5, all, 0, u"abc"},
        {u"abc", u"a", u"z", all, all, 0, u"abc"},
        // Count: a limit; below 1 no limit.
        {u"aaa", u"a", u"bb", 1, 1, 0, u"bbaa"},
        {u"aaa", u"a", u"bb", 1, 2, 0, u"bbbba"},
        {u"aaa", u"a", u"bb", 1, 0, 0, u"bbbbbb"},
        {u"aaa", u"a", u"bb", 1, -1, 0, u"bbbbbb"},
        {u"aaa", u"a", u"bb", 1, lowest, 0, u"bbbbbb"},
        {u"aaaa", u"a", u"b", 2, 2, 0, u"abba"},
        // Compare: 0 and anything but 1 are binary, 1 ignores case.
        {u"Aa", u"a", u"b", 1, all, 0, u"Ab"},
        {u"Aa", u"a", u"b", 1, all, 2, u"Ab"},
        {u"Aa", u"a", u"b", 1, all, -1, u"Ab"},
        {u"Aa", u"a", u"b", 1, all, 1, u"bb"},
        {u"xAbCx", u"abc", u"-", 1, all, 1, u"x-x"},
        {u"\u00C4\u00E4", u"\u00E4", u"e", 1, all, 1, u"ee"},
        // Code units, not characters: halves of a surrogate pair match on their own.
        {u"a\U0001F600b", u"\U0001F600", u"x", 1, all, 0, u"axb"},
        {u"a\U0001F600b", u"\xDE00", u"-", 1, all, 0, u"a\xD83D-b"},
    };
    for (const ReplaceCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString result = Replace(text, QString::fromUtf16(c.oldText), QString::fromUtf16(c.newText),
                                       c.start, c.count, c.compare);
        EXPECT_EQ(result, QString::fromUtf16(c.expected))
            << text.toStdString() << " / " << QString::fromUtf16(c.oldText).toStdString() << " -> "
            << QString::fromUtf16(c.newText).toStdString() << " start " << c.start << " count " << c.count
            << " compare " << c.compare;
    }
}

TEST(Replace, ManyMatchesAgreeWithQString)
{
    // Far more matches than the first room for offsets, in both directions of length.
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("C:/games/Mario & Wario && co/") + QString::number(i) + QLatin1Char('&');
    const QString doubled = QString(text).replace(QStringLiteral("&"), QStringLiteral("&&"));
    EXPECT_EQ(Replace(text, u"&", u"&&"), doubled);
    EXPECT_EQ(Replace(doubled, u"&&", u"&"), text);
    EXPECT_EQ(Replace(text, u"games", u"roms!"), QString(text).replace(QStringLiteral("games"), QStringLiteral("roms!")));
}

} // namespace
