// Start-up of the main window and what it shows before any image is opened.
#include "MainWindowFixture.h"

#include "HeaderTextValidator.h"
#include "RomLibrary.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // Each private slot runs as one test function; a slot ending in _data fills the table of rows
    // for the slot of the same name without that suffix. Every test builds its own
    // MainWindowFixture, so no settings, files or dialog requests carry from one test to the next.
    void missingLibraryEndsStartUpWithOnlyItsBox();
    void warningsComeInOrderAndStartUpGoesOn();
    void fontFileOrInstalledFontPassesTheFontCheck();
    void missingBaseDirectoryFallsBackToHomeForThisRun();
    void baseDirectoryNamingAFile_data();
    void baseDirectoryNamingAFile();
    void controls_data();
    void controls();
    void menus_data();
    void menus();
    void listsAndWindow();
    void framesHoldTheirControlsBelowTheirCaptions();
    void nonsenseInTheStoreStillStarts();
};

// Points start-up at an application folder without the library, while the font and the base
// directory are bad as well. Only one box may come up, so the library check either runs before the
// other two or they stay silent once it fails.
void TestStartup::missingLibraryEndsStartUpWithOnlyItsBox()
{
    MainWindowFixture f;
    // A fresh temporary folder holds no library file, and QTemporaryDir removes it when the test
    // ends.
    QTemporaryDir empty;
    f.environment.appDir = empty.path() + QLatin1Char('/');
    // The font is missing too and the base directory has gone: only the library counts.
    f.environment.katakanaFontInstalled = [] { return false; };
    f.store->setValue(QStringLiteral("Settings/Base Directory"), f.path(QStringLiteral("gone")));

    // load() reporting false means start-up ended here rather than going on to show the window.
    QVERIFY(!f.load());
    QCOMPARE(f.dialogs.requests.size(), 1);
    const DialogRequest box = f.dialogs.requests.first();
    // Carriage returns separate the lines; QtWindowDialogs::displayText turns each \r into a line
    // break when the box is shown.
    QCOMPARE(box.text, QStringLiteral("Unable to find Tamaro.dll library file.\r"
                                      "Please copy Tamaro.dll to the directory where this program is located.\r"
                                      "\r"
                                      "Tamaro Header will terminate now."));
    QCOMPARE(box.title, QStringLiteral("Library file not found"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!f.window->isVisible());

    // A folder of the library's name is not the library.
    QVERIFY(QDir(empty.path()).mkdir(RomLibrary::fileName()));
    // A second fixture runs start-up again over the same application folder, now holding that
    // folder.
    MainWindowFixture again;
    again.environment.appDir = f.environment.appDir;
    QVERIFY(!again.load());
}

// A missing font and a missing base directory each raise a warning, the font box first, and load()
// still succeeds.
void TestStartup::warningsComeInOrderAndStartUpGoesOn()
{
    MainWindowFixture f;
    f.environment.katakanaFontInstalled = [] { return false; };
    // The spaces and the ampersand in this path must reach the directory box unchanged, since the
    // second box's text is built from the same string.
    const QString gone = f.path(QStringLiteral("gone & away"));
    f.store->setValue(QStringLiteral("Settings/Base Directory"), gone);

    QVERIFY(f.load());
    const QList<DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 2);
    // The font folder is spliced between "Fonts directory:\r" and the "\r\r" that begins the
    // closing paragraph.
    QCOMPARE(boxes[0].text, QStringLiteral("Unable to find MSGOKATA.TTF font file.\r"
                                           "Please copy MSGOKATA.TTF to the Fonts directory:\r")
                                + f.fontDir
                                + QStringLiteral("\r\r"
                                                 "Tamaro Header will continue, but it is suggested\r"
                                                 "that you install the font file to be able to successfully\r"
                                                 "display Japanese characters."));
    QCOMPARE(boxes[0].title, QStringLiteral("Font file not found"));
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    QCOMPARE(boxes[1].text, gone + QStringLiteral("\rPath does not exist.\rPlease verify the correct path was given."));
    QCOMPARE(boxes[1].title, QStringLiteral("Invalid directory"));
    QCOMPARE(boxes[1].icon, QMessageBox::Warning);
    QCOMPARE(boxes[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The lists were filled in between: start-up went on after the font box.
    QCOMPARE(f.window->cmbVersion->count(), 256);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Tamaro Header"));

    // No font folder at all: the folder line of the box is empty.
    MainWindowFixture noFolder;
    noFolder.setFontDir(QString());
    noFolder.environment.katakanaFontInstalled = [] { return false; };
    QVERIFY(noFolder.load());
    // Only the font box appears here, so the fixture's own base directory passes the directory
    // check.
    QVERIFY(noFolder.dialogs.requests.size() == 1);
    QVERIFY(noFolder.dialogs.requests[0].text.contains(QStringLiteral("Fonts directory:\r\r\rTamaro Header will continue")));
}

// Either a file with the expected name in the font folder or an installed font keeps the font box
// away.
void TestStartup::fontFileOrInstalledFontPassesTheFontCheck()
{
    // The named file in the font folder is enough...
    MainWindowFixture withFile;
    // The installed-font probe is forced to fail, so only the file can pass the check.
    withFile.environment.katakanaFontInstalled = [] { return false; };
    // The file is written under the fixture's "fonts" folder. The test relies on fontDir naming
    // that folder, and the folder may not exist until mkpath creates it.
    QVERIFY(QDir().mkpath(withFile.fontDir));
    withFile.writeFile(QStringLiteral("fonts/MSGOKATA.TTF"), QByteArray("font"));
    QVERIFY(withFile.load());
    QVERIFY(withFile.dialogs.requests.isEmpty());

    // ...and so is an installed font with the half-width katakana (this machine has one).
    MainWindowFixture installed;
    // Swaps the fixture's stubbed environment for the one the program uses by default, so the
    // installed-font probe asks the platform.
    installed.environment = frmMain::defaultEnvironment(*installed.store, installed.dialogs);
    // A font folder that does not exist, so only the installed font can let load() through without
    // a box.
    installed.setFontDir(installed.path(QStringLiteral("nowhere/")));
    QVERIFY(installed.load());
    QVERIFY(installed.dialogs.requests.isEmpty());
}

// A base directory that has disappeared sends the Open dialog to the home folder, while the stored
// setting keeps its old value.
void TestStartup::missingBaseDirectoryFallsBackToHomeForThisRun()
{
    MainWindowFixture f;
    const QString gone = f.path(QStringLiteral("deleted"));
    f.store->setValue(QStringLiteral("Settings/Base Directory"), gone);
    frmMain &window = f.start();

    window.mnuFileOpen->trigger();
    QCOMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(f.dialogs.requests[0].initialDir, QDir::homePath());
    // The stored value is still the deleted path, so the home folder is used for this run only and
    // never written back.
    QCOMPARE(f.stored(QStringLiteral("Base Directory")), gone);
}

void TestStartup::baseDirectoryNamingAFile_data()
{
    QTest::addColumn<bool>("goneAfterStart");
    QTest::newRow("file") << false;
    QTest::newRow("file and its folder gone after start-up") << true;
}

// When the base directory setting names a file, the dialogs start in that file's folder. If the
// folder is gone they start in the home folder, and in neither case is there a box.
void TestStartup::baseDirectoryNamingAFile()
{
    QFETCH(bool, goneAfterStart);
    MainWindowFixture f;
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("roms")));
    const QString folder = f.path(QStringLiteral("roms"));
    // The image file lives inside the roms folder, so removing that folder recursively later takes
    // the file with it.
    const QString file = f.writeFile(QStringLiteral("roms/game.vb"), MainWindowFixture::romBytes(0x1000));
    f.store->setValue(QStringLiteral("Settings/Base Directory"), file);
    frmMain &window = f.start();
    // Opening through the menu records request 0, the Open dialog, which starts in the file's
    // folder.
    f.openThroughMenu(file);
    // The folder goes only after that first request is recorded, so request 0 still shows the real
    // folder in both rows.
    if (goneAfterStart)
        QVERIFY(QDir(folder).removeRecursively());

    // The file's folder (the home folder once that has gone too), for the Open
    // and the Save As dialog alike; the setting stays as it is.
    const QString expected = goneAfterStart ? QDir::homePath() : folder;
    window.mnuFileOpen->trigger();
    window.mnuFileSaveAs->trigger();
    // Three requests in order: 0 from openThroughMenu, 1 from mnuFileOpen, and 2, the Save dialog,
    // from mnuFileSaveAs.
    QCOMPARE(f.dialogs.requests.size(), 3);
    QCOMPARE(f.dialogs.requests[0].initialDir, folder);
    QCOMPARE(f.dialogs.requests[1].initialDir, expected);
    QCOMPARE(f.dialogs.requests[2].kind, DialogRequest::Save);
    QCOMPARE(f.dialogs.requests[2].initialDir, expected);
    // The fallback to the home folder raises no warning box.
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(f.stored(QStringLiteral("Base Directory")), file);
}

