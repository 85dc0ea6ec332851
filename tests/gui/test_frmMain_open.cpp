// Opening and closing images: the Open dialog, the Recent Files items, every
// load failure and its box, Close ROM and Quit.
#include "MainWindowFixture.h"

#include "RomLibrary.h"
#include "UnprivilegedSteps.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <unistd.h>

namespace {

// Every file in the folder with its bytes, to show that nothing was created,
// changed or deleted.
QMap<QString, QByteArray> folderContents(const QString &path)
{
    // settings.ini is skipped, so the recent-list writes these tests expect do not count as a
    // change to the folder.
    QMap<QString, QByteArray> contents;
    // Hidden entries count as well; the "." and ".." entries are left out.
    for (const QFileInfo &entry : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.fileName() == QLatin1String("settings.ini"))
            continue;
        // A folder maps to the "<folder>" marker instead of bytes, so a folder that appears or
        // goes away still changes the map.
        contents.insert(entry.fileName(), entry.isDir() ? QByteArray("<folder>") : MainWindowFixture::readFile(entry.filePath()));
    }
    return contents;
}

// Checks the state after a close or a failed load: the "[No ROM Loaded]" caption, Close and the
// saves disabled, and the listed header controls disabled and emptied.
void verifyNoImage(frmMain &window)
{
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [No ROM Loaded]"));
    QVERIFY(!window.mnuFileClose->isEnabled());
    QVERIFY(!window.mnuFileSave->isEnabled());
    QVERIFY(!window.mnuFileSaveAs->isEnabled());
    for (QWidget *control : std::initializer_list<QWidget *>{window.fraMbit, window.lblMbit, window.fraTitle,
                                                             window.lblTitle, window.cmdJapaneseIme,
                                                             window.fraManufacturer, window.cmbManufacturer,
                                                             window.txtManufacturer, window.fraVersion,
                                                             window.cmbVersion, window.fraRomId, window.txtRomId})
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    QCOMPARE(window.lblMbit->text(), QString());
    QCOMPARE(window.lblTitle->text(), QString());
    QCOMPARE(window.lblTitle->toolTip(), QString());
    QCOMPARE(window.txtManufacturer->text(), QString());
    // -1 means no row is chosen, which is not the same as the first row.
    QCOMPARE(window.cmbManufacturer->currentIndex(), -1);
    QCOMPARE(window.cmbVersion->currentIndex(), -1);
    QCOMPARE(window.txtRomId->text(), QString());
}

} // namespace

class TestOpen : public QObject
{
    Q_OBJECT

private slots:
    void openDialogStartsInTheBaseDirectoryWithNoName();
    void headerFields_data();
    void headerFields();
    void wholeSizeTextShows();
    void failures_data();
    void failures();
    void unreadableFile();
    void recentItemsOpenAndForget();
    void pathsWithAmpersandsAndNonAscii();
    void pathsKeepTheirSpaces_data();
    void pathsKeepTheirSpaces();
    void closeAsksAndNoKeepsEverything();
    void quitAsksNothingAndWritesNothing();
    void unsavedEditsAreAskedAbout_data();
    void unsavedEditsAreAskedAbout();
    void brokenLibraryIsReportedAndTheWindowGoesOn();
};

void TestOpen::openDialogStartsInTheBaseDirectoryWithNoName()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QString good = f.writeFile(QStringLiteral("good.vb"), MainWindowFixture::romBytes(0x100000));

    // Ctrl+O opens the dialog; cancelling it changes nothing.
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The key press checks the Ctrl+O shortcut itself, not only the action.
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.dialogs.requests.size(), 1);
    const DialogRequest open = f.dialogs.requests[0];
    QCOMPARE(open.kind, DialogRequest::Open);
    QCOMPARE(open.filter, QStringLiteral("Virtual Boy ROM Image (*.vb);;All Files (*.*)"));
    // The dialog starts in the fixture's base folder with no file name filled in.
    QCOMPARE(open.initialDir, f.dir.path());
    QCOMPARE(open.fileName, QString());
    // Before any image the caption has no brackets, unlike the "[No ROM Loaded]" caption after a
    // close or a failure.
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header"));

    // Once an image is open, a cancelled dialog leaves it loaded, and the name is
    // cleared again before each Open.
    f.openThroughMenu(good);
    QCOMPARE(window.lblFileName->text(), good);
    window.mnuFileOpen->trigger();
    // Three requests: the Ctrl+O dialog, the one openThroughMenu answered with good, and this one,
    // which has no answer queued.
    QCOMPARE(f.dialogs.requests.size(), 3);
    // The name is empty again even though good is loaded.
    QCOMPARE(f.dialogs.requests[2].fileName, QString());
    QCOMPARE(window.lblFileName->text(), good);
    QVERIFY(window.mnuFileSave->isEnabled());
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [SAMPLE GAME]"));
    QVERIFY(f.dialogs.messages().isEmpty());
}

