// An image inside an archive, shown in the main window to be read: Save refuses
// to write into the archive, Save As writes a loose file.
#include "ArchiveTestSupport.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

class TestArchiveMember : public QObject
{
    Q_OBJECT

private slots:
    void memberIsShownButSavedOnlyAsALooseFile();
    void memberThatCannotBeShownSaysWhyOnce_data();
    void memberThatCannotBeShownSaysWhyOnce();
    void saveAsStartsBesideTheArchiveAfterACancel();
};

void TestArchiveMember::memberIsShownButSavedOnlyAsALooseFile()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    const QByteArray image = MainWindowFixture::romBytes(0x1000, "MEMBER GAME", "01", "VMGE", 2);
    const QByteArray zip = makeArchive(TestArchive::Zip, {{"sub/game.vb", image}});
    QVERIFY(!zip.isEmpty());
    const QString archive = f.writeFile(QStringLiteral("roms.zip"), zip);
    // The spy is attached before the member is opened so every emission of saved is counted: none
    // after the refused Save, one after Save As and a second after the later Save.
    QSignalSpy saved(&window, &frmMain::saved);

    // The member is named by the archive's path in file-name encoding, then "#", then the path
    // inside the archive, folder included, here "sub/game.vb".
    window.OpenArchiveMember(QFile::encodeName(archive) + "#sub/game.vb");
    // Opening a readable member must raise no dialog at all.
    QVERIFY(f.dialogs.requests.isEmpty());
    QVERIFY(window.isArchiveMember());
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [MEMBER GAME]"));
    QCOMPARE(window.txtRomId->text(), QStringLiteral("VMGE"));
    // The version byte 2 given to romBytes is listed as "1.2".
    QCOMPARE(window.cmbVersion->currentText(), QStringLiteral("1.2"));
    QCOMPARE(window.lblFileName->text(), archive + QStringLiteral("#sub/game.vb"));
    QVERIFY(window.mnuFileSave->isEnabled() && window.mnuFileSaveAs->isEnabled());
    // The emulator takes files, and the recent list names files: a member is neither.
    QVERIFY(!window.mnuFileRun->isEnabled());
    // An empty stored value shows the member's path was never put at the top of the recent list.
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), QString());

    // Save refuses before it asks anything, and names why.
    window.txtRomId->setText(QStringLiteral("VXYE"));
    // The ROM ID was changed just before, so the refusal is checked with an unsaved edit pending,
    // and isModified must still hold afterwards.
    window.mnuFileSave->trigger();
    QCOMPARE(f.dialogs.requests.size(), 1);
    const DialogRequest refusal = f.dialogs.requests[0];
    // The refusal names the member by its file name and the archive by its file name, and joins
    // its two sentences with a carriage return.
    QCOMPARE(refusal.text, QStringLiteral("game.vb is inside the archive roms.zip, and nothing is written into an "
                                          "archive.\rUse Save ROM As... to save it as a loose file."));
    QCOMPARE(refusal.title, QStringLiteral("Save ROM"));
    QCOMPARE(refusal.icon, QMessageBox::Warning);
    QCOMPARE(refusal.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The archive's bytes equal the zip that was written, so nothing went into it.
    QCOMPARE(MainWindowFixture::readFile(archive), zip);
    QVERIFY(saved.isEmpty());
    QVERIFY(window.isModified());

    // Save As starts with the member's name beside the archive and writes a loose file.
    f.dialogs.requests.clear();
    const QString loose = f.path(QStringLiteral("game.vb"));
    // The queued path answers the next Save dialog; fileName below is the name the dialog was
    // offered, which is the member's name in the archive's folder, here f.path("game.vb").
    f.dialogs.files.enqueue(loose);
    window.mnuFileSaveAs->trigger();
    QCOMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(f.dialogs.requests[0].kind, DialogRequest::Save);
    QCOMPARE(f.dialogs.requests[0].fileName, loose);
    QByteArray expected = image;
    // The ROM ID is four bytes at 27 past headerOffset(0x1000); putting "VXYE" there gives the
    // expected loose file, so the unsaved edit reaches the copy and every other byte stays as in
    // the member.
    expected.replace(tamaro_test::headerOffset(0x1000) + 27, 4, "VXYE");
    QCOMPARE(MainWindowFixture::readFile(loose), expected);
    QCOMPARE(MainWindowFixture::readFile(archive), zip);
    QCOMPARE(saved.size(), 1);
    // saved carries the written path as its first argument.
    QCOMPARE(saved[0][0].toString(), loose);

    // From here on it is that file: Save asks and writes, Run and the recent list take it.
    QVERIFY(!window.isArchiveMember());
    QVERIFY(window.mnuFileRun->isEnabled());
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), loose);
    window.txtRomId->setText(QStringLiteral("VABE"));
    // Unlike the refusal, a Save of the loose file asks a question; the queued Yes answers it.
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    QCOMPARE(saved.size(), 2);
    // Only the four ROM ID bytes are checked, since the edit touched nothing else.
    QCOMPARE(MainWindowFixture::readFile(loose).mid(tamaro_test::headerOffset(0x1000) + 27, 4), QByteArray("VABE"));
}

