// Developer mode, the checksum panel, the title editor, help and About, driven
// through the real main window.
#include "MainWindowFixture.h"
#include "WidgetTestSupport.h"

#include "HeaderCharset.h"
#include "frmHelp.h"
#include "frmJapaneseIme.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// The identification checksum worked out plainly: blocks of 0x80000 reads,
// a short block read round from its own start, the 32 header bytes skipped
// when asked, the first eight non-zero block sums added.
QString referenceChecksum(const QByteArray &image, bool withHeader)
{
    // The sum wraps at 32 bits. Each block always makes 0x80000 reads: a block shorter than that
    // is read round from its own start, so a 0x10000-byte tail is read eight times over. The
    // header is the 32 bytes at headerOffset(length).
    const qint64 length = image.size();
    const qint64 header = tamaro_test::headerOffset(length);
    quint32 total = 0;
    int counted = 0;
    for (qint64 start = 0; start < length; start += 0x80000) {
        const qint64 inside = qMin<qint64>(0x80000, length - start);
        quint32 sum = 0;
        for (qint64 k = 0; k < 0x80000; ++k) {
            const qint64 offset = start + k % inside;
            // Skipping tests each offset against the header range, so a header byte read several
            // times round a short block is left out each time.
            if (withHeader || offset < header || offset >= header + 32)
                sum += uint8_t(image[offset]);
        }
        // A block whose sum is zero adds nothing and does not count toward the eight. Once eight
        // have counted, later blocks are ignored.
        if (sum != 0 && counted < 8) {
            total += sum;
            ++counted;
        }
    }
    // The result is eight upper-case hex digits, zero-padded, so 0x100000 reads "00100000".
    return QStringLiteral("%1").arg(total, 8, 16, QLatin1Char('0')).toUpper();
}

// A snapshot of the three panel texts, compared as a whole so that a test can match a complete
// expected state at once.
struct PanelState
{
    QString withHeader, withoutHeader, snippet;
    bool operator==(const PanelState &other) const
    {
        return withHeader == other.withHeader && withoutHeader == other.withoutHeader && snippet == other.snippet;
    }
};

// The snippet box shows each "\r\n" of the snippet as one line break.
PanelState panel(const frmMain &window)
{
    return {window.txtIdentify1->text(), window.txtIdentify2->text(),
            window.txtHeader->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"))};
}

// The seven panel controls that every check of visibility, enabling and placement walks together.
QList<QWidget *> panelControls(const frmMain &window)
{
    return {window.cmdChecksum,  window.fraIdentify,  window.lblIdentify1, window.txtIdentify1,
            window.lblIdentify2, window.txtIdentify2, window.txtHeader};
}

// The text that each panel box shows while its value is still being worked out.
const QString identifying = QStringLiteral("Identifying ROM...");

} // namespace

class TestDeveloperMode : public QObject
{
    Q_OBJECT

private slots:
    void referenceChecksumKnownAnswers();
    void switchShapesTheWindow_data();
    void switchShapesTheWindow();
    void panelFollowsOpenRecalculateAndClose();
    void recalculationShowsEachStep();
    void closingDuringRecalculationEndsIt_data();
    void closingDuringRecalculationEndsIt();
    void panelStaysEmptyWithoutTheSwitch();
    void titleEditorOkStoresTheTitle();
    void titleEditorCancelKeepsTheTitle();
    void f1ShowsHelpModally();
    void ctrlF1ShowsAbout();
};

void TestDeveloperMode::referenceChecksumKnownAnswers()
{
    // The reference itself against known answers before it judges the window.
    const QByteArray twos(0x300, char(0x02));
    // One block of 0x300 twos read round 0x80000 times gives 2 × 0x80000 = 0x100000.
    QCOMPARE(referenceChecksum(twos, true), QStringLiteral("00100000"));
    QCOMPARE(referenceChecksum(twos, false), QStringLiteral("000F5540"));
    const QByteArray ones(0x90000, char(0x01));
    // Two blocks of ones: the full block sums to 0x80000, and the 0x10000 tail read eight times
    // round also sums to 0x80000. Dropping the header takes 32 × 8 = 0x100 off, because it sits in
    // the tail, giving 000FFF00.
    QCOMPARE(referenceChecksum(ones, true), QStringLiteral("00100000"));
    QCOMPARE(referenceChecksum(ones, false), QStringLiteral("000FFF00"));
}