void TestStartup::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    // The name a screen reader reads: the caption of the label or frame that
    // describes the control, without its access-key marker and its colon; a
    // button's own text; what a label without a caption of its own shows.
    QTest::addColumn<QString>("accessible");
    QTest::addColumn<QRect>("place"); // in twips

    // The row name doubles as the control's object name; the lambda turns the Latin-1 literals
    // into QStrings.
    const auto row = [](const char *name, const char *parent, const char *kind, const char *text,
                        const char *accessible, QRect place) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << QString::fromLatin1(kind)
                            << QString::fromLatin1(text) << QString::fromLatin1(accessible) << place;
    };
    // A child of a frame has its place measured from that frame, not from the client area. For
    // example, lblMbit at (120, 240) sits 8 and 16 pixels inside fraMbit.
    row("fraMbit", "client", "QGroupBox", "ROM Size:", "ROM Size", QRect(120, 0, 3615, 525));
    row("lblMbit", "fraMbit", "QLabel", "", "ROM Size", QRect(120, 240, 3375, 255));
    row("fraTitle", "client", "QGroupBox", "ROM Title:", "ROM Title", QRect(120, 600, 3615, 675));
    row("lblTitle", "fraTitle", "QLabel", "", "ROM Title", QRect(120, 240, 2535, 315));
    row("cmdJapaneseIme", "fraTitle", "QPushButton", "Edit...", "Edit...", QRect(2760, 240, 735, 315));
    row("fraManufacturer", "client", "QGroupBox", "Manufacturer ID:", "Manufacturer ID", QRect(120, 1320, 3615, 675));
    row("cmbManufacturer", "fraManufacturer", "QComboBox", "", "Manufacturer ID", QRect(120, 240, 2775, 315));
    row("txtManufacturer", "fraManufacturer", "QLineEdit", "", "Manufacturer ID", QRect(3000, 240, 495, 315));
    row("fraVersion", "client", "QGroupBox", "Version:", "Version", QRect(120, 2040, 1455, 615));
    row("cmbVersion", "fraVersion", "QComboBox", "", "Version", QRect(240, 210, 975, 315));
    row("fraRomId", "client", "QGroupBox", "ROM ID:", "ROM ID", QRect(1680, 2040, 1455, 615));
    row("txtRomId", "fraRomId", "QLineEdit", "", "ROM ID", QRect(240, 210, 975, 315));
    // The picture has no caption and no text, so its accessible name is empty.
    row("imgVBKart", "client", "QLabel", "", "", QRect(3240, 2160, 480, 480));
    row("cmdChecksum", "client", "QPushButton", "Recalculate Checksum...", "Recalculate Checksum...", QRect(120, 2760, 3615, 315));
    row("fraIdentify", "client", "QGroupBox", "ROM Checksums:", "ROM Checksums", QRect(120, 3120, 3615, 1005));
    row("lblIdentify1", "fraIdentify", "QLabel", "With header:", "With header", QRect(120, 240, 1215, 255));
    row("txtIdentify1", "fraIdentify", "QLineEdit", "", "With header", QRect(1440, 240, 2055, 285));
    row("lblIdentify2", "fraIdentify", "QLabel", "Without header:", "Without header", QRect(120, 600, 1215, 255));
    row("txtIdentify2", "fraIdentify", "QLineEdit", "", "Without header", QRect(1440, 600, 2055, 285));
    // The snippet box is named by the only text in these rows that is no caption or button text.
    row("txtHeader", "client", "QPlainTextEdit", "", "Identification snippet", QRect(120, 4200, 3615, 285));
    // The path label sits at the client's origin over the top frame; listsAndWindow shows it is
    // hidden.
    row("lblFileName", "client", "QLabel", "", "", QRect(0, 0, 3615, 255));
}