// Each row gives the archive's bytes, the member named after "#", and the expected problem; an
// empty problem checks only the "name: " prefix.
void TestArchiveMember::memberThatCannotBeShownSaysWhyOnce_data()
{
    QTest::addColumn<QByteArray>("archiveBytes");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QString>("problem");
    const QByteArray image = MainWindowFixture::romBytes(0x1000, "MEMBER GAME");
    // One archive serves the first two rows: it holds a valid image and a 100-byte member.
    const QByteArray zip = makeArchive(TestArchive::Zip, {{"game.vb", image}, {"tiny.vb", QByteArray(100, 'x')}});
    QTest::newRow("no such member") << zip << QByteArray("other.vb")
                                    << QStringLiteral("the archive holds no such member");
    QTest::newRow("too small") << zip << QByteArray("tiny.vb")
                               << QStringLiteral("File too small to be a VB ROM image.");
    // 0x800000 bytes is 8 MiB, twice the 4 MiB limit that the message names.
    QTest::newRow("larger than the library saves")
        << makeArchive(TestArchive::Zip, {{"big.vb", MainWindowFixture::romBytes(0x800000)}}) << QByteArray("big.vb")
        << QStringLiteral("the image is 8 MiB; the largest image Tamaro Header edits is 4 MiB");
    // The bytes open like a zip local header but nothing valid follows; the wording is not fixed,
    // so the problem is left empty.
    QTest::newRow("damaged archive") << QByteArray("PK\x03\x04 this is no archive") << QByteArray("game.vb")
                                     << QString();
}

void TestArchiveMember::memberThatCannotBeShownSaysWhyOnce()
{
    QFETCH(QByteArray, archiveBytes);
    QFETCH(QByteArray, member);
    QFETCH(QString, problem);

    MainWindowFixture f;
    frmMain &window = f.start();
    const QString shown = f.writeFile(QStringLiteral("shown.vb"), MainWindowFixture::romBytes(0x1000, "SHOWN"));
    f.openThroughMenu(shown);
    // Opening the shown file made requests of its own; clearing them lets the count below see only
    // the failed member's box.
    f.dialogs.requests.clear();
    const QString archive = f.writeFile(QStringLiteral("roms.zip"), archiveBytes);

    const QByteArray name = QFile::encodeName(archive) + '#' + member;
    window.OpenArchiveMember(name);
    QCOMPARE(f.dialogs.requests.size(), 1);
    const DialogRequest box = f.dialogs.requests[0];
    // The message starts with the archive#member name, decoded from its file-name encoding, and ":
    // ".
    QVERIFY2(box.text.startsWith(QFile::decodeName(name) + QStringLiteral(": ")), qPrintable(box.text));
    if (!problem.isEmpty())
        QCOMPARE(box.text, QFile::decodeName(name) + QStringLiteral(": ") + problem);
    // Unlike the Save refusal, the read error stays on one line.
    QVERIFY(!box.text.contains(QLatin1Char('\r')));
    QCOMPARE(box.title, QStringLiteral("Read error"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    // The image shown before stays, as the file it was.
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [SHOWN]"));
    QCOMPARE(window.lblFileName->text(), shown);
    // A failed member open leaves the earlier loose file as the image, not an archive member.
    QVERIFY(!window.isArchiveMember());
    QCOMPARE(MainWindowFixture::readFile(archive), archiveBytes);
}

// The archive sits in a subfolder, so the suggested name visibly follows the archive's folder
// rather than the test folder.
void TestArchiveMember::saveAsStartsBesideTheArchiveAfterACancel()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    QDir().mkpath(f.path(QStringLiteral("elsewhere")));
    const QString archive = f.writeFile(
        QStringLiteral("elsewhere/roms.zip"),
        makeArchive(TestArchive::Zip, {{"game.vb", MainWindowFixture::romBytes(0x1000, "MEMBER GAME", "01", "VMGE")}}));
    window.OpenArchiveMember(QFile::encodeName(archive) + "#game.vb");

    // Cancelled once, then again: each time beside the archive with the member's name.
    const QString beside = f.path(QStringLiteral("elsewhere/game.vb"));
    // Nothing is queued in f.dialogs.files, and the test treats both dialogs as cancelled; the
    // second must not start from where the first left off.
    window.mnuFileSaveAs->trigger();
    window.mnuFileSaveAs->trigger();
    QCOMPARE(f.dialogs.requests.size(), 2);
    QCOMPARE(f.dialogs.requests[0].fileName, beside);
    QCOMPARE(f.dialogs.requests[1].fileName, beside);
    // The cancels created no file beside the archive.
    QVERIFY(!QFile::exists(beside));
}

QTEST_MAIN(TestArchiveMember)
#include "test_frmMain_member.moc"
