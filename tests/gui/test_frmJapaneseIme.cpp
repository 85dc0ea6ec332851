/*
 * Drives the title editor dialog through its widgets. It covers the fixed window, the 63-key
 * half-width katakana keyboard with its tooltips and places, loading a title, and inserting by key
 * buttons. It also covers typed and pasted input, which is filtered to characters with a header
 * byte or converted from full-width forms, the 20-character limit, tab order and focus, and OK,
 * Cancel and close. Most tests build the dialog without showing it; those that need real focus,
 * keys or the clipboard use ShownDialog, which shows and activates the window and must report
 * ready before any key is sent.
 */
#include "frmJapaneseIme.h"

#include "HeaderCharset.h"
#include "HeaderTextValidator.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolTip>

namespace {

// A dialog on screen with its window active, as the user meets it.
struct ShownDialog
{
    // Showing and activating in the constructor lets every holder start with the dialog on screen;
    // activation may be granted later by the window system, so callers still wait through ready().
    explicit ShownDialog(const QString &title)
        : dialog(title)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
    // Returns false if the window did not become active within QTest's default timeout; every test
    // checks it with QVERIFY before sending input.
    bool ready() { return QTest::qWaitForWindowActive(&dialog); }
    frmJapaneseIme dialog;
};

} // namespace

class TestFrmJapaneseIme : public QObject
{
    Q_OBJECT

private slots:
    void windowAndControls();
    void kanaKeyboard();
    void kanaKeys_data();
    void kanaKeys();
    void loadShowsTheTitleWithCaretAtTheEnd();
    void loadKeepsEveryCharacterOfTheTitle();
    void kanaButtonInserts_data();
    void kanaButtonInserts();
    void toolTipFollowsTheText();
    void typedCharactersNeedAHeaderByte();
    void pastedTextKeepsOnlyMappedCharacters();
    void fullWidthKanaBecomeHalfWidth_data();
    void fullWidthKanaBecomeHalfWidth();
    void selectAllByKeyAndMenu();
    void focusStartsOnCancelAndTabFollowsItsOrder();
    void tabIntoTheBoxSelectsNothing_data();
    void tabIntoTheBoxSelectsNothing();
    void mouseOnKanaKeepsTypingInTheBox();
    void kanaButtonByKeyboardReplacesTheSelection();
    void okAndCancel();
    void escapeAndEnterAreNoShortcuts();
};

void TestFrmJapaneseIme::windowAndControls()
{
    // Braces pass an empty QString as the title; written with parentheses, dialog(QString()) would
    // be parsed as a function declaration.
    frmJapaneseIme dialog{QString()};
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Virtual Boy ROM Title Editor..."));
    QCOMPARE(dialog.size(), QSize(400, 200));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!dialog.windowIcon().isNull());

    QLineEdit *txtRomTitle = dialog.findChild<QLineEdit *>(QStringLiteral("txtRomTitle"));
    QPushButton *cmdOK = dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    QPushButton *cmdCancel = dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    QVERIFY(txtRomTitle && cmdOK && cmdCancel);
    QCOMPARE(txtRomTitle->geometry(), QRect(80, 168, 241, 25));
    // The 20-character limit is read from the header validator attached to the box.
    QCOMPARE(qobject_cast<const HeaderTextValidator *>(txtRomTitle->validator())->maxLength(), 20);
    QCOMPARE(txtRomTitle->font().pointSizeF(), 14.25);
    // A Base colour equal to the Button colour gives the box the same background as the buttons
    // around it.
    QCOMPARE(txtRomTitle->palette().color(QPalette::Base), txtRomTitle->palette().color(QPalette::Button));
    QCOMPARE(cmdOK->text(), QStringLiteral("OK"));
    QCOMPARE(cmdOK->geometry(), QRect(328, 168, 65, 25));
    QCOMPARE(cmdCancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(cmdCancel->geometry(), QRect(8, 168, 65, 25));

    // No button is the dialog's default.
    for (const QPushButton *button : dialog.findChildren<QPushButton *>()) {
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
    }
}

