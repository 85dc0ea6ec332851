// The collection window: a folder of loose and zipped images read into its
// table, sorted and filtered through its header and filter box, checked
// against DATs, opened into the main window, cancelled and remembered.
#include "ArchiveTestSupport.h"
#include "CollectionTestSupport.h"
#include "MainWindowFixture.h"
#include "WidgetTestSupport.h"

#include "CollectionModel.h"
#include "CollectionScan.h"
#include "CollectionTableProxy.h"
#include "CollectionWatch.h"
#include "KatakanaFont.h"
#include "RomDigests.h"
#include "frmCollection.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <fstream>

namespace {

using collection_test::datGame;
using collection_test::image;

QByteArray datFile(const QByteArray &games)
{
    return "<?xml version=\"1.0\"?>\n<datafile>\n" + games + "</datafile>\n";
}

// A main window with a folder "roms" of loose and zipped images beside it.
class CollectionFixture : public MainWindowFixture
{
public:
    const QByteArray alpha = image(2048, "ALPHA", "VAAJ", 1, 2);
    const QByteArray beta = image(1024, "BETA", "VBBJ", 2);
    const QByteArray kanaGame = image(4096, "\xB1\xB2 KANA", "VKKJ", 3);
    const QByteArray member = image(1024, "MEMBER", "VMMJ", 4);
    const QString folder;

    CollectionFixture()
        : folder(path(QStringLiteral("roms")))
    {
        QDir().mkpath(folder + QStringLiteral("/sub"));
        writeFile(QStringLiteral("roms/a.vb"), alpha);
        writeFile(QStringLiteral("roms/beta.vb"), beta);
        writeFile(QStringLiteral("roms/broken.vb"), "short");
        writeFile(QStringLiteral("roms/set.zip"),
                  makeArchive(TestArchive::Zip, {{"m1.vb", member}, {"m2.vb", image(0x80000, "LARGE", "VLLJ", 5)}}));
        writeFile(QStringLiteral("roms/sub/kana.vb"), kanaGame);
    }

    // The main window started, and the folder opened in its collection window
    // and read to the end.
    frmCollection &openCollection(const QString &as = {})
    {
        if (!window)
            start();
        window->OpenFolder(as.isEmpty() ? folder : as);
        frmCollection *collection = window->collectionWindow();
        if (!collection || !QTest::qWaitFor([collection] { return !collection->isReading(); }, 30000))
            qFatal("the folder was not read");
        return *collection;
    }

    // Waits until the window has done all it was given: the changes the
    // system has reported (queued by the time a change returns) taken by the
    // folder's watch and told, every read they started given, and the DATs
    // and the folder read. True once nothing is under way.
    static bool settled(frmCollection &c)
    {
        auto *scan = c.findChild<CollectionScan *>();
        auto *watch = c.findChild<CollectionWatch *>();
        if (!scan || !watch)
            return false;
        QCoreApplication::processEvents();
        return QTest::qWaitFor([&] { return !c.isReading() && watch->isIdle() && scan->isIdle(); }, 30000);
    }

    static QString cell(frmCollection &c, int row, int column, int role = Qt::DisplayRole)
    {
        return c.proxy().index(row, column).data(role).toString();
    }
    static QStringList column(frmCollection &c, int column)
    {
        QStringList texts;
        for (int row = 0; row < c.proxy().rowCount(); ++row)
            texts << cell(c, row, column);
        return texts;
    }
    static int rowOf(frmCollection &c, const QString &name)
    {
        return int(column(c, CollectionModel::FileColumn).indexOf(name));
    }
    // Selects the row of name in the table, as the arrow keys would.
    static void selectRow(frmCollection &c, const QString &name)
    {
        c.tblImages->setCurrentIndex(c.proxy().index(rowOf(c, name), 0));
    }
    // A double click in the table, as a mouse gives it: a click, then the second press.
    static void doubleClick(frmCollection &c, const QPoint &at)
    {
        QTest::mouseClick(c.tblImages->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(c.tblImages->viewport(), Qt::LeftButton, {}, at);
    }
    // Clicks a column's header, where it is drawn now (scrolled into view).
    static void clickHeader(frmCollection &c, int column)
    {
        c.show();
        if (!QTest::qWaitForWindowExposed(&c))
            qFatal("the collection window was not shown");
        if (c.proxy().rowCount() > 0)
            c.tblImages->scrollTo(c.proxy().index(0, column));
        QHeaderView *header = c.tblImages->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
};

} // namespace

class TestCollection : public QObject
{
    Q_OBJECT

private slots:
    void openFolderFromTheMenu();
    void folderOfLooseAndZippedImagesFillsTheTable();
    void sortingAndFilteringThroughTheWindow();
    void datMatchesBadDumpsAndMissingEntries();
    void datsThatFailAndMamesList();
    void enterOrDoubleClickOpensTheImage();
    void memberOpensReadOnly();
    void rowIsReadAgainAfterTheMainWindowSaves();
    void cancelDuringALongRead();
    void watchedFolderFollowsFilesAddedChangedAndRemoved();
    void exportWritesTheTableAsShown();
    void columnsAreRemembered();
    void keyboardAndScreenReaders();
    void countsDescribeTheCollectionWhateverIsShown();
    void filterFindsKanaAsTheTitleEditorTakesThem_data();
    void filterFindsKanaAsTheTitleEditorTakesThem();
    void namesThatAreNotUtf8AreShownAndExportedEscaped();
    void aDatThatFailsIsNoLongerChosen();
    void oneDatIsRemovedOnItsOwn();
    void everyColumnShowsAtTheStartSize();
    void problemRowsAreMarked();
    void screenReadersMeetAWindowAndNamedControls();
    void exportFollowsTheTableAndKeepsSpreadsheetsSafe();
    void dialogsStartWhereTheUserLastWas();
};

void TestCollection::openFolderFromTheMenu()
{
    CollectionFixture f;
    frmMain &window = f.start();
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Ctrl+Shift+O asks for a folder through the dialogs; cancelling opens nothing.
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(f.dialogs.requests[0].kind, DialogRequest::Folder);
    QCOMPARE(f.dialogs.requests[0].title, QStringLiteral("Open Folder"));
    QCOMPARE(f.dialogs.requests[0].initialDir, f.dir.path());
    QVERIFY(!window.collectionWindow());

    // The shortcut wins over the boxes' own keys, as the menu's others do.
    f.openThroughMenu(f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000)));
    f.dialogs.requests.clear();
    window.txtRomId->setFocus();
    f.dialogs.files.enqueue(f.folder);
    QTest::keyClick(window.txtRomId, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.dialogs.requests.size(), 1);
    frmCollection *collection = window.collectionWindow();
    QVERIFY(collection);
    QVERIFY(collection->isVisible());
    QCOMPARE(collection->folder(), f.folder);
    QCOMPARE(collection->windowTitle(), QStringLiteral("Tamaro Header - Collection - [") + f.folder + u']');
    QTRY_VERIFY_WITH_TIMEOUT(!collection->isReading(), 30000);
    QCOMPARE(collection->model().readRowCount(), 6);
    // The main window's image stays as it was.
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [SAMPLE GAME]"));

