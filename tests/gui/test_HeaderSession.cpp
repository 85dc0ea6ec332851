// The session behind the main window, without a window: where the image came
// from, what a failed Save As leaves, the watch and the recent list, read from
// the session itself.
#include "AppPaths.h"
#include "ArchiveTestSupport.h"
#include "HeaderSession.h"
#include "MainWindowFixture.h"

#include <QSignalSpy>

class TestHeaderSession : public QObject
{
    Q_OBJECT

private slots:
    void failedSaveAsOfAMemberKeepsTheMemberUnderTheNewName();
    void ownSaveIsNoChangeOnDiskButAnotherProgramsIs();
    void declinedQuestionsKeepEverything_data();
    void declinedQuestionsKeepEverything();
    void recentListNamesFilesNeverMembers();
};

namespace {

// A session over a settings file, files and scripted dialogs in a temporary folder.
struct SessionFixture
{
    QTemporaryDir dir;
    QSettings store{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    ScriptedDialogs dialogs;
    HeaderSession session{store, GetAppDir() + RomLibrary::fileName(), dialogs, nullptr};

    SessionFixture()
    {
        store.setValue(QStringLiteral("Settings/Base Directory"), dir.path());
        session.start();
    }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString file = dir.filePath(name);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
        return file;
    }

    // A zip of one image, "sub/game.vb"; the name the session opens it by.
    QByteArray writeMember(const QByteArray &image) const
    {
        const QByteArray zip = makeArchive(TestArchive::Zip, {{"sub/game.vb", image}});
        return QFile::encodeName(writeFile(QStringLiteral("roms.zip"), zip)) + "#sub/game.vb";
    }

    // The fields of the image as loaded, with the ROM ID edited.
    void editRomId(const QString &romId)
    {
        HeaderDocument::Fields fields = session.document().fields();
        fields.romId = romId;
        session.setFields(fields);
    }

    QStringList recent() const
    {
        QStringList shown;
        for (const QString &entry : session.recentFiles().RecentFiles)
            shown << entry;
        while (!shown.isEmpty() && shown.last().isEmpty())
            shown.removeLast();
        return shown;
    }
};

// The session as the window shows it: the fields just loaded are the shown ones.
void showOnLoad(SessionFixture &f)
{
    QObject::connect(&f.session, &HeaderSession::loaded, &f.session, [&f] {
        f.session.setFields(f.session.document().fields());
        f.session.fieldsShown();
    });
}

} // namespace

void TestHeaderSession::failedSaveAsOfAMemberKeepsTheMemberUnderTheNewName()
{
    SessionFixture f;
    showOnLoad(f);
    const QByteArray member = f.writeMember(MainWindowFixture::romBytes(0x1000, "MEMBER GAME"));
    f.session.openMember(member);
    QVERIFY(f.session.isArchiveMember());
    QSignalSpy saved(&f.session, &HeaderSession::saved);
    QSignalSpy problem(&f.session, &HeaderSession::problem);

    // A folder that does not exist: the write fails after the name was taken.
    const QString nowhere = f.dir.filePath(QStringLiteral("missing/copy.vb"));
    f.dialogs.files.enqueue(nowhere);
    f.session.saveAs();
    QCOMPARE(f.session.path(), nowhere);
    QVERIFY(f.session.isArchiveMember());
    QCOMPARE(f.session.member(), QByteArray("sub/game.vb"));
    QCOMPARE(f.session.archive(), QFile::encodeName(f.dir.filePath(QStringLiteral("roms.zip"))));
    QVERIFY(saved.isEmpty());
    QCOMPARE(problem.size(), 1);
    QVERIFY(!QFileInfo::exists(nowhere));
    QVERIFY(f.recent().isEmpty());

    // Still a member: Save refuses, naming the archive, and asks nothing else.
    f.dialogs.requests.clear();
    f.session.save();
    QCOMPARE(f.dialogs.requests.size(), 1);
    QVERIFY(f.dialogs.requests[0].text.startsWith(QStringLiteral("game.vb is inside the archive roms.zip")));

    // Save As to a folder that exists makes it a loose file at last.
    const QString copy = f.dir.filePath(QStringLiteral("copy.vb"));
    f.dialogs.files.enqueue(copy);
    f.session.saveAs();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(f.session.path(), copy);
    QVERIFY(!f.session.isArchiveMember());
    QVERIFY(f.session.archive().isEmpty());
    QCOMPARE(f.recent(), QStringList({copy}));
}

