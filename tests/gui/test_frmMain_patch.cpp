// File > Apply Patch... and Create Patch...: a patch's result shown as unsaved
// edits and saved as any edit, the warning before a patch made for another
// image, and patches written from the edits since the image was opened.
#include "MainWindowFixture.h"
#include "Patch.h"
#include "PatchNumbers.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <sys/stat.h>

namespace {

constexpr int imageLength = 0x2000;
// Offset of the header inside an image of imageLength bytes; the title edits below write their
// 20-byte field at h, and the ROM id test writes at h + 27.
constexpr int h = tamaro_test::headerOffset(imageLength);

// Builds a patch that turns source into target in the given format. qFatal ends the whole test run
// if Patch::make fails, so no test goes on with a missing patch.
QByteArray patchOf(PatchInfo::Format format, const QByteArray &source, const QByteArray &target)
{
    QString error;
    const std::optional<QByteArray> patch = Patch::make(format, source, target, &error);
    if (!patch)
        qFatal("cannot make a test patch: %s", qPrintable(error));
    return *patch;
}

// What a patch file at path makes of source; empty when it cannot be applied.
QByteArray applied(const QString &path, const QByteArray &source)
{
    QString error;
    const std::optional<Patch> patch = Patch::read(MainWindowFixture::readFile(path), &error);
    // The patch is applied only when it could be read. On either failure the error text is dropped
    // and the caller gets an empty array, which never equals a real image.
    const std::optional<QByteArray> target = patch ? patch->apply(source, &error) : std::nullopt;
    return target.value_or(QByteArray());
}

} // namespace

class TestPatch : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init() before each test function, so edits one test makes to these arrays never
    // reach the next.
    QByteArray original;
    // A translation: a new title and a changed tile in the body.
    QByteArray translated;

    // Writes original under name in the fixture's folder, opens it in a fresh window and returns
    // the file's path.
    QString openOriginal(MainWindowFixture &f, const QString &name = QStringLiteral("game.vb"))
    {
        return f.startWithImage(name, original);
    }

private slots:
    void init()
    {
        // A 0x2000-byte image whose header title reads "OLD TITLE"; every test opens this and
        // checks titles against it.
        original = MainWindowFixture::romBytes(imageLength, "OLD TITLE", "01", "ABCD", 3);
        translated = original;
        // The new title is padded with spaces to fill the 20-byte field, yet the window reports it
        // as plain "NEW TITLE".
        translated.replace(h, 20, "NEW TITLE           ");
        translated.replace(0x100, 4, "TILE");
    }

    void menuItemsNeedAnImage();
    void appliedPatchIsAnUnsavedEditThatSaveAsWrites();
    void patchForAnotherImageAsksFirstNoTheDefault();
    void whatIsNoPatchIsToldAndChangesNothing_data();
    void whatIsNoPatchIsToldAndChangesNothing();
    void createdPatchCarriesTheEditsInTheChosenFormat_data();
    void createdPatchCarriesTheEditsInTheChosenFormat();
    void createdPatchStartsFromTheImageAsOpenedAfterAnApply();
    void createRefusesTheImagesOwnFileAndNoChanges();
};

// Both patch items stay disabled until an image is open and go disabled again once it is closed.
void TestPatch::menuItemsNeedAnImage()
{
    MainWindowFixture f;
    frmMain &window = f.start();
    QCOMPARE(window.mnuFileApplyPatch->text(), QStringLiteral("Apply &Patch..."));
    QCOMPARE(window.mnuFileCreatePatch->text(), QStringLiteral("Crea&te Patch..."));
    QVERIFY(!window.mnuFileApplyPatch->isEnabled());
    QVERIFY(!window.mnuFileCreatePatch->isEnabled());
    f.openThroughMenu(f.writeFile(QStringLiteral("game.vb"), original));
    QVERIFY(window.mnuFileApplyPatch->isEnabled());
    QVERIFY(window.mnuFileCreatePatch->isEnabled());
    // The queued Yes answers the question Close may ask before it closes the image.
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileClose->trigger();
    QVERIFY(!window.mnuFileApplyPatch->isEnabled());
    QVERIFY(!window.mnuFileCreatePatch->isEnabled());
}

void TestPatch::appliedPatchIsAnUnsavedEditThatSaveAsWrites()
{
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    const QString patch = f.writeFile(QStringLiteral("translation.bps"), patchOf(PatchInfo::Format::Bps, original, translated));

    f.dialogs.files.enqueue(patch);
    window.mnuFileApplyPatch->trigger();
    // QVERIFY2 prints the first unexpected message; value(0) gives an empty request when the list
    // is empty.
    QVERIFY2(f.dialogs.messages().isEmpty(), qPrintable(f.dialogs.messages().value(0).text));
    // Applying a patch asks for the patch through an Open dialog.
    QCOMPARE(f.dialogs.requests.first().kind, DialogRequest::Open);
    QCOMPARE(window.title(), QStringLiteral("NEW TITLE"));
    QVERIFY(window.isWindowModified());
    QVERIFY(window.windowTitle().endsWith(QStringLiteral("[*]")));
    // The patched bytes live only in the window; the opened file on disk is still the original.
    QCOMPARE(MainWindowFixture::readFile(file), original);

    // Closing asks, as for any edit; Save As writes the patched image whole.
    f.dialogs.requests.clear();
    // Closing now has to ask, which makes exactly one message box and does not grant the discard
    // here.
    QVERIFY(!window.discardChangesAllowed());
    QCOMPARE(f.dialogs.messages().size(), 1);
    const QString copy = f.path(QStringLiteral("translated.vb"));
    f.dialogs.files.enqueue(copy);
    window.mnuFileSaveAs->trigger();
    // Save As writes the whole patched image, not the patch, and clears the modified mark while
    // leaving the opened file untouched.
    QCOMPARE(MainWindowFixture::readFile(copy), translated);
    QVERIFY(!window.isWindowModified());
    QCOMPARE(MainWindowFixture::readFile(file), original);
}