    // The menu item again: the same window shows the other folder.
    QDir().mkpath(f.path(QStringLiteral("other")));
    f.dialogs.files.enqueue(f.path(QStringLiteral("other")));
    window.mnuFileOpenFolder->trigger();
    QCOMPARE(window.collectionWindow(), collection);
    QTRY_VERIFY_WITH_TIMEOUT(!collection->isReading(), 30000);
    QCOMPARE(collection->folder(), f.path(QStringLiteral("other")));
    QCOMPARE(collection->model().rowCount(), 0);
}

void TestCollection::folderOfLooseAndZippedImagesFillsTheTable()
{
    CollectionFixture f;
    frmCollection &c = f.openCollection();

    // Files in name order, an archive's members at its place, a subfolder's files at its.
    QCOMPARE(CollectionFixture::column(c, CollectionModel::FileColumn),
             strings({"a.vb", "beta.vb", "broken.vb", "set.zip#m1.vb", "set.zip#m2.vb", "sub/kana.vb"}));
    const int a = CollectionFixture::rowOf(c, QStringLiteral("a.vb"));
    QCOMPARE(CollectionFixture::cell(c, a, CollectionModel::TitleColumn), QStringLiteral("ALPHA"));
    QCOMPARE(CollectionFixture::cell(c, a, CollectionModel::GameCodeColumn), QStringLiteral("VAAJ"));
    QCOMPARE(CollectionFixture::cell(c, a, CollectionModel::VersionColumn), QStringLiteral("1.2"));
    QCOMPARE(CollectionFixture::cell(c, a, CollectionModel::SizeColumn), QStringLiteral("2 KiB"));
    QCOMPARE(CollectionFixture::cell(c, a, CollectionModel::Sha1Column),
             QString::fromLatin1(RomDigests::compute(f.alpha).sha1));
    QCOMPARE(CollectionFixture::cell(c, CollectionFixture::rowOf(c, QStringLiteral("set.zip#m2.vb")),
                                     CollectionModel::SizeColumn),
             QStringLiteral("512 KiB"));

    // The title as the main window draws it: half-width katakana in the katakana font.
    const int kana = CollectionFixture::rowOf(c, QStringLiteral("sub/kana.vb"));
    QCOMPARE(CollectionFixture::cell(c, kana, CollectionModel::TitleColumn), QStringLiteral("\uFF71\uFF72 KANA"));
    QCOMPARE(CollectionFixture::cell(c, kana, CollectionModel::RomajiColumn), QStringLiteral("Ai KANA"));
    const QFont titleFont = c.proxy().index(kana, CollectionModel::TitleColumn).data(Qt::FontRole).value<QFont>();
    QCOMPARE(titleFont.family(), KatakanaFont::font(9).family());
    QVERIFY(!c.proxy().index(kana, CollectionModel::FileColumn).data(Qt::FontRole).isValid());

    // A file that fails says why in its row; no box for it.
    const int broken = CollectionFixture::rowOf(c, QStringLiteral("broken.vb"));
    QCOMPARE(CollectionFixture::cell(c, broken, CollectionModel::ProblemColumn),
             QStringLiteral("File too small to be a VB ROM image."));
    QVERIFY(f.dialogs.requests.isEmpty());

    // The read is over: no progress left, and the counts said.
    QVERIFY(!c.prgRead->isVisible());
    QVERIFY(!c.cmdCancel->isVisible());
    QTRY_COMPARE(c.lblStatus->text(), QStringLiteral("5 images, 1 file not read"));
    QCOMPARE(c.lblDat->text(), QStringLiteral("DAT: none"));
    QVERIFY(!c.cmdClearDats->isEnabled());
}

void TestCollection::sortingAndFilteringThroughTheWindow()
{
    CollectionFixture f;
    frmCollection &c = f.openCollection();
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));

    // A click on Size sorts by bytes, not by the text; a second click turns it round.
    CollectionFixture::clickHeader(c, CollectionModel::SizeColumn);
    QCOMPARE(CollectionFixture::column(c, CollectionModel::SizeColumn),
             strings({"", "1 KiB", "1 KiB", "2 KiB", "4 KiB", "512 KiB"}));
    CollectionFixture::clickHeader(c, CollectionModel::SizeColumn);
    QCOMPARE(CollectionFixture::column(c, CollectionModel::SizeColumn).first(), QStringLiteral("512 KiB"));
    // The sort list follows the header...
    QCOMPARE(c.cmbSort->currentText(), QStringLiteral("Size"));
    QVERIFY(c.chkDescending->isChecked());

    // ...and sorts from the keyboard: Alt+S, then the arrow keys; Alt+D turns it round.
    c.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&c));
    QTest::keyClick(&c, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), c.cmbSort);
    QTest::keyClick(c.cmbSort, Qt::Key_Up);
    QCOMPARE(c.cmbSort->currentText(), QStringLiteral("Version"));
    QCOMPARE(c.tblImages->horizontalHeader()->sortIndicatorSection(), int(CollectionModel::VersionColumn));
    QCOMPARE(CollectionFixture::column(c, CollectionModel::VersionColumn),
             strings({"1.2", "1.0", "1.0", "1.0", "1.0", ""}));
    QTest::keyClick(&c, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(CollectionFixture::column(c, CollectionModel::VersionColumn).first(), QString());
    QVERIFY(!c.chkDescending->isChecked());
    // "Order read" puts the rows back as they came.
    c.cmbSort->setFocus();
    QTest::keyClick(c.cmbSort, Qt::Key_Home);
    QCOMPARE(CollectionFixture::column(c, CollectionModel::FileColumn),
             strings({"a.vb", "beta.vb", "broken.vb", "set.zip#m1.vb", "set.zip#m2.vb", "sub/kana.vb"}));

    // By title, a column moved elsewhere still sorts by its own texts.
    c.tblImages->horizontalHeader()->moveSection(CollectionModel::TitleColumn, 0);
    CollectionFixture::clickHeader(c, CollectionModel::TitleColumn);
    QCOMPARE(CollectionFixture::column(c, CollectionModel::TitleColumn),
             (QStringList{QString(), QStringLiteral("ALPHA"), QStringLiteral("BETA"), QStringLiteral("LARGE"),
                          QStringLiteral("MEMBER"), QStringLiteral("\uFF71\uFF72 KANA")}));

    // The filter box keeps rows with its text in any column, case ignored.
    c.txtFilter->setFocus();
    QTest::keyClicks(c.txtFilter, QStringLiteral("vbb"));
    QCOMPARE(CollectionFixture::column(c, CollectionModel::FileColumn), strings({"beta.vb"}));
    c.txtFilter->clear();
    QTest::keyClicks(c.txtFilter, QStringLiteral("set.zip"));
    QCOMPARE(c.proxy().rowCount(), 2);
    QTRY_COMPARE(c.lblStatus->text(), QStringLiteral("5 images, 1 file not read, 2 shown"));
    QTest::keyClicks(c.txtFilter, QStringLiteral("*"));
    QCOMPARE(c.proxy().rowCount(), 0);
    c.txtFilter->clear();
    QCOMPARE(c.proxy().rowCount(), 6);
}