void TestDeveloperMode::switchShapesTheWindow_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("developer");
    // The rows show that a dash followed by D in either case switches developer mode on, whatever
    // follows. A leading slash or a bare letter leaves it off.
    QTest::newRow("none") << QString() << false;
    QTest::newRow("-D") << QStringLiteral("-D") << true;
    QTest::newRow("-d") << QStringLiteral("-d") << true;
    QTest::newRow("-Dx") << QStringLiteral("-Dx") << true;
    QTest::newRow("-debug") << QStringLiteral("-debug") << true;
    QTest::newRow("/D") << QStringLiteral("/D") << false;
    QTest::newRow("D") << QStringLiteral("D") << false;
}

void TestDeveloperMode::switchShapesTheWindow()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, developer);
    MainWindowFixture f;
    f.environment.commandLine = commandLine;
    frmMain &window = f.start();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // With the switch the panel has the design's 4560 twips under the menu bar,
    // and every control of it shows whole; without it the window is 3420 twips
    // high, ends above the panel, and nothing of the panel can be seen.
    QCOMPARE(window.height(), developer ? 304 + window.menuBar()->height() : 228);
    // The size is fixed: minimum and maximum match, so the user cannot stretch the window to
    // uncover the panel.
    QCOMPARE(window.width(), 256);
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.cmdChecksum->text(), QStringLiteral("Recalculate Checksum..."));

    const QRect inside = window.rect();
    for (QWidget *control : panelControls(window)) {
        const QRect place(control->mapTo(&window, QPoint()), control->size());
        // Controls are hidden, not only disabled, without the switch. With it they are visible but
        // disabled until an image is open.
        QCOMPARE(control->isVisibleTo(&window), developer);
        if (developer)
            QVERIFY2(inside.contains(place), qPrintable(control->objectName()));
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    }
    QCOMPARE(panel(window), (PanelState{}));
}

