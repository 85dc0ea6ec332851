// Editing the header fields: the manufacturer list and box following each other,
// upper case with the caret kept, and the title's reading in tool tip and caption.
#include "MainWindowFixture.h"
#include "WidgetTestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QWindow>

#include <functional>

class TestEdit : public QObject
{
    Q_OBJECT

private:
    // A window with an image whose manufacturer and ROM ID are empty.
    void openBlank(MainWindowFixture &f)
    {
        f.start();
        f.openThroughMenu(f.writeFile(QStringLiteral("blank.vb"), MainWindowFixture::romBytes(0x1000, "ABC", "", "")));
        QVERIFY(f.window->txtManufacturer->isEnabled());
    }

    // Chooses an entry of the list with the mouse, as a user does.
    static void choose(QComboBox *list, int row)
    {
        list->showPopup();
        QAbstractItemView *view = list->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        view->scrollTo(view->model()->index(row, 0));
        const QRect item = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_VERIFY(!view->isVisible());
    }

private slots:
    void typingUpperCasesAndSelectsTheRow();
    void choosingARowFillsTheBox();
    void deletingACharacterClearsTheList();
    void pastingKeepsTheCaret();
    void charactersWithoutAByteAreRefused();
    void mixedPasteFillsTheBox_data();
    void mixedPasteFillsTheBox();
    void menuShortcutsWinInTheBoxes();
    void titleReading_data();
    void titleReading();
    void titleIsShownAsItIs();
    void lineBreaksInTheTitleKeepOneLine();
    void listsOpenAsShortScrollingLists();
    void unsavedEditsShowInTheCaption();
    void selectAllStaysInEveryBoxMenu();
};

void TestEdit::typingUpperCasesAndSelectsTheRow()
{
    MainWindowFixture f;
    openBlank(f);
    frmMain &window = *f.window;

    QTest::keyClicks(window.txtManufacturer, QStringLiteral("0b"));
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("0B"));
    QCOMPARE(window.txtManufacturer->cursorPosition(), 2);
    QCOMPARE(window.cmbManufacturer->currentText(), QStringLiteral("Coconuts"));

    window.txtManufacturer->clear();
    QCOMPARE(window.cmbManufacturer->currentIndex(), -1);
    QTest::keyClicks(window.txtManufacturer, QStringLiteral("vb"));
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("VB"));
    QCOMPARE(window.cmbManufacturer->currentText(), QStringLiteral(" Generic VB Manufacturer ID"));

    // Typing into the middle keeps the caret where the letter went in.
    window.txtManufacturer->clear();
    QTest::keyClicks(window.txtManufacturer, QStringLiteral("e"));
    QTest::keyClick(window.txtManufacturer, Qt::Key_Home);
    QTest::keyClicks(window.txtManufacturer, QStringLiteral("e"));
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("EE"));
    QCOMPARE(window.txtManufacturer->cursorPosition(), 1);
    QCOMPARE(window.cmbManufacturer->currentIndex(), -1);

    // The box holds two characters at most.
    window.txtManufacturer->clear();
    QTest::keyClicks(window.txtManufacturer, QStringLiteral("eb1"));
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("EB"));
    QCOMPARE(window.cmbManufacturer->currentText(), QStringLiteral("Atlus"));

    // ROM ID: upper case, four characters, nothing else follows it.
    QTest::keyClicks(window.txtRomId, QStringLiteral("vxbe!"));
    QCOMPARE(window.txtRomId->text(), QStringLiteral("VXBE"));
    QCOMPARE(window.txtRomId->cursorPosition(), 4);
    // The codes are edits; the caption's text stays, with the mark after it.
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [ABC][*]"));
}

