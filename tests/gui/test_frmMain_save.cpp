// Saving: the header fields written back byte for byte, the confirmation and
// replace questions, the save failures, and what becomes the current file;
// a file another program changed after it was opened.
#include "MainWindowFixture.h"
#include "QtWindowDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTimer>

namespace {

constexpr int imageLength = 0x1000;
// The header's start is worked out by the fixture from the image length, and withHeader() counts
// all its field offsets from it.
constexpr int h = tamaro_test::headerOffset(imageLength);

// The original image with its header fields replaced (reserved bytes kept).
QByteArray withHeader(QByteArray bytes, const QByteArray &title, const QByteArray &maker, const QByteArray &romId,
                      uint8_t version)
{
    // QByteArray::replace changes the array's size when the new text is longer or shorter than the
    // span, so callers pass exactly 20, 2 and 4 bytes (e.g. "0 " for the maker) to keep the image
    // at imageLength. Bytes h+20 to h+24 are left as they were.
    bytes.replace(h, 20, title);
    bytes.replace(h + 25, 2, maker);
    bytes.replace(h + 27, 4, romId);
    // The version byte sits at h+31; the combo index maps straight to it, so index 255 gives 0xFF
    // and index 0 gives the byte 0, which the combo then shows as "1.0".
    bytes[h + 31] = char(version);
    return bytes;
}

} // namespace

// Qt Test runs each private slot as one test function and calls init() before every one of them,
// so each test builds its own MainWindowFixture and window.
class TestSave : public QObject
{
    Q_OBJECT

private:
    // The image each test opens: init() sets it anew before every test, so a
    // test that changes it leaves the next one its own, passed or failed.
    QByteArray original;

    // Starts the fixture's window on the test image under the given name and returns the file's
    // path. The default "game.vb" is the name the reload and overwrite questions below expect to
    // see.
    QString openOriginal(MainWindowFixture &f, const QString &name = QStringLiteral("game.vb"))
    {
        return f.startWithImage(name, original);
    }

    // The edits of the save cases: title "SAMPLE GAME", manufacturer "0", no ROM ID, version 1.255.
    static void edit(frmMain &window)
    {
        // The manufacturer is cleared and then typed key by key, so the window handles it as user
        // input. An empty ROM ID and combo index 255 become four spaces and 0xFF in edited().
        window.setTitle(QStringLiteral("SAMPLE GAME"));
        window.txtManufacturer->clear();
        QTest::keyClicks(window.txtManufacturer, QStringLiteral("0"));
        window.txtRomId->clear();
        window.cmbVersion->setCurrentIndex(255);
    }

    // These are the bytes expected after edit() and a save: "SAMPLE GAME" (11 characters) padded
    // with 9 spaces to 20 bytes, "0" padded to "0 ", a ROM ID of four spaces, and version 0xFF.
    QByteArray edited() const { return withHeader(original, "SAMPLE GAME         ", "0 ", "    ", 0xFF); }

    // The bytes another program writes over the open file.
    const QByteArray newer = MainWindowFixture::romBytes(imageLength, "NEW TITLE", "01", "ABCD", 3);

    // Writes bytes over file as editors and build tools do: into a new file
    // renamed over the old one.
    static void replaceByRename(const QString &file, const QByteArray &bytes)
    {
        // QSaveFile writes to a temporary file, and commit() renames it over the target. The
        // watched path therefore gets a new file, unlike writeFile's rewrite in place. qFatal
        // stops the whole test run rather than failing one check.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            qFatal("cannot replace a test file");
    }

    // Waits until the window has looked at what the file system reported.
    static bool looked(QSignalSpy &checked)
    {
        // QSignalSpy::wait counts only emissions that come after the call and gives up after 5000
        // ms. Each call therefore needs a fresh checked signal, and a timeout returns false for
        // the caller's QVERIFY.
        return checked.wait(5000);
    }

