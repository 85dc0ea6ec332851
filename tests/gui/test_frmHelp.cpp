/*
 * Checks the help window and the about text against fixed expectations. The help string must have
 * an exact size and 21 CRLF-separated lines. The window is fixed-size, with a read-only monospace
 * box that always has a vertical bar and shows that string one block per line. Scrolling to the
 * end must bring the last line fully into view, and the about text must be six CR-separated lines.
 * Each slot builds its own window, so no state passes from one test to the next.
 */
#include "frmHelp.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

class TestFrmHelp : public QObject
{
    Q_OBJECT

private slots:
    void helpTextHasItsTwentyOneLines();
    void windowShowsTheWholeTextReadOnly();
    void scrollingReachesTheLastLine();
    void aboutTextHasSixLinesSeparatedByCarriageReturns();
};

void TestFrmHelp::helpTextHasItsTwentyOneLines()
{
    const QString text = frmHelp::HelpText();
    // The count 1934 includes every CRLF pair, so any change to a help line must change this
    // number with it.
    QCOMPARE(text.size(), 1934);
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Splitting on the trailing CRLF leaves one empty last piece; taking it off first means the
    // count of 21 covers only real lines.
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 21);
    // A lone CR or LF still inside a piece would mean a line ending the CRLF split did not catch;
    // the failing line is printed.
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), qPrintable(line));
    QCOMPARE(lines[0], QStringLiteral("Tamaro Header:"));
    QCOMPARE(lines[1], QString(14, QLatin1Char('=')));
    for (const int empty : {4, 6, 10, 15, 18})
        QCOMPARE(lines[empty], QString());
    QCOMPARE(lines[17], QStringLiteral("A ROM ID can only be a maximum of 4 charcters long."));
    QCOMPARE(lines[20], QStringLiteral("Version numbers can only be between 1.0 and 1.255."));
}

void TestFrmHelp::windowShowsTheWholeTextReadOnly()
{
    frmHelp help;
    QCOMPARE(help.windowTitle(), QStringLiteral("Tamaro Header Help"));
    QCOMPARE(help.size(), QSize(392, 400));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(help.minimumSize(), help.maximumSize());
    QVERIFY(!(help.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(help.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!help.windowIcon().isNull());

    QPlainTextEdit *txtHelp = help.findChild<QPlainTextEdit *>(QStringLiteral("txtHelp"));
    QVERIFY(txtHelp);
    QCOMPARE(txtHelp->geometry(), QRect(8, 8, 377, 385));
    QVERIFY(help.rect().contains(txtHelp->geometry()));
    QCOMPARE(txtHelp->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(txtHelp->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The window shows the lines of the help text, one block per line.
    const QString shown = txtHelp->toPlainText();
    // QPlainTextEdit returns its blocks joined by LF, so splitting the shown text on LF and the
    // source on CRLF must give the same list, including the empty last block that the trailing
    // CRLF makes.
    QCOMPARE(shown.split(QLatin1Char('\n')), frmHelp::HelpText().split(QStringLiteral("\r\n")));

    const QFontInfo font(txtHelp->font());
    QVERIFY(font.fixedPitch());
    QCOMPARE(txtHelp->font().pointSizeF(), 8.25);
    // The family is checked only where it is installed; elsewhere only the fixed-pitch check above
    // applies to whatever font is chosen.
    if (QFontDatabase::hasFamily(QStringLiteral("Courier New")))
        QCOMPARE(font.family(), QStringLiteral("Courier New"));

    // Selectable and copyable, but typing, deleting and pasting change nothing.
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    txtHelp->setFocus();
    QTest::keyClick(txtHelp, Qt::Key_A, Qt::ControlModifier);
    // A selection as long as the whole text means Ctrl+A worked, so the typing, Delete and paste
    // that follow act on a full selection that a writable box would replace.
    QCOMPARE(txtHelp->textCursor().selectedText().size(), shown.size());
    QTest::keyClicks(txtHelp, QStringLiteral("xyz"));
    QTest::keyClick(txtHelp, Qt::Key_Delete);
    QTest::keyClick(txtHelp, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(txtHelp->toPlainText(), shown);
}

void TestFrmHelp::scrollingReachesTheLastLine()
{
    frmHelp help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QPlainTextEdit *txtHelp = help.txtHelp;
    QScrollBar *bar = txtHelp->verticalScrollBar();
    // A maximum above zero proves the text is taller than the box, so the scroll check below has
    // something to test.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());

    // Block 20 is the 21st line, the last with text; the empty block after it is not checked.
    const QTextBlock last = txtHelp->document()->findBlockByNumber(20);
    QCOMPARE(last.text(), QStringLiteral("Version numbers can only be between 1.0 and 1.255."));
    // With the bar at its end the last line lies wholly inside the visible area.
    const QRect where = txtHelp->cursorRect(QTextCursor(last));
    QVERIFY2(txtHelp->viewport()->rect().contains(where),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height())));
}

void TestFrmHelp::aboutTextHasSixLinesSeparatedByCarriageReturns()
{
    const QString text = aboutText();
    // The about text separates lines with CR alone, so any LF would be a different separator.
    QVERIFY(!text.contains(QLatin1Char('\n')));
    const QStringList lines = text.split(QLatin1Char('\r'));
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QStringLiteral("Tamaro Header 1.0"));
    for (int credit = 1; credit <= 3; ++credit)
        QVERIFY(!lines[credit].trimmed().isEmpty());
    QCOMPARE(lines[4], QString());
    QCOMPARE(lines[5], QStringLiteral("Allows you to view or edit ROM headers."));
}

QTEST_MAIN(TestFrmHelp)
#include "test_frmHelp.moc"