void TestOpen::headerFields_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("maker");
    QTest::addColumn<QByteArray>("romId");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("shownMaker");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("shownRomId");
    QTest::addColumn<QString>("shownVersion");
    QTest::addColumn<QString>("size");

    // 0x100000 bytes is 1048576; at 131072 bytes per MBit that is 8 MBit.
    QTest::newRow("plain") << 0x100000 << QByteArray("SAMPLE GAME") << QByteArray("01") << QByteArray("VXBE") << 0
                           << QStringLiteral("SAMPLE GAME") << QStringLiteral("01") << QStringLiteral("Nintendo")
                           << QStringLiteral("VXBE") << QStringLiteral("1.0")
                           << QStringLiteral("1048576 Bytes  (8 MBit)");
    // The codes are stored in lower case but shown in upper case, which picks "Atlus" for "EB";
    // the title keeps its case.
    QTest::newRow("lower case codes") << 0x200000 << QByteArray("abc") << QByteArray("eb") << QByteArray("vxbe") << 10
                                      << QStringLiteral("abc") << QStringLiteral("EB") << QStringLiteral("Atlus")
                                      << QStringLiteral("VXBE") << QStringLiteral("1.10")
                                      << QStringLiteral("2097152 Bytes  (16 MBit)");
    // A one-letter maker code matches no row, so the list stays empty; the leading spaces of the
    // title and ROM ID are kept; 65536 / 131072 gives 0.5 MBit.
    QTest::newRow("one letter, unknown") << 65536 << QByteArray("  A B") << QByteArray("E") << QByteArray(" V")
                                         << 255 << QStringLiteral("  A B") << QStringLiteral("E") << QString()
                                         << QStringLiteral(" V") << QStringLiteral("1.255")
                                         << QStringLiteral("65536 Bytes  (0.5 MBit)");
    // 545 bytes is the smallest size that loads (544 fails below); 545 / 131072 is
    // 0.00415802001953125, shown with every digit.
    QTest::newRow("smallest image") << 545 << QByteArray("") << QByteArray("") << QByteArray("") << 1 << QString()
                                    << QString() << QString() << QString() << QStringLiteral("1.1")
                                    << QStringLiteral("545 Bytes  (0.00415802001953125 MBit)");
    // Single-byte half-width katakana come back as their half-width Unicode forms, and "&" and
    // "<b>" stay as literal text.
    QTest::newRow("katakana and ampersand") << 0x400000 << QByteArray("\xB9\xDE\xB0\xD1 & <b>") << QByteArray("VB")
                                            << QByteArray("\xB1") << 2
                                            << QString::fromUtf16(u"\uFF79\uFF9E\uFF70\uFF91 & <b>")
                                            << QStringLiteral("VB") << QStringLiteral(" Generic VB Manufacturer ID")
                                            << QString::fromUtf16(u"\uFF71") << QStringLiteral("1.2")
                                            << QStringLiteral("4194304 Bytes  (32 MBit)");
}