void TestDeveloperMode::panelFollowsOpenRecalculateAndClose()
{
    MainWindowFixture f;
    f.environment.commandLine = QStringLiteral("-d");
    frmMain &window = f.start();
    // The title holds a double quote, so the snippet's first line has to write it as Chr(34). The
    // trailing comment keeps the raw title.
    const QByteArray image = MainWindowFixture::romBytes(0x300, "AB\"C", "0", "VXBE", 3);
    f.openThroughMenu(f.writeFile(QStringLiteral("game.vb"), image));

    for (QWidget *control : panelControls(window))
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    const QString withHeader = referenceChecksum(image, true);
    const QString withoutHeader = referenceChecksum(image, false);
    // The second snippet line pads the title to 20 characters with spaces and appends five zero
    // bytes.
    const QString line2 =
        QStringLiteral("IdentifyHeader = IdentifyHeader & String(20 - Len(IdentifyHeader), 32) & String(5, 0)");
    // Later lines pad the manufacturer code "0" to two characters and give the version as a Chr of
    // its number.
    QCOMPARE(panel(window), (PanelState{withHeader, withoutHeader,
                                        QStringLiteral("IdentifyHeader = \"AB\" & Chr(34) & \"C\" 'AB\"C\r\n") + line2
                                            + QStringLiteral("\r\nIdentifyHeader = IdentifyHeader & \"0 \""
                                                             "\r\nIdentifyHeader = IdentifyHeader & \"VXBE\""
                                                             "\r\nIdentifyHeader = IdentifyHeader & Chr(3)")}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [AB\"C]"));

    // Edits and saves leave the panel alone.
    const PanelState opened = panel(window);
    // Neither a typed manufacturer code nor a picked version touches the panel; only the button or
    // a load refills it.
    window.txtManufacturer->setText(QStringLiteral("18"));
    window.cmbVersion->setCurrentIndex(255);
    QCOMPARE(panel(window), opened);
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    // The single box is the save confirmation answered Yes above.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(panel(window), opened);

    // The button recalculates over the image in memory, which the save has
    // just rewritten, and builds the snippet from the fields.
    QByteArray saved = image;
    // The save writes the manufacturer code at header offsets 25 and 26 and the version at offset
    // 31.
    saved[tamaro_test::headerOffset(0x300) + 25] = '1';
    saved[tamaro_test::headerOffset(0x300) + 26] = '8';
    saved[tamaro_test::headerOffset(0x300) + 31] = char(255);
    // The file on disk must match the expected bytes before they are used as the reference for the
    // new checksum.
    QCOMPARE(MainWindowFixture::readFile(f.path(QStringLiteral("game.vb"))), saved);
    window.txtRomId->setText(QStringLiteral("V"));
    QTest::mouseClick(window.cmdChecksum, Qt::LeftButton);
    const QStringList lines = panel(window).snippet.split(QStringLiteral("\r\n"));
    QCOMPARE(window.txtIdentify1->text(), referenceChecksum(saved, true));
    // Every changed byte lies inside the 32 skipped header bytes, so the checksum without the
    // header keeps its value from opening.
    QCOMPARE(window.txtIdentify2->text(), withoutHeader);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[2], QStringLiteral("IdentifyHeader = IdentifyHeader & \"18\""));
    // A one-letter code is padded with spaces to four characters.
    QCOMPARE(lines[3], QStringLiteral("IdentifyHeader = IdentifyHeader & \"V   \""));
    QCOMPARE(lines[4], QStringLiteral("IdentifyHeader = IdentifyHeader & Chr(255)"));

    // A double quote in a code is written as Chr(34), after the box has raised
    // the code to upper case, so the line still parses.
    window.txtRomId->setText(QStringLiteral("v\""));
    QTest::mouseClick(window.cmdChecksum, Qt::LeftButton);
    QCOMPARE(panel(window).snippet.split(QStringLiteral("\r\n")).value(3),
             QStringLiteral("IdentifyHeader = IdentifyHeader & \"V\" & Chr(34) & \"  \""));

    // Closing empties and disables it again.
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    // Closing asks first, and the queued Yes lets it go ahead.
    window.mnuFileClose->trigger();
    for (QWidget *control : panelControls(window))
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QCOMPARE(panel(window), (PanelState{}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [No ROM Loaded]"));

    // So does a failed load.
    f.openThroughMenu(f.writeFile(QStringLiteral("again.vb"), image));
    QVERIFY(window.txtIdentify1->isEnabled());
    // A 100-byte file fails to load. It must clear the panel that the good load before it had
    // filled.
    f.openThroughMenu(f.writeFile(QStringLiteral("short.vb"), QByteArray(100, 'x')));
    QVERIFY(!window.txtHeader->isEnabled());
    QCOMPARE(panel(window), (PanelState{}));
}

void TestDeveloperMode::recalculationShowsEachStep()
{
    MainWindowFixture f;
    f.environment.commandLine = QStringLiteral("-D");
    frmMain &window = f.start();
    // 0x90000 bytes make two blocks, so the recalculation runs long enough for the watcher to see
    // each step.
    const QByteArray image = MainWindowFixture::romBytes(0x90000, "\xB9\xDE\xB0\xD1");
    f.openThroughMenu(f.writeFile(QStringLiteral("kana.vb"), image));
    const PanelState filled = panel(window);

    // A timer that fires at every pass of the event loop sees what the window
    // would paint between the steps.
    QList<PanelState> seen;
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, this, [&] {
        // Only a change of state is recorded, so repeated timer passes over the same display add
        // nothing.
        if (seen.isEmpty() || !(seen.last() == panel(window)))
            seen.append(panel(window));
    });
    watcher.start();
    QTest::mouseClick(window.cmdChecksum, Qt::LeftButton);
    watcher.stop();

    // Both boxes and the snippet first all show the waiting text. Then the first checksum appears,
    // then the second, and the snippet last.
    const QList<PanelState> expected = {
        {identifying, identifying, identifying},
        {filled.withHeader, identifying, identifying},
        {filled.withHeader, filled.withoutHeader, identifying},
    };
    // The last pass may already show the finished panel.
    if (seen.size() == 4 && seen.last() == filled)
        seen.removeLast();
    QCOMPARE(seen.size(), 3);
    for (int step = 0; step < 3; ++step)
        QVERIFY2(seen[step] == expected[step], qPrintable(QString::number(step)));
    QCOMPARE(panel(window), filled);
    QCOMPARE(filled.withHeader, referenceChecksum(image, true));
    // Non-ASCII title bytes are written as Chr of their byte values after an empty quoted string.
    QVERIFY(filled.snippet.startsWith(
        QStringLiteral("IdentifyHeader = \"\" & Chr(185) & Chr(222) & Chr(176) & Chr(209) '")));
}

void TestDeveloperMode::closingDuringRecalculationEndsIt_data()
{
    QTest::addColumn<bool>("duringLoad");
    QTest::newRow("button") << false;
    QTest::newRow("load") << true;
}

void TestDeveloperMode::closingDuringRecalculationEndsIt()
{
    QFETCH(bool, duringLoad);
    MainWindowFixture f;
    f.environment.commandLine = QStringLiteral("-d");
    frmMain &window = f.start();
    const QString game = f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x300));

    // Queued input closes the image while the first checksum is due: what
    // follows must not fill the emptied panel with the old image and the
    // emptied fields, nor give the caption a title again.
    for (int pass = 1; pass <= 3; ++pass) {
        // In button mode the previous pass has closed the image, so it is opened again first. In
        // load mode the open happens inside the timed run, so the close can land during the load's
        // own recalculation.
        if (!duringLoad && !window.mnuFileClose->isEnabled())
            f.openThroughMenu(game);
        int seen = 0;
        QTimer closer;
        closer.setInterval(0);
        connect(&closer, &QTimer::timeout, this, [&] {
            // Pass n closes on the nth event-loop pass, so the three passes close at three
            // successive points of the recalculation.
            if (++seen == pass) {
                f.dialogs.answers.enqueue(QMessageBox::Yes);
                window.mnuFileClose->trigger();
            }
        });
        closer.start();
        if (duringLoad)
            f.openThroughMenu(game);
        else
            QTest::mouseClick(window.cmdChecksum, Qt::LeftButton);
        closer.stop();

        QVERIFY2(!window.mnuFileClose->isEnabled(), qPrintable(QString::number(pass)));
        QCOMPARE(panel(window), (PanelState{}));
        QVERIFY(!window.txtHeader->isEnabled());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [No ROM Loaded]"));
    }
    // The only boxes shown are the close questions. An error box or a stray question from the
    // ended recalculation would fail here.
    for (const DialogRequest &box : f.dialogs.messages())
        QCOMPARE(box.title, QStringLiteral("Close ROM?"));
}