    static bool isReloadQuestion(const DialogRequest &box, const QString &name)
    {
        // The two lines of the question are joined by "\r". No is the default, so pressing Enter
        // does not reload.
        return box.text == name + QStringLiteral(" has been changed by another program.\rDo you wish to reload it?")
               && box.title == QStringLiteral("Reload ROM?") && box.icon == QMessageBox::Question
               && box.buttons == (QMessageBox::Yes | QMessageBox::No) && box.defaultButton == QMessageBox::No;
    }

private slots:
    // The old header is "OLD TITLE", maker "01", ROM ID "ABCD" and version byte 3. It is the same
    // length as newer, so the two images differ only in the header.
    void init() { original = MainWindowFixture::romBytes(imageLength, "OLD TITLE", "01", "ABCD", 3); }
    void saveAsksThenWritesTheFourFields();
    void saveAnsweredNoChangesNothing();
    void headerRoundTripsUnchanged();
    void saveAsReplaceQuestion();
    void saveAsDialogKeepsItsName();
    void saveAsWithoutExtension();
    void failedSaveAsKeepsTheNewName();
    void characterWithoutAByteIsNeverWritten();
    // Each _data slot fills a table, and Qt Test runs the test of the same name once per row,
    // reading the columns with QFETCH.
    void changeOnDiskOffersReload_data();
    void changeOnDiskOffersReload();
    void declinedReloadAsksAgainOnlyForNewerBytes();
    void saveAsksBeforeOverwritingANewerFile_data();
    void saveAsksBeforeOverwritingANewerFile();
    void ownSavesAreNoChange();
    void runInEmulatorStartsTheCommandOnTheFile();
    void runInEmulatorAsksToSaveUnsavedEdits();
    void runInEmulatorThatCannotStartSaysWhy();
    void escapeInRunInEmulatorsQuestionRunsNothing();
    void runInEmulatorTakesTheCommandAsWrittenInTheSettingsFile();

private:
    // A script standing in for the emulator: it writes its arguments, one a
    // line, to args.txt in the test folder. The command runs it with %f.
    static QString useRecordingEmulator(MainWindowFixture &f)
    {
        // The script writes its arguments to "$0.part" next to itself and then moves that file to
        // args.txt. args.txt appears only once it is complete, so recordedArguments, which waits
        // just for the file to exist, never reads half of it.
        const QString script = f.writeFile(QStringLiteral("emulator.sh"),
                                           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                                           "mv \"$0.part\" \"$(dirname \"$0\")/args.txt\"\n");
        // The owner needs the execute bit so the command can start the script directly.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The script path is quoted because the test folder may contain spaces, and "1 2" checks
        // that a quoted argument stays one argument. %f stands for the ROM's path, giving three
        // arguments in all.
        f.store->setValue(QStringLiteral("Settings/Emulator Command"),
                          QStringLiteral("\"%1\" --video.fs \"1 2\" %f").arg(script));
        // The caller hands this path to recordedArguments after each run.
        return f.path(QStringLiteral("args.txt"));
    }
    // The arguments the emulator was started with, once it has written them.
    static QStringList recordedArguments(const QString &args)
    {
        // qWaitFor keeps processing events while it polls, for at most 20000 ms. On a timeout the
        // empty list makes the caller's QCOMPARE fail and show no arguments.
        if (!QTest::qWaitFor([&] { return QFile::exists(args); }, 20000))
            return {};
        const QString text = QString::fromLocal8Bit(MainWindowFixture::readFile(args));
        // The file is removed so that a later run in the same test waits for fresh arguments
        // instead of reading these again.
        QFile::remove(args);
        // SkipEmptyParts drops the empty piece after the final newline, so three arguments give
        // three entries.
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

void TestSave::saveAsksThenWritesTheFourFields()
{
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    edit(window);
    window.show();
    // Ctrl+S is sent as a key event, which reaches the menu shortcut only while the window is
    // shown and active.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Answers are queued before the action runs: the fixture's dialogs hand out the next answer
    // when the window asks, and here one Yes answers the single confirmation.
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.dialogs.requests.size(), 1);
    const DialogRequest box = f.dialogs.requests[0];
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to save [SAMPLE GAME]?"));
    QCOMPARE(box.title, QStringLiteral("Save new ROM info?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.defaultButton, QMessageBox::No);

    // Both the file and the image in memory must equal edited() over all 4096 bytes, so nothing
    // outside the four fields may change.
    QCOMPARE(MainWindowFixture::readFile(file), edited());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(window.image().bytes.get()), imageLength), edited());
    QCOMPARE(window.windowTitle(), QStringLiteral("Tamaro Header - [SAMPLE GAME]"));
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), file);

    // Version 1.0 is the byte 0; reopening shows what was saved.
    window.cmbVersion->setCurrentIndex(0);
    // This second save changes only the version. Byte h+31 then reads 0, and reopening the file
    // shows "1.0".
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    QCOMPARE(MainWindowFixture::readFile(file).at(h + 31), '\0');
    f.openThroughMenu(file);
    QCOMPARE(window.lblTitle->text(), QStringLiteral("SAMPLE GAME"));
    QCOMPARE(window.txtManufacturer->text(), QStringLiteral("0"));
    // The four spaces of the ROM ID read back as an empty field, and the padded maker "0 " reads
    // back as "0".
    QCOMPARE(window.txtRomId->text(), QString());
    QCOMPARE(window.cmbVersion->currentText(), QStringLiteral("1.0"));
}