void TestOpen::headerFields()
{
    QFETCH(int, length);
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, maker);
    QFETCH(QByteArray, romId);
    QFETCH(int, version);
    QFETCH(QString, shownTitle);
    QFETCH(QString, shownMaker);
    QFETCH(QString, listed);
    QFETCH(QString, shownRomId);
    QFETCH(QString, shownVersion);
    QFETCH(QString, size);

    MainWindowFixture f;
    frmMain &window = f.start();
    // The version is stored as one byte, so the rows keep it between 0 and 255; it is shown after
    // "1.".
    const QByteArray bytes = MainWindowFixture::romBytes(length, title, maker, romId, uint8_t(version));
    const QString file = f.writeFile(QStringLiteral("image.vb"), bytes);
    f.openThroughMenu(file);

    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(window.lblTitle->text(), shownTitle);
    QCOMPARE(window.txtManufacturer->text(), shownMaker);
    QCOMPARE(window.cmbManufacturer->currentText(), listed);
    QCOMPARE(window.txtRomId->text(), shownRomId);
    QCOMPARE(window.cmbVersion->currentText(), shownVersion);
    QCOMPARE(window.lblMbit->text(), size);
    // After a load the caret sits at the end of each code box.
    QCOMPARE(window.txtManufacturer->cursorPosition(), int(shownMaker.size()));
    QCOMPARE(window.txtRomId->cursorPosition(), int(shownRomId.size()));
    QCOMPARE(window.lblFileName->text(), file);
    for (QWidget *control : std::initializer_list<QWidget *>{window.fraMbit, window.lblMbit, window.fraTitle,
                                                             window.lblTitle, window.cmdJapaneseIme,
                                                             window.fraManufacturer, window.cmbManufacturer,
                                                             window.txtManufacturer, window.fraVersion,
                                                             window.cmbVersion, window.fraRomId, window.txtRomId})
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(window.mnuFileClose->isEnabled() && window.mnuFileSave->isEnabled() && window.mnuFileSaveAs->isEnabled());
    // The checksum panel is not this window's business until developer mode fills it.
    QVERIFY(!window.cmdChecksum->isEnabled());

    // The romaji reading in the tool tip and the caption; the file is untouched.
    const QString reading = window.lblTitle->toolTip();
    // The caption is built from the same reading that the tool tip shows.
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [") + reading + QStringLiteral("]"));
    QCOMPARE(MainWindowFixture::readFile(file), bytes);
    // Each load puts its path at the top of the recent list.
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), file);
}

void TestOpen::wholeSizeTextShows()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    // The label's geometry is recorded before any load; each size text must fit inside it.
    const QRect designed = window.lblMbit->geometry();
    const QFont windowFont = window.centralWidget()->font();

    // Long and short texts in turn, in one window: each is drawn whole inside the
    // label's designed place, at the window's font wherever that font fits.
    const struct
    {
        int length;
        const char *text;
    } sizes[] = {
        {131071, "131071 Bytes  (0.999992370605469 MBit)"},
        {65536, "65536 Bytes  (0.5 MBit)"},
        {100000, "100000 Bytes  (0.762939453125 MBit)"},
        {131073, "131073 Bytes  (1.00000762939453 MBit)"},
        {131072, "131072 Bytes  (1 MBit)"},
        {545, "545 Bytes  (0.00415802001953125 MBit)"},
        {1000000, "1000000 Bytes  (7.62939453125 MBit)"},
        {1048576, "1048576 Bytes  (8 MBit)"},
        {2097152, "2097152 Bytes  (16 MBit)"},
        {4194304, "4194304 Bytes  (32 MBit)"},
    };
    for (const auto &size : sizes) {
        const QString text = QString::fromLatin1(size.text);
        f.openThroughMenu(f.writeFile(QStringLiteral("image.vb"), MainWindowFixture::romBytes(size.length)));
        QCOMPARE(window.lblMbit->text(), text);
        // The label never moves or grows; only its font changes to make the text fit.
        QCOMPARE(window.lblMbit->geometry(), designed);
        const qreal room = window.lblMbit->contentsRect().width();
        // The text's width at the label's current font must fit the contents width.
        QVERIFY2(QFontMetricsF(window.lblMbit->font()).horizontalAdvance(text) <= room, size.text);
        // Whenever the window's font fits, the label uses exactly that font; otherwise the shrunk
        // font must stay at 6 points or more.
        if (QFontMetricsF(windowFont).horizontalAdvance(text) <= room)
            QCOMPARE(window.lblMbit->font(), windowFont);
        else
            QVERIFY(window.lblMbit->font().pointSizeF() >= 6);
    }
}

