// The plain pieces behind the windows: the validator, how the Qt dialogs show
// our texts, and how the collection's columns share the screen.
#include "ColumnFit.h"
#include "HeaderTextValidator.h"
#include "QtWindowDialogs.h"

#include <gtest/gtest.h>

namespace {

QString text(const char16_t *utf16)
{
    return QString::fromUtf16(utf16);
}

} // namespace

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

TEST(ColumnFit, ColumnsGiveUpWhatTheyWantBeyondTheirLeastAlike)
{
    const QList<ColumnFit::Column> columns{{200, 100}, {80, 80}, {120, 60}};
    // Room for all: each as it wants.
    EXPECT_EQ(ColumnFit::fit(columns, 400), (QList<int>{200, 80, 120}));
    EXPECT_EQ(ColumnFit::fit(columns, 1000), (QList<int>{200, 80, 120}));
    // 40 too many: 100 and 60 to spare, so 25 and 15 given up; the fixed column stays.
    EXPECT_EQ(ColumnFit::fit(columns, 360), (QList<int>{175, 80, 105}));
    // Widths that do not divide evenly never end above the room.
    const QList<int> odd = ColumnFit::fit(columns, 333);
    EXPECT_LE(odd[0] + odd[1] + odd[2], 333);
    EXPECT_EQ(odd[1], 80);
    // Less room than the least widths: the least widths.
    EXPECT_EQ(ColumnFit::fit(columns, 100), (QList<int>{100, 80, 60}));
}
