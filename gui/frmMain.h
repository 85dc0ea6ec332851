// The header editor's main window: the shell over a HeaderSession (the image,
// where it came from, opening and saving), showing it in the field panel, the
// checksum panel of developer mode and the menu bar, with start-up, the
// caption, drops and the collection window.
#ifndef FRMMAIN_H
#define FRMMAIN_H

#include "ChecksumPanel.h"
#include "HeaderFieldPanel.h"
#include "HeaderSession.h"
#include "MainMenuBar.h"
#include "PatchActions.h"

#include <QByteArrayView>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QSettings;
class WindowDialogs;
class frmCollection;

class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    // What the window works with, handed in so tests can point it elsewhere.
    struct Environment
    {
        // The folder the library file must be in, with a trailing separator.
        QString appDir;
        // The per-user settings; must outlive the window.
        QSettings *store = nullptr;
        // Message boxes and file dialogs; must outlive the window.
        WindowDialogs *dialogs = nullptr;
        // The font folder start-up looks in for "MSGOKATA.TTF", with a trailing
        // separator (empty: the current folder). Asked once, at the font check.
        std::function<QString()> fontDir;
        // Whether a font with the half-width katakana is installed.
        std::function<bool()> katakanaFontInstalled;
        // The program's arguments after its name, joined by single spaces; "-D"
        // at its start turns on developer mode (isDeveloperMode).
        QString commandLine;
        // A file to open once the window is first shown (commandLinePath), or a
        // folder to show in the collection window; empty: none.
        QString openPath;
        // A file named on the command line whose name is not text (commandLinePath
        // refused it), as readableFileName shows it: a message says so once the
        // window is first shown, and nothing opens. Empty: none.
        QString refusedPath;
        // MAME's list of the console's cartridges where it is installed, or
        // empty: the collection window's DAT when none is chosen.
        std::function<QString()> defaultDat;
        // How many files the collection window reads at once; 0: one per
        // processor thread.
        int collectionReaders = 0;
    };

private:
    // Before the controls: dlgTamaro is the session's.
    Environment m_environment;
    std::unique_ptr<HeaderSession> m_session;
    PatchActions m_patches;

public:
    // The program's icon, drawn for the sizes of title bars and task switchers.
    static QIcon programIcon();

    // The program's own: GetAppDir(), GetFontDir() and the installed fonts.
    // The command line is read from arguments, as the system passed them to
    // main() (after QApplication took its own); when empty, from QCoreApplication.
    static Environment defaultEnvironment(QSettings &store, WindowDialogs &dialogs,
                                          const QList<QByteArray> &arguments = {});

    explicit frmMain(const Environment &environment, QWidget *parent = nullptr);
    ~frmMain() override;

    // Start-up, before the window is first shown. Returns false when the program
    // must end at once (the library file is missing); the window is then never shown.
    bool Form_Load();

    // Loads the image at path and shows its header, or reports why it cannot.
    void OpenRom(const QString &path);
    // Shows the image fileName names, "ARCHIVE#MEMBER" as ImageSource names an
    // archive's member, to be read: Save refuses to write into the archive and
    // Save As writes a loose file. Reports why when it cannot be read, leaving
    // the window as it was. A fileName that names a file opens as OpenRom.
    void OpenArchiveMember(const QByteArray &fileName);
    // Shows the folder at path in the collection window, made at the first
    // call and raised at each.
    void OpenFolder(const QString &path);
    // Opens a row the collection window asks for (frmCollection::openRequested)
    // as File > Open does; a loose file whose name is not text is refused.
    void openFromCollection(const QByteArray &fileName, bool readOnly);
    // The collection window; null until a folder was opened.
    frmCollection *collectionWindow() const { return m_collection; }
    // Whether the image shown is an archive's member, which Save does not write.
    bool isArchiveMember() const { return m_session->isArchiveMember(); }
    // Returns the window to its no-image state.
    void ClearRom();

    // Whether the fields differ from the header as loaded or last saved.
    bool isModified() const;
    // Asks before unsaved edits are dropped: true when there are none or the
    // user agrees to lose them.
    bool discardChangesAllowed();

    // The title, one character per header byte (as the label shows it, but for
    // the line breaks the label draws as symbols).
    QString title() const;
    // Shows a new title and runs the title's change reaction (tool tip and caption).
    void setTitle(const QString &title);

    // The image in memory and the settings state, for the window's own commands
    // and for tests.
    const RomImage &image() const { return m_session->image(); }
    RecentFileList &recentFiles() { return m_session->recentFiles(); }
    WindowDialogs &dialogs() { return m_session->dialogs(); }
    // The watch on the open image's file.
    FileChangeWatch &fileWatch() { return m_session->fileWatch(); }
    // The image and where it came from; the panels and the menu bar that own
    // the controls below.
    HeaderSession &session() { return *m_session; }
    HeaderFieldPanel &fieldPanel() { return *m_fields; }
    ChecksumPanel &checksumPanel() { return *m_checksums; }
    MainMenuBar &menus() { return *m_menus; }

    // Controls, named as the window's design names them (also their objectName),
    // owned by the panels and the menu bar.
    QGroupBox *fraMbit = nullptr;
    QLabel *lblMbit = nullptr;
    QGroupBox *fraTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QPushButton *cmdJapaneseIme = nullptr;
    QGroupBox *fraManufacturer = nullptr;
    QComboBox *cmbManufacturer = nullptr;
    QLineEdit *txtManufacturer = nullptr;
    QGroupBox *fraVersion = nullptr;
    QComboBox *cmbVersion = nullptr;
    QGroupBox *fraRomId = nullptr;
    QLineEdit *txtRomId = nullptr;
    QLabel *imgVBKart = nullptr;
    QPushButton *cmdChecksum = nullptr;
    QGroupBox *fraIdentify = nullptr;
    QLabel *lblIdentify1 = nullptr;
    QLineEdit *txtIdentify1 = nullptr;
    QLabel *lblIdentify2 = nullptr;
    QLineEdit *txtIdentify2 = nullptr;
    QPlainTextEdit *txtHeader = nullptr;
    // Shows the path of the image last loaded or saved; never shown.
    QLabel *lblFileName = nullptr;
    // The file dialog of Open and Save As (the session's).
    CommonDialog &dlgTamaro;

    QMenu *mnuFile = nullptr;
    QAction *mnuFileOpen = nullptr;
    QAction *mnuFileOpenFolder = nullptr;
    QAction *mnuFileApplyPatch = nullptr;
    QAction *mnuFileCreatePatch = nullptr;
    QAction *mnuFileClose = nullptr;
    QAction *mnuFileSep1 = nullptr;
    QAction *mnuFileSave = nullptr;
    QAction *mnuFileSaveAs = nullptr;
    QAction *mnuFileRun = nullptr;
    QAction *mnuFileSep2 = nullptr;
    QMenu *mnuFileRecent = nullptr;
    QAction *mnuFileRecentItem[RecentFileList::SlotCount] = {};
    QAction *mnuFileSep3 = nullptr;
    QAction *mnuFileExit = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpHelp = nullptr;
    QAction *mnuHelpSep1 = nullptr;
    QAction *mnuHelpAbout = nullptr;