void TestOpen::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents"); // "<none>": no file; "<folder>": a folder
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    // A missing file, a missing folder, an empty file and a folder all give the same text and the
    // title "Invalid filename".
    const QString missing = QStringLiteral("File does not exist.");
    QTest::newRow("missing file") << QStringLiteral("missing.vb") << QByteArray("<none>") << missing
                                  << QStringLiteral("Invalid filename");
    QTest::newRow("missing folder") << QStringLiteral("nowhere/missing.vb") << QByteArray("<none>") << missing
                                    << QStringLiteral("Invalid filename");
    QTest::newRow("empty file") << QStringLiteral("empty.vb") << QByteArray() << missing
                                << QStringLiteral("Invalid filename");
    QTest::newRow("folder") << QStringLiteral("folder.vb") << QByteArray("<folder>") << missing
                            << QStringLiteral("Invalid filename");
    QTest::newRow("100 bytes") << QStringLiteral("small.vb") << QByteArray(100, 'x')
                               << QStringLiteral("File too small to be a VB ROM image.")
                               << QStringLiteral("Invalid VB ROM");
    // 544 bytes is one short of the 545 that load in headerFields.
    QTest::newRow("544 bytes") << QStringLiteral("small.vb") << QByteArray(544, '\0')
                               << QStringLiteral("File too small to be a VB ROM image.")
                               << QStringLiteral("Invalid VB ROM");
    QByteArray reserved = MainWindowFixture::romBytes(0x1000);
    // The byte 524 bytes before the end, 0x1000 - 524 = 3572 here, must be zero; setting it to 1
    // makes the image invalid.
    reserved[0x1000 - 524] = 1;
    QTest::newRow("reserved byte set") << QStringLiteral("bad.vb") << reserved << QStringLiteral("Invalid VB ROM image.")
                                       << QStringLiteral("Invalid VB ROM");
    // 0x400001 is one byte over 4194304, the largest size that loads in headerFields, and is
    // reported as a read error.
    QTest::newRow("over 4 MiB") << QStringLiteral("huge.vb") << MainWindowFixture::romBytes(0x400001)
                                << QStringLiteral("Unable to read file.") << QStringLiteral("Read error");
}

void TestOpen::failures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, text);
    QFETCH(QString, title);

    MainWindowFixture f;
    const QString good = f.writeFile(QStringLiteral("good.vb"), MainWindowFixture::romBytes(0x80000));
    const QString bad = f.path(name);
    if (contents == "<folder>")
        QVERIFY(QDir(f.dir.path()).mkdir(name));
    else if (contents != "<none>")
        f.writeFile(name, contents);
    // The bad path is in the recent list already, below the good one.
    f.store->setValue(QStringLiteral("Settings/Recent ROM #1"), good);
    // Both paths are stored before the window starts, so its recent list reads them from the
    // store.
    f.store->setValue(QStringLiteral("Settings/Recent ROM #2"), bad);
    frmMain &window = f.start();
    f.openThroughMenu(good);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [SAMPLE GAME]"));
    // The snapshot is taken once good is loaded, so only what the failed open did is compared.
    const auto before = folderContents(f.dir.path());

    // The box is shown while the old image is still on screen...
    bool loadedDuringBox = false;
    // onMessage runs while the box is up; an enabled Save at that moment shows the old image was
    // still loaded.
    f.dialogs.onMessage = [&](const DialogRequest &) { loadedDuringBox = window.mnuFileSave->isEnabled(); };
    f.openThroughMenu(bad);
    const QList<DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, text);
    QCOMPARE(boxes[0].title, title);
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(loadedDuringBox);

    // ...and afterwards there is no image, the path has left the list, and no
    // file was created, changed or deleted.
    verifyNoImage(window);
    // The bad path has left the list while good stays first.
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), good);
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #2")), QString());
    QCOMPARE(folderContents(f.dir.path()), before);
    // The file-name label still shows good: a failed path never reaches it.
    QCOMPARE(window.lblFileName->text(), good);

    // The window goes on working.
    f.openThroughMenu(good);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [SAMPLE GAME]"));
}