void TestCollection::datMatchesBadDumpsAndMissingEntries()
{
    CollectionFixture f;
    // Alpha matches; "beta" is a bad dump (its name, other bytes); Member matches
    // inside the archive; Absent and Gone are missing.
    const QString dat = f.writeFile(
        QStringLiteral("set.dat"),
        datFile(datGame("Alpha", f.alpha, "VAAJ") + datGame("beta", image(1024, "BETA", "VBBJ", 9), "VBBJ")
                + datGame("Member", f.member, "VMMJ") + datGame("Absent", image(1024, "ABSENT", "VXXJ", 6), "VXXJ")
                + datGame("Gone", image(2048, "GONE", "VGGJ", 7), "VGGJ")));
    frmCollection &c = f.openCollection();

    f.dialogs.files.enqueue(dat);
    QTest::mouseClick(c.cmdAddDat, Qt::LeftButton);
    QCOMPARE(f.dialogs.requests.last().kind, DialogRequest::Open);
    QCOMPARE(f.dialogs.requests.last().filter, QStringLiteral("DAT Files (*.dat *.xml);;All Files (*.*)"));
    QCOMPARE(f.stored(frmCollection::datKey(1)), dat);
    QCOMPARE(c.lblDat->text(), QStringLiteral("DAT: set.dat"));
    QVERIFY(c.cmdClearDats->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!c.isReading(), 30000);

    const auto dat_of = [&c](const QString &name) {
        return CollectionFixture::cell(c, CollectionFixture::rowOf(c, name), CollectionModel::DatColumn);
    };
    QCOMPARE(dat_of(QStringLiteral("a.vb")), QStringLiteral("Alpha"));
    QCOMPARE(dat_of(QStringLiteral("beta.vb")), QStringLiteral("beta (bad dump)"));
    QCOMPARE(dat_of(QStringLiteral("set.zip#m1.vb")), QStringLiteral("Member"));
    QCOMPARE(dat_of(QStringLiteral("sub/kana.vb")), QStringLiteral("unknown"));
    // The entries no image matches follow by ROM name, greyed; a bad dump's entry counts as missing.
    QCOMPARE(CollectionFixture::column(c, CollectionModel::FileColumn).mid(6),
             strings({"Absent.vb", "Gone.vb", "beta.vb"}));
    const int absent = CollectionFixture::rowOf(c, QStringLiteral("Absent.vb"));
    QCOMPARE(CollectionFixture::cell(c, absent, CollectionModel::DatColumn), QStringLiteral("Absent (missing)"));
    const QColor grey = c.tblImages->palette().color(QPalette::Disabled, QPalette::Text);
    QCOMPARE(c.proxy().index(absent, CollectionModel::GameCodeColumn).data(Qt::ForegroundRole).value<QBrush>().color(),
             grey);
    QVERIFY(!c.proxy().index(0, 0).data(Qt::ForegroundRole).isValid());
    QTRY_COMPARE(c.lblStatus->text(), QStringLiteral("5 images, 1 file not read, 3 missing"));

    // The toggle hides them, and is remembered.
    QTest::mouseClick(c.chkHideMissing, Qt::LeftButton);
    QCOMPARE(c.proxy().rowCount(), 6);
    QCOMPARE(f.stored(frmCollection::hideMissingKey), QStringLiteral("True"));
    QTest::mouseClick(c.chkHideMissing, Qt::LeftButton);
    QCOMPARE(c.proxy().rowCount(), 9);

    // A second DAT is added to the first; clearing drops both.
    const QString second = f.writeFile(QStringLiteral("more.xml"), datFile(datGame("Extra", image(1024, "X", "VEEJ", 8), "VEEJ")));
    f.dialogs.files.enqueue(second);
    c.cmdAddDat_Click();
    QCOMPARE(f.stored(frmCollection::datKey(2)), second);
    QCOMPARE(c.lblDat->text(), QStringLiteral("DAT: set.dat, more.xml"));
    QTRY_VERIFY_WITH_TIMEOUT(!c.isReading(), 30000);
    QCOMPARE(c.model().missingRowCount(), 4);
    QTest::mouseClick(c.cmdClearDats, Qt::LeftButton);
    QCOMPARE(f.stored(frmCollection::datKey(1)), QString());
    QCOMPARE(c.lblDat->text(), QStringLiteral("DAT: none"));
    QTRY_VERIFY_WITH_TIMEOUT(!c.isReading(), 30000);
    QCOMPARE(c.proxy().rowCount(), 6);
    QCOMPARE(CollectionFixture::cell(c, 0, CollectionModel::DatColumn), QString());
    QVERIFY(f.dialogs.messages().isEmpty());
}

void TestCollection::datsThatFailAndMamesList()
{
    CollectionFixture f;
    // MAME's list stands in while nothing is chosen.
    const QString mame = f.writeFile(QStringLiteral("vboy.xml"), datFile(datGame("Alpha", f.alpha, "VAAJ")));
    f.environment.defaultDat = [mame] { return mame; };
    frmCollection &c = f.openCollection();
    QCOMPARE(c.lblDat->text(), QStringLiteral("DAT: MAME's list (") + mame + u')');
    QCOMPARE(CollectionFixture::cell(c, CollectionFixture::rowOf(c, QStringLiteral("a.vb")), CollectionModel::DatColumn),
             QStringLiteral("Alpha"));
    QVERIFY(!c.cmdClearDats->isEnabled());

    // A DAT that cannot be read says so in one box; the rest of the window goes on.
    const QString damaged = f.writeFile(QStringLiteral("damaged.dat"), "<datafile><game name=");
    f.dialogs.files.enqueue(damaged);
    c.cmdAddDat_Click();
    QTRY_VERIFY_WITH_TIMEOUT(!c.isReading(), 30000);
    const QList<DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("These DAT files could not be read:\r") + damaged + u':'),
             qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].title, QStringLiteral("DAT error"));
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(c.lblDat->text(), QStringLiteral("DAT: none"));
    QCOMPARE(c.model().rowCount(), 6);
}