void TestDeveloperMode::panelStaysEmptyWithoutTheSwitch()
{
    MainWindowFixture f;
    // "/D" is not the switch, so even with an image loaded the panel stays disabled, empty and
    // hidden.
    f.environment.commandLine = QStringLiteral("/D");
    frmMain &window = f.start();
    f.openThroughMenu(f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x300)));
    QVERIFY(window.mnuFileClose->isEnabled());
    for (QWidget *control : panelControls(window))
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QCOMPARE(panel(window), (PanelState{}));
    QVERIFY(!window.cmdChecksum->isVisibleTo(&window));
}

void TestDeveloperMode::titleEditorOkStoresTheTitle()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    f.openThroughMenu(f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x300, "ABC")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    whileModal([&] { QTest::mouseClick(window.cmdJapaneseIme, Qt::LeftButton); },
               [&](QWidget *modal) {
                   auto *editor = qobject_cast<frmJapaneseIme *>(modal);
                   QVERIFY(editor);
                   QCOMPARE(editor->RomTitle(), QStringLiteral("ABC"));
                   editor->txtRomTitle->clear();
                   // These four katakana buttons build the new title, typed into the emptied title
                   // box.
                   for (int index : {8, 61, 55, 32})
                       QTest::mouseClick(editor->cmdKatakana[index], Qt::LeftButton);
                   QTest::mouseClick(editor->cmdOK, Qt::LeftButton);
               });
    QCOMPARE(window.lblTitle->text(), kana("\xB9\xDE\xB0\xD1"));
    // The caption carries the same text as the tool tip, followed by the unsaved-edit mark.
    QCOMPARE(window.lblTitle->toolTip(), QStringLiteral("Ge-mu"));
    // An edited title: the caption carries the mark of unsaved edits.
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [Ge-mu][*]"));

    // The dialog opens on the stored title; OK on it changes nothing.
    whileModal([&] { QTest::mouseClick(window.cmdJapaneseIme, Qt::LeftButton); },
               [&](QWidget *modal) {
                   auto *editor = qobject_cast<frmJapaneseIme *>(modal);
                   QCOMPARE(editor->RomTitle(), kana("\xB9\xDE\xB0\xD1"));
                   QTest::mouseClick(editor->cmdOK, Qt::LeftButton);
               });
    QCOMPARE(window.lblTitle->text(), kana("\xB9\xDE\xB0\xD1"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [Ge-mu][*]"));

    // An empty title is stored too.
    whileModal([&] { QTest::mouseClick(window.cmdJapaneseIme, Qt::LeftButton); },
               [&](QWidget *modal) {
                   auto *editor = qobject_cast<frmJapaneseIme *>(modal);
                   editor->txtRomTitle->clear();
                   QTest::mouseClick(editor->cmdOK, Qt::LeftButton);
               });
    QCOMPARE(window.lblTitle->text(), QString());
    // The empty title leaves empty brackets in the caption, still with the mark.
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [][*]"));
}

void TestDeveloperMode::titleEditorCancelKeepsTheTitle()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    f.openThroughMenu(f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x300, "zelda")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString caption = window.windowTitle();
    const QString toolTip = window.lblTitle->toolTip();

    for (bool closeButton : {false, true}) {
        whileModal([&] { QTest::mouseClick(window.cmdJapaneseIme, Qt::LeftButton); },
                   [&](QWidget *modal) {
                       auto *editor = qobject_cast<frmJapaneseIme *>(modal);
                       QVERIFY(editor);
                       // One katakana button appends to the existing title, so the editor holds an
                       // edit that must then be discarded.
                       QTest::mouseClick(editor->cmdKatakana[0], Qt::LeftButton);
                       QCOMPARE(editor->RomTitle(), kana("zelda\xB1"));
                       if (closeButton)
                           editor->close();
                       else
                           QTest::mouseClick(editor->cmdCancel, Qt::LeftButton);
                   });
        QCOMPARE(window.lblTitle->text(), QStringLiteral("zelda"));
        QCOMPARE(window.lblTitle->toolTip(), toolTip);
        QCOMPARE(window.windowTitle(), caption);
    }

    // The next opening shows the title, not the discarded edits.
    whileModal([&] { QTest::mouseClick(window.cmdJapaneseIme, Qt::LeftButton); },
               [&](QWidget *modal) {
                   QCOMPARE(qobject_cast<frmJapaneseIme *>(modal)->RomTitle(), QStringLiteral("zelda"));
               });
}

