// The program's real message boxes and file dialogs, as a user meets them.
#include "QtWindowDialogs.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Types name into the dialog's file name box over what it holds, as the user
// does (selectFile() leaves the box alone once it has the focus).
void typeFileName(QFileDialog *dialog, const QString &name)
{
    // findChild returns null when the dialog has no box with this object name. QVERIFY then ends
    // only this helper, and the test is already marked failed.
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(box);
    // With the old text selected, the typed keys replace it instead of adding to it.
    box->selectAll();
    QTest::keyClicks(box, name);
    // Confirms the box holds exactly the typed name and nothing from before.
    QCOMPARE(box->text(), name);
}

} // namespace

class TestQtWindowDialogs : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxShowsOurTextAsPlainLines();
    void escapeAnswersNoOrOk();
    void escapeChangesNothing_data();
    void escapeChangesNothing();
    void saveDialogAsksNothingAndAddsNoExtension();
    void openDialogAcceptsAMissingName();
    void folderChooserShowsFoldersOnly();
};

// message() must show the caller's text literally: markup and '&' stay visible and "\r" becomes a
// line break.
void TestQtWindowDialogs::messageBoxShowsOurTextAsPlainLines()
{
    QtWindowDialogs dialogs;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    whileModalOf<QMessageBox>(
        [&] {
            // The "\r" here is expected to come out as "\n" in the box, going by the check below.
            answer = dialogs.message(nullptr, QStringLiteral("<b>a&b</b> already exists.\rDo you wish to replace it?"),
                                     QStringLiteral("Save File As"), QMessageBox::Warning,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        },
        [](QMessageBox *box) {
            QCOMPARE(box->text(), QStringLiteral("<b>a&b</b> already exists.\nDo you wish to replace it?"));
            // Plain text format is why "<b>" shows as written instead of as bold.
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(box->windowTitle(), QStringLiteral("Save File As"));
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            // No is the default button, so pressing Enter would not replace the file.
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            // Clicking Yes ends the box's exec(); message() returns Yes after that, and whileModal
            // finds the box already hidden.
            box->button(QMessageBox::Yes)->click();
        });
    QCOMPARE(answer, QMessageBox::Yes);
}

void TestQtWindowDialogs::escapeAnswersNoOrOk()
{
    QtWindowDialogs dialogs;
    // A box, and the key pressed in it.
    const auto answerWithKey = [&](Qt::Key key, const QString &text, const QString &title, QMessageBox::Icon icon,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        // The key press itself closes the box. whileModal only steps in if the key left the box
        // open.
        whileModalOf<QMessageBox>([&] { answer = dialogs.message(nullptr, text, title, icon, buttons, defaultButton); },
                                  [key](QMessageBox *box) { QTest::keyClick(box, key); });
        return answer;
    };
    // Escape on a Yes/No box answers No. On a box whose only button is Ok, it answers Ok.
    QCOMPARE(answerWithKey(Qt::Key_Escape, QStringLiteral("Close?"), QStringLiteral("Close ROM?"), QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
             QMessageBox::No);
    QCOMPARE(answerWithKey(Qt::Key_Escape, QStringLiteral("Unable to read file."), QStringLiteral("Read error"),
                           QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok),
             QMessageBox::Ok);
    // Enter takes the default button: No.
    QCOMPARE(answerWithKey(Qt::Key_Return, QStringLiteral("Save?"), QStringLiteral("Save new ROM info?"),
                           QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
             QMessageBox::No);
}

// escape is the answer expected from Escape for each set of buttons and default.
void TestQtWindowDialogs::escapeChangesNothing_data()
{
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::addColumn<QMessageBox::StandardButton>("escape");
    // Each kind of box the windows show.
    QTest::newRow("question") << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::No << QMessageBox::No;
    // Escape answers No even when Yes is the default, so Escape does not follow the default
    // button.
    QTest::newRow("question, Yes the default") << (QMessageBox::Yes | QMessageBox::No) << QMessageBox::Yes
                                               << QMessageBox::No;
    // Run in Emulator's: No runs the emulator, only Cancel does nothing.
    QTest::newRow("Yes/No/Cancel") << (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << QMessageBox::Yes
                                   << QMessageBox::Cancel;
    // The wrap in StandardButtons matters: the column is typed as flags, and a lone StandardButton
    // would be a different type for QFETCH.
    QTest::newRow("OK") << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok << QMessageBox::Ok;
}

// Uses its own single-shot timer instead of whileModal. If the modal window is not a message box,
// pressed stays false and the test fails on that rather than on the answer.
void TestQtWindowDialogs::escapeChangesNothing()
{
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    QFETCH(QMessageBox::StandardButton, escape);
    QtWindowDialogs dialogs;
    // Escape on the box once it is open; whatever happens, the box is closed.
    bool pressed = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            pressed = true;
            QTest::keyClick(box, Qt::Key_Escape);
        }
        // Closes the window if Escape left it open, so message() returns and the test can finish.
        if (modal->isVisible())
            modal->close();
    });
    // The timer fires from inside the box's event loop, because message() blocks until the box is
    // closed.
    timer.start(0);
    const QMessageBox::StandardButton answer =
        dialogs.message(nullptr, QStringLiteral("Save them first?"), QStringLiteral("Run in Emulator"),
                        QMessageBox::Question, buttons, defaultButton);
    // pressed shows the answer came from the Escape key, not from the forced close.
    QVERIFY(pressed);
    QCOMPARE(answer, escape);
}

void TestQtWindowDialogs::saveDialogAsksNothingAndAddsNoExtension()
{
    QTemporaryDir dir;
    // An existing file named "game", with no extension, lets the test check two things: choosing
    // it asks no overwrite question, and no ".vb" is added to it.
    QFile existing(dir.filePath(QStringLiteral("game")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    QtWindowDialogs dialogs;
    QString chosen, selected;
    whileModalOf<QFileDialog>(
        [&] {
            // The caller writes the filter as "All Files (*.*)". The dialog shows it as "All Files
            // (*)", while selected gets the caller's spelling back.
            chosen = dialogs.saveFileName(nullptr, QStringLiteral("Virtual Boy ROM Image (*.vb);;All Files (*.*)"),
                                          dir.path(), QString(), &selected);
        },
        [&](QFileDialog *dialog) {
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            // Without this option the dialog would ask about replacing the existing "game" before
            // accept returned.
            QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
            // An empty default suffix keeps "game" from becoming "game.vb".
            QCOMPARE(dialog->defaultSuffix(), QString());
            QCOMPARE(dialog->nameFilters(), QStringList({QStringLiteral("Virtual Boy ROM Image (*.vb)"),
                                                         QStringLiteral("All Files (*)")}));
            QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Virtual Boy ROM Image (*.vb)"));
            // Comparing canonical paths resolves symbolic links, so the check still holds when the
            // temporary folder's path goes through one.
            QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
            typeFileName(dialog, QStringLiteral("game"));
            // Switches to the second filter after typing, so selected must report that filter and
            // not the first one.
            dialog->selectNameFilter(QStringLiteral("All Files (*)"));
            // QFileDialog declares accept() protected. Calling it through QDialog reaches it
            // anyway, and the virtual call still runs the file dialog's own accept.
            static_cast<QDialog *>(dialog)->accept(); // as the Save or Open button does
        });
    QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("game"));
    // The choice in effect, told in the caller's own spelling.
    QCOMPARE(selected, QStringLiteral("All Files (*.*)"));
}

void TestQtWindowDialogs::openDialogAcceptsAMissingName()
{
    QTemporaryDir dir;
    QtWindowDialogs dialogs;
    // An absolute name starts the dialog in its own folder.
    const QString earlier = dir.filePath(QStringLiteral("earlier.vb"));
    QString chosen;
    whileModalOf<QFileDialog>(
        [&] {
            chosen = dialogs.openFileName(nullptr, QStringLiteral("Virtual Boy ROM Image (*.vb);;All Files (*.*)"),
                                          QDir::homePath(), earlier);
        },
        [&](QFileDialog *dialog) {
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
            // This file does not exist; the open dialog still returns it, as the checks after the
            // call show.
            typeFileName(dialog, QStringLiteral("missing.vb"));
            static_cast<QDialog *>(dialog)->accept(); // as the Save or Open button does
        });
    QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("missing.vb"));
    QVERIFY(!QFile::exists(chosen));

    // A sentinel value: it proves that cancelling sets chosen to an empty string and does not
    // leave it untouched.
    chosen = QStringLiteral("unchanged");
    whileModalOf<QFileDialog>(
        [&] { chosen = dialogs.openFileName(nullptr, QStringLiteral("All Files (*.*)"), dir.path(), QString()); },
        [](QFileDialog *dialog) { dialog->reject(); });
    QCOMPARE(chosen, QString());
}

void TestQtWindowDialogs::folderChooserShowsFoldersOnly()
{
    QTemporaryDir dir;
    // A real subfolder to pick, since the chooser only shows folders.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("roms")));
    QtWindowDialogs dialogs;
    QString chosen;
    whileModalOf<QFileDialog>([&] { chosen = dialogs.folderName(nullptr, QStringLiteral("Open Folder"), dir.path()); },
                              [&](QFileDialog *dialog) {
                                  QCOMPARE(dialog->windowTitle(), QStringLiteral("Open Folder"));
                                  QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
                                  // ShowDirsOnly together with Directory mode keeps files out of
                                  // the list.
                                  QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
                                  QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
                                  // Typing the subfolder's name and accepting returns its full
                                  // path.
                                  typeFileName(dialog, QStringLiteral("roms"));
                                  static_cast<QDialog *>(dialog)->accept();
                              });
    QCOMPARE(QDir(chosen).canonicalPath(), QDir(dir.filePath(QStringLiteral("roms"))).canonicalPath());

    // As with the open dialog, a cancelled chooser must return an empty string.
    chosen = QStringLiteral("unchanged");
    whileModalOf<QFileDialog>([&] { chosen = dialogs.folderName(nullptr, QStringLiteral("Open Folder"), dir.path()); },
                              [](QFileDialog *dialog) { dialog->reject(); });
    QCOMPARE(chosen, QString());
}

// QTEST_MAIN creates the QApplication the real windows need and runs each private slot as a test.
// The .moc include supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestQtWindowDialogs)
#include "test_QtWindowDialogs.moc"