void TestStartup::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, accessible);
    QFETCH(QRect, place);

    MainWindowFixture f;
    frmMain &window = f.start();
    // findChild searches the whole widget tree, so a control inside a frame is found by its name
    // alone.
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    // The name asked of Qt's accessibility interface is the one a screen reader announces.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control);
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Name), accessible);
    // The class name must match exactly, so a subclass of the expected widget would fail this row.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // Twips become pixels at 15 per pixel, with integer division. For example, fraMbit's (120, 0,
    // 3615, 525) gives (8, 0, 241, 35), and each control's geometry is measured in its parent's
    // coordinates.
    QCOMPARE(control->geometry(), QRect(place.x() / 15, place.y() / 15, place.width() / 15, place.height() / 15));

    QString shown;
    // Picks whatever the control visibly shows. A combo box with no current item shows an empty
    // currentText.
    if (auto *frame = qobject_cast<QGroupBox *>(control))
        shown = frame->title();
    else if (auto *label = qobject_cast<QLabel *>(control))
        shown = label->text();
    else if (auto *button = qobject_cast<QPushButton *>(control))
        shown = button->text();
    else if (auto *box = qobject_cast<QLineEdit *>(control))
        shown = box->text();
    else if (auto *list = qobject_cast<QComboBox *>(control))
        shown = list->currentText();
    else if (auto *lines = qobject_cast<QPlainTextEdit *>(control))
        shown = lines->toPlainText();
    QCOMPARE(shown, text);

    // Before an image is loaded only the picture and the hidden path label are enabled.
    const bool enabled = name == QLatin1String("imgVBKart") || name == QLatin1String("lblFileName");
    QCOMPARE(control->isEnabled(), enabled);
    // The "lbl" prefix leaves out imgVBKart, which is a QLabel too but shows a picture.
    if (auto *label = qobject_cast<QLabel *>(control); label && name.startsWith(QLatin1String("lbl"))) {
        // Plain text, no buddy: "&" shows as an ampersand, "<b>" as itself.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->buddy());
    }
    if (auto *box = qobject_cast<QLineEdit *>(control)) {
        // The edit field is painted in the palette's button colour instead of its own base colour.
        QCOMPARE(box->palette().color(QPalette::Base), box->palette().color(QPalette::Button));
        // Only the two checksum boxes are read-only; the manufacturer and ROM ID boxes are merely
        // disabled until an image is open.
        QCOMPARE(box->isReadOnly(), name.startsWith(QLatin1String("txtIdentify")));
    }

    // Names stay when the controls show an image; the labels of the size and
    // the title read what they show.
    f.openThroughMenu(f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000)));
    // Confirms the image really loaded before the names are read a second time.
    QCOMPARE(window.cmbManufacturer->currentText(), QStringLiteral("Nintendo"));
    // The size and title labels now take their name from their new text. The path label is not
    // checked, and every other control must keep its name from before.
    if (name == QLatin1String("lblMbit") || name == QLatin1String("lblTitle"))
        QCOMPARE(reader->text(QAccessible::Name), qobject_cast<QLabel *>(control)->text());
    else if (name != QLatin1String("lblFileName"))
        QCOMPARE(reader->text(QAccessible::Name), accessible);
    // A combo box reports its current item as its accessible value.
    if (auto *list = qobject_cast<QComboBox *>(control))
        QCOMPARE(reader->text(QAccessible::Value), list->currentText());
}