void TestHeaderSession::ownSaveIsNoChangeOnDiskButAnotherProgramsIs()
{
    SessionFixture f;
    showOnLoad(f);
    const QString file = f.writeFile(QStringLiteral("game.vb"), MainWindowFixture::romBytes(0x1000, "OLD TITLE"));
    f.session.open(file);
    QSignalSpy changed(&f.session, &HeaderSession::changedOnDisk);
    QSignalSpy checked(&f.session.fileWatch(), &FileChangeWatch::checked);

    f.editRomId(QStringLiteral("VXYE"));
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    f.session.save();
    QVERIFY(!f.session.isModified());
    QVERIFY(checked.wait(5000));
    QVERIFY(changed.isEmpty());

    // Another program's bytes are news; without edits, the session offers them.
    const QByteArray newer = MainWindowFixture::romBytes(0x1000, "NEW TITLE");
    f.writeFile(QStringLiteral("game.vb"), newer);
    QVERIFY(changed.wait(5000));
    f.dialogs.requests.clear();
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    f.session.offerReload();
    QCOMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(f.dialogs.requests[0].title, QStringLiteral("Reload ROM?"));
    QCOMPARE(f.session.document().fields().title, QStringLiteral("NEW TITLE"));
    // Asked once for these bytes.
    f.session.offerReload();
    QCOMPARE(f.dialogs.requests.size(), 1);
}

void TestHeaderSession::declinedQuestionsKeepEverything_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("open another") << QStringLiteral("open");
    QTest::newRow("recent file") << QStringLiteral("recent");
    QTest::newRow("close") << QStringLiteral("close");
    QTest::newRow("save") << QStringLiteral("save");
}

void TestHeaderSession::declinedQuestionsKeepEverything()
{
    QFETCH(QString, command);
    SessionFixture f;
    showOnLoad(f);
    const QByteArray bytes = MainWindowFixture::romBytes(0x1000, "KEPT GAME");
    const QString other = f.writeFile(QStringLiteral("other.vb"), MainWindowFixture::romBytes(0x1000, "OTHER"));
    const QString file = f.writeFile(QStringLiteral("game.vb"), bytes);
    f.session.open(other);
    f.session.open(file);
    f.editRomId(QStringLiteral("VXYE"));
    QSignalSpy loaded(&f.session, &HeaderSession::loaded);
    QSignalSpy closed(&f.session, &HeaderSession::closed);
    f.dialogs.requests.clear();
    f.dialogs.files.enqueue(other);
    f.dialogs.answers.enqueue(QMessageBox::No);

    if (command == QStringLiteral("open"))
        f.session.openChosenFile();
    else if (command == QStringLiteral("recent"))
        f.session.openRecent(1);
    else if (command == QStringLiteral("close"))
        f.session.askToClose();
    else
        f.session.save();

    // One question, and nothing after it: no file dialog, no load, no write.
    QCOMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(f.dialogs.requests[0].kind, DialogRequest::Message);
    QVERIFY(loaded.isEmpty() && closed.isEmpty());
    QVERIFY(f.session.isOpen());
    QCOMPARE(f.session.path(), file);
    QVERIFY(f.session.isModified());
    QCOMPARE(f.session.fields().romId, QStringLiteral("VXYE"));
    QCOMPARE(MainWindowFixture::readFile(file), bytes);
    QCOMPARE(f.recent(), QStringList({file, other}));
}

void TestHeaderSession::recentListNamesFilesNeverMembers()
{
    SessionFixture f;
    showOnLoad(f);
    const QString first = f.writeFile(QStringLiteral("first.vb"), MainWindowFixture::romBytes(0x1000, "FIRST"));
    const QString second = f.writeFile(QStringLiteral("second.vb"), MainWindowFixture::romBytes(0x1000, "SECOND"));
    QSignalSpy changed(&f.session.recentFiles(), &RecentFileList::changed);
    f.session.open(first);
    f.session.open(second);
    QCOMPARE(changed.size(), 2);

    // A member is no file to open again: the list stays, and is not shown again.
    f.session.openMember(f.writeMember(MainWindowFixture::romBytes(0x1000, "MEMBER")));
    QVERIFY(f.session.isArchiveMember());
    QCOMPARE(f.recent(), QStringList({second, first}));
    QCOMPARE(changed.size(), 2);

    // Its loose copy is one, on top; the file opened again moves up.
    const QString copy = f.dir.filePath(QStringLiteral("copy.vb"));
    f.dialogs.files.enqueue(copy);
    f.session.saveAs();
    QCOMPARE(f.recent(), QStringList({copy, second, first}));
    f.session.open(first);
    QCOMPARE(f.recent(), QStringList({first, copy, second}));
    const RecentFileList::Menu menu = f.session.recentFiles().menu();
    QVERIFY(menu.submenuVisible);
    QCOMPARE(menu.captions[0], QStringLiteral("&0 ") + first);
    QVERIFY(menu.itemVisible[2] && !menu.itemVisible[3]);
}

QTEST_MAIN(TestHeaderSession)
#include "test_HeaderSession.moc"