void TestSave::saveAnsweredNoChangesNothing()
{
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    edit(window);
    // The settings file's text is kept so that a No can be shown to leave it untouched, including
    // the recent list.
    const QString settings = QString::fromLatin1(MainWindowFixture::readFile(f.store->fileName()));

    f.dialogs.answers.enqueue(QMessageBox::No);
    window.mnuFileSave->trigger();
    QCOMPARE(f.dialogs.messages().size(), 1);
    // After No, neither the file nor the in-memory image changed, even though the fields were
    // edited.
    QCOMPARE(MainWindowFixture::readFile(file), original);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(window.image().bytes.get()), imageLength), original);
    QCOMPARE(QString::fromLatin1(MainWindowFixture::readFile(f.store->fileName())), settings);
}

void TestSave::headerRoundTripsUnchanged()
{
    // Every kind of byte in the title: zero, code page 1252, katakana, the
    // backslash, and a leading space; lower case stays in the title.
    original = MainWindowFixture::romBytes(imageLength, QByteArray(" a\0\x81\x83\xB1\xDE\xE4\xFF\\~\x7F", 12), "E4",
                                           "V\xB1Z", 0x80);
    MainWindowFixture f;
    const QString file = openOriginal(f);
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    f.window->mnuFileSave->trigger();
    // The single message is the save confirmation, so no save error was shown.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(MainWindowFixture::readFile(file), original);
}

void TestSave::saveAsReplaceQuestion()
{
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    // The other file is 0x2000 bytes, twice the image's length. After Yes it must equal edited()
    // at 0x1000 bytes, which shows that the file is replaced whole and not patched.
    const QByteArray otherBytes = MainWindowFixture::romBytes(0x2000, "OTHER");
    const QString other = f.writeFile(QStringLiteral("other.vb"), otherBytes);
    edit(window);

    // No: nothing changes, and the current file stays the old one.
    f.dialogs.files.enqueue(other);
    // The files queue gives the path the Save dialog returns, and the answers queue answers the
    // replace question that follows.
    f.dialogs.answers.enqueue(QMessageBox::No);
    window.mnuFileSaveAs->trigger();
    // The Save dialog counts as the first request and the replace question as the second. No save
    // confirmation comes between them.
    QCOMPARE(f.dialogs.requests.size(), 2);
    QCOMPARE(f.dialogs.requests[0].kind, DialogRequest::Save);
    const DialogRequest box = f.dialogs.requests[1];
    QCOMPARE(box.text, other + QStringLiteral(" already exists.\rDo you wish to replace it?"));
    QCOMPARE(box.title, QStringLiteral("Save File As"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.defaultButton, QMessageBox::No);
    QCOMPARE(MainWindowFixture::readFile(other), otherBytes);
    QCOMPARE(MainWindowFixture::readFile(file), original);
    // The file label still shows the opened file, so No also keeps the current file.
    QCOMPARE(window.lblFileName->text(), file);

    // Yes: the image with its new header replaces the other file, which becomes
    // the current file; no save confirmation is asked.
    f.dialogs.requests.clear();
    f.dialogs.files.enqueue(other);
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSaveAs->trigger();
    // Only the replace question is asked, since Save As does not ask for a confirmation.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(MainWindowFixture::readFile(other), edited());
    QCOMPARE(MainWindowFixture::readFile(file), original);
    QCOMPARE(window.lblFileName->text(), other);
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), other);
    // The new file goes to the top of the recent list and the old one moves down to second place.
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #2")), file);

    // Later Saves write there.
    window.txtRomId->setText(QStringLiteral("NEW"));
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    // The later Save keeps the earlier edits and adds the ROM ID "NEW", padded with one space to 4
    // bytes. The first file is never touched.
    QCOMPARE(MainWindowFixture::readFile(other), withHeader(original, "SAMPLE GAME         ", "0 ", "NEW ", 0xFF));
    QCOMPARE(MainWindowFixture::readFile(file), original);
}