void TestOpen::unreadableFile()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QString file = f.writeFile(QStringLiteral("locked.vb"), MainWindowFixture::romBytes(0x1000));
    // With only the owner's write permission, the owner cannot read the file.
    QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
    // Root reads any file: run as root, the window opens it as the user
    // nobody, who may reach the file but not read it.
    if (tamaro_test::runningAsRoot()) {
        // As root, the folder gets search permission for everyone, so the user nobody can reach
        // the file though not read it.
        QVERIFY(QFile::setPermissions(f.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                         | QFileDevice::ExeOther));
        QVERIFY2(tamaro_test::othersCanSearch(QFile::encodeName(f.dir.path()).constData()),
                 "the test folder is out of reach of the user nobody");
    }
    {
        // The open happens inside this block, while the object lives; the checks after the block
        // run once it is gone.
        const tamaro_test::UnprivilegedFileAccess unprivileged;
        QVERIFY(unprivileged.ok());
        QVERIFY(QFileInfo::exists(file));
        // Confirms the file really cannot be read here, so the test cannot pass on a readable
        // file.
        QVERIFY(!QFile(file).open(QIODevice::ReadOnly));
        f.openThroughMenu(file);
    }
    QCOMPARE(f.dialogs.messages().size(), 1);
    // An unreadable file gets the same text as a missing one.
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("File does not exist."));
    verifyNoImage(window);
    // Read permission is restored so readFile can show the bytes were left untouched.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(MainWindowFixture::readFile(file), MainWindowFixture::romBytes(0x1000));
}

void TestOpen::recentItemsOpenAndForget()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QString a = f.writeFile(QStringLiteral("a.vb"), MainWindowFixture::romBytes(0x1000, "GAME A"));
    const QString b = f.writeFile(QStringLiteral("b.vb"), MainWindowFixture::romBytes(0x1000, "GAME B"));
    f.openThroughMenu(a);
    f.openThroughMenu(b);
    QVERIFY(window.mnuFileRecent->menuAction()->isVisible());
    QVERIFY(window.mnuFileSep3->isVisible());
    // Newest first; "&0" makes the digit the item's mnemonic.
    QCOMPARE(window.mnuFileRecentItem[0]->text(), QStringLiteral("&0 ") + b);
    QCOMPARE(window.mnuFileRecentItem[1]->text(), QStringLiteral("&1 ") + a);
    // Only two files were opened, so the third item is hidden.
    QVERIFY(!window.mnuFileRecentItem[2]->isVisible());

    // Item 1 opens a, which moves to the top.
    window.mnuFileRecentItem[1]->trigger();
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [GAME A]"));
    QCOMPARE(window.lblFileName->text(), a);
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), a);
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #2")), b);

    // An entry whose file has gone is dropped without a word; a stays loaded.
    QVERIFY(QFile::remove(b));
    // The list is now a then b, so item 1 is b, whose file was just removed.
    window.mnuFileRecentItem[1]->trigger();
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [GAME A]"));
    QVERIFY(window.mnuFileSave->isEnabled());
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #2")), QString());
    // Once its entry is dropped, the item is hidden.
    QVERIFY(!window.mnuFileRecentItem[1]->isVisible());
    QVERIFY(!QFile::exists(b));
}

void TestOpen::pathsWithAmpersandsAndNonAscii()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QString amp = f.writeFile(QStringLiteral("Tom & Jerry.vb"), MainWindowFixture::romBytes(0x1000, "AMP"));
    // A name with katakana and an umlaut is stored and opened exactly as written.
    const QString kana = f.writeFile(QString::fromUtf16(u"\u30B2\u30FC\u30E0 \u00E4.vb"),
                                     MainWindowFixture::romBytes(0x1000, "KANA"));
    f.openThroughMenu(amp);
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), amp);
    f.openThroughMenu(kana);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [KANA]"));
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), kana);

    // The caption doubles the "&" so the menu shows one; the item opens the real path.
    QCOMPARE(window.mnuFileRecentItem[1]->text(), QStringLiteral("&1 ") + f.dir.path() + QStringLiteral("/Tom && Jerry.vb"));
    // Triggering the item opens the real path with its single "&"; the doubling exists only in the
    // item's caption.
    window.mnuFileRecentItem[1]->trigger();
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(window.lblFileName->text(), amp);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [AMP]"));
}

void TestOpen::pathsKeepTheirSpaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("twin");
    // Each name beside the file it would become with its end spaces taken off.
    QTest::newRow("one trailing space") << QStringLiteral("game.vb ") << QStringLiteral("game.vb");
    QTest::newRow("trailing spaces") << QStringLiteral("game.vb   ") << QStringLiteral("game.vb");
    // For "sub/  " the twin is the folder "sub" made above, so no twin file is written.
    QTest::newRow("only spaces") << QStringLiteral("sub/  ") << QStringLiteral("sub");
}