void TestCollection::enterOrDoubleClickOpensTheImage()
{
    CollectionFixture f;
    frmCollection &c = f.openCollection();
    frmMain &window = *f.window;
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));

    // Enter on a loose image opens it as File > Open does.
    CollectionFixture::selectRow(c, QStringLiteral("a.vb"));
    c.tblImages->setFocus();
    QTest::keyClick(c.tblImages, Qt::Key_Return);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [ALPHA]"));
    QCOMPARE(window.lblFileName->text(), f.folder + QStringLiteral("/a.vb"));
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), f.folder + QStringLiteral("/a.vb"));

    // With unsaved edits the main window asks first; No keeps them.
    window.txtRomId->setText(QStringLiteral("VZZJ"));
    const int beta = CollectionFixture::rowOf(c, QStringLiteral("beta.vb"));
    const QRect place = c.tblImages->visualRect(c.proxy().index(beta, CollectionModel::FileColumn));
    CollectionFixture::doubleClick(c, place.center());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("Discard the changes to the header of a.vb?"));
    QCOMPARE(window.lblFileName->text(), f.folder + QStringLiteral("/a.vb"));
    QVERIFY(window.isModified());
    // Yes drops them and opens the image.
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    CollectionFixture::doubleClick(c, place.center());
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [BETA]"));

    // A file that failed, or a missing entry, opens nothing.
    f.dialogs.requests.clear();
    CollectionFixture::selectRow(c, QStringLiteral("broken.vb"));
    QTest::keyClick(c.tblImages, Qt::Key_Return);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [BETA]"));
    QVERIFY(f.dialogs.requests.isEmpty());
}

void TestCollection::memberOpensReadOnly()
{
    CollectionFixture f;
    frmCollection &c = f.openCollection();
    frmMain &window = *f.window;

    CollectionFixture::selectRow(c, QStringLiteral("set.zip#m1.vb"));
    QTest::keyClick(c.tblImages, Qt::Key_Enter);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [MEMBER]"));
    QVERIFY(window.isArchiveMember());

    // Save refuses; Save As to a loose file works, and the new file gets its row.
    window.mnuFileSave->trigger();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Save ROM"));
    const QString loose = f.folder + QStringLiteral("/m1.vb");
    f.dialogs.files.enqueue(loose);
    window.mnuFileSaveAs->trigger();
    QCOMPARE(MainWindowFixture::readFile(loose), f.member);
    QTRY_VERIFY_WITH_TIMEOUT(CollectionFixture::rowOf(c, QStringLiteral("m1.vb")) >= 0, 10000);
    QCOMPARE(CollectionFixture::cell(c, CollectionFixture::rowOf(c, QStringLiteral("m1.vb")),
                                     CollectionModel::TitleColumn),
             QStringLiteral("MEMBER"));
}

void TestCollection::rowIsReadAgainAfterTheMainWindowSaves()
{
    CollectionFixture f;
    frmCollection &c = f.openCollection();
    frmMain &window = *f.window;

    CollectionFixture::selectRow(c, QStringLiteral("a.vb"));
    QTest::keyClick(c.tblImages, Qt::Key_Return);
    window.txtRomId->setText(QStringLiteral("VNEW"));
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(CollectionFixture::cell(c, CollectionFixture::rowOf(c, QStringLiteral("a.vb")),
                                                      CollectionModel::GameCodeColumn),
                              QStringLiteral("VNEW"), 10000);
    // Still one row for it, in its place.
    QCOMPARE(CollectionFixture::column(c, CollectionModel::FileColumn).count(QStringLiteral("a.vb")), 1);
    QCOMPARE(CollectionFixture::rowOf(c, QStringLiteral("a.vb")), 0);

    // A save outside the folder adds no row.
    f.dialogs.files.enqueue(f.path(QStringLiteral("elsewhere.vb")));
    window.mnuFileSaveAs->trigger();
    QVERIFY(CollectionFixture::settled(c));
    QCOMPARE(c.model().rowCount(), 6);

    // The folder opened through a link, the image saved by its real path: its own row is read again.
    QVERIFY(QFile::link(f.folder, f.path(QStringLiteral("link"))));
    frmCollection &linked = f.openCollection(f.path(QStringLiteral("link")));
    f.dialogs.files.enqueue(f.folder + QStringLiteral("/beta.vb"));
    window.mnuFileOpen->trigger();
    window.txtRomId->setText(QStringLiteral("VLNK"));
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(CollectionFixture::cell(linked, CollectionFixture::rowOf(linked, QStringLiteral("beta.vb")),
                                                      CollectionModel::GameCodeColumn),
                              QStringLiteral("VLNK"), 10000);
    QVERIFY(CollectionFixture::settled(linked));
    QCOMPARE(linked.model().rowCount(), 6);
}

void TestCollection::cancelDuringALongRead()
{
    CollectionFixture f;
    // One reader over many images: the read has hardly begun when Cancel is pressed.
    f.environment.collectionReaders = 1;
    for (int i = 0; i < 300; ++i)
        f.writeFile(QStringLiteral("roms/many%1.vb").arg(i, 3, 10, QLatin1Char('0')), image(0x20000, "MANY", "VMNJ", char(i)));
    f.start();
    f.window->OpenFolder(f.folder);
    frmCollection &c = *f.window->collectionWindow();
    QVERIFY(c.isReading());
    QVERIFY(c.prgRead->isVisible());
    QVERIFY(c.cmdCancel->isVisible());
    QVERIFY(c.lblStatus->text().startsWith(QStringLiteral("Reading... ")));

    QTest::mouseClick(c.cmdCancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!c.isReading(), 30000);
    QVERIFY2(c.model().rowCount() < 306, qPrintable(QString::number(c.model().rowCount())));
    QVERIFY(!c.prgRead->isVisible());
    QVERIFY(!c.cmdCancel->isVisible());
    QTRY_VERIFY2(c.lblStatus->text().startsWith(QStringLiteral("Reading cancelled: ")), qPrintable(c.lblStatus->text()));
    QVERIFY(f.dialogs.requests.isEmpty());

    // Reload reads the whole folder; the window takes input while the rows come.
    QTest::mouseClick(c.cmdReload, Qt::LeftButton);
    QVERIFY(c.isReading());
    QTest::keyClicks(c.txtFilter, QStringLiteral("many"));
    QCOMPARE(c.txtFilter->text(), QStringLiteral("many"));
    QTRY_VERIFY_WITH_TIMEOUT(!c.isReading(), 60000);
    QCOMPARE(c.model().rowCount(), 306);
    QCOMPARE(c.proxy().rowCount(), 300);
}

