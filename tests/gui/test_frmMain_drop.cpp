// Files dropped on the main window: a local file opens as File > Open opens it;
// anything else is refused, and so is every drop while a box is open.
#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace {

// Drags data onto a control of the window and drops it there, as the toolkit
// delivers a drag from a file manager: the control or the first of its parents
// that takes the drag gets the drop. Returns whether the window took the drop.
bool dragAndDrop(frmMain &window, QWidget *onto, QMimeData *data)
{
    // The events go straight to the control with sendEvent. A control that refuses the enter or
    // the move ends the drag there, as a real drag would.
    const QPoint at = onto->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto, &drop);
    // The window opens the file once the drop is over.
    QCoreApplication::processEvents();
    // A drop counts as taken only if it was accepted as a copy and the window is still shown after
    // the queued open has run.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction && window.isVisible();
}

bool dropUrls(frmMain &window, const QList<QUrl> &urls, QWidget *onto = nullptr)
{
    // File managers give the paths as plain text as well.
    QMimeData data;
    data.setUrls(urls);
    QStringList paths;
    for (const QUrl &url : urls)
        paths << url.toString(QUrl::PreferLocalFile);
    // Paths are given both as URLs and as newline-separated plain text, so a control that reads
    // text would see the paths.
    data.setData(QStringLiteral("text/plain"), paths.join(QLatin1Char('\n')).toUtf8());
    // With no control given, the drop goes onto the window itself.
    return dragAndDrop(window, onto ? onto : &window, &data);
}

QStringList folderEntries(const MainWindowFixture &f)
{
    QStringList names = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // settings.ini is left out because the window itself writes it. The remaining entries show
    // whether a drop created or removed any file.
    names.removeAll(QStringLiteral("settings.ini"));
    return names;
}

} // namespace

class TestDrop : public QObject
{
    Q_OBJECT

private slots:
    void drops_data();
    void drops();
    void textIsNoDrop();
    void dropOnATextBoxOpensTheFile();
    void noDropWhileABoxIsOpen();
    void unsavedEditsAreAskedAbout();
};

void TestDrop::drops_data()
{
    // Names are files in the test folder; "web" is a URL of another machine.
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("box");
    const QString game = QStringLiteral("Tamaro Header - [GAME]");
    const QString untouched = QStringLiteral("Tamaro Header");

    QTest::newRow("one file") << strings({"game.vb"}) << true << game << QString();
    // With several files, only the first is opened; the rest, even a folder, are ignored.
    QTest::newRow("several: the first opens") << strings({"game.vb", "other.vb", "folder"}) << true << game << QString();
    QStringList thousand = strings({"game.vb"});
    for (int n = 1; n < 1000; ++n)
        thousand << QStringLiteral("other.vb");
    QTest::newRow("a thousand") << thousand << true << game << QString();
    QTest::newRow("ampersand and non-ASCII") << QStringList{QStringLiteral("T&E \u30b2\u30fc\u30e0.vb")} << true << game
                                             << QString();
    // A missing local file is still taken as a drop. The open then fails with a box, and the
    // caption shows that no image is loaded.
    QTest::newRow("missing file") << strings({"missing.vb"}) << true
                                  << QStringLiteral("Tamaro Header - [No ROM Loaded]")
                                  << QStringLiteral("File does not exist.");
    QTest::newRow("folder") << strings({"folder"}) << false << untouched << QString();
    QTest::newRow("web") << strings({"web"}) << false << untouched << QString();
    // A URL of another machine refuses the whole drop, even when a local file follows it.
    QTest::newRow("web, then a file") << strings({"web", "game.vb"}) << false << untouched << QString();
}

void TestDrop::drops()
{
    QFETCH(QStringList, items);
    QFETCH(bool, taken);
    QFETCH(QString, caption);
    QFETCH(QString, box);

    MainWindowFixture f;
    frmMain &window = f.start();
    const QByteArray image = MainWindowFixture::romBytes(0x1000, "GAME");
    f.writeFile(QStringLiteral("game.vb"), image);
    f.writeFile(QStringLiteral("T&E \u30b2\u30fc\u30e0.vb"), image);
    f.writeFile(QStringLiteral("other.vb"), MainWindowFixture::romBytes(0x1000, "OTHER"));
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("folder")));
    const QStringList before = folderEntries(f);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QList<QUrl> urls;
    for (const QString &item : items) {
        // Every item except "web" becomes a local-file URL inside the test folder.
        urls << (item == QStringLiteral("web") ? QUrl(QStringLiteral("https://example.com/game.vb"))
                                               : QUrl::fromLocalFile(f.path(item)));
    }
    QCOMPARE(dropUrls(window, urls), taken);
    // The caption is polled because the open may finish only after the drop has returned.
    QTRY_COMPARE(window.windowTitle(), caption);

    const QList<DialogRequest> messages = f.dialogs.messages();
    QCOMPARE(messages.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(messages[0].text, box);
    if (caption == QStringLiteral("Tamaro Header - [GAME]")) {
        QCOMPARE(window.lblFileName->text(), f.path(items.first()));
        // The dropped file becomes the sole recent entry, just as an open through the menu would
        // make it.
        QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), f.path(items.first()));
        QCOMPARE(f.stored(QStringLiteral("Recent ROM #2")), QString());
    }
    // No drop may create or remove a file, and game.vb must stay byte for byte as written.
    QCOMPARE(folderEntries(f), before);
    QCOMPARE(MainWindowFixture::readFile(f.path(QStringLiteral("game.vb"))), image);
}

