// A file named on the command line: "tamaro-header [-d] [PATH]" opens it once the
// window shows, as File > Open would, with its boxes and the recent list.
#include "MainWindowFixture.h"

#include "DeveloperMode.h"
#include "frmCollection.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void pathAndSwitch_data();
    void pathAndSwitch();
    void nameBytes_data();
    void nameBytes();
};

void TestCommandLine::pathAndSwitch_data()
{
    // Arguments after the program's name; "game.vb" and the others exist in the
    // current folder (the test folder), "missing.vb" does not.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("developer");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("box");
    const QString game = QStringLiteral("Tamaro Header - [GAME]");
    const QString none = QStringLiteral("Tamaro Header");
    const QString empty = QStringLiteral("Tamaro Header - [No ROM Loaded]");
    const QString missing = QStringLiteral("File does not exist.");

    QTest::newRow("nothing") << QStringList() << false << none << QString();
    QTest::newRow("path") << strings({"game.vb"}) << false << game << QString();
    // -d before the path turns on developer mode and still opens the file.
    QTest::newRow("-d path") << strings({"-d", "game.vb"}) << true << game << QString();
    // An upper-case -D also counts as the switch.
    QTest::newRow("-D alone") << strings({"-D"}) << true << none << QString();
    // -dgame.vb is taken as the switch, not as a path, so developer mode is on and nothing opens.
    QTest::newRow("-dgame.vb is the switch") << strings({"-dgame.vb"}) << true << none << QString();
    // A -d after the path does not count as the switch.
    QTest::newRow("path then -d") << strings({"game.vb", "-d"}) << false << game << QString();
    QTest::newRow("ampersand and non-ASCII")
        << QStringList{QStringLiteral("T&E \u30b2\u30fc\u30e0.vb")} << false << game << QString();
    // A missing file gives the no-ROM caption and exactly one message.
    QTest::newRow("missing") << strings({"missing.vb"}) << false << empty << missing;
    QTest::newRow("-d missing") << strings({"-d", "missing.vb"}) << true << empty << missing;
    // A folder opens in the collection window; the main window shows no image.
    QTest::newRow("folder") << strings({"folder"}) << false << none << QString();
    // 0x400001 bytes, one past the largest image, is refused with a read error.
    QTest::newRow("too big") << strings({"big.vb"}) << false << empty << QStringLiteral("Unable to read file.");
    QTest::newRow("too small") << strings({"small.vb"}) << false << empty
                               << QStringLiteral("File too small to be a VB ROM image.");
}

void TestCommandLine::pathAndSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, developer);
    QFETCH(QString, caption);
    QFETCH(QString, box);

    MainWindowFixture f;
    const QByteArray image = MainWindowFixture::romBytes(0x1000, "GAME");
    f.writeFile(QStringLiteral("game.vb"), image);
    f.writeFile(QStringLiteral("T&E \u30b2\u30fc\u30e0.vb"), image);
    f.writeFile(QStringLiteral("small.vb"), QByteArray(100, 'x'));
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("folder")));
    // One byte past the largest image, without writing its bytes.
    QFile big(f.path(QStringLiteral("big.vb")));
    // resize grows the empty file to that size without writing data; the file stays for the size
    // check at the end.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(0x400001));
    big.close();
    const auto files = [&f] {
        QStringList names = QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // settings.ini is left out of the listing, so only changes to the test's own files count.
        names.removeAll(QStringLiteral("settings.ini"));
        return names;
    };
    const QStringList before = files();

    // As the program reads its own command line, from the test folder.
    const QString startFolder = QDir::currentPath();
    // The current folder is switched only while the arguments are parsed and then restored; the
    // opened file later shows as an absolute path, so the folder has to be taken in during
    // parsing.
    QVERIFY(QDir::setCurrent(f.dir.path()));
    const QStringList all = QStringList{QStringLiteral("tamaro-header")} + arguments;
    f.environment.commandLine = commandLineArguments(all);
    f.environment.openPath = commandLinePath(all);
    QVERIFY(QDir::setCurrent(startFolder));

    frmMain &window = f.start();
    // Nothing opens before the window shows.
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QTRY because the open runs after the window shows, through the event loop.
    QTRY_COMPARE(window.windowTitle(), caption);
    QCOMPARE(window.cmdChecksum->isVisible(), developer);

    const QList<DialogRequest> messages = f.dialogs.messages();
    // At most one message per run: none when the expected box text is empty.
    QCOMPARE(messages.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(messages[0].text, box);
    if (caption == QStringLiteral("Tamaro Header - [GAME]")) {
        // Opened as File > Open opens: the absolute path is the first recent file.
        const QString opened = f.dir.filePath(arguments.at(developer ? 1 : 0));
        QCOMPARE(window.lblFileName->text(), opened);
        QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), opened);
        QVERIFY(window.mnuFileSave->isEnabled());
    }
    if (arguments == strings({"folder"})) {
        QTRY_VERIFY(window.collectionWindow() && window.collectionWindow()->isVisible());
        QCOMPARE(window.collectionWindow()->folder(), f.path(QStringLiteral("folder")));
    } else {
        QVERIFY(!window.collectionWindow());
    }
        if (developer && caption == QStringLiteral("Tamaro Header - [GAME]"))
        QVERIFY(!window.txtIdentify1->text().isEmpty());
    // No file is created, changed or deleted.
    QCOMPARE(files(), before);
    QCOMPARE(MainWindowFixture::readFile(f.path(QStringLiteral("game.vb"))), image);
    // The oversized file keeps its size of 0x400001, so it was not truncated or rewritten.
    QCOMPARE(QFileInfo(f.path(QStringLiteral("big.vb"))).size(), 0x400001);
}