void TestCollection::watchedFolderFollowsFilesAddedChangedAndRemoved()
{
    CollectionFixture f;
    frmCollection &c = f.openCollection();

    // Added, into the folder and into a subfolder.
    f.writeFile(QStringLiteral("roms/new.vb"), image(1024, "NEW GAME", "VNNJ", 11));
    f.writeFile(QStringLiteral("roms/sub/deeper.vb"), image(1024, "DEEPER", "VDPJ", 12));
    QTRY_VERIFY_WITH_TIMEOUT(CollectionFixture::rowOf(c, QStringLiteral("new.vb")) >= 0
                                 && CollectionFixture::rowOf(c, QStringLiteral("sub/deeper.vb")) >= 0,
                             10000);
    QCOMPARE(CollectionFixture::cell(c, CollectionFixture::rowOf(c, QStringLiteral("new.vb")),
                                     CollectionModel::TitleColumn),
             QStringLiteral("NEW GAME"));

    // Changed outside: the row shows the new header.
    f.writeFile(QStringLiteral("roms/beta.vb"), image(1024, "BETA TWO", "VBTJ", 13));
    QTRY_COMPARE_WITH_TIMEOUT(CollectionFixture::cell(c, CollectionFixture::rowOf(c, QStringLiteral("beta.vb")),
                                                      CollectionModel::TitleColumn),
                              QStringLiteral("BETA TWO"), 10000);

    // Removed: a file and an archive lose their rows.
    QVERIFY(QFile::remove(f.folder + QStringLiteral("/a.vb")));
    QVERIFY(QFile::remove(f.folder + QStringLiteral("/set.zip")));
    QTRY_COMPARE_WITH_TIMEOUT(CollectionFixture::column(c, CollectionModel::FileColumn),
                              strings({"beta.vb", "broken.vb", "sub/kana.vb", "new.vb", "sub/deeper.vb"}), 10000);
    QTRY_COMPARE(c.lblStatus->text(), QStringLiteral("4 images, 1 file not read"));

    // The folder itself gone: said in the window, the rows kept as read, no box.
    QVERIFY(QDir(f.folder).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(c.lblStatus->text().startsWith(QStringLiteral("4 images, 1 file not read - ")), 10000);
    QCOMPARE(c.model().rowCount(), 5);
    QVERIFY(f.dialogs.requests.isEmpty());
}

void TestCollection::exportWritesTheTableAsShown()
{
    CollectionFixture f;
    const QString dat = f.writeFile(QStringLiteral("set.dat"),
                                    datFile(datGame("Alpha", f.alpha, "VAAJ")
                                            + datGame("Absent", image(1024, "ABSENT", "VXXJ", 6), "VXXJ")));
    f.store->setValue(QStringLiteral("Settings/") + frmCollection::datKey(1), dat);
    frmCollection &c = f.openCollection();
    CollectionFixture::clickHeader(c, CollectionModel::TitleColumn);

    // CSV, the first choice: the table's rows in its order, with the header line.
    const QString csvPath = f.path(QStringLiteral("table.csv"));
    f.dialogs.files.enqueue(csvPath);
    QTest::mouseClick(c.cmdExport, Qt::LeftButton);
    const DialogRequest asked = f.dialogs.requests.last();
    QCOMPARE(asked.kind, DialogRequest::Save);
    QCOMPARE(asked.filter, QStringLiteral("CSV File (*.csv);;JSON File (*.json)"));
    QCOMPARE(asked.initialDir, f.folder);
    const QList<QByteArray> lines = MainWindowFixture::readFile(csvPath).split('\n');
    QCOMPARE(lines.size(), 1 + 7 + 1); // titles, rows, the end of the last line
    QVERIFY(lines[0].startsWith("\xEF\xBB\xBF" "File,Title,Romaji,Maker"));
    // Sorted by title: the missing entry and the file that failed (no title) first.
    QVERIFY2(lines[3].startsWith("a.vb,ALPHA,"), lines[3].constData());
    QVERIFY(lines[3].contains(",2048,"));

    // JSON by the filter chosen, for a name without an extension; the filter's rows only.
    QTest::keyClicks(c.txtFilter, QStringLiteral("alpha"));
    const QString jsonPath = f.path(QStringLiteral("table"));
    f.dialogs.files.enqueue(jsonPath);
    f.dialogs.filters.enqueue(QStringLiteral("JSON File (*.json)"));
    c.cmdExport_Click();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(MainWindowFixture::readFile(jsonPath), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(json.array().size(), 1);
    const QJsonObject alpha = json.array()[0].toObject();
    QCOMPARE(alpha[QStringLiteral("path")].toString(), f.folder + QStringLiteral("/a.vb"));
    QCOMPARE(alpha[QStringLiteral("title")].toString(), QStringLiteral("ALPHA"));
    QCOMPARE(alpha[QStringLiteral("dat_status")].toString(), QStringLiteral("ok"));

    // An existing file is replaced only when the user agrees.
    f.dialogs.files.enqueue(csvPath);
    f.dialogs.answers.enqueue(QMessageBox::No);
    const QByteArray before = MainWindowFixture::readFile(csvPath);
    c.cmdExport_Click();
    QCOMPARE(f.dialogs.messages().last().text, csvPath + QStringLiteral(" already exists.\rDo you wish to replace it?"));
    QCOMPARE(MainWindowFixture::readFile(csvPath), before);

    // A file that cannot be written says why in one box.
    f.dialogs.requests.clear();
    f.dialogs.files.enqueue(f.path(QStringLiteral("no such folder/table.csv")));
    c.cmdExport_Click();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QVERIFY2(f.dialogs.messages()[0].text.startsWith(QStringLiteral("cannot write ")),
             qPrintable(f.dialogs.messages()[0].text));
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Export"));
}

void TestCollection::columnsAreRemembered()
{
    CollectionFixture f;
    {
        frmCollection &c = f.openCollection();
        QHeaderView *header = c.tblImages->horizontalHeader();
        header->resizeSection(CollectionModel::Sha1Column, 77);
        header->moveSection(header->visualIndex(CollectionModel::DatColumn), 1);
        CollectionFixture::clickHeader(c, CollectionModel::GameCodeColumn);
        f.window.reset();
    }
    QVERIFY(!f.stored(frmCollection::columnsKey).isEmpty());

    CollectionFixture again;
    again.store->setValue(QStringLiteral("Settings/") + frmCollection::columnsKey, f.stored(frmCollection::columnsKey));
    frmCollection &c = again.openCollection();
    QHeaderView *header = c.tblImages->horizontalHeader();
    QCOMPARE(header->sectionSize(CollectionModel::Sha1Column), 77);
    QCOMPARE(header->visualIndex(CollectionModel::DatColumn), 1);
    QCOMPARE(header->sortIndicatorSection(), int(CollectionModel::GameCodeColumn));
    QCOMPARE(CollectionFixture::column(c, CollectionModel::GameCodeColumn),
             strings({"", "VAAJ", "VBBJ", "VKKJ", "VLLJ", "VMMJ"}));
    // Reading the folder again keeps them.
    QTest::mouseClick(c.cmdReload, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!c.isReading(), 30000);
    QCOMPARE(header->sectionSize(CollectionModel::Sha1Column), 77);
    QCOMPARE(header->visualIndex(CollectionModel::DatColumn), 1);
    QCOMPARE(CollectionFixture::column(c, CollectionModel::GameCodeColumn).at(1), QStringLiteral("VAAJ"));

    // A state that is no state leaves the columns as they start.
    CollectionFixture nonsense;
    nonsense.store->setValue(QStringLiteral("Settings/") + frmCollection::columnsKey, QStringLiteral("not a state"));
    frmCollection &fresh = nonsense.openCollection();
    QCOMPARE(fresh.tblImages->horizontalHeader()->visualIndex(CollectionModel::DatColumn),
             int(CollectionModel::DatColumn));
}

void TestCollection::keyboardAndScreenReaders()
{
    CollectionFixture f;
    frmCollection &c = f.openCollection();
    c.show();
    QVERIFY(QTest::qWaitForWindowActive(&c));

    QCOMPARE(c.tblImages->accessibleName(), QStringLiteral("Images"));
    QCOMPARE(c.txtFilter->accessibleName(), QStringLiteral("Filter"));
    // Every button and the toggle has an access key and a name without it.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
             c.cmdAddDat, c.cmdClearDats, c.cmdReload, c.cmdExport, c.cmdCancel, c.chkHideMissing}) {
        QVERIFY2(button->text().contains(QRegularExpression(QStringLiteral("&[^&]"))), qPrintable(button->text()));
        QCOMPARE(button->accessibleName(), QString(button->text()).remove(u'&'));
    }

    // Alt+F goes to the filter box; Alt+H toggles the missing rows.
    QTest::keyClick(&c, Qt::Key_F, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), c.txtFilter);
    // (Buttons press themselves for a moment, as a click shows.)
    QTest::keyClick(&c, Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(c.chkHideMissing->isChecked());
    // Alt+A asks for a DAT.
    QTest::keyClick(&c, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(f.dialogs.requests.last().kind, DialogRequest::Open);
}

void TestCollection::countsDescribeTheCollectionWhateverIsShown()
{
    CollectionFixture f;
    const QString dat = f.writeFile(QStringLiteral("set.dat"),
                                    datFile(datGame("Alpha", f.alpha, "VAAJ")
                                            + datGame("Absent", image(1024, "ABSENT", "VXXJ", 6), "VXXJ")
                                            + datGame("Gone", image(2048, "GONE", "VGGJ", 7), "VGGJ")));
    f.store->setValue(QStringLiteral("Settings/") + frmCollection::datKey(1), dat);
    frmCollection &c = f.openCollection();
    QTRY_COMPARE(c.lblStatus->text(), QStringLiteral("5 images, 1 file not read, 2 missing"));

    // Hidden, the missing entries are still missing; the table shows fewer rows.
    QTest::mouseClick(c.chkHideMissing, Qt::LeftButton);
    QTRY_COMPARE(c.lblStatus->text(), QStringLiteral("5 images, 1 file not read, 2 missing, 6 shown"));
    QTest::keyClicks(c.txtFilter, QStringLiteral("alpha"));
    QTRY_COMPARE(c.lblStatus->text(), QStringLiteral("5 images, 1 file not read, 2 missing, 1 shown"));
    QTest::mouseClick(c.chkHideMissing, Qt::LeftButton);
    c.txtFilter->clear();
    QTRY_COMPARE(c.lblStatus->text(), QStringLiteral("5 images, 1 file not read, 2 missing"));
}

void TestCollection::filterFindsKanaAsTheTitleEditorTakesThem_data()
{
    QTest::addColumn<QString>("typed");
    // The kana title "ｱｲ KANA" (half-width katakana), whichever way it is typed.
    QTest::newRow("half-width katakana") << QStringLiteral("\uFF71\uFF72");
    QTest::newRow("full-width katakana") << QStringLiteral("\u30A2\u30A4");
    QTest::newRow("hiragana") << QStringLiteral("\u3042\u3044");
    QTest::newRow("full-width Latin, other case") << QStringLiteral("\uFF4B\uFF41\uFF4E\uFF41");
    QTest::newRow("the romaji, other case") << QStringLiteral("ai kana");
}

void TestCollection::filterFindsKanaAsTheTitleEditorTakesThem()
{
    QFETCH(QString, typed);
    CollectionFixture f;
    frmCollection &c = f.openCollection();
    typeText(c.txtFilter, typed);
    QCOMPARE(c.txtFilter->text(), typed);
    QCOMPARE(CollectionFixture::column(c, CollectionModel::FileColumn), strings({"sub/kana.vb"}));
}

void TestCollection::namesThatAreNotUtf8AreShownAndExportedEscaped()
{
    CollectionFixture f;
    // A name written under a Latin-1 locale: its bytes are no UTF-8.
    const QByteArray bad = QFile::encodeName(f.folder) + "/bad\xff\xfename.vb";
    {
        std::ofstream out(bad.constData(), std::ios::binary);
        const QByteArray bytes = image(1024, "BAD NAME", "VBNJ", 14);
        out.write(bytes.constData(), bytes.size());
    }
    // Removed by its bytes: the test folder's own removal names files by text.
    const auto removeBad = qScopeGuard([&bad] { std::remove(bad.constData()); });
    frmCollection &c = f.openCollection();
    const QString shown = QStringLiteral("bad\\xff\\xfename.vb");
    const int row = CollectionFixture::rowOf(c, shown);
    QVERIFY2(row >= 0, qPrintable(CollectionFixture::column(c, CollectionModel::FileColumn).join(u'|')));
    QCOMPARE(CollectionFixture::cell(c, row, CollectionModel::TitleColumn), QStringLiteral("BAD NAME"));

    // Opening it is refused with the window's message; the image open stays.
    frmMain &window = *f.window;
    window.OpenRom(f.folder + QStringLiteral("/a.vb"));
    f.dialogs.requests.clear();
    c.tblImages->setCurrentIndex(c.proxy().index(row, 0));
    QTest::keyClick(c.tblImages, Qt::Key_Return);
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("File name is not UTF-8 text: ") + f.folder + u'/' + shown);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Invalid filename"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [ALPHA]"));
    QVERIFY(window.mnuFileClose->isEnabled());

    // Exported as `tamaro info --json` names it.
    QTest::keyClicks(c.txtFilter, QStringLiteral("bad"));
    const QString jsonPath = f.path(QStringLiteral("table.json"));
    f.dialogs.files.enqueue(jsonPath);
    c.cmdExport_Click();
    const QJsonArray json = QJsonDocument::fromJson(MainWindowFixture::readFile(jsonPath)).array();
    QCOMPARE(json.size(), 1);
    QCOMPARE(json[0][QStringLiteral("path")].toString(), f.folder + u'/' + shown);
    QCOMPARE(json[0][QStringLiteral("path_escaped")].toBool(), true);
    const QString csvPath = f.path(QStringLiteral("table.csv"));
    f.dialogs.files.enqueue(csvPath);
    c.cmdExport_Click();
    QVERIFY(MainWindowFixture::readFile(csvPath).contains("\r\nbad\\xff\\xfename.vb,BAD NAME,"));
}