void TestEdit::choosingARowFillsTheBox()
{
    MainWindowFixture f;
    openBlank(f);
    frmMain &window = *f.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    choose(window.cmbManufacturer, 2);
    QCOMPARE(window.cmbManufacturer->currentText(), QStringLiteral("Hudson Soft"));
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("18"));

    // The same row again changes nothing.
    int changes = 0;
    connect(window.txtManufacturer, &QLineEdit::textChanged, this, [&] { ++changes; });
    choose(window.cmbManufacturer, 2);
    QCOMPARE(changes, 0);
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("18"));

    // The row whose name carries "&" gives its code.
    choose(window.cmbManufacturer, 9);
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("E4"));
    QCOMPARE(window.cmbManufacturer->currentText(), QStringLiteral("T&E Soft"));
    QCOMPARE(changes, 1);
}

void TestEdit::deletingACharacterClearsTheList()
{
    MainWindowFixture f;
    f.start();
    f.openThroughMenu(f.writeFile(QStringLiteral("nintendo.vb"), MainWindowFixture::romBytes(0x1000)));
    frmMain &window = *f.window;
    QCOMPARE(window.cmbManufacturer->currentText(), QStringLiteral("Nintendo"));

    QTest::keyClick(window.txtManufacturer, Qt::Key_End);
    QTest::keyClick(window.txtManufacturer, Qt::Key_Backspace);
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("0"));
    QCOMPARE(window.cmbManufacturer->currentIndex(), -1);
    QCOMPARE(window.cmbManufacturer->currentText(), QString());
}

void TestEdit::pastingKeepsTheCaret()
{
    MainWindowFixture f;
    openBlank(f);
    frmMain &window = *f.window;

    QGuiApplication::clipboard()->setText(QStringLiteral("vxbe"));
    QTest::keyClick(window.txtRomId, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.txtRomId->text(), QStringLiteral("VXBE"));
    QCOMPARE(window.txtRomId->cursorPosition(), 4);

    window.txtRomId->setText(QStringLiteral("AB"));
    window.txtRomId->setCursorPosition(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    QTest::keyClick(window.txtRomId, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.txtRomId->text(), QStringLiteral("AXB"));
    QCOMPARE(window.txtRomId->cursorPosition(), 2);
}

void TestEdit::charactersWithoutAByteAreRefused()
{
    MainWindowFixture f;
    openBlank(f);
    frmMain &window = *f.window;

    window.txtRomId->setText(QStringLiteral("AB"));
    QGuiApplication::clipboard()->setText(QString::fromUtf16(u"\u65E5\u672C"));
    QTest::keyClick(window.txtRomId, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.txtRomId->text(), QStringLiteral("AB"));

    // A paste mixing such characters with good ones keeps the good ones.
    window.txtRomId->setText(QStringLiteral("A"));
    QGuiApplication::clipboard()->setText(QString::fromUtf16(u"x\u65E5y"));
    QTest::keyClick(window.txtRomId, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.txtRomId->text(), QStringLiteral("AXY"));
    QCOMPARE(window.txtRomId->cursorPosition(), 3);

    // Full-width kana become half-width only in the title: in the codes they
    // have no byte.
    QGuiApplication::clipboard()->setText(QString::fromUtf16(u"\u30AC\u304B"));
    QTest::keyClick(window.txtRomId, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.txtRomId->text(), QStringLiteral("AXY"));

    // Characters with a byte go in; upper case only where the capital has one too.
    window.txtRomId->clear();
    typeText(window.txtRomId, QString::fromUtf16(u"\u00FF\u00E4\u0191\uFF71"));
    QCOMPARE(window.txtRomId->text(), QString::fromUtf16(u"\u0178\u00E4\uFF71"));
}

void TestEdit::mixedPasteFillsTheBox_data()
{
    QTest::addColumn<bool>("romIdBox");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caretAfter");
    QTest::addColumn<QString>("maker");

    // The characters without a byte go first; only then is the rest cut to the box.
    const QString kanji = QString::fromUtf16(u"\u6F22");
    QTest::newRow("ROM ID, empty") << true << QString() << 0 << QStringLiteral("ab") + kanji + QStringLiteral("cdef")
                                   << QStringLiteral("ABCD") << 4 << QString();
    QTest::newRow("ROM ID, between two") << true << QStringLiteral("AB") << 1 << kanji + QStringLiteral("xyz")
                                         << QStringLiteral("AXYB") << 3 << QString();
    QTest::newRow("manufacturer") << false << QString() << 0 << kanji + QStringLiteral("eb") << QStringLiteral("EB")
                                  << 2 << QStringLiteral("Atlus");
    QTest::newRow("manufacturer, full") << false << QStringLiteral("01") << 2 << kanji + QStringLiteral("8")
                                        << QStringLiteral("01") << 2 << QStringLiteral("Nintendo");
}

void TestEdit::mixedPasteFillsTheBox()
{
    QFETCH(bool, romIdBox);
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(int, caretAfter);
    QFETCH(QString, maker);

    MainWindowFixture f;
    openBlank(f);
    frmMain &window = *f.window;
    QLineEdit *box = romIdBox ? window.txtRomId : window.txtManufacturer;
    box->setText(before);
    box->setCursorPosition(caret);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), after);
    QCOMPARE(box->cursorPosition(), caretAfter);
    QCOMPARE(window.cmbManufacturer->currentText(), maker);
}