void TestOpen::pathsKeepTheirSpaces()
{
    QFETCH(QString, name);
    QFETCH(QString, twin);
    MainWindowFixture f;
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("sub")));
    frmMain &window = f.start();
    const QString spaced = f.writeFile(name, MainWindowFixture::romBytes(0x1000, "SPACED"));
    if (twin != QLatin1String("sub"))
        f.writeFile(twin, MainWindowFixture::romBytes(0x1000, "TWIN"));

    // Opened, the path goes into the list and the store exactly as it was opened.
    f.openThroughMenu(spaced);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [SPACED]"));
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), spaced);
    QCOMPARE(window.mnuFileRecentItem[0]->text(), QStringLiteral("&0 ") + spaced);

    // A later run reads it back and its item opens that very file.
    f.window.reset();
    // A new window after the reset reads the recent list back from the store.
    frmMain &again = f.start();
    again.mnuFileRecentItem[0]->trigger();
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(again.windowTitle(), QStringLiteral("Tamaro Header - [SPACED]"));
    QCOMPARE(again.lblFileName->text(), spaced);

    // So does a save, to the name as the dialog gave it.
    const QString copy = spaced + QStringLiteral("copy ");
    // The copy's name ends in a space, and the dialog returns it that way.
    f.dialogs.files.enqueue(copy);
    again.mnuFileSaveAs->trigger();
    QCOMPARE(MainWindowFixture::readFile(copy), MainWindowFixture::readFile(spaced));
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), copy);
    // Save As puts the copy first and moves the opened file to second.
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #2")), spaced);
}

void TestOpen::closeAsksAndNoKeepsEverything()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QString file = f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000, "GAME", "0B"));
    f.openThroughMenu(file);

    // A No to the close question must leave everything as it was.
    f.dialogs.answers.enqueue(QMessageBox::No);
    window.mnuFileClose->trigger();
    QCOMPARE(f.dialogs.messages().size(), 1);
    const DialogRequest box = f.dialogs.messages()[0];
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to close this ROM?"));
    QCOMPARE(box.title, QStringLiteral("Close ROM?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so Enter keeps the image.
    QCOMPARE(box.defaultButton, QMessageBox::No);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [GAME]"));
    // The maker row chosen for "0B" is still selected.
    QCOMPARE(window.cmbManufacturer->currentText(), QStringLiteral("Coconuts"));

    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileClose->trigger();
    verifyNoImage(window);
    // Closing keeps the path and the list, and the image can be opened again.
    QCOMPARE(window.lblFileName->text(), file);
    // Closing leaves the recent list as it was, so the image can be reopened.
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), file);
    window.mnuFileRecentItem[0]->trigger();
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [GAME]"));
}

void TestOpen::quitAsksNothingAndWritesNothing()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QString file = f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000));
    f.openThroughMenu(file);
    QTest::keyClicks(window.txtRomId, QStringLiteral("zz")); // edited, never saved
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The settings file's bytes are captured before Quit to show that Quit writes nothing to it.
    const QByteArray settings = MainWindowFixture::readFile(f.store->fileName());

    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    // Quit hides the window without asking anything.
    QVERIFY(!window.isVisible());
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(MainWindowFixture::readFile(file), MainWindowFixture::romBytes(0x1000));
    // sync flushes anything the store still holds, so the byte comparison sees what would reach
    // the disk.
    f.store->sync();
    QCOMPARE(MainWindowFixture::readFile(f.store->fileName()), settings);
    // After Quit the window no longer holds an image.
    QVERIFY(!window.image().isAllocated());
}

// The four ways to leave the shown image, each tested with and without edits.
enum class Command { Quit, CloseWindow, Open, Recent };

void TestOpen::unsavedEditsAreAskedAbout_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    // The rows are built from this table, three for each command, twelve in all.
    const std::pair<const char *, Command> commands[] = {
        {"quit", Command::Quit}, {"close window", Command::CloseWindow}, {"open", Command::Open},
        {"recent", Command::Recent}};
    for (const auto &[name, command] : commands) {
        // The answer queued in a no-edit row is never used, since no box appears.
        QTest::addRow("%s, no edits", name) << command << false << QMessageBox::No;
        QTest::addRow("%s, edits, No", name) << command << true << QMessageBox::No;
        QTest::addRow("%s, edits, Yes", name) << command << true << QMessageBox::Yes;
    }
}