void TestCollection::aDatThatFailsIsNoLongerChosen()
{
    CollectionFixture f;
    const QString good = f.writeFile(QStringLiteral("set.dat"), datFile(datGame("Alpha", f.alpha, "VAAJ")));
    const QString damaged = f.writeFile(QStringLiteral("damaged.dat"), "<datafile><game name=");
    f.store->setValue(QStringLiteral("Settings/") + frmCollection::datKey(1), damaged);
    f.store->setValue(QStringLiteral("Settings/") + frmCollection::datKey(2), good);
    frmCollection &c = f.openCollection();

    // Said once; the DAT that was read is used and stays chosen alone.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QVERIFY2(f.dialogs.messages()[0].text.endsWith(QStringLiteral("\rThey are no longer chosen.")),
             qPrintable(f.dialogs.messages()[0].text));
    QCOMPARE(c.chosenDats(), QStringList{good});
    QCOMPARE(c.lblDat->text(), QStringLiteral("DAT: set.dat"));
    QCOMPARE(CollectionFixture::cell(c, CollectionFixture::rowOf(c, QStringLiteral("a.vb")), CollectionModel::DatColumn),
             QStringLiteral("Alpha"));
    // Reload and another folder: no box again.
    QTest::mouseClick(c.cmdReload, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!c.isReading(), 30000);
    f.openCollection(f.folder + QStringLiteral("/sub"));
    QCOMPARE(f.dialogs.messages().size(), 1);

    // MAME's list, which is not chosen, is said to be unreadable once.
    CollectionFixture mame;
    const QString list = mame.writeFile(QStringLiteral("vboy.xml"), "<softwarelist><software name=");
    mame.environment.defaultDat = [list] { return list; };
    frmCollection &m = mame.openCollection();
    QCOMPARE(mame.dialogs.messages().size(), 1);
    QVERIFY(!mame.dialogs.messages()[0].text.contains(QStringLiteral("no longer chosen")));
    QTest::mouseClick(m.cmdReload, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m.isReading(), 30000);
    QCOMPARE(mame.dialogs.messages().size(), 1);
}