void TestFrmJapaneseIme::kanaKeyboard()
{
    frmJapaneseIme dialog{QString()};
    // One button for each of the 63 characters 0xA1 to 0xDF, none twice.
    QSet<uint8_t> codes;
    QList<QRect> places;
    for (int index = 0; index < frmJapaneseIme::KanaCount; ++index) {
        QPushButton *button = dialog.findChild<QPushButton *>(QStringLiteral("cmdKatakana_%1").arg(index));
        QVERIFY(button);
        // The child found by name and the public array must be the same button, since later tests
        // click through cmdKatakana[index].
        QCOMPARE(button, dialog.cmdKatakana[index]);
        QCOMPARE(button->text().size(), 1);
        const auto code = HeaderCharset::charToByte(button->text()[0]);
        QVERIFY(code && *code >= 0xA1 && *code <= 0xDF);
        codes.insert(*code);
        QVERIFY(!button->toolTip().isEmpty());
        QCOMPARE(button->font().pointSizeF(), 15.75);
        // inFont fails when the button's font has no glyph for its character, which would leave
        // the key blank.
        QVERIFY2(QFontMetrics(button->font()).inFont(button->text()[0]), "the font has no half-width katakana");
        // Inside the window, clear of the bottom row and of every other key.
        QVERIFY(QRect(0, 0, 400, 165).contains(button->geometry()));
        // Each key is compared with every key placed before it, so any overlapping pair is found
        // once: 63 keys give 63*62/2 = 1953 checks.
        for (const QRect &other : places)
            QVERIFY2(!other.intersects(button->geometry()), qPrintable(button->objectName()));
        places.append(button->geometry());
    }
    QCOMPARE(codes.size(), 63);
}

void TestFrmJapaneseIme::kanaKeys_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QRect>("place");
    // A key from each column and each odd place of the keyboard.
    QTest::newRow("A") << 0 << 0xB1 << QStringLiteral("A") << QRect(8, 8, 25, 25);
    QTest::newRow("SHI") << 11 << 0xBC << QStringLiteral("SHI (SI)") << QRect(72, 40, 25, 25);
    QTest::newRow("HI") << 26 << 0xCB << QStringLiteral("(HYI) HI") << QRect(168, 40, 25, 25);
    QTest::newRow("YU") << 36 << 0xD5 << QStringLiteral("YU") << QRect(232, 48, 25, 25);
    QTest::newRow("WO") << 44 << 0xA6 << QStringLiteral("O (WO)") << QRect(296, 48, 25, 25);
    QTest::newRow("N") << 45 << 0xDD << QStringLiteral("N") << QRect(296, 88, 25, 25);
    QTest::newRow("small A") << 46 << 0xA7 << QStringLiteral("Small A") << QRect(328, 8, 17, 25);
    QTest::newRow("prolonged") << 55 << 0xB0 << QStringLiteral("Prolonged Sound Mark") << QRect(352, 136, 17, 25);
    QTest::newRow("full stop") << 56 << 0xA1 << QStringLiteral("Ideographic Full Stop") << QRect(376, 8, 17, 25);
    QTest::newRow("middle dot") << 60 << 0xA5 << QStringLiteral("Middle Dot") << QRect(376, 136, 17, 25);
    QTest::newRow("voiced") << 61 << 0xDE << QStringLiteral("Voiced Sound Mark") << QRect(232, 128, 25, 33);
    QTest::newRow("semi-voiced") << 62 << 0xDF << QStringLiteral("Semi-Voiced Sound Mark") << QRect(296, 128, 25, 33);
}

void TestFrmJapaneseIme::kanaKeys()
{
    QFETCH(int, index);
    QFETCH(int, code);
    QFETCH(QString, toolTip);
    QFETCH(QRect, place);
    frmJapaneseIme dialog{QString()};
    QPushButton *button = dialog.cmdKatakana[index];
    // The key's one character must be what HeaderCharset maps the byte to, so the keyboard and the
    // charset cannot drift apart.
    QCOMPARE(button->text(), QString(HeaderCharset::byteToChar(uint8_t(code))));
    QCOMPARE(button->toolTip(), toolTip);
    QCOMPARE(button->geometry(), place);
}