void TestCommandLine::nameBytes_data()
{
    // Arguments after the program's name, as the system passes them.
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("box");
    const QString none = QStringLiteral("Tamaro Header");
    QTest::newRow("UTF-8") << QList<QByteArray>{"T&E \xe3\x82\xb2.vb"} << QStringLiteral("Tamaro Header - [GAME]")
                           << QString();
    QTest::newRow("not UTF-8") << QList<QByteArray>{"bad\xff\xfe.vb"} << none
                               << QStringLiteral("File name is not UTF-8 text: bad\\xff\\xfe.vb");
    QTest::newRow("-d, then not UTF-8") << QList<QByteArray>{"-d", "bad\xff\xfe.vb"} << none
                                        << QStringLiteral("File name is not UTF-8 text: bad\\xff\\xfe.vb");
    // The tab is escaped as \x09 too, so control characters are shown in the same form.
    QTest::newRow("Latin-1, a control character") << QList<QByteArray>{"caf\xe9\t.vb"} << none
                                                  << QStringLiteral("File name is not UTF-8 text: caf\\xe9\\x09.vb");
}

void TestCommandLine::nameBytes()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, caption);
    QFETCH(QString, box);

    MainWindowFixture f;
    // Each file under the name as bytes; the names Qt would make of the bytes
    // that are not UTF-8 (U+FFFD) hold another image.
    const QByteArray folder = QFile::encodeName(f.dir.path()) + '/';
    const auto write = [&folder](const QByteArray &name, const QByteArray &bytes) {
        std::FILE *out = std::fopen((folder + name).constData(), "wb");
        QVERIFY(out);
        QCOMPARE(std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out), std::size_t(bytes.size()));
        QCOMPARE(std::fclose(out), 0);
    };
    const QByteArray image = MainWindowFixture::romBytes(0x1000, "GAME");
    const QByteArray other = MainWindowFixture::romBytes(0x1000, "OTHER");
    for (const QByteArray &name : arguments) {
        write(name, image);
        // Decoding and encoding again replaces bytes that are not UTF-8 and gives a second name;
        // the OTHER image there means that opening by the decoded name would show OTHER instead of
        // the expected caption.
        const QByteArray asText = QFile::encodeName(QFile::decodeName(name));
        if (asText != name)
            write(asText, other);
    }

    const QString startFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(f.dir.path()));
    const frmMain::Environment given =
        frmMain::defaultEnvironment(*f.store, f.dialogs, QList<QByteArray>{"tamaro-header"} + arguments);
    QVERIFY(QDir::setCurrent(startFolder));
    f.environment.commandLine = given.commandLine;
    f.environment.openPath = given.openPath;
    f.environment.refusedPath = given.refusedPath;

    frmMain &window = f.start();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.windowTitle(), caption);
    QTRY_COMPARE(f.dialogs.messages().size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        const DialogRequest shown = f.dialogs.messages()[0];
        QCOMPARE(shown.text, box);
        QCOMPARE(shown.title, QStringLiteral("Invalid filename"));
        QCOMPARE(shown.icon, QMessageBox::Warning);
        QCOMPARE(window.windowTitle(), caption);
        // A refused name adds nothing to the recent list.
        QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), QString());
    }
}

QTEST_MAIN(TestCommandLine)
#include "test_frmMain_commandline.moc"