void TestCollection::oneDatIsRemovedOnItsOwn()
{
    CollectionFixture f;
    const QString first = f.writeFile(QStringLiteral("set.dat"), datFile(datGame("Alpha", f.alpha, "VAAJ")));
    const QString second = f.writeFile(QStringLiteral("more & more.xml"), datFile(datGame("Beta", f.beta, "VBBJ")));
    f.store->setValue(QStringLiteral("Settings/") + frmCollection::datKey(1), first);
    f.store->setValue(QStringLiteral("Settings/") + frmCollection::datKey(2), second);
    frmCollection &c = f.openCollection();
    QCOMPARE(c.lblDat->text(), QStringLiteral("DAT: set.dat, more & more.xml"));

    // Remove DAT offers each DAT chosen by its path.
    QVERIFY(c.cmdRemoveDat->isEnabled());
    QCOMPARE(c.cmdRemoveDat->accessibleName(), QStringLiteral("Remove DAT"));
    const QList<QAction *> items = c.cmdRemoveDat->menu()->actions();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), first);
    QCOMPARE(items[1]->text(), f.path(QStringLiteral("more && more.xml")));
    // Alt+M opens the menu (closed again here, whatever it shows).
    c.show();
    QVERIFY(QTest::qWaitForWindowActive(&c));
    QWidget *opened = nullptr;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            opened = popup;
            popup->close();
        }
    });
    watch.start();
    QTest::keyClick(&c, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(opened);
    watch.stop();
    QCOMPARE(opened, c.cmdRemoveDat->menu());
    items[0]->trigger();
    QCOMPARE(c.chosenDats(), QStringList{second});
    QCOMPARE(f.stored(frmCollection::datKey(2)), QString());
    QCOMPARE(c.lblDat->text(), QStringLiteral("DAT: more & more.xml"));
    QTRY_VERIFY_WITH_TIMEOUT(!c.isReading(), 30000);
    QCOMPARE(CollectionFixture::cell(c, CollectionFixture::rowOf(c, QStringLiteral("beta.vb")), CollectionModel::DatColumn),
             QStringLiteral("Beta"));
    QCOMPARE(CollectionFixture::cell(c, CollectionFixture::rowOf(c, QStringLiteral("a.vb")), CollectionModel::DatColumn),
             QStringLiteral("unknown"));

    // The last one: none chosen, the button has nothing to offer.
    c.cmdRemoveDat->menu()->actions().value(0)->trigger();
    QVERIFY(c.chosenDats().isEmpty());
    QCOMPARE(c.lblDat->text(), QStringLiteral("DAT: none"));
    QVERIFY(!c.cmdRemoveDat->isEnabled());
    QVERIFY(f.dialogs.messages().isEmpty());
}

void TestCollection::everyColumnShowsAtTheStartSize()
{
    // On the offscreen screen of 1366 x 768 its test run gives it.
    CollectionFixture f;
    frmCollection &c = f.openCollection();
    const QScreen *screen = c.screen();
    QVERIFY(screen);
    if (screen->availableGeometry().width() != 1366)
        QSKIP("needs the 1366 x 768 screen of test_frmCollection_laptop");
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QVERIFY2(c.width() <= 1366, qPrintable(QString::number(c.width())));

    // Every column within the table's view, none narrower than its title, the
    // columns of a fixed form as wide as their text.
    const QHeaderView *header = c.tblImages->horizontalHeader();
    QVERIFY2(header->length() <= c.tblImages->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(header->length()).arg(c.tblImages->viewport()->width())));
    const QFontMetrics metrics = c.tblImages->fontMetrics();
    for (int column = 0; column < CollectionModel::ColumnCount; ++column)
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column), qPrintable(CollectionModel::columnTitle(column)));
    QVERIFY(header->sectionSize(CollectionModel::Crc32Column) > metrics.horizontalAdvance(QStringLiteral("FFFFFFFF")));
    QVERIFY(header->sectionSize(CollectionModel::SizeColumn) > metrics.horizontalAdvance(QStringLiteral("512 KiB")));
    // The filter box shows its hint whole.
    QVERIFY(c.txtFilter->width() > c.txtFilter->fontMetrics().horizontalAdvance(c.txtFilter->placeholderText()));
}