// An "&" marks the access key in each text. An empty QKeySequence means no shortcut. Only the
// actions that need no open image start enabled.
void TestStartup::menus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("mnuFileOpen") << QStringLiteral("mnuFileOpen") << QStringLiteral("&Open ROM...") << QKeySequence(QStringLiteral("Ctrl+O")) << true;
    QTest::newRow("mnuFileOpenFolder") << QStringLiteral("mnuFileOpenFolder") << QStringLiteral("Open &Folder...")
                                       << QKeySequence(QStringLiteral("Ctrl+Shift+O")) << true;
    QTest::newRow("mnuFileApplyPatch") << QStringLiteral("mnuFileApplyPatch") << QStringLiteral("Apply &Patch...")
                                       << QKeySequence() << false;
    QTest::newRow("mnuFileCreatePatch") << QStringLiteral("mnuFileCreatePatch") << QStringLiteral("Crea&te Patch...")
                                        << QKeySequence() << false;
    QTest::newRow("mnuFileClose") << QStringLiteral("mnuFileClose") << QStringLiteral("&Close ROM") << QKeySequence() << false;
    QTest::newRow("mnuFileSave") << QStringLiteral("mnuFileSave") << QStringLiteral("&Save ROM") << QKeySequence(QStringLiteral("Ctrl+S")) << false;
    QTest::newRow("mnuFileSaveAs") << QStringLiteral("mnuFileSaveAs") << QStringLiteral("Save ROM &As...") << QKeySequence(QStringLiteral("Ctrl+A"))
                                   << false;
    QTest::newRow("mnuFileRun") << QStringLiteral("mnuFileRun") << QStringLiteral("Run in &Emulator") << QKeySequence(QStringLiteral("Ctrl+R"))
                                << false;
    QTest::newRow("mnuFileExit") << QStringLiteral("mnuFileExit") << QStringLiteral("&Quit") << QKeySequence(QStringLiteral("Ctrl+Q")) << true;
    QTest::newRow("mnuHelpHelp") << QStringLiteral("mnuHelpHelp") << QStringLiteral("Tamaro Header &Help...") << QKeySequence(QStringLiteral("F1"))
                                 << true;
    QTest::newRow("mnuHelpAbout") << QStringLiteral("mnuHelpAbout") << QStringLiteral("&About Tamaro Header...")
                                  << QKeySequence(QStringLiteral("Ctrl+F1")) << true;
}