void TestSave::saveAsDialogKeepsItsName()
{
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;

    // The dialog starts in the base directory with the name from the Open dialog.
    window.mnuFileSaveAs->trigger();
    // No path is queued, so the dialog comes back cancelled and this is its only request.
    QCOMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(f.dialogs.requests[0].filter, QStringLiteral("Virtual Boy ROM Image (*.vb);;All Files (*.*)"));
    // The dialog opens in the fixture's folder and proposes the full path of the current file.
    QCOMPARE(f.dialogs.requests[0].initialDir, f.dir.path());
    QCOMPARE(f.dialogs.requests[0].fileName, file);
    // Cancelled: nothing was written, and the dialog starts again with the same name.
    QCOMPARE(MainWindowFixture::readFile(file), original);
    window.mnuFileSaveAs->trigger();
    QCOMPARE(f.dialogs.requests[1].fileName, file);

    const QString copy = f.path(QStringLiteral("copy.vb"));
    f.dialogs.files.enqueue(copy);
    window.mnuFileSaveAs->trigger();
    // The unedited image is written to copy.vb unchanged, and the next Save As proposes copy.vb.
    QCOMPARE(MainWindowFixture::readFile(copy), original);
    window.mnuFileSaveAs->trigger();
    QCOMPARE(f.dialogs.requests.last().fileName, copy);
}

void TestSave::saveAsWithoutExtension()
{
    MainWindowFixture f;
    openOriginal(f);
    const QString bare = f.path(QStringLiteral("bare name"));
    f.dialogs.files.enqueue(bare);
    f.window->mnuFileSaveAs->trigger();
    // The path has no extension and no file yet, so there is neither a replace question nor a
    // confirmation; nothing is added to the name either.
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(MainWindowFixture::readFile(bare), original);
    QVERIFY(!QFile::exists(bare + QStringLiteral(".vb")));
    QCOMPARE(f.window->lblFileName->text(), bare);
}

void TestSave::failedSaveAsKeepsTheNewName()
{
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    edit(window);
    const QString caption = window.windowTitle();
    // The folder "later" does not exist yet, so the write fails.
    const QString target = f.path(QStringLiteral("later/new.vb"));

    f.dialogs.files.enqueue(target);
    window.mnuFileSaveAs->trigger();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("Unable to save file."));
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Save error"));
    QCOMPARE(f.dialogs.messages()[0].icon, QMessageBox::Warning);
    QCOMPARE(f.dialogs.messages()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // After the failure the label already shows the new path, while the window title and the
    // recent list still show the old state.
    QCOMPARE(window.lblFileName->text(), target);
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), file);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(MainWindowFixture::readFile(file), original);

    // The next Save asks, then writes to the new path.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("later")));
    f.dialogs.requests.clear();
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].title, QStringLiteral("Save new ROM info?"));
    QCOMPARE(MainWindowFixture::readFile(target), edited());
    QCOMPARE(MainWindowFixture::readFile(file), original);
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), target);
}

void TestSave::characterWithoutAByteIsNeverWritten()
{
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    // U+65E5 is a character the header's encoding has no byte for. The save must refuse it and
    // leave both the file and the image in memory as they were.
    window.setTitle(QString::fromUtf16(u"GAME \u65E5"));

    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    // Two messages come in order: the confirmation answered Yes, then the save error.
    QCOMPARE(f.dialogs.messages().size(), 2);
    QCOMPARE(f.dialogs.messages()[1].title, QStringLiteral("Save error"));
    QCOMPARE(MainWindowFixture::readFile(file), original);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(window.image().bytes.get()), imageLength), original);
}