public slots:
    void mnuFileOpen_Click();
    void mnuFileOpenFolder_Click();
    // A patch applied to the image as shown, as unsaved edits; a patch made
    // of the edits since the image was opened or saved (PatchActions).
    void mnuFileApplyPatch_Click();
    void mnuFileCreatePatch_Click();
    void mnuFileClose_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    // Starts the emulator (EmulatorLauncher) on the image's file, asking first
    // to save unsaved edits.
    void mnuFileRun_Click();
    void mnuFileExit_Click();
    // Item N of the Recent Files submenu (0 to 9).
    void mnuFileRecent_Click(int index);
    void mnuHelpHelp_Click();
    void mnuHelpAbout_Click();
    void cmdJapaneseIme_Click();
    void cmdChecksum_Click();

    void cmbManufacturer_Click();
    void txtManufacturer_Change();
    void txtRomId_Change();
    void lblTitle_Change();

signals:
    // The image was written to path by Save, Save As or the save before Run in
    // Emulator.
    void saved(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // A local file dropped on the window opens as File > Open opens it.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateLayout();
    void ConnectLayout();
    // Shows the session's image, just loaded from path.
    void showLoadedImage();
    // Shows no image (the session closed it).
    void showNoImage();
    // The image was written to path (the session saved it).
    void showSaved(const QString &path);
    // A field changed: the session takes the fields as shown, the caption's
    // mark follows.
    void fieldsEdited();

    QMessageBox::StandardButton message(const QString &text, const QString &title, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::Ok);
    bool question(const QString &text, const QString &title, QMessageBox::Icon icon = QMessageBox::Question);

    // "Tamaro Header - [" + reading + "]", as the title bar shows it.
    void setCaptionWith(const QString &reading);
    // The caption exactly as given, with the mark of unsaved edits after it
    // when there are any.
    void setCaption(const QString &text);
    void showModifiedMark();
    void setLoadedCaption();
    // Developer mode: the checksum panel and its button.
    bool developerMode() const;
    void setUpChecksumPanel();
    // Another program changed the open image's file: once the window is free,
    // the session offers to open it again.
    void imageChangedOnDisk();

    // Whether the window takes a drop now.
    bool takesDrops() const;
    // The file a drop would open; empty when the window takes no drop now.
    QString dropTarget(const QMimeData *data) const;

    std::unique_ptr<HeaderFieldPanel> m_fields;
    std::unique_ptr<ChecksumPanel> m_checksums;
    MainMenuBar *m_menus = nullptr;
    bool m_placed = false;
    // The caption without the mark of unsaved edits, each "[*]" of its own doubled.
    QString m_caption;
    frmCollection *m_collection = nullptr;
};

#endif
