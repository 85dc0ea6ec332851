// The plain pieces behind the main window: the size text, upper case, the
// manufacturer table, the validator and how the Qt dialogs show our texts.
#include "HeaderTextValidator.h"
#include "ManufacturerTable.h"
#include "QtWindowDialogs.h"
#include "RomSizeText.h"
#include "UpperCaseHeaderText.h"

#include <gtest/gtest.h>

namespace {

QString text(const char16_t *utf16)
{
    return QString::fromUtf16(utf16);
}

} // namespace

TEST(RomSizeText, WritesBytesAndMegabits)
{
    const struct {
        int32_t length;
        const char *expected;
    } cases[] = {
        {65536, "65536 Bytes  (0.5 MBit)"},
        {100000, "100000 Bytes  (0.762939453125 MBit)"},
        {131071, "131071 Bytes  (0.999992370605469 MBit)"},
        {131072, "131072 Bytes  (1 MBit)"},
        {131073, "131073 Bytes  (1.00000762939453 MBit)"},
        {1000000, "1000000 Bytes  (7.62939453125 MBit)"},
        {1048576, "1048576 Bytes  (8 MBit)"},
        {2097152, "2097152 Bytes  (16 MBit)"},
        {4194304, "4194304 Bytes  (32 MBit)"},
        // Under a tenth of a megabit: still plain decimal, never an exponent.
        {545, "545 Bytes  (0.00415802001953125 MBit)"},
        {13107, "13107 Bytes  (0.0999984741210938 MBit)"},
        {1, "1 Bytes  (0.00000762939453125 MBit)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(romSizeText(c.length).toStdString(), c.expected) << c.length;
}

TEST(RomSizeText, PlainDecimalRoundsToSignificantDigits)
{
    EXPECT_EQ(plainDecimal(0, 15).toStdString(), "0");
    EXPECT_EQ(plainDecimal(123456789.0, 3).toStdString(), "123000000");
    EXPECT_EQ(plainDecimal(0.000123456, 2).toStdString(), "0.00012");
    EXPECT_EQ(plainDecimal(9.9999999, 3).toStdString(), "10");
    EXPECT_EQ(plainDecimal(-2.5, 15).toStdString(), "-2.5");
}

TEST(UpperCaseHeaderText, RaisesOnlyToCharactersWithAByteAndKeepsTheLength)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {text(u"0b"), text(u"0B")},
        {text(u"vxbe"), text(u"VXBE")},
        {text(u"Ab1-"), text(u"AB1-")},
        {text(u"\u00ff\u0161\u0153"), text(u"\u0178\u0160\u0152")}, // code page 1252 pairs
        {text(u"\u00e4"), text(u"\u00e4")}, // byte 0xC4 is a katakana, so "Ä" has no byte
        {text(u"\u00df"), text(u"\u00df")},                                     // never "SS"
        {text(u"\u0192"), text(u"\u0192")},                                     // its capital has no byte
        {text(u"\uff71\uff9e"), text(u"\uff71\uff9e")},                         // katakana have no case
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        const QString upper = upperCaseHeaderText(c.in);
        EXPECT_EQ(upper, c.out) << c.in.toStdString();
        EXPECT_EQ(upper.size(), c.in.size());
    }
}

TEST(ManufacturerTable, FindsCodesExactly)
{
    ASSERT_EQ(ManufacturerTable::rows().size(), 12u);
    EXPECT_EQ(ManufacturerTable::find(u"01"), 0);
    EXPECT_EQ(ManufacturerTable::find(u"0B"), 1);
    EXPECT_EQ(ManufacturerTable::find(u"E4"), 9);
    EXPECT_EQ(ManufacturerTable::find(u"VB"), 11);
    EXPECT_EQ(ManufacturerTable::find(u"vb"), -1); // case-sensitive
    EXPECT_EQ(ManufacturerTable::find(u"0"), -1);
    EXPECT_EQ(ManufacturerTable::find(u""), -1);
    EXPECT_EQ(ManufacturerTable::find(u"01 "), -1);
}

TEST(HeaderTextValidator, DropsCharactersWithoutAHeaderByte)
{
    HeaderTextValidator validator;
    for (const QString &good : {text(u"VXBE"), text(u"\u00e4\uff71"), QString()}) {
        QString input = good;
        int pos = 0;
        EXPECT_EQ(validator.validate(input, pos), QValidator::Acceptable) << good.toStdString();
        EXPECT_EQ(input, good);
        EXPECT_EQ(pos, 0);
    }
    // A paste keeps its good characters; the caret stays after what was kept of it.
    struct Case { const char16_t *input; int pos; const char16_t *kept; int keptPos; };
    for (const Case &c : {Case{u"A\u65e5", 2, u"A", 1}, Case{u"\u0191x", 2, u"x", 1},
                          Case{u"\U0001F600", 2, u"", 0}, Case{u"Aa\u0308\u65e5B", 4, u"A\u00e4B", 2}}) {
        QString input = text(c.input);
        int pos = c.pos;
        EXPECT_EQ(validator.validate(input, pos), QValidator::Acceptable) << text(c.input).toStdString();
        EXPECT_EQ(input, text(c.kept));
        EXPECT_EQ(pos, c.keptPos);
    }
}

TEST(HeaderTextValidator, CutsToTheLimitOnlyWhatIsKept)
{
    // The box's text after an insertion, the caret after what went in.
    struct Case { const char16_t *input; int pos; const char16_t *kept; int keptPos; };
    const HeaderTextValidator validator(4);
    EXPECT_EQ(validator.maxLength(), 4);
    for (const Case &c : {
             Case{u"ab漢cdef", 7, u"abcd", 4},     // a paste into the empty box
             Case{u"Aab漢cdefB", 8, u"AabB", 3},   // ...between two characters
             Case{u"ABCDE", 5, u"ABCD", 4},            // typing at the end of a full box
             Case{u"ABXCD", 3, u"ABCD", 2},            // ...and in its middle: nothing changes
             Case{u"ABCDEF", 6, u"ABCD", 4},           // assigned text keeps its first characters
             Case{u"ABCDEF", 0, u"ABCD", 0},
             Case{u"A漢B漢C漢D", 7, u"ABCD", 4}, // exactly full once the kanji are out
         }) {
        QString input = text(c.input);
        int pos = c.pos;
        EXPECT_EQ(validator.validate(input, pos), QValidator::Acceptable) << text(c.input).toStdString();
        EXPECT_EQ(input, text(c.kept)) << text(c.input).toStdString();
        EXPECT_EQ(pos, c.keptPos) << text(c.input).toStdString();
    }
    QString fixed = text(u"漢abcdef");
    validator.fixup(fixed);
    EXPECT_EQ(fixed, text(u"abcd"));
}

TEST(QtWindowDialogs, ShowsCarriageReturnsAsLineBreaks)
{
    EXPECT_EQ(QtWindowDialogs::displayText(text(u"a\rb\r\rc\r\nd")), text(u"a\nb\n\nc\nd"));
}

TEST(QtWindowDialogs, AllFilesShowsFilesWithoutADot)
{
    const QStringList filters = QtWindowDialogs::nameFilters(text(u"Virtual Boy ROM Image (*.vb);;All Files (*.*)"));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], text(u"Virtual Boy ROM Image (*.vb)"));
    EXPECT_EQ(filters[1], text(u"All Files (*)"));
}