void TestStartup::menus()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, enabled);

    MainWindowFixture f;
    frmMain &window = f.start();
    // Menu actions are found by object name anywhere under the window, not by their place in a
    // menu.
    auto *action = window.findChild<QAction *>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->isEnabled(), enabled);
}

void TestStartup::listsAndWindow()
{
    MainWindowFixture f;
    frmMain &window = f.start();

    // The menu bar: File then Help, each in its designed order.
    const QList<QAction *> bar = window.menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0]->text(), QStringLiteral("&File"));
    QCOMPARE(bar[1]->text(), QStringLiteral("&Help"));
    QStringList fileItems;
    // A separator and the Recent Files submenu both appear in the File menu as actions; the
    // submenu is listed under the name of its menu action.
    for (QAction *action : window.mnuFile->actions())
        fileItems << action->objectName();
    QCOMPARE(fileItems, strings({"mnuFileOpen", "mnuFileOpenFolder", "mnuFileApplyPatch", "mnuFileCreatePatch", "mnuFileClose", "mnuFileSep1", "mnuFileSave", "mnuFileSaveAs",
                                     "mnuFileRun", "mnuFileSep2", "mnuFileRecent", "mnuFileSep3", "mnuFileExit"}));
    QCOMPARE(window.mnuFileRecent->title(), QStringLiteral("&Recent Files"));
    // All ten recent-file slots exist even when the list is empty, and each slot's name ends in
    // its index, as slot 7 shows.
    QCOMPARE(window.mnuFileRecent->actions().size(), 10);
    QCOMPARE(window.mnuFileRecent->actions()[7]->objectName(), QStringLiteral("mnuFileRecent7"));
    QStringList helpItems;
    for (QAction *action : window.mnuHelp->actions())
        helpItems << action->objectName();
    QCOMPARE(helpItems, strings({"mnuHelpHelp", "mnuHelpSep1", "mnuHelpAbout"}));
    // An empty list hides the submenu and the separator after it.
    QVERIFY(!window.mnuFileRecent->menuAction()->isVisible());
    QVERIFY(!window.mnuFileSep3->isVisible());

    QStringList makers;
    for (int i = 0; i < window.cmbManufacturer->count(); ++i)
        makers << window.cmbManufacturer->itemText(i);
    QCOMPARE(makers, strings({"Nintendo", "Coconuts", "Hudson Soft", "Kemco Japan", "Ocean", "Kemco America",
                                  "Bullet-Proof Software", "I'Max", "T*HQ", "T&E Soft", "Atlus",
                                  " Generic VB Manufacturer ID"}));
    // No maker is chosen before an image is opened.
    QCOMPARE(window.cmbManufacturer->currentIndex(), -1);
    QVERIFY(!window.cmbManufacturer->isEditable());
    // Item i reads "1." followed by i with no padding: 0 gives "1.0", 10 gives "1.10" and 255
    // gives "1.255", which makes 256 items.
    QCOMPARE(window.cmbVersion->count(), 256);
    QCOMPARE(window.cmbVersion->itemText(0), QStringLiteral("1.0"));
    QCOMPARE(window.cmbVersion->itemText(10), QStringLiteral("1.10"));
    QCOMPARE(window.cmbVersion->itemText(255), QStringLiteral("1.255"));
    QCOMPARE(window.cmbVersion->currentIndex(), -1);
    // The boxes' length limits, kept by their validators.
    QCOMPARE(qobject_cast<const HeaderTextValidator *>(window.txtManufacturer->validator())->maxLength(), 2);
    QCOMPARE(qobject_cast<const HeaderTextValidator *>(window.txtRomId->validator())->maxLength(), 4);

    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header"));
    // Without developer mode the window ends above the checksum panel.
    QCOMPARE(window.size(), QSize(256, 228));
    // Equal minimum and maximum sizes fix the window's size, and the flags checked next leave no
    // minimise or maximise button.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!window.windowIcon().isNull());
    // 32 pixels is the picture's 480-twip place divided by 15.
    QCOMPARE(window.imgVBKart->pixmap().size(), QSize(32, 32));
    QCOMPARE(window.lblTitle->font().family(), QStringLiteral("IPAGothic"));
    // A 9.75-point font is 13 pixels at 96 dots per inch, since 9.75 × 96 / 72 = 13.
    QCOMPARE(window.lblTitle->font().pointSizeF(), 9.75);
    // isVisibleTo asks whether the label is hidden in its own right, even though the window itself
    // is not shown yet.
    QVERIFY(!window.lblFileName->isVisibleTo(&window));

    // Shown centred on the screen.
    window.show();
    // Waiting for the window to be exposed lets frameGeometry, with its frame included, reflect
    // where the window was actually placed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    // A tolerance of one pixel covers the rounding when the widths are odd, because QRect::center
    // divides by two in integers.
    QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);
}

