/*
 * Checks the one-byte character set of header text, where each of the 256 bytes has its own
 * character and the mapping can be undone. It also checks the Shift JIS decoding that reads a
 * title as the console does. The tests cover round trips, known pairs, characters with no byte,
 * and whole-text conversion. They also find which bytes read the same under both decodings.
 */
#include "HeaderCharset.h"
#include "ShiftJis.h"

#include <gtest/gtest.h>

TEST(HeaderCharset, EveryByteRoundTrips)
{
    QString seen;
    // The seen string catches two bytes mapped to one character, which would leave charToByte
    // unable to tell them apart.
    for (int b = 0; b < 256; ++b) {
        const QChar ch = HeaderCharset::byteToChar(uint8_t(b));
        ASSERT_FALSE(seen.contains(ch)) << "two bytes share a character at " << b;
        seen += ch;
        const auto back = HeaderCharset::charToByte(ch);
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, b);
    }
}

TEST(HeaderCharset, KnownCharacters)
{
    struct Case { uint8_t byte; char16_t ch; };
    // 0x5C stays a backslash and 0xA1 to 0xDF are half-width katakana. 0x80 and 0x9F follow code
    // page 1252, while 0x81, which 1252 leaves unassigned, maps to U+0081, so every byte keeps a
    // character.
    const Case cases[] = {
        {0x41, u'A'},   {0x5C, u'\\'},   {0x00, 0x0000}, {0x7F, 0x007F},
        {0xA1, 0xFF61}, {0xB1, 0xFF71},  {0xDE, 0xFF9E}, {0xDF, 0xFF9F},
        {0xE4, 0x00E4}, {0x80, 0x20AC},  {0x81, 0x0081}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xFF, 0x00FF},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HeaderCharset::byteToChar(c.byte).unicode(), c.ch) << int(c.byte);
        EXPECT_EQ(HeaderCharset::charToByte(QChar(c.ch)), c.byte) << int(c.byte);
    }
}

TEST(HeaderCharset, CharactersWithoutByteAreRefused)
{
    // Among the refused: Ä has no byte, because 0xC4 holds katakana here. U+FF60 and U+FFA0 lie
    // just outside the half-width katakana range, and there is also a lone surrogate.
    for (char16_t ch : {char16_t(0x00A5), char16_t(0x00C4), char16_t(0x3042), char16_t(0xFF60), char16_t(0xFFA0),
                        char16_t(0x4E2D), char16_t(0xD800)})
        EXPECT_FALSE(HeaderCharset::charToByte(QChar(ch)).has_value()) << int(ch);

    // A single character without a byte refuses the whole text; "ä" and half-width "ka" give 0xE4
    // and 0xB6.
    EXPECT_FALSE(HeaderCharset::textToBytes(u"AB\u4E2D").has_value());
    EXPECT_EQ(HeaderCharset::textToBytes(u"\u00E4\uFF76"), QByteArray("\xE4\xB6"));
}

TEST(HeaderCharset, TextConversionsKeepEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = HeaderCharset::bytesToText(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(HeaderCharset::textToBytes(text), all);
}

TEST(HeaderCharset, CodePage1252)
{
    // The plain 1252 reading gives the yen sign for 0xA5, where byteToChar gives half-width
    // katakana.
    EXPECT_EQ(HeaderCharset::codePage1252ToText(QByteArray("\xA5" "100 \xB7\xB0")),
              QStringView(u"\u00A5" u"100 \u00B7\u00B0").toString());
    EXPECT_EQ(HeaderCharset::codePage1252ToText(QByteArray("\x80")), QStringView(u"\u20AC").toString());
}

// The title as the console's software and emulators read it.
TEST(ShiftJis, DecodesTwoByteCharactersAndMarksWhatStartsNone)
{
    // A byte that cannot start a pair, or a pair with no assigned character, gives U+FFFD. A lead
    // byte followed by a space gives one U+FFFD, and the space is kept.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString text;
    } rows[] = {
        {"hiragana and katakana", "\x82\xA0\x82\xA2\x82\xA4\x83\x5E\x83\x8A\x83\x58", QStringLiteral("あいうタリス")},
        {"trail byte 0x5C", "\x83\x5C", QStringLiteral("ソ")},
        {"ideographic space and kanji", "\x81\x40\x8A\xBF", QStringLiteral("\u3000漢")},
        {"one-byte characters", "A\\~ \xB1\xDF", QStringLiteral("A\\~ \uFF71\uFF9F")},
        {"control characters as themselves", QByteArray("\0\t\x7F", 3), QStringLiteral("\u0000\t\u007F")},
        {"a Latin-1 letter starts a pair", "Caf\xE9", QStringLiteral("Caf\uFFFD")},
        {"lead byte before a space", "\x82 A", QStringLiteral("\uFFFD A")},
        {"bytes that start nothing", "\x80\xA0\xFD\xFE\xFF", QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD")},
        {"unassigned pair", "\xEB\x40", QStringLiteral("\uFFFD")},
        {"user-defined pair", "\xF0\x40", QStringLiteral("\uFFFD")},
        {"empty", "", QStringLiteral("")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ShiftJis::decode(row.bytes), row.text) << row.name;
}

// Exactly the bytes that both readings show as the same visible character.
TEST(ShiftJis, ReadsAsItselfOnlyPrintableAsciiAndHalfWidthKatakana)
{
    // readsAsItself must hold for exactly those bytes that both decodings show the same, without
    // the controls below 0x20 or 0x7F.
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        const bool same = ShiftJis::decode(byte) == HeaderCharset::bytesToText(byte);
        const bool visible = b >= 0x20 && b != 0x7F;
        EXPECT_EQ(ShiftJis::readsAsItself(uint8_t(b)), same && visible) << b;
    }
}