void TestEdit::menuShortcutsWinInTheBoxes()
{
    MainWindowFixture f;
    openBlank(f);
    frmMain &window = *f.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.txtRomId->setFocus();
    QTRY_VERIFY(window.txtRomId->hasFocus());
    window.txtRomId->setText(QStringLiteral("AB"));
    f.dialogs.requests.clear();

    // Ctrl+A is Save ROM As, not "select all".
    QTest::keyClick(window.txtRomId, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(f.dialogs.requests[0].kind, DialogRequest::Save);
    QVERIFY(!window.txtRomId->hasSelectedText());
}

void TestEdit::titleReading_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("reading");
    QTest::newRow("plain") << QStringLiteral("ABC") << QStringLiteral("ABC");
    QTest::newRow("lower case") << QStringLiteral("abc") << QStringLiteral("Abc");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("katakana") << QString::fromUtf16(u"\uFF79\uFF9E\uFF70\uFF91") << QStringLiteral("Ge-mu");
}

void TestEdit::titleReading()
{
    QFETCH(QString, title);
    QFETCH(QString, reading);

    MainWindowFixture f;
    openBlank(f);
    frmMain &window = *f.window;
    window.setTitle(title);
    QCOMPARE(window.lblTitle->text(), title);
    QCOMPARE(window.title(), title);
    QCOMPARE(window.lblTitle->toolTip(), reading);
    // A title other than the loaded "ABC" is an edit: the mark follows the caption.
    const QString mark = title == QStringLiteral("ABC") ? QString() : QStringLiteral("[*]");
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [") + reading + QStringLiteral("]") + mark);
}