void TestPatch::patchForAnotherImageAsksFirstNoTheDefault()
{
    MainWindowFixture f;
    openOriginal(f);
    frmMain &window = *f.window;
    QByteArray other = original;
    // Flipping every bit of one byte makes an image that differs from original, so its CRC32
    // differs too and the patch made from it is meant for another image.
    other[0x10] = char(other[0x10] ^ 0xFF);
    const QString patch = f.writeFile(QStringLiteral("other.ups"), patchOf(PatchInfo::Format::Ups, other, translated));

    f.dialogs.files.enqueue(patch);
    window.mnuFileApplyPatch->trigger();
    const QList<DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Apply Patch"));
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes[0].defaultButton, QMessageBox::No);
    // The warning must name both checksums in hex: the one the patch expects (other's) and the one
    // this image has (original's).
    const QString expected = QString::fromLatin1(PatchNumbers::hex(PatchNumbers::crc32(other)));
    const QString found = QString::fromLatin1(PatchNumbers::hex(PatchNumbers::crc32(original)));
    QVERIFY2(boxes[0].text.contains(expected) && boxes[0].text.contains(found), qPrintable(boxes[0].text));
    // With no answer queued the first apply stops at the warning and leaves the image as it was.
    QCOMPARE(window.title(), QStringLiteral("OLD TITLE"));
    QVERIFY(!window.isWindowModified());

    // Yes applies it: the hunks are XORed onto this image all the same.
    f.dialogs.requests.clear();
    f.dialogs.files.enqueue(patch);
    // Yes is queued for the warning and for any later question this apply may ask.
    f.dialogs.answers << QMessageBox::Yes << QMessageBox::Yes;
    window.mnuFileApplyPatch->trigger();
    QCOMPARE(window.title(), QStringLiteral("NEW TITLE"));
    QVERIFY(window.isWindowModified());
}

void TestPatch::whatIsNoPatchIsToldAndChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("told");
    // An empty byte row means the image file itself is chosen as the patch.
    QTest::newRow("the image itself") << QByteArray() << QStringLiteral("not a patch");
    QTest::newRow("truncated") << QByteArray("BPS1\x80\x80", 6) << QStringLiteral("game.bps:");
    QTest::newRow("no records") << QByteArray("PATCHEOF") << QStringLiteral("changes nothing");
    // Chosen in the dialog, a FIFO nobody writes to must not hold the window.
    QTest::newRow("a FIFO") << QByteArray("fifo") << QStringLiteral("it is a FIFO, not a regular file");
    QTest::newRow("a device") << QByteArray("/dev/zero") << QStringLiteral("it is a device, not a regular file");
    // Results the window cannot hold: past 4 MiB, and too short for a header.
    QTest::newRow("a result past 4 MiB") << QByteArray("PATCH\x4F\xFF\xFF\0\1XEOF", 14)
                                         << QStringLiteral("the largest image Tamaro Header edits is 4 MiB");
    QTest::newRow("a result without a header") << QByteArray("PATCHEOF\0\x01\0", 11)
                                               << QStringLiteral("256 bytes, too short to hold a header");
}

void TestPatch::whatIsNoPatchIsToldAndChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, told);
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    QString patch = file;
    // mkfifo makes a named pipe with owner read and write; no writer is ever attached, so opening
    // it for reading would wait forever.
    if (bytes == "fifo") {
        patch = f.path(QStringLiteral("game.bps"));
        QVERIFY(::mkfifo(QFile::encodeName(patch).constData(), 0600) == 0);
    } else if (bytes.startsWith("/dev/")) {
        // A device path is chosen as it stands; nothing is written there.
        patch = QString::fromLatin1(bytes);
    } else if (!bytes.isEmpty()) {
        patch = f.writeFile(QStringLiteral("game.bps"), bytes);
    }
    f.dialogs.files.enqueue(patch);
    window.mnuFileApplyPatch->trigger();
    const QList<DialogRequest> boxes = f.dialogs.messages();
    // Each bad input gets exactly one box titled Apply Patch, and the title and modified state
    // show nothing was changed.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(told), qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].title, QStringLiteral("Apply Patch"));
    QCOMPARE(window.title(), QStringLiteral("OLD TITLE"));
    QVERIFY(!window.isWindowModified());
}