void TestSave::changeOnDiskOffersReload_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("rewritten in place, Yes") << QStringLiteral("in place") << true << QMessageBox::Yes;
    QTest::newRow("renamed over, Yes") << QStringLiteral("rename") << true << QMessageBox::Yes;
    QTest::newRow("rewritten in place, No") << QStringLiteral("in place") << true << QMessageBox::No;
    // NoButton queues no answer, which stands for the box being closed; the reload then does not
    // happen.
    QTest::newRow("renamed over, box closed") << QStringLiteral("rename") << true << QMessageBox::NoButton;
    // Renaming a file with identical bytes over the original asks nothing, and a plain deletion
    // asks nothing either.
    QTest::newRow("the same bytes written again") << QStringLiteral("same") << false << QMessageBox::NoButton;
    QTest::newRow("deleted") << QStringLiteral("delete") << false << QMessageBox::NoButton;
    QTest::newRow("deleted, then written again") << QStringLiteral("delete, write") << true << QMessageBox::Yes;
}

void TestSave::changeOnDiskOffersReload()
{
    QFETCH(QString, change);
    QFETCH(bool, asked);
    QFETCH(QMessageBox::StandardButton, answer);

    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    // The spy is connected before the file changes, so the check that follows is counted.
    QSignalSpy checked(&window.fileWatch(), &FileChangeWatch::checked);
    if (answer != QMessageBox::NoButton)
        f.dialogs.answers.enqueue(answer);

    if (change == QStringLiteral("in place")) {
        f.writeFile(QStringLiteral("game.vb"), newer);
    } else if (change == QStringLiteral("rename")) {
        replaceByRename(file, newer);
    } else if (change == QStringLiteral("same")) {
        replaceByRename(file, original);
    } else {
        QVERIFY(QFile::remove(file));
        if (change == QStringLiteral("delete, write")) {
            // The check after the deletion is waited for first and must ask nothing. The write
            // that follows is then seen as a separate change.
            QVERIFY(looked(checked));
            QVERIFY(f.dialogs.requests.isEmpty());
            f.writeFile(QStringLiteral("game.vb"), newer);
        }
    }
    QVERIFY(looked(checked));

    QCOMPARE(f.dialogs.requests.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY(isReloadQuestion(f.dialogs.requests[0], QStringLiteral("game.vb")));
    // Only Yes reloads; No and a closed box keep the old image and header.
    const bool reloaded = answer == QMessageBox::Yes;
    // Reloaded as File > Open opens: the new header, unedited, the first recent file.
    QCOMPARE(window.lblTitle->text(), reloaded ? QStringLiteral("NEW TITLE") : QStringLiteral("OLD TITLE"));
    QCOMPARE(window.windowTitle(),
             reloaded ? QStringLiteral("Tamaro Header - [NEW TITLE]") : QStringLiteral("Tamaro Header - [OLD TITLE]"));
    QCOMPARE(window.lblFileName->text(), file);
    QCOMPARE(f.stored(QStringLiteral("Recent ROM #1")), file);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(window.image().bytes.get()), imageLength),
             reloaded ? newer : original);
    // The window wrote nothing.
    QCOMPARE(MainWindowFixture::readFile(file), change == QStringLiteral("delete") ? QByteArray()
                                                : change == QStringLiteral("same")   ? original
                                                                                     : newer);
}

void TestSave::declinedReloadAsksAgainOnlyForNewerBytes()
{
    MainWindowFixture f;
    const QString file = openOriginal(f);
    QSignalSpy checked(&f.window->fileWatch(), &FileChangeWatch::checked);
    f.dialogs.answers.enqueue(QMessageBox::No);
    f.writeFile(QStringLiteral("game.vb"), newer);
    QVERIFY(looked(checked));
    QCOMPARE(f.dialogs.requests.size(), 1);

    // The bytes the user declined, written again: no second question.
    replaceByRename(file, newer);
    QVERIFY(looked(checked));
    QCOMPARE(f.dialogs.requests.size(), 1);

    // Newer bytes still: asked again.
    const QByteArray newest = MainWindowFixture::romBytes(imageLength, "NEWEST");
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    replaceByRename(file, newest);
    QVERIFY(looked(checked));
    QCOMPARE(f.dialogs.requests.size(), 2);
    QVERIFY(isReloadQuestion(f.dialogs.requests[1], QStringLiteral("game.vb")));
    QCOMPARE(f.window->lblTitle->text(), QStringLiteral("NEWEST"));
}