void TestOpen::unsavedEditsAreAskedAbout()
{
    QFETCH(Command, command);
    QFETCH(bool, edited);
    QFETCH(QMessageBox::StandardButton, answer);

    MainWindowFixture f;
    frmMain &window = f.start();
    const QByteArray firstBytes = MainWindowFixture::romBytes(0x1000, "FIRST");
    const QByteArray secondBytes = MainWindowFixture::romBytes(0x1000, "SECOND");
    // The "&" in the name checks that the question shows it once, as typed.
    const QString first = f.writeFile(QStringLiteral("first & game.vb"), firstBytes);
    const QString second = f.writeFile(QStringLiteral("second.vb"), secondBytes);
    f.openThroughMenu(second);
    // After these two opens, recent item 0 is first and item 1 is second.
    f.openThroughMenu(first); // Recent item 1 is the second file
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (edited)
        QTest::keyClick(window.txtRomId, Qt::Key_Backspace);
    QCOMPARE(window.isWindowModified(), edited);

    f.dialogs.requests.clear();
    f.dialogs.answers.enqueue(answer);
    // The answer and the file are both queued before the command, so the Open dialog, if it is
    // reached, returns second.
    f.dialogs.files.enqueue(second);
    switch (command) {
    case Command::Quit: QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); break;
    case Command::CloseWindow: window.close(); break;
    case Command::Open: window.mnuFileOpen->trigger(); break;
    case Command::Recent: window.mnuFileRecentItem[1]->trigger(); break;
    }

    const QList<DialogRequest> messages = f.dialogs.messages();
    if (edited) {
        QCOMPARE(messages.size(), 1);
        // The question names the file by its file name only.
        QCOMPARE(messages[0].text, QStringLiteral("Discard the changes to the header of first & game.vb?"));
        QCOMPARE(messages[0].title, QStringLiteral("Discard changes?"));
        QCOMPARE(messages[0].icon, QMessageBox::Question);
        QCOMPARE(messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(messages[0].defaultButton, QMessageBox::No);
    } else {
        QVERIFY(messages.isEmpty());
    }

    // The command goes ahead when no question is asked or the answer is Yes.
    const bool carriedOut = !edited || answer == QMessageBox::Yes;
    if (command == Command::Quit || command == Command::CloseWindow) {
        QCOMPARE(window.isVisible(), !carriedOut);
    } else {
        // No cancels before the Open dialog shows.
        QCOMPARE(f.dialogs.requests.size(), messages.size() + (command == Command::Open && carriedOut ? 1 : 0));
        QCOMPARE(window.windowTitle(), carriedOut ? QStringLiteral("Tamaro Header - [SECOND]")
                                                  : QStringLiteral("Tamaro Header - [FIRST][*]"));
    }
    if (!carriedOut)
        QCOMPARE(window.txtRomId->text(), QStringLiteral("VXB"));
    // Asking or not, no file is written.
    QCOMPARE(MainWindowFixture::readFile(first), firstBytes);
    QCOMPARE(MainWindowFixture::readFile(second), secondBytes);
}

void TestOpen::brokenLibraryIsReportedAndTheWindowGoesOn()
{
    MainWindowFixture f;
    // A file of the library's name that is no library.
    QTemporaryDir bin;
    // A file with the library's name but junk contents, in a folder of its own.
    QFile fake(bin.filePath(RomLibrary::fileName()));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("not a library");
    fake.close();
    // appDir ends with "/" and points at the folder with the fake library.
    f.environment.appDir = bin.path() + QLatin1Char('/');
    frmMain &window = f.start();

    const QString file = f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000));
    f.openThroughMenu(file);
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Library error"));
    // The lines of the message, joined by single carriage returns.
    QVERIFY(f.dialogs.messages()[0].text.startsWith(QStringLiteral("Tamaro Header could not use its library:\r")));
    QVERIFY(f.dialogs.messages()[0].text.endsWith(QStringLiteral("\r\rThe command was not carried out.")));
    QCOMPARE(f.dialogs.messages()[0].icon, QMessageBox::Warning);
    // The caption stays as before any load, Open still works, and the failed load puts nothing on
    // the recent list.
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header"));
    QVERIFY(window.mnuFileOpen->isEnabled());
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), QString());
}

QTEST_MAIN(TestOpen)
#include "test_frmMain_open.moc"