void TestPatch::createdPatchCarriesTheEditsInTheChosenFormat_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    // An empty filter leaves the dialog on its first filter, which gives BPS and adds .bps to the
    // typed name.
    QTest::newRow("BPS, the first filter") << QStringLiteral("fix") << QString() << QStringLiteral("fix.bps")
                                           << QByteArray("BPS1");
    QTest::newRow("IPS by the filter") << QStringLiteral("fix") << QStringLiteral("IPS Patch (*.ips)")
                                       << QStringLiteral("fix.ips") << QByteArray("PATCH");
    // A typed .UPS extension picks UPS even under the BPS filter, and its case is kept in the
    // written name.
    QTest::newRow("UPS by the name") << QStringLiteral("fix.UPS") << QString() << QStringLiteral("fix.UPS")
                                     << QByteArray("UPS1");
}

void TestPatch::createdPatchCarriesTheEditsInTheChosenFormat()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    // An unsaved title edit is the only change the created patch should carry.
    window.setTitle(QStringLiteral("NEW TITLE"));

    f.dialogs.files.enqueue(f.path(typed));
    if (!filter.isEmpty())
        f.dialogs.filters.enqueue(filter);
    window.mnuFileCreatePatch->trigger();
    QVERIFY2(f.dialogs.messages().isEmpty(), qPrintable(f.dialogs.messages().value(0).text));
    // The Save dialog suggests the image's name with a .bps extension.
    QCOMPARE(f.dialogs.requests.first().fileName, QStringLiteral("game.bps"));
    const QByteArray patch = MainWindowFixture::readFile(f.path(written));
    QVERIFY(patch.startsWith(magic));
    QByteArray expected = original;
    expected.replace(h, 20, "NEW TITLE           ");
    // The created patch applied to the opened image gives that image with only the new title.
    QCOMPARE(applied(f.path(written), original), expected);
    // The image and its file are as they were: the title is still an unsaved edit.
    QCOMPARE(MainWindowFixture::readFile(file), original);
    QVERIFY(window.isWindowModified());
}

void TestPatch::createdPatchStartsFromTheImageAsOpenedAfterAnApply()
{
    MainWindowFixture f;
    openOriginal(f);
    frmMain &window = *f.window;
    f.dialogs.files.enqueue(
        f.writeFile(QStringLiteral("translation.ips"), patchOf(PatchInfo::Format::Ips, original, translated)));
    window.mnuFileApplyPatch->trigger();
    // After the applied translation, the ROM id is retyped by key clicks, as a user would.
    window.txtRomId->clear();
    QTest::keyClicks(window.txtRomId, QStringLiteral("VXJE"));

    f.dialogs.files.enqueue(f.path(QStringLiteral("both.bps")));
    window.mnuFileCreatePatch->trigger();
    QByteArray expected = translated;
    // The patch is made against the image as opened, not against the result of the earlier apply,
    // so it holds both the translation and the typed ROM id at h + 27.
    expected.replace(h + 27, 4, "VXJE");
    QCOMPARE(applied(f.path(QStringLiteral("both.bps")), original), expected);
}

void TestPatch::createRefusesTheImagesOwnFileAndNoChanges()
{
    MainWindowFixture f;
    // An image whose name a patch could take.
    const QString file = openOriginal(f, QStringLiteral("image.ips"));
    frmMain &window = *f.window;

    // With no edits yet, Create Patch only tells that there is nothing to patch.
    window.mnuFileCreatePatch->trigger();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QVERIFY(f.dialogs.messages()[0].text.contains(QStringLiteral("nothing to make a patch of")));
    // The one request is that message; no file dialog was opened.
    QCOMPARE(f.dialogs.requests.size(), 1); // no file dialog

    window.setTitle(QStringLiteral("NEW TITLE"));
    f.dialogs.requests.clear();
    f.dialogs.files.enqueue(file);
    // Should a replace question come, Yes would be given, so only the refusal keeps the image file
    // from being overwritten.
    f.dialogs.answers.enqueue(QMessageBox::Yes); // were it asked to replace
    window.mnuFileCreatePatch->trigger();
    const QList<DialogRequest> boxes = f.dialogs.messages();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(QStringLiteral("is the ROM image itself")), qPrintable(boxes[0].text));
    QCOMPARE(MainWindowFixture::readFile(file), original);

    // A FIFO is told at once, with no question about replacing it, and kept.
    const QString fifo = f.path(QStringLiteral("pipe.bps"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    f.dialogs.requests.clear();
    f.dialogs.files.enqueue(fifo);
    window.mnuFileCreatePatch->trigger();
    const QList<DialogRequest> told = f.dialogs.messages();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].text.contains(QStringLiteral("not a regular file")), qPrintable(told[0].text));
    // Only an Ok button: the FIFO is refused before any Yes/No question about replacing it.
    QCOMPARE(told[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The FIFO is still there and still not a regular file, so nothing was written over it.
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

// QTEST_MAIN builds the application and runs every private slot, with init() before each; the moc
// include is needed because TestPatch is declared with Q_OBJECT in this source file.
QTEST_MAIN(TestPatch)
#include "test_frmMain_patch.moc"