void TestFrmJapaneseIme::loadShowsTheTitleWithCaretAtTheEnd()
{
    frmJapaneseIme dialog(kana("\xB9\xDE\xB0\xD1"));
    QCOMPARE(dialog.txtRomTitle->text(), kana("\xB9\xDE\xB0\xD1"));
    // A caret at 4 after a four-character load, with nothing selected, means loading puts the
    // caret at the end.
    QCOMPARE(dialog.txtRomTitle->cursorPosition(), 4);
    QVERIFY(!dialog.txtRomTitle->hasSelectedText());
    QCOMPARE(dialog.txtRomTitle->toolTip(), QStringLiteral("Ge-mu"));

    // Load replaces the first tool tip also for an empty title.
    frmJapaneseIme empty{QString()};
    // An empty title gives an empty tooltip, not one left over from the dialog's first setup.
    QCOMPARE(empty.txtRomTitle->toolTip(), QString());
}

void TestFrmJapaneseIme::loadKeepsEveryCharacterOfTheTitle()
{
    // Zero bytes and other control characters come from real headers; OK on an
    // unchanged title must store them as they were.
    const QString title = kana(QByteArray("A\0B\x01\x7F\x81\x9D\xA0\xE4\xFF\xDF", 11));
    frmJapaneseIme dialog(title);
    QCOMPARE(dialog.RomTitle(), title);

    // A longer text keeps its first 20 characters.
    frmJapaneseIme longer(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // Of 26 letters loaded, only A to T (20) remain, and the caret sits after the last one.
    QCOMPARE(longer.RomTitle(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    QCOMPARE(longer.txtRomTitle->cursorPosition(), 20);
}

void TestFrmJapaneseIme::kanaButtonInserts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");

    const QString twenty = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    // Button 5 and then 61: the second press lands after the first character, so presses insert at
    // the caret in turn.
    QTest::newRow("empty: KA, voiced mark") << QString() << 0 << 0 << QList<int>{5, 61} << kana("\xB6\xDE") << 2;
    QTest::newRow("caret at the start") << QStringLiteral("ABC") << 0 << 0 << QList<int>{0} << kana("\xB1" "ABC") << 1;
    QTest::newRow("caret inside") << QStringLiteral("ABC") << 2 << 0 << QList<int>{62} << kana("AB\xDF" "C") << 3;
    QTest::newRow("three selected") << QStringLiteral("ABCDE") << 1 << 3 << QList<int>{5} << kana("A\xB6" "E") << 2;
    // A negative length selects backwards from 4 to 1, the same BCD as the row above; the result
    // must not depend on direction.
    QTest::newRow("selected backwards") << QStringLiteral("ABCDE") << 4 << -3 << QList<int>{5} << kana("A\xB6" "E")
                                        << 2;
    // In a full box with the caret at the end, the new character is dropped and text and caret
    // stay as they were.
    QTest::newRow("20, caret at the end") << twenty << 20 << 0 << QList<int>{0} << twenty << 20;
    // Inserting into a full box keeps the first 20: the new character goes in at 5 and the last
    // letter, T, is pushed off.
    QTest::newRow("20, caret after the fifth") << twenty << 5 << 0 << QList<int>{0}
                                               << kana("ABCDE\xB1" "FGHIJKLMNOPQRS") << 6;
    // Two selected characters free two places, so both presses fit and T survives.
    QTest::newRow("20, two selected") << twenty << 3 << 2 << QList<int>{0, 1}
                                      << kana("ABC\xB1\xB2" "FGHIJKLMNOPQRST") << 5;
    // Replacing all 20 characters with one press leaves a one-character title with the caret after
    // it.
    QTest::newRow("20, all selected") << twenty << 0 << 20 << QList<int>{55} << kana("\xB0") << 1;
}

void TestFrmJapaneseIme::kanaButtonInserts()
{
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QList<int>, buttons);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    frmJapaneseIme dialog(text);
    // A length of 0 means a plain caret at selectionStart; any other length selects from
    // selectionStart by that signed amount.
    if (selectionLength != 0)
        dialog.txtRomTitle->setSelection(selectionStart, selectionLength);
    else
        dialog.txtRomTitle->setCursorPosition(selectionStart);
    for (const int index : buttons)
        QTest::mouseClick(dialog.cmdKatakana[index], Qt::LeftButton);

    QCOMPARE(dialog.RomTitle(), expected);
    QCOMPARE(dialog.txtRomTitle->cursorPosition(), caret);
    // No selection is left after a press, so a following press inserts instead of replacing.
    QVERIFY(!dialog.txtRomTitle->hasSelectedText());
}

void TestFrmJapaneseIme::toolTipFollowsTheText()
{
    frmJapaneseIme dialog(QStringLiteral("ABC"));
    dialog.txtRomTitle->setCursorPosition(0);
    QTest::mouseClick(dialog.cmdKatakana[0], Qt::LeftButton);
    // The tooltip is rebuilt from the new text: button 0 at the start of ABC gives AABC.
    QCOMPARE(dialog.txtRomTitle->toolTip(), QStringLiteral("AABC"));

    dialog.txtRomTitle->clear();
    QTest::mouseClick(dialog.cmdKatakana[5], Qt::LeftButton);
    QTest::mouseClick(dialog.cmdKatakana[61], Qt::LeftButton);
    // After button 5 and the voiced mark the tooltip reads Ga, so it follows each press, not only
    // the first.
    QCOMPARE(dialog.txtRomTitle->toolTip(), QStringLiteral("Ga"));

    // Typing refreshes it at each change, and so does the box taking the focus.
    ShownDialog shown{QString()};
    QVERIFY(shown.ready());
    QLineEdit *box = shown.dialog.txtRomTitle;
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("zelda"));
    QCOMPARE(box->toolTip(), QStringLiteral("Zelda"));
    shown.dialog.cmdOK->setFocus();
    // Overwriting the tooltip before refocusing proves that focus-in rebuilds it from the text
    // rather than just leaving it alone.
    box->setToolTip(QStringLiteral("stale"));
    box->setFocus();
    QCOMPARE(box->toolTip(), QStringLiteral("Zelda"));

    // A title is never markup, in the tool tip either.
    box->setText(QStringLiteral("<b>x</b>"));
    QCOMPARE(box->toolTip(), QStringLiteral("<b>x</b>"));
    const QPoint inside = box->rect().center();
    QHelpEvent help(QEvent::ToolTip, inside, box->mapToGlobal(inside));
    // A ToolTip help event makes Qt show the tip as hovering would; QTRY waits because the tip may
    // not be visible at once.
    QCoreApplication::sendEvent(box, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // The escaped tags in the shown tip mean the title is shown as plain text, so the tags appear
    // literally instead of formatting it.
    QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    QToolTip::hideText();

    // Characters without a romaji form leave it empty.
    box->selectAll();
    // selectAll first, so the typed character replaces the whole title.
    typeText(box, QStringLiteral("\u00E4"));
    QCOMPARE(box->text(), QStringLiteral("\u00E4"));
    QCOMPARE(box->toolTip(), QString());
}

void TestFrmJapaneseIme::typedCharactersNeedAHeaderByte()
{
    ShownDialog shown{QString()};
    QVERIFY(shown.ready());
    QLineEdit *box = shown.dialog.txtRomTitle;
    box->setFocus();

    // Characters of the title's byte mapping go in and come out as their bytes.
    typeText(box, QStringLiteral("a\u00E4\u20AC\uFF71"));
    // Comparing through textToBytes checks the stored bytes, not the glyphs: four characters from
    // different ranges give four bytes.
    QCOMPARE(HeaderCharset::textToBytes(box->text()), std::optional<QByteArray>(QByteArray("a\xE4\x80\xB1")));

    // Characters without a byte are refused: Greek, CJK, emoji, and the one
    // full-width katakana without a half-width form.
    typeText(box, QStringLiteral("\u03A9\u30F0\u6F22"));
    // The emoji lies outside the Basic Multilingual Plane, so it is sent as one key event whose
    // text is a surrogate pair.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("\U0001F600"), Qt::NoModifier);
    QCOMPARE(HeaderCharset::textToBytes(box->text()), std::optional<QByteArray>(QByteArray("a\xE4\x80\xB1")));
    // The caret still at 4 shows that the refused input did not move it either.
    QCOMPARE(box->cursorPosition(), 4);

    // Typing stops at 20 characters.
    QTest::keyClicks(box, QStringLiteral("0123456789ABCDEFGHIJ"));
    QCOMPARE(box->text().size(), 20);
    // Only 16 of the 20 typed characters fit after the 4 already there, so the text ends with
    // CDEF, the 13th to 16th typed.
    QCOMPARE(box->text().right(4), QStringLiteral("CDEF"));
}

void TestFrmJapaneseIme::pastedTextKeepsOnlyMappedCharacters()
{
    ShownDialog shown(QStringLiteral("AB"));
    QVERIFY(shown.ready());
    QLineEdit *box = shown.dialog.txtRomTitle;
    box->setFocus();
    box->setCursorPosition(1);

    // A decomposed "a" with diaeresis arrives as the one character of byte 0xE4.
    QApplication::clipboard()->setText(QStringLiteral("x\u03A9y\u0061\u0308"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("Axy\u00E4B"));
    // Caret at 4: after A and the three kept characters.
    QCOMPARE(box->cursorPosition(), 4);

    // A paste of nothing but unmapped characters changes nothing.
    QApplication::clipboard()->setText(QStringLiteral("\u6F22\u5B57"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("Axy\u00E4B"));

    // The box's 20 characters count only what is kept: a kanji in front of the
    // last two places does not take one of them.
    box->setText(QStringLiteral("ABCDEFGHIJKLMNOPQR"));
    QApplication::clipboard()->setText(QStringLiteral("\u6F22xyz"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRxy"));
    QCOMPARE(box->cursorPosition(), 20);
}

void TestFrmJapaneseIme::fullWidthKanaBecomeHalfWidth_data()
{
    // The box starts with "before|after", the caret at "|"; the input is typed
    // (each character as a key with its text, as an input method commits it)
    // and pasted.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const char16_t *start, const char16_t *input, const char16_t *expected) {
        QTest::newRow(name) << QString::fromUtf16(start) << QString::fromUtf16(input) << QString::fromUtf16(expected);
    };
    row("katakana", u"|", u"ゲーム", u"ｹﾞｰﾑ|");                 // ゲーム
    row("hiragana", u"|", u"がっこう", u"ｶﾞｯｺｳ|");     // がっこう
    row("semi-voiced", u"|", u"ぱポ", u"ﾊﾟﾎﾟ|");                    // ぱポ
    row("vu", u"|", u"ヴ", u"ｳﾞ|");                                              // ヴ
    row("small kana", u"|", u"ァャヵゎ", u"ｧｬｶﾜ|");         // ァャヵゎ
    row("punctuation", u"|", u"「。、・」", u"｢｡､･｣|"); // 「。、・」
    row("spacing marks", u"|", u"カ゛ハ゜", u"ｶﾞﾊﾟ|");      // カ゛ハ゜
    row("combining mark", u"|", u"ガ", u"ｶﾞ|");                             // カ + combining
    // Only ガ has a byte form here; the kanji, ヰ and Omega are dropped, and the one kana becomes
    // two half-width characters.
    row("no byte dropped", u"|", u"漢ガヰΩ", u"ｶﾞ|");                // 漢ガヰΩ
    row("into the middle", u"AB|CD", u"ガ", u"ABｶﾞ|CD");
    row("mixed with ASCII", u"|", u"Vボーイ", u"Vﾎﾞｰｲ|");      // Vボーイ
    // Full-width Latin letters, digits and signs, and the ideographic space,
    // from the same input methods become ASCII.
    row("full-width ASCII", u"|", u"ＡＢＣ－～", u"ABC-~|");
    row("ideographic space", u"A|", u"\u3000Ｖ！", u"A V!|");
    // The 20 places count the half-width characters: a mark that does not fit is
    // lost like any other last character.
    row("fills the box", u"ABCDEFGHIJKLMNOPQR|", u"ガ", u"ABCDEFGHIJKLMNOPQRｶﾞ|");
    // One free place takes the base kana, and its mark, the second half-width character, is lost.
    row("one place left", u"ABCDEFGHIJKLMNOPQRS|", u"ガ", u"ABCDEFGHIJKLMNOPQRSｶ|");
    // A full box takes neither half.
    row("full box", u"ABCDEFGHIJKLMNOPQRST|", u"ガ", u"ABCDEFGHIJKLMNOPQRST|");
}

void TestFrmJapaneseIme::fullWidthKanaBecomeHalfWidth()
{
    QFETCH(QString, start);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // The caret marker is found and removed, leaving the text to compare and the caret index it
    // must end at.
    const qsizetype expectedCaret = expected.indexOf(QLatin1Char('|'));
    expected.remove(expectedCaret, 1);

    ShownDialog shown{QString()};
    QVERIFY(shown.ready());
    QLineEdit *box = shown.dialog.txtRomTitle;
    box->setFocus();
    // Each row runs twice on one box, typed and then pasted, resetting text and caret from start
    // before each pass, so both input paths must give the same result.
    for (bool paste : {false, true}) {
        const qsizetype caret = start.indexOf(QLatin1Char('|'));
        box->setText(QString(start).remove(caret, 1));
        box->setCursorPosition(int(caret));
        if (paste) {
            QApplication::clipboard()->setText(input);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            typeText(box, input);
        }
        QCOMPARE(box->text(), expected);
        QCOMPARE(box->cursorPosition(), expectedCaret);
        // The whole result must convert to header bytes.
        QVERIFY(HeaderCharset::textToBytes(box->text()));
    }
}

void TestFrmJapaneseIme::selectAllByKeyAndMenu()
{
    // No menu command owns Ctrl+A here: the box keeps the toolkit's own.
    ShownDialog shown(QStringLiteral("ABC"));
    QVERIFY(shown.ready());
    QLineEdit *box = shown.dialog.txtRomTitle;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(box->selectedText(), QStringLiteral("ABC"));
    box->deselect();
    // The menu path is checked after deselect, so the selection it leaves is its own and not the
    // one Ctrl+A made.
    QVERIFY(!chooseSelectAll(box).isEmpty());
    QCOMPARE(box->selectedText(), QStringLiteral("ABC"));
}

void TestFrmJapaneseIme::focusStartsOnCancelAndTabFollowsItsOrder()
{
    ShownDialog shown(QStringLiteral("ABC"));
    QVERIFY(shown.ready());
    frmJapaneseIme &dialog = shown.dialog;
    // Focus starts on Cancel, not on the title box, once the window is active.
    QCOMPARE(QApplication::focusWidget(), dialog.cmdCancel);

    // After Cancel: box, OK, keys 0 to 45, the mark keys 61 and 62, keys 46 to 60, then Cancel
    // again, 66 Tab presses in all; ending on Cancel proves the cycle closes.
    QList<QWidget *> expected = {dialog.txtRomTitle, dialog.cmdOK};
    for (int index = 0; index <= 45; ++index)
        expected.append(dialog.cmdKatakana[index]);
    expected << dialog.cmdKatakana[61] << dialog.cmdKatakana[62];
    for (int index = 46; index <= 60; ++index)
        expected.append(dialog.cmdKatakana[index]);
    expected.append(dialog.cmdCancel);

    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Comparing object names makes a failure print which widget holds the focus.
        QCOMPARE(QApplication::focusWidget()->objectName(), next->objectName());
    }
}

void TestFrmJapaneseIme::tabIntoTheBoxSelectsNothing_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab from Cancel") << false;
    QTest::newRow("Backtab from OK") << true;
}

void TestFrmJapaneseIme::tabIntoTheBoxSelectsNothing()
{
    QFETCH(bool, backwards);
    ShownDialog shown(QStringLiteral("ABC"));
    QVERIFY(shown.ready());
    frmJapaneseIme &dialog = shown.dialog;
    QLineEdit *box = dialog.txtRomTitle;
    if (backwards) {
        dialog.cmdOK->setFocus();
        QTest::keyClick(dialog.cmdOK, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        QTest::keyClick(dialog.cmdCancel, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), box);
    // Keyboard focus leaves the caret at the end with nothing selected, unlike QLineEdit's usual
    // select-all when Tab brings focus in.
    QVERIFY(!box->hasSelectedText());
    QCOMPARE(box->cursorPosition(), 3);

    // The next kana button adds to the title instead of replacing it.
    QTest::mouseClick(dialog.cmdKatakana[5], Qt::LeftButton);
    QCOMPARE(box->text(), QStringLiteral("ABC") + kana("\xB6"));
    QCOMPARE(box->cursorPosition(), 4);
}

void TestFrmJapaneseIme::mouseOnKanaKeepsTypingInTheBox()
{
    ShownDialog shown{QString()};
    QVERIFY(shown.ready());
    QLineEdit *box = shown.dialog.txtRomTitle;
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("AB"));
    box->setSelection(0, 1);
    // The click must hand focus back to the box: the key's character replaces the selected A, and
    // the typed C follows it before B.
    QTest::mouseClick(shown.dialog.cmdKatakana[9], Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, QStringLiteral("C"));
    QCOMPARE(box->text(), kana("\xBA" "CB"));
}

void TestFrmJapaneseIme::kanaButtonByKeyboardReplacesTheSelection()
{
    ShownDialog shown(QStringLiteral("ABCD"));
    QVERIFY(shown.ready());
    QLineEdit *box = shown.dialog.txtRomTitle;
    box->setFocus();
    // A negative length puts the anchor at 3 and the caret at 1.
    box->setSelection(3, -2); // "BC", caret before the B
    // Tab to OK, Tab to the first kana key, Space presses it.
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), shown.dialog.cmdKatakana[0]);
    QTest::keyClick(shown.dialog.cmdKatakana[0], Qt::Key_Space);
    QTest::keyClick(shown.dialog.cmdKatakana[0], Qt::Key_Space);
    // The first Space replaces the selection, kept while focus was away, and the second inserts
    // after it: A, two kana, D, caret at 3.
    QCOMPARE(box->text(), kana("A\xB1\xB1" "D"));
    QCOMPARE(box->cursorPosition(), 3);
}