void TestSave::saveAsksBeforeOverwritingANewerFile_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    // Whether the window saw the change before Save, or Save comes first.
    QTest::addColumn<bool>("reported");
    QTest::newRow("No") << QMessageBox::No << true;
    QTest::newRow("box closed") << QMessageBox::NoButton << true;
    QTest::newRow("Yes") << QMessageBox::Yes << true;
    QTest::newRow("No, before the file system reported") << QMessageBox::No << false;
    QTest::newRow("Yes, before the file system reported") << QMessageBox::Yes << false;
}

void TestSave::saveAsksBeforeOverwritingANewerFile()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, reported);

    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    edit(window);
    QSignalSpy checked(&window.fileWatch(), &FileChangeWatch::checked);
    // The newer bytes replace the file before any Save. In the "reported" rows the watch checks
    // them first.
    replaceByRename(file, newer);
    if (reported) {
        // Edits are not dropped for a reload: nothing is asked yet.
        QVERIFY(looked(checked));
        QVERIFY(f.dialogs.requests.isEmpty());
    }

    // The first Yes answers the save confirmation and the second answer, if any, the overwrite
    // question. A NoButton row leaves that box to close unanswered.
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    if (answer != QMessageBox::NoButton)
        f.dialogs.answers.enqueue(answer);
    window.mnuFileSave->trigger();
    // The confirmation comes first and the overwrite question second, whether or not the change
    // had already been reported.
    QCOMPARE(f.dialogs.requests.size(), 2);
    QCOMPARE(f.dialogs.requests[0].title, QStringLiteral("Save new ROM info?"));
    const DialogRequest box = f.dialogs.requests[1];
    QCOMPARE(box.text, QStringLiteral("game.vb has been changed by another program.\r"
                                      "Saving replaces it with the ROM image opened here.\r"
                                      "Do you wish to overwrite it?"));
    QCOMPARE(box.title, QStringLiteral("Overwrite ROM?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.defaultButton, QMessageBox::No);

    if (answer == QMessageBox::Yes) {
        QCOMPARE(MainWindowFixture::readFile(file), edited());
        QVERIFY(!window.isModified());
    } else {
        // The save is cancelled: the newer file stays, and so do the edits.
        QCOMPARE(MainWindowFixture::readFile(file), newer);
        QVERIFY(window.isModified());
        // The image in memory is still the original: a cancelled save has put none of the edits
        // into it.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(window.image().bytes.get()), imageLength), original);
    }
}

void TestSave::ownSavesAreNoChange()
{
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    // The spy is created before the save, so the check set off by the window's own rename is
    // counted.
    QSignalSpy checked(&window.fileWatch(), &FileChangeWatch::checked);
    edit(window);
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileSave->trigger();
    QCOMPARE(f.dialogs.requests.size(), 1);
    // The save replaced the file: the window looks, and finds its own bytes.
    QVERIFY(looked(checked));
    QCOMPARE(f.dialogs.requests.size(), 1);
    QCOMPARE(MainWindowFixture::readFile(file), edited());

    // The watch goes on over the saved file.
    f.writeFile(QStringLiteral("game.vb"), newer);
    QVERIFY(looked(checked));
    // No answer is queued, so this reload question is left unanswered and the edited image stays.
    QCOMPARE(f.dialogs.requests.size(), 2);
    QVERIFY(isReloadQuestion(f.dialogs.requests[1], QStringLiteral("game.vb")));

    // Save As moves the watch to the new file.
    f.dialogs.requests.clear();
    const QString copy = f.path(QStringLiteral("copy.vb"));
    f.dialogs.files.enqueue(copy);
    window.mnuFileSaveAs->trigger();
    // copy.vb does not exist and Save As asks for no confirmation, so no box is shown.
    QCOMPARE(f.dialogs.messages().size(), 0);
    f.writeFile(QStringLiteral("game.vb"), original);
    // game.vb is rewritten first and is no longer watched. The single question that follows names
    // copy.vb only.
    f.writeFile(QStringLiteral("copy.vb"), newer);
    QVERIFY(looked(checked));
    QCOMPARE(f.dialogs.messages().size(), 1);
    QVERIFY(isReloadQuestion(f.dialogs.messages()[0], QStringLiteral("copy.vb")));
}

void TestSave::runInEmulatorStartsTheCommandOnTheFile()
{
    MainWindowFixture f;
    f.start();
    frmMain &window = *f.window;
    // With no ROM open the action is disabled; its text and Ctrl+R shortcut are checked as they
    // stand.
    QVERIFY(!window.mnuFileRun->isEnabled());
    QCOMPARE(window.mnuFileRun->text(), QStringLiteral("Run in &Emulator"));
    QCOMPARE(window.mnuFileRun->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));

    const QString args = useRecordingEmulator(f);
    // The space in "my game.vb" checks that the path reaches the emulator as one argument.
    const QString file = f.writeFile(QStringLiteral("my game.vb"), original);
    f.openThroughMenu(file);
    // The requests made while opening are cleared, so an unedited run can be shown to ask nothing.
    f.dialogs.requests.clear();
    QVERIFY(window.mnuFileRun->isEnabled());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(recordedArguments(args), (QStringList{QStringLiteral("--video.fs"), QStringLiteral("1 2"), file}));
    QVERIFY(f.dialogs.requests.isEmpty());
    QCOMPARE(MainWindowFixture::readFile(file), original);

    // Closing the ROM disables the action again.
    window.ClearRom();
    QVERIFY(!window.mnuFileRun->isEnabled());
}