void TestStartup::framesHoldTheirControlsBelowTheirCaptions()
{
    MainWindowFixture f;
    // Starts with -D on the command line, unlike listsAndWindow, and opens an image so the frames
    // and their controls are enabled when they are painted into the grab.
    f.environment.commandLine = QStringLiteral("-D");
    frmMain &window = f.start();
    f.openThroughMenu(f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();

    // The six frames match the six QGroupBox rows of controls_data.
    const QList<QGroupBox *> frames = window.centralWidget()->findChildren<QGroupBox *>();
    QCOMPARE(frames.size(), 6);
    for (QGroupBox *frame : frames) {
        const QByteArray name = frame->objectName().toLatin1();
        // The option is filled the way the group box fills it, so subControlRect returns the
        // border and caption rectangles the style paints with, in the frame's own coordinates.
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect border = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, frame);
        const QRect caption = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);

        // The caption sits on the top line, and every control at its designed
        // place is inside the line and below the caption.
        QVERIFY2(qAbs(caption.center().y() - border.top()) <= 1, name.constData());
        for (QWidget *control : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const QByteArray inner = name + ' ' + control->objectName().toLatin1();
            // Each direct child must lie inside the frame's contents, clear of the caption and
            // inside the border line.
            QVERIFY2(frame->contentsRect().contains(control->geometry()), inner.constData());
            QVERIFY2(!control->geometry().intersects(caption), inner.constData());
            QVERIFY2(border.contains(control->geometry()), inner.constData());
        }

        // As drawn: the line runs on from the caption to the right edge with only
        // the window's background above it, and the caption has ink.
        const QColor background = frame->palette().color(QPalette::Window);
        // The grab is in window coordinates, so each point in the frame's coordinates is shifted
        // by the frame's offset in the window.
        const QPoint origin = frame->mapTo(&window, QPoint(0, 0));
        const auto pixel = [&](int x, int y) { return shot.pixelColor(origin + QPoint(x, y)); };
        // The scan starts two pixels past the caption and stops two pixels before the border's
        // right end, which keeps the gap after the text and the corner out of the check.
        for (int x = caption.right() + 2; x < border.right() - 1; ++x) {
            QVERIFY2(pixel(x, border.top()) != background, (name + " line at " + QByteArray::number(x)).constData());
            for (int y = 0; y < border.top(); ++y)
                QVERIFY2(pixel(x, y) == background, (name + " above the line at " + QByteArray::number(x)).constData());
        }
        // The scan stops at the first caption pixel that differs from the background.
        bool ink = false;
        for (int y = caption.top(); y <= caption.bottom() && !ink; ++y) {
            for (int x = caption.left(); x <= caption.right() && !ink; ++x)
                ink = pixel(x, y) != background;
        }
        QVERIFY2(ink, (name + " caption").constData());
    }
}

// Stores nonsense in the settings: a count that is not a number, a recent entry with a control
// character and markup, an entry numbered beyond the ten slots, and an empty base directory.
void TestStartup::nonsenseInTheStoreStillStarts()
{
    MainWindowFixture f;
    f.store->setValue(QStringLiteral("Settings/Recent ROMs Number"), QStringLiteral("many"));
    f.store->setValue(QStringLiteral("Settings/Recent ROM #1"), QStringLiteral("\x01<b>&&&"));
    f.store->setValue(QStringLiteral("Settings/Recent ROM #11"), QStringLiteral("ignored"));
    f.store->setValue(QStringLiteral("Settings/Base Directory"), QString());
    QVERIFY(f.load());
    // Only the empty base directory is worth a word.
    QCOMPARE(f.dialogs.messages().size(), 1);
    // The empty base directory gets the same box title as a missing one.
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Invalid directory"));
    // Neither the garbage count nor the garbage entry changes the window's title.
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Tamaro Header"));
}

// QTEST_MAIN supplies main() and runs every test slot. The moc file is included because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStartup)
#include "test_frmMain_startup.moc"