void TestFrmJapaneseIme::okAndCancel()
{
    {
        frmJapaneseIme dialog(QStringLiteral("OLD"));
        dialog.txtRomTitle->setText(QStringLiteral(" NEW "));
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Nothing trimmed: the main window stores the text as it stands.
        QCOMPARE(dialog.RomTitle(), QStringLiteral(" NEW "));
    }
    {
        frmJapaneseIme dialog(QStringLiteral("OLD"));
        // An empty title is still accepted by OK.
        dialog.txtRomTitle->setText(QString());
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.RomTitle(), QString());
    }
    {
        ShownDialog shown(QStringLiteral("OLD"));
        QVERIFY(shown.ready());
        shown.dialog.txtRomTitle->setText(QStringLiteral("NEW"));
        QTest::mouseClick(shown.dialog.cmdCancel, Qt::LeftButton);
        QCOMPARE(shown.dialog.result(), int(QDialog::Rejected));
        QVERIFY(!shown.dialog.isVisible());
    }
    {
        // The title bar's close button does what Cancel does.
        ShownDialog shown(QStringLiteral("OLD"));
        QVERIFY(shown.ready());
        shown.dialog.txtRomTitle->setText(QStringLiteral("NEW"));
        // Setting Accepted beforehand shows that close() itself sets Rejected rather than keeping
        // the earlier result.
        shown.dialog.setResult(QDialog::Accepted);
        QVERIFY(shown.dialog.close());
        QCOMPARE(shown.dialog.result(), int(QDialog::Rejected));
    }
}