void TestEdit::titleIsShownAsItIs()
{
    MainWindowFixture f;
    openBlank(f);
    frmMain &window = *f.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setTitle(QStringLiteral("<b>HI</b> & <i>"));
    QCOMPARE(window.lblTitle->toolTip(), QStringLiteral("<b>HI</b> & <i>"));

    const QPoint inside = window.lblTitle->rect().center();
    QHelpEvent help(QEvent::ToolTip, inside, window.lblTitle->mapToGlobal(inside));
    QCoreApplication::sendEvent(window.lblTitle, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;HI&lt;/b&gt; &amp; &lt;i&gt;")));
    QToolTip::hideText();

    // Nor is "[*]" the window's "modified" mark: the title bar shows the reading
    // as it is, and the one mark of the edit after it.
    window.setTitle(QStringLiteral("A[*]B"));
    QCOMPARE(window.windowHandle()->title(), QStringLiteral("Tamaro Header - [A[*]B]*"));
    window.setTitle(QStringLiteral("*]"));
    QCOMPARE(window.windowHandle()->title(), QStringLiteral("Tamaro Header - [*]]*"));
    window.setTitle(QStringLiteral("A[*"));
    QCOMPARE(window.windowHandle()->title(), QStringLiteral("Tamaro Header - [A[*]*"));
    window.setTitle(QStringLiteral("ABC"));
    QCOMPARE(window.windowHandle()->title(), QStringLiteral("Tamaro Header - [ABC]"));
}

void TestEdit::lineBreaksInTheTitleKeepOneLine()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QByteArray bytes = MainWindowFixture::romBytes(0x1000, "AB\rCD\nEF\r\n");
    const QString file = f.writeFile(QStringLiteral("breaks.vb"), bytes);
    f.openThroughMenu(file);

    // The program keeps the bytes' own characters...
    const QString title = QStringLiteral("AB\rCD\nEF\r\n");
    QCOMPARE(window.title(), title);
    // ...while the label shows a symbol in each break's place, one for each
    // kind of break, that its font can draw; the rest as it is.
    const QString shown = window.lblTitle->text();
    QCOMPARE(shown.size(), title.size());
    const QChar returnSymbol = shown[2];
    const QChar feedSymbol = shown[5];
    QString expected = title;
    expected[2] = expected[8] = returnSymbol;
    expected[5] = expected[9] = feedSymbol;
    QCOMPARE(shown, expected);
    QVERIFY(returnSymbol != feedSymbol);
    for (QChar symbol : {returnSymbol, feedSymbol}) {
        QVERIFY(symbol.isPrint() && !symbol.isSpace());
        QVERIFY(QFontMetrics(window.lblTitle->font()).inFontUcs4(symbol.unicode()));
    }
    // One line, as a title without breaks.
    window.setTitle(QStringLiteral("ABCDEF"));
    const int oneLine = window.lblTitle->sizeHint().height();
    window.setTitle(title);
    QCOMPARE(window.lblTitle->sizeHint().height(), oneLine);

    // Saving writes the very bytes that were read.
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    QVERIFY(f.dialogs.messages().size() == 1);
    QCOMPARE(MainWindowFixture::readFile(file), bytes);
}

void TestEdit::listsOpenAsShortScrollingLists()
{
    MainWindowFixture f;
    openBlank(f);
    frmMain &window = *f.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.cmbVersion->setCurrentIndex(200);

    for (QComboBox *list : {window.cmbVersion, window.cmbManufacturer}) {
        list->showPopup();
        QAbstractItemView *view = list->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        // No taller than the usual number of rows, with a scroll bar for the rest.
        const int rows = list->maxVisibleItems();
        QVERIFY(rows < list->count());
        const int rowHeight = view->sizeHintForRow(0);
        QVERIFY2(view->viewport()->height() <= rows * rowHeight,
                 qPrintable(QStringLiteral("%1 > %2 rows").arg(view->viewport()->height()).arg(rows)));
        QVERIFY(view->window()->height() < list->screen()->availableGeometry().height() / 2);
        QVERIFY(view->verticalScrollBar()->isVisible());
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
        // The chosen entry is in sight.
        if (list->currentIndex() >= 0) {
            const QRect current = view->visualRect(view->model()->index(list->currentIndex(), 0));
            QVERIFY(view->viewport()->rect().contains(current));
        }
        list->hidePopup();
        QTRY_VERIFY(!view->isVisible());
    }
    // Choosing from the scrolled list still chooses.
    choose(window.cmbVersion, 201);
    QCOMPARE(window.cmbVersion->currentText(), QStringLiteral("1.201"));
}