void TestCollection::problemRowsAreMarked()
{
    CollectionFixture f;
    f.writeFile(QStringLiteral("roms/empty.vb"), QByteArray());
    frmCollection &c = f.openCollection();

    // One style for every problem, whoever tells it.
    const int broken = CollectionFixture::rowOf(c, QStringLiteral("broken.vb"));
    const int empty = CollectionFixture::rowOf(c, QStringLiteral("empty.vb"));
    QCOMPARE(CollectionFixture::cell(c, empty, CollectionModel::ProblemColumn), QStringLiteral("The file is empty."));
    QCOMPARE(CollectionFixture::cell(c, broken, CollectionModel::ProblemColumn),
             QStringLiteral("File too small to be a VB ROM image."));

    // The name is marked, and says why to a screen reader and on hover.
    const QModelIndex name = c.proxy().index(broken, CollectionModel::FileColumn);
    QVERIFY(!name.data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(name.data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("broken.vb, not read: File too small to be a VB ROM image."));
    QCOMPARE(name.data(Qt::ToolTipRole).toString(), name.data(Qt::AccessibleTextRole).toString());
    // Images are not.
    const QModelIndex image = c.proxy().index(CollectionFixture::rowOf(c, QStringLiteral("a.vb")), 0);
    QVERIFY(image.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!image.data(Qt::AccessibleTextRole).isValid());
}

void TestCollection::screenReadersMeetAWindowAndNamedControls()
{
    CollectionFixture f;
    frmCollection &c = f.openCollection();
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));

    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&c);
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), c.windowTitle());

    // Sort by is named by its label; the column chosen is its value.
    QAccessibleInterface *sort = QAccessible::queryAccessibleInterface(c.cmbSort);
    QCOMPARE(sort->text(QAccessible::Name), QStringLiteral("Sort by"));
    QCOMPARE(sort->text(QAccessible::Value), QStringLiteral("Order read"));
    CollectionFixture::clickHeader(c, CollectionModel::FileColumn);
    QCOMPARE(sort->text(QAccessible::Name), QStringLiteral("Sort by"));
    QCOMPARE(sort->text(QAccessible::Value), QStringLiteral("File"));

    // The filter's clear button, which shows only an icon.
    const QList<QToolButton *> clear = c.txtFilter->findChildren<QToolButton *>();
    QCOMPARE(clear.size(), 1);
    QCOMPARE(QAccessible::queryAccessibleInterface(clear[0])->text(QAccessible::Name), QStringLiteral("Clear filter"));
}

void TestCollection::exportFollowsTheTableAndKeepsSpreadsheetsSafe()
{
    CollectionFixture f;
    // Titles a spreadsheet would misread: control bytes, a formula.
    f.writeFile(QStringLiteral("roms/formula.vb"), image(1024, "=1+2", "VFFJ", 15));
    f.writeFile(QStringLiteral("roms/control.vb"), image(1024, std::string("A\0B\x01", 4), "VCCJ", 16));
    f.writeFile(QStringLiteral("roms/empty.vb"), QByteArray());
    frmCollection &c = f.openCollection();
    QHeaderView *header = c.tblImages->horizontalHeader();
    header->moveSection(header->visualIndex(CollectionModel::TitleColumn), 0);

    const QString csvPath = f.path(QStringLiteral("table.csv"));
    f.dialogs.files.enqueue(csvPath);
    c.cmdExport_Click();
    const QByteArray csv = MainWindowFixture::readFile(csvPath);
    // UTF-8 with its mark, the columns in the table's order.
    QVERIFY(csv.startsWith("\xEF\xBB\xBFTitle,File,Romaji,"));
    QVERIFY2(csv.contains("\r\n'=1+2,formula.vb,"), csv.constData());
    QVERIFY(csv.contains("\r\nA\xE2\x90\x80" "B\xE2\x90\x81,control.vb,"));
    QVERIFY(!csv.contains('\0'));
    QVERIFY(!csv.contains('\x01'));

    // JSON keeps its fields; a file that failed gives them as `tamaro info --json` does.
    QTest::keyClicks(c.txtFilter, QStringLiteral("empty"));
    const QString jsonPath = f.path(QStringLiteral("table.json"));
    f.dialogs.files.enqueue(jsonPath);
    c.cmdExport_Click();
    const QJsonArray json = QJsonDocument::fromJson(MainWindowFixture::readFile(jsonPath)).array();
    QCOMPARE(json.size(), 1);
    const QJsonObject failed = json[0].toObject();
    QCOMPARE(failed[QStringLiteral("schema")].toInt(), 2);
    QCOMPARE(failed[QStringLiteral("path")].toString(), f.folder + QStringLiteral("/empty.vb"));
    const QJsonObject error = failed[QStringLiteral("error")].toObject();
    QCOMPARE(error[QStringLiteral("status")].toString(), QStringLiteral("LoadEmpty"));
    QCOMPARE(error[QStringLiteral("reason")].toString(), QStringLiteral("the file is empty"));
    QVERIFY(!error[QStringLiteral("message")].toString().isEmpty());
}

void TestCollection::dialogsStartWhereTheUserLastWas()
{
    CollectionFixture f;
    frmCollection &c = f.openCollection();
    frmMain &window = *f.window;

    // Open Folder... starts in the folder opened last, also in the next run.
    f.dialogs.requests.clear();
    window.mnuFileOpenFolder->trigger();
    QCOMPARE(f.dialogs.requests.last().kind, DialogRequest::Folder);
    QCOMPARE(f.dialogs.requests.last().initialDir, f.folder);
    QCOMPARE(f.stored(frmCollection::folderKey), f.folder);

    // Export starts where the last export went.
    QDir().mkpath(f.path(QStringLiteral("exports")));
    f.dialogs.files.enqueue(f.path(QStringLiteral("exports/table.csv")));
    c.cmdExport_Click();
    c.cmdExport_Click();
    QCOMPARE(f.dialogs.requests.last().initialDir, f.path(QStringLiteral("exports")));
}

QTEST_MAIN(TestCollection)
#include "test_frmCollection.moc"