void TestSave::runInEmulatorAsksToSaveUnsavedEdits()
{
    MainWindowFixture f;
    const QString file = openOriginal(f);
    frmMain &window = *f.window;
    edit(window);

    // Cancel: nothing saved, nothing started. The command names a program
    // that is not there, so an attempt to start it would show at once, in a
    // box of its own.
    f.store->setValue(QStringLiteral("Settings/Emulator Command"), QStringLiteral("/nonexistent/vb-emulator %f"));
    // Cancel is the answer given to the unsaved-changes question.
    f.dialogs.answers.enqueue(QMessageBox::Cancel);
    window.mnuFileRun->trigger();
    QCOMPARE(f.dialogs.requests.size(), 1);
    const DialogRequest box = f.dialogs.requests[0];
    QCOMPARE(box.title, QStringLiteral("Run in Emulator"));
    QVERIFY(box.text.startsWith(QStringLiteral("[SAMPLE GAME] has unsaved changes.")));
    QCOMPARE(MainWindowFixture::readFile(file), original);
    QVERIFY(window.isModified());

    // No: the file as last saved runs; the edits stay in the window.
    const QString args = useRecordingEmulator(f);
    f.dialogs.answers.enqueue(QMessageBox::No);
    window.mnuFileRun->trigger();
    // value(2) is the third argument, after "--video.fs" and "1 2", and it returns an empty string
    // if fewer arguments were written.
    QCOMPARE(recordedArguments(args).value(2), file);
    QCOMPARE(MainWindowFixture::readFile(file), original);
    QVERIFY(window.isModified());

    // Yes: saved first, then run.
    f.dialogs.requests.clear();
    f.dialogs.answers.enqueue(QMessageBox::Yes);
    window.mnuFileRun->trigger();
    QCOMPARE(recordedArguments(args).value(2), file);
    QCOMPARE(MainWindowFixture::readFile(file), edited());
    QVERIFY(!window.isModified());
    // The requests were cleared before Yes, so a single request shows that saving from this
    // question asks no second confirmation.
    QCOMPARE(f.dialogs.requests.size(), 1);
}

void TestSave::runInEmulatorThatCannotStartSaysWhy()
{
    MainWindowFixture f;
    openOriginal(f);
    frmMain &window = *f.window;
    // There are two failures: a program that does not exist, and a command with an unbalanced
    // quote. Each must give exactly one warning that names the setting.
    for (const QString &command : {QStringLiteral("/nonexistent/vb-emulator %f"), QStringLiteral("emu \"%f")}) {
        f.store->setValue(QStringLiteral("Settings/Emulator Command"), command);
        f.dialogs.requests.clear();
        window.mnuFileRun->trigger();
        QCOMPARE(f.dialogs.requests.size(), 1);
        const DialogRequest box = f.dialogs.requests[0];
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Run in Emulator"));
        QVERIFY2(box.text.contains(QStringLiteral("\"Emulator Command\"")), qPrintable(box.text));
    }
}