void TestEdit::unsavedEditsShowInTheCaption()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    // Codes in lower case show in upper case: the window's doing, not an edit.
    const QString file = f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000, "GAME", "eb", "vxb"));
    f.openThroughMenu(file);
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("EB"));
    QVERIFY(!window.isWindowModified());
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [GAME]"));

    // Each field is an edit until it is back as loaded; a trailing space writes
    // the same bytes and is none.
    const auto edited = [&window](const std::function<void()> &edit, bool expected) {
        edit();
        QCOMPARE(window.isWindowModified(), expected);
        QCOMPARE(window.windowTitle(), expected ? QStringLiteral("Tamaro Header - [GAME][*]")
                                                : QStringLiteral("Tamaro Header - [GAME]"));
    };
    edited([&] { QTest::keyClick(window.txtRomId, Qt::Key_Backspace); }, true);
    edited([&] { QTest::keyClicks(window.txtRomId, QStringLiteral("b")); }, false);
    edited([&] { QTest::keyClicks(window.txtRomId, QStringLiteral(" ")); }, false);
    edited([&] { window.cmbVersion->setCurrentIndex(3); }, true);
    edited([&] { window.cmbVersion->setCurrentIndex(0); }, false);
    edited([&] { window.cmbManufacturer->setCurrentIndex(0); }, true);
    edited([&] { window.txtManufacturer->setText(QStringLiteral("EB")); }, false);
    window.setTitle(QStringLiteral("GAME2"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [GAME2][*]"));

    // A save makes the fields the new unedited state.
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [GAME2]"));
    QVERIFY(!window.isWindowModified());
    window.setTitle(QStringLiteral("GAME"));
    QVERIFY(window.isWindowModified());

    // Close ROM asks its own question only, and leaves no edits behind.
    f.dialogs.requests.clear();
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileClose->trigger();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().at(0).text, QStringLiteral("Are you sure you want to close this ROM?"));
    QVERIFY(!window.isWindowModified());
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [No ROM Loaded]"));
}

void TestEdit::selectAllStaysInEveryBoxMenu()
{
    MainWindowFixture f;
    // Developer mode: the checksum boxes too.
    f.environment.commandLine = QStringLiteral("-d");
    frmMain &window = f.start();
    f.openThroughMenu(f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000, "GAME", "01", "VXBE")));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const auto text = [](QWidget *box) {
        if (auto *line = qobject_cast<QLineEdit *>(box))
            return line->text();
        return static_cast<QPlainTextEdit *>(box)->toPlainText();
    };
    const auto selected = [](QWidget *box) {
        if (auto *line = qobject_cast<QLineEdit *>(box))
            return line->selectedText();
        // A plain text box gives its line breaks as paragraph separators.
        return static_cast<QPlainTextEdit *>(box)->textCursor().selectedText().replace(QChar::ParagraphSeparator,
                                                                                      QLatin1Char('\n'));
    };
    for (QWidget *box : std::initializer_list<QWidget *>{window.txtManufacturer, window.txtRomId, window.txtIdentify1,
                                                          window.txtIdentify2, window.txtHeader}) {
        // Back from the last box's menu.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTRY_VERIFY2(box->hasFocus(), qPrintable(box->objectName()));
        QVERIFY2(!text(box).isEmpty(), qPrintable(box->objectName()));

        // Ctrl+A is Save ROM As here too, and selects nothing.
        f.dialogs.requests.clear();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.dialogs.requests.size(), 1);
        QCOMPARE(f.dialogs.requests[0].kind, DialogRequest::Save);
        QVERIFY2(selected(box).isEmpty(), qPrintable(box->objectName()));

        // The menu's Select All selects the whole text, and shows no key.
        const QString item = chooseSelectAll(box);
        QVERIFY2(!item.isEmpty(), qPrintable(box->objectName()));
        QVERIFY2(!item.contains(QLatin1Char('\t')), qPrintable(item));
        QCOMPARE(selected(box), text(box));
    }
}

QTEST_MAIN(TestEdit)
#include "test_frmMain_edit.moc"