void TestFrmJapaneseIme::escapeAndEnterAreNoShortcuts()
{
    ShownDialog shown(QStringLiteral("ABC"));
    QVERIFY(shown.ready());
    frmJapaneseIme &dialog = shown.dialog;
    // Escape with focus on Cancel, where focus starts, must not close the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(dialog.isVisible());

    dialog.txtRomTitle->setFocus();
    QTest::keyClick(dialog.txtRomTitle, Qt::Key_Return);
    QTest::keyClick(dialog.txtRomTitle, Qt::Key_Enter);
    QTest::keyClick(dialog.txtRomTitle, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // Return, Enter and Escape in the box neither close the dialog nor change the title.
    QCOMPARE(dialog.RomTitle(), QStringLiteral("ABC"));

    // Enter presses the focused button, like Space.
    dialog.cmdKatakana[0]->setFocus();
    QTest::keyClick(dialog.cmdKatakana[0], Qt::Key_Return);
    // Return on a focused key presses it and adds its character after ABC.
    QCOMPARE(dialog.RomTitle(), kana("ABC\xB1"));
    QVERIFY(dialog.isVisible());
    dialog.cmdOK->setFocus();
    // Return on OK accepts and hides the dialog, as a click would.
    QTest::keyClick(dialog.cmdOK, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestFrmJapaneseIme)
#include "test_frmJapaneseIme.moc"