void TestSave::escapeInRunInEmulatorsQuestionRunsNothing()
{
    // The program's own boxes: Escape as a user presses it.
    MainWindowFixture f;
    // The fake dialogs are swapped for real ones before start() so that Escape reaches an actual
    // QMessageBox.
    QtWindowDialogs realDialogs;
    f.environment.dialogs = &realDialogs;
    f.start();
    frmMain &window = *f.window;
    const QString file = f.writeFile(QStringLiteral("game.vb"), original);
    window.OpenRom(file);
    edit(window);
    // An emulator that cannot start: trying it would show a second box.
    f.store->setValue(QStringLiteral("Settings/Emulator Command"), QStringLiteral("/nonexistent/vb-emulator %f"));

    // Escape on each box that opens; every box is closed, whatever happens.
    QStringList boxes;
    QTimer timer;
    // A 0 ms timer fires each time the event loop runs, including the loop of a modal box, so each
    // box that opens is handled.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            boxes << box->text();
        QTest::keyClick(modal, Qt::Key_Escape);
        // close() makes sure the box goes away even if Escape did not close it, so the test cannot
        // hang inside trigger().
        if (modal->isVisible())
            modal->close();
    });
    timer.start();
    window.mnuFileRun->trigger();
    timer.stop();
    // Escape cancels at the unsaved-changes question: nothing is saved and no start is tried,
    // which would have shown a second box.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(QStringLiteral("[SAMPLE GAME] has unsaved changes.")), qPrintable(boxes[0]));
    QCOMPARE(MainWindowFixture::readFile(file), original);
    QVERIFY(window.isModified());
}

void TestSave::runInEmulatorTakesTheCommandAsWrittenInTheSettingsFile()
{
    MainWindowFixture f;
    const QString args = useRecordingEmulator(f);
    // The line as the README shows it, written into the settings file by hand.
    f.store->remove(QStringLiteral("Settings/Emulator Command"));
    f.store->sync();
    QFile settings(f.store->fileName());
    QVERIFY(settings.open(QIODevice::Append));
    const QByteArray line = "Emulator Command=\"" + QFile::encodeName(f.path(QStringLiteral("emulator.sh")))
                            + "\" -vb.3dmode anaglyph \"--rom=%f\" 100%%\n";
    QVERIFY(settings.write("[Settings]\n" + line) > 0);
    settings.close();
    const QString file = f.writeFile(QStringLiteral("my game.vb"), original);
    const QStringList expected{QStringLiteral("-vb.3dmode"), QStringLiteral("anaglyph"), QStringLiteral("--rom=") + file,
                               QStringLiteral("100%")};
    const auto run = [&] {
        // Each run makes a new QSettings on the same file and points the environment at it before
        // starting the window.
        f.store = std::make_unique<QSettings>(settings.fileName(), QSettings::IniFormat);
        f.environment.store = f.store.get();
        f.start();
    };
    run();
    f.openThroughMenu(file); // the recent list is written: every line goes through Qt's writer
    f.window->mnuFileRun->trigger();
    QCOMPARE(recordedArguments(args), expected);
    QVERIFY(f.dialogs.messages().isEmpty());
    // Quit, the settings written once more; the next run takes the same command.
    f.window.reset();
    f.store.reset();
    run();
    f.openThroughMenu(file);
    f.window->mnuFileRun->trigger();
    QCOMPARE(recordedArguments(args), expected);

    // A command that cannot start names the key, its group and the settings file.
    f.store->setValue(QStringLiteral("Settings/Emulator Command"), QStringLiteral("/nonexistent/vb-emulator %f"));
    f.window->mnuFileRun->trigger();
    QCOMPARE(f.dialogs.messages().size(), 1);
    // The message must name the key, its group and the settings file's path.
    QVERIFY2(f.dialogs.messages()[0].text.contains(QStringLiteral("\"Emulator Command\" in the [Settings] group of ")
                                                   + settings.fileName()),
             qPrintable(f.dialogs.messages()[0].text));
}

// QTEST_MAIN supplies main(), which creates the application object and runs every test slot. The
// .moc include is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestSave)
#include "test_frmMain_save.moc"