void TestDeveloperMode::f1ShowsHelpModally()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    window.show();

    // With and without an image.
    for (bool loaded : {false, true}) {
        if (loaded)
            f.openThroughMenu(f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x300)));
        // Keys go to the active window; a closed dialog leaves none on this platform.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        whileModal([&] { QTest::keyClick(&window, Qt::Key_F1); },
                   [&](QWidget *modal) {
                       auto *help = qobject_cast<frmHelp *>(modal);
                       QVERIFY(help);
                       QVERIFY(help->isModal());
                       // The 21st line of the help text is checked, in both states, to show that
                       // the full help text is loaded.
                       QCOMPARE(help->txtHelp->toPlainText().split(QLatin1Char('\n')).value(20),
                                QStringLiteral("Version numbers can only be between 1.0 and 1.255."));
                   });
    }
    // Help is a modal dialog of its own, not a message box, so the recorder sees nothing.
    QVERIFY(f.dialogs.messages().isEmpty());
}

void TestDeveloperMode::ctrlF1ShowsAbout()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Unlike F1, Ctrl+F1 shows a message box, which the fixture records instead of showing.
    QTest::keyClick(&window, Qt::Key_F1, Qt::ControlModifier);

    const QList<DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("About Tamaro Header..."));
    QCOMPARE(boxes[0].text, aboutText());
    // Six parts when split on '\r' means the About text has five carriage returns.
    QCOMPARE(boxes[0].text.split(QLatin1Char('\r')).size(), 6);
    QCOMPARE(boxes[0].icon, QMessageBox::Information);
    QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

QTEST_MAIN(TestDeveloperMode)
#include "test_frmMain_devmode.moc"