void TestDrop::textIsNoDrop()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QString file = f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000, "GAME"));
    QMimeData text;
    text.setText(file);
    // Plain text, even a valid path, and empty data are both refused at the drag enter.
    QVERIFY(!dragAndDrop(window, &window, &text));
    QMimeData empty;
    QVERIFY(!dragAndDrop(window, &window, &empty));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header"));
    // Not even a question is asked, so the drop was refused before any attempt to open.
    QVERIFY(f.dialogs.requests.isEmpty());
}

void TestDrop::dropOnATextBoxOpensTheFile()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    f.openThroughMenu(f.writeFile(QStringLiteral("first.vb"), MainWindowFixture::romBytes(0x1000, "FIRST", "01", "AB")));
    const QString second = f.writeFile(QStringLiteral("second.vb"), MainWindowFixture::romBytes(0x1000, "SECOND"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The box passes a file on to the window: no path is typed into it.
    QVERIFY(dropUrls(window, {QUrl::fromLocalFile(second)}, window.txtRomId));
    QTRY_COMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [SECOND]"));
    QCOMPARE(window.txtRomId->text(), QStringLiteral("VXBE"));
    // Dropping the same file again onto the manufacturer box reopens it without a question, since
    // there are no edits.
    QVERIFY(dropUrls(window, {QUrl::fromLocalFile(second)}, window.txtManufacturer));
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("01"));
    QVERIFY(f.dialogs.messages().isEmpty());
}

void TestDrop::noDropWhileABoxIsOpen()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QString file = f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000, "GAME"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    int tried = 0;
    // The hook runs while the About box is up, so the drop is tried with a box open and must be
    // refused.
    f.dialogs.onMessage = [&](const DialogRequest &) {
        ++tried;
        QVERIFY(!dropUrls(window, {QUrl::fromLocalFile(file)}));
    };
    window.mnuHelpAbout->trigger();
    QCOMPARE(tried, 1);
    // Any open that the refused drop had queued would run here and change the caption.
    QCoreApplication::processEvents();
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header"));
    QCOMPARE(f.dialogs.messages().size(), 1);
}

void TestDrop::unsavedEditsAreAskedAbout()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QString first = f.writeFile(QStringLiteral("first.vb"), MainWindowFixture::romBytes(0x1000, "FIRST"));
    const QString second = f.writeFile(QStringLiteral("second.vb"), MainWindowFixture::romBytes(0x1000, "SECOND"));
    f.openThroughMenu(first);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // No edits: no question.
    QVERIFY(dropUrls(window, {QUrl::fromLocalFile(second)}));
    QTRY_COMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [SECOND]"));
    QVERIFY(f.dialogs.messages().isEmpty());

    // Edits: No keeps them, Yes opens the file dropped.
    QTest::keyClick(window.txtRomId, Qt::Key_Backspace);
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        f.dialogs.requests.clear();
        f.dialogs.answers.enqueue(answer);
        QVERIFY(dropUrls(window, {QUrl::fromLocalFile(first)}));
        QCOMPARE(f.dialogs.messages().size(), 1);
        // The question names the file whose edits would be lost, not the file being dropped.
        QCOMPARE(f.dialogs.messages().at(0).text, QStringLiteral("Discard the changes to the header of second.vb?"));
        // No keeps the edited image, marked [*]; Yes discards the edits and opens the dropped
        // file.
        QCOMPARE(window.windowTitle(), answer == QMessageBox::Yes ? QStringLiteral("Tamaro Header - [FIRST]")
                                                                  : QStringLiteral("Tamaro Header - [SECOND][*]"));
    }
    // Neither answer saves: the discarded edits never reach the second file.
    QCOMPARE(MainWindowFixture::readFile(second), MainWindowFixture::romBytes(0x1000, "SECOND"));
}

QTEST_MAIN(TestDrop)
#include "test_frmMain_drop.moc"
