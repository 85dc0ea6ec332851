#include "frmMain.h"

#include "AppPaths.h"
#include "DefaultDat.h"
#include "DesignedControls.h"
#include "DeveloperMode.h"
#include "DroppedFile.h"
#include "FileNameText.h"
#include "GetFontDir.h"
#include "KatakanaFont.h"
#include "MainWindowStyle.h"
#include "PlainToolTip.h"
#include "TitleToRomaji.h"
#include "WindowDialogs.h"
#include "frmCollection.h"
#include "frmHelp.h"
#include "frmJapaneseIme.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

const QString caption = QStringLiteral("Tamaro Header");

} // namespace

// The pictures live in the program's library; make sure they are linked in.
static void initResources()
{
    Q_INIT_RESOURCE(tamaro);
}

QIcon frmMain::programIcon()
{
    initResources();
    // The sizes a title bar and a task switcher use; the desktop's own icon
    // comes from the installed files.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icons/tamaro-header-%1.png").arg(size), QSize(size, size));
    return icon;
}

frmMain::Environment frmMain::defaultEnvironment(QSettings &store, WindowDialogs &dialogs,
                                                 const QList<QByteArray> &arguments)
{
    Environment environment;
    environment.appDir = GetAppDir();
    environment.store = &store;
    environment.dialogs = &dialogs;
    environment.fontDir = [] { return GetFontDir(); };
    environment.katakanaFontInstalled = &KatakanaFont::isInstalled;
    environment.defaultDat = [] { return DefaultDat::find(); };
    QList<QByteArray> given = arguments;
    if (given.isEmpty()) {
        for (const QString &argument : QCoreApplication::arguments())
            given << QFile::encodeName(argument);
    }
    QStringList texts;
    for (const QByteArray &argument : given)
        texts << QFile::decodeName(argument);
    environment.commandLine = commandLineArguments(texts);
    environment.openPath = commandLinePath(given, &environment.refusedPath);
    return environment;
}

frmMain::frmMain(const Environment &environment, QWidget *parent)
    : QMainWindow(parent)
    , m_environment(environment)
    , m_session(std::make_unique<HeaderSession>(*environment.store, environment.appDir + RomLibrary::fileName(),
                                                *environment.dialogs, this))
    , m_patches(*m_session)
    , dlgTamaro(m_session->fileDialog())
{
    initResources();
    setObjectName(QStringLiteral("frmMain"));
    setCaption(caption);
    // The program's icon is every window's (the program sets it at its start).
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(programIcon());
    // A fixed single border: no resizing, no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    m_menus = new MainMenuBar(this);
    setMenuBar(m_menus);
    CreateLayout();
    ConnectLayout();
    setAcceptDrops(true);

    // The outer size of the design; the menu bar takes its share from the top.
    setFixedSize(twips(3840), twips(4560));
}

frmMain::~frmMain() = default;

void frmMain::CreateLayout()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The places and sizes were drawn for an 8-point dialog font.
    QFont dialogFont = client->font();
    dialogFont.setPointSizeF(8);
    client->setFont(dialogFont);
    setCentralWidget(client);

    // Frames with their captions on their top lines, and lists that scroll.
    auto *style = new MainWindowStyle;
    style->setParent(this);
    m_fields = std::make_unique<HeaderFieldPanel>(client, style);
    m_checksums = std::make_unique<ChecksumPanel>(client, style, *m_session);

    // Holds the path of the loaded image; never shown.
    lblFileName = makeLabel(client, "lblFileName", QString(), twipsRect(0, 0, 3615, 255));
    lblFileName->setVisible(false);

    HeaderFieldPanel &fields = *m_fields;
    fraMbit = fields.fraMbit;
    lblMbit = fields.lblMbit;
    fraTitle = fields.fraTitle;
    lblTitle = fields.lblTitle;
    cmdJapaneseIme = fields.cmdJapaneseIme;
    fraManufacturer = fields.fraManufacturer;
    cmbManufacturer = fields.cmbManufacturer;
    txtManufacturer = fields.txtManufacturer;
    fraVersion = fields.fraVersion;
    cmbVersion = fields.cmbVersion;
    fraRomId = fields.fraRomId;
    txtRomId = fields.txtRomId;
    imgVBKart = fields.imgVBKart;
    ChecksumPanel &checksums = *m_checksums;
    cmdChecksum = checksums.cmdChecksum;
    fraIdentify = checksums.fraIdentify;
    lblIdentify1 = checksums.lblIdentify1;
    txtIdentify1 = checksums.txtIdentify1;
    lblIdentify2 = checksums.lblIdentify2;
    txtIdentify2 = checksums.txtIdentify2;
    txtHeader = checksums.txtHeader;

    MainMenuBar &menus = *m_menus;
    mnuFile = menus.mnuFile;
    mnuFileOpen = menus.mnuFileOpen;
    mnuFileOpenFolder = menus.mnuFileOpenFolder;
    mnuFileApplyPatch = menus.mnuFileApplyPatch;
    mnuFileCreatePatch = menus.mnuFileCreatePatch;
    mnuFileClose = menus.mnuFileClose;
    mnuFileSep1 = menus.mnuFileSep1;
    mnuFileSave = menus.mnuFileSave;
    mnuFileSaveAs = menus.mnuFileSaveAs;
    mnuFileRun = menus.mnuFileRun;
    mnuFileSep2 = menus.mnuFileSep2;
    mnuFileRecent = menus.mnuFileRecent;
    std::copy(std::begin(menus.mnuFileRecentItem), std::end(menus.mnuFileRecentItem), std::begin(mnuFileRecentItem));
    mnuFileSep3 = menus.mnuFileSep3;
    mnuFileExit = menus.mnuFileExit;
    mnuHelp = menus.mnuHelp;
    mnuHelpHelp = menus.mnuHelpHelp;
    mnuHelpSep1 = menus.mnuHelpSep1;
    mnuHelpAbout = menus.mnuHelpAbout;

    // The title's tool tip, drops on the boxes and the menu's shortcuts in them.
    for (QWidget *control : std::initializer_list<QWidget *>{lblTitle, txtManufacturer, txtRomId, txtIdentify1,
                                                             txtIdentify2, txtHeader})
        control->installEventFilter(this);
}

void frmMain::ConnectLayout()
{
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(mnuFileOpenFolder, &QAction::triggered, this, &frmMain::mnuFileOpenFolder_Click);
    connect(mnuFileApplyPatch, &QAction::triggered, this, &frmMain::mnuFileApplyPatch_Click);
    connect(mnuFileCreatePatch, &QAction::triggered, this, &frmMain::mnuFileCreatePatch_Click);
    connect(mnuFileClose, &QAction::triggered, this, &frmMain::mnuFileClose_Click);
    connect(mnuFileSave, &QAction::triggered, this, &frmMain::mnuFileSave_Click);
    connect(mnuFileSaveAs, &QAction::triggered, this, &frmMain::mnuFileSaveAs_Click);
    connect(mnuFileRun, &QAction::triggered, this, &frmMain::mnuFileRun_Click);
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    connect(m_menus, &MainMenuBar::recentChosen, this, &frmMain::mnuFileRecent_Click);
    connect(mnuHelpHelp, &QAction::triggered, this, &frmMain::mnuHelpHelp_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);

    connect(cmdJapaneseIme, &QPushButton::clicked, this, &frmMain::cmdJapaneseIme_Click);
    // The panel runs its reactions; the window follows every edit.
    connect(m_fields.get(), &HeaderFieldPanel::edited, this, &frmMain::fieldsEdited);

    // What the session tells: the menu shows the recent list as it holds it.
    connect(&m_session->recentFiles(), &RecentFileList::changed, this,
            [this] { m_menus->showRecentFiles(m_session->recentFiles().menu()); });
    connect(m_session.get(), &HeaderSession::loaded, this, &frmMain::showLoadedImage);
    connect(m_session.get(), &HeaderSession::patched, this, &frmMain::showLoadedImage);
    connect(m_session.get(), &HeaderSession::closed, this, &frmMain::showNoImage);
    connect(m_session.get(), &HeaderSession::saved, this, &frmMain::showSaved);
    connect(m_session.get(), &HeaderSession::pathChanged, lblFileName, &QLabel::setText);
    connect(m_session.get(), &HeaderSession::changedOnDisk, this, &frmMain::imageChangedOnDisk);
}

bool frmMain::Form_Load()
{
    // 1. The library must lie in the program's directory. The message names it
    // "Tamaro.dll" on every platform: the texts stay as they were written.
    if (!QFileInfo(m_environment.appDir + RomLibrary::fileName()).isFile()) {
        message(QStringLiteral("Unable to find Tamaro.dll library file.\r"
                               "Please copy Tamaro.dll to the directory where this program is located.\r"
                               "\r"
                               "Tamaro Header will terminate now."),
                QStringLiteral("Library file not found"), QMessageBox::Critical);
        return false;
    }

    // 2. The katakana font: the named file in the font folder, or any installed
    // font that draws the half-width katakana.
    const QString fontDir = m_environment.fontDir ? m_environment.fontDir() : QString();
    const bool fontFile = QFileInfo(fontDir + QStringLiteral("MSGOKATA.TTF")).isFile();
    const bool fontInstalled = m_environment.katakanaFontInstalled && m_environment.katakanaFontInstalled();
    if (!fontFile && !fontInstalled) {
        message(QStringLiteral("Unable to find MSGOKATA.TTF font file.\r"
                               "Please copy MSGOKATA.TTF to the Fonts directory:\r")
                    + fontDir
                    + QStringLiteral("\r"
                                     "\r"
                                     "Tamaro Header will continue, but it is suggested\r"
                                     "that you install the font file to be able to successfully\r"
                                     "display Japanese characters."),
                QStringLiteral("Font file not found"), QMessageBox::Warning);
    }

    // 3. to 5. The version and manufacturer lists, with nothing selected.
    m_fields->fillLists();

    // 6. No image yet.
    m_menus->setImageCommandsEnabled(false, false);

    // 7. to 10. The checksum panel, the emulator command, the settings, the
    // image buffer, the Recent Files menu and the folder the file dialogs
    // start in.
    setUpChecksumPanel();
    m_session->start();

    setCaption(caption);
    return true;
}

void frmMain::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        if (QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        // The file named on the command line opens as File > Open would open
        // it, once the window is on the screen to own the boxes; a folder opens
        // in the collection window.
        if (!m_environment.openPath.isEmpty()) {
            QTimer::singleShot(0, this, [this] {
                if (QFileInfo(m_environment.openPath).isDir())
                    OpenFolder(m_environment.openPath);
                else
                    OpenRom(m_environment.openPath);
            });
        }
        // Qt would turn such a name into another one: never open that file instead.
        if (!m_environment.refusedPath.isEmpty()) {
            QTimer::singleShot(0, this, [this] {
                message(QStringLiteral("File name is not UTF-8 text: ") + m_environment.refusedPath,
                        QStringLiteral("Invalid filename"), QMessageBox::Warning);
            });
        }
    }
    QMainWindow::showEvent(event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Closing writes nothing (the recent list was stored at each change); it
    // asks only when the fields hold unsaved edits.
    if (!discardChangesAllowed()) {
        event->ignore();
        return;
    }
    m_session->release();
    event->accept();
}

bool frmMain::takesDrops() const
{
    // Nothing while a box, a file dialog, the title editor or a recalculation
    // is under way: the drop would open an image in the middle of it.
    return !m_session->isBusy() && !QApplication::activeModalWidget();
}

QString frmMain::dropTarget(const QMimeData *data) const
{
    if (!data || !takesDrops() || !data->hasUrls())
        return QString();
    return droppedFilePath(data->urls());
}

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering is the first move: the same answer.
    dragMoveEvent(event);
}

void frmMain::dragMoveEvent(QDragMoveEvent *event)
{
    if (dropTarget(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void frmMain::dropEvent(QDropEvent *event)
{
    const QString path = dropTarget(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Opened once the drop is over, so the program that dragged the file is not
    // held up by a question or a box; whatever opened a box meanwhile wins.
    QTimer::singleShot(0, this, [this, path] {
        if (takesDrops() && discardChangesAllowed())
            OpenRom(path);
    });
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // A title is never markup: show its reading as the plain text it is.
    if (watched == lblTitle && showPlainToolTip(lblTitle, event)) {
        return true;
    } else if ((watched == txtManufacturer || watched == txtRomId) && event->type() == QEvent::DragEnter
               && static_cast<QDragEnterEvent *>(event)->mimeData()->hasUrls()) {
        // A file dropped on a box is for the window to open, not text to type.
        event->ignore();
        return true;
    } else if ((watched == txtManufacturer || watched == txtRomId || watched == txtIdentify1
                || watched == txtIdentify2 || watched == txtHeader)
               && event->type() == QEvent::ShortcutOverride) {
        // The menu's shortcuts win over the boxes' own keys (Ctrl+A is Save ROM As).
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction *action : m_menus->shortcutActions()) {
            if (action->isEnabled() && action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Messages ---------------------------------------------------------------

QMessageBox::StandardButton frmMain::message(const QString &text, const QString &title, QMessageBox::Icon icon,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return m_session->message(text, title, icon, buttons, defaultButton);
}

bool frmMain::question(const QString &text, const QString &title, QMessageBox::Icon icon)
{
    return m_session->question(text, title, icon);
}

// ---- Opening and closing ----------------------------------------------------

void frmMain::mnuFileOpen_Click()
{
    m_session->openChosenFile();
}

void frmMain::mnuFileOpenFolder_Click()
{
    const QString folder = [this] {
        const HeaderSession::Busy busy(*m_session);
        // Where the user last was: the last folder opened, else where the file dialogs start.
        const QString last = frmCollection::lastFolder(*m_environment.store);
        const QString start = last.isEmpty() ? m_session->recentFiles().dialogFolder() : last;
        return m_session->dialogs().folderName(this, QStringLiteral("Open Folder"), start);
    }();
    if (!folder.isEmpty())
        OpenFolder(folder);
}

void frmMain::mnuFileApplyPatch_Click()
{
    const HeaderSession::Busy busy(*m_session);
    m_patches.apply();
}

void frmMain::mnuFileCreatePatch_Click()
{
    const HeaderSession::Busy busy(*m_session);
    m_patches.create();
}

void frmMain::OpenFolder(const QString &path)
{
    if (!m_collection) {
        frmCollection::Environment environment;
        environment.store = m_environment.store;
        environment.dialogs = &m_session->dialogs();
        environment.libraryPath = m_environment.appDir + RomLibrary::fileName();
        environment.defaultDat = m_environment.defaultDat;
        environment.readerCount = m_environment.collectionReaders;
        m_collection = new frmCollection(environment, this);
        connect(m_collection, &frmCollection::openRequested, this, &frmMain::openFromCollection);
        connect(this, &frmMain::saved, m_collection, &frmCollection::fileSaved);
    }
    m_collection->openFolder(path);
    m_collection->show();
    m_collection->raise();
    m_collection->activateWindow();
}

void frmMain::openFromCollection(const QByteArray &fileName, bool readOnly)
{
    if (!takesDrops())
        return;
    // The window keeps a loose file's name as text, and would save to the
    // text's file: a name that is not text is refused before anything is
    // asked, and the image shown stays. A member is read by its bytes.
    if (!readOnly && QFile::encodeName(QFile::decodeName(fileName)) != fileName) {
        message(QStringLiteral("File name is not UTF-8 text: ") + FileNameText::shown(fileName),
                QStringLiteral("Invalid filename"), QMessageBox::Warning);
        return;
    }
    // As File > Open: unsaved edits are asked about first.
    if (!discardChangesAllowed())
        return;
    if (readOnly)
        OpenArchiveMember(fileName);
    else
        OpenRom(QFile::decodeName(fileName));
    raise();
    activateWindow();
}

void frmMain::mnuFileRecent_Click(int index)
{
    m_session->openRecent(index);
}

void frmMain::OpenRom(const QString &path)
{
    m_session->open(path);
}

void frmMain::OpenArchiveMember(const QByteArray &fileName)
{
    m_session->openMember(fileName);
}

void frmMain::ClearRom()
{
    m_session->close();
}

void frmMain::mnuFileClose_Click()
{
    m_session->askToClose();
}

void frmMain::mnuFileExit_Click()
{
    close();
}

void frmMain::showLoadedImage()
{
    m_fields->setEnabled(true);
    if (developerMode())
        m_checksums->enable();

    const HeaderDocument::Fields fields = m_session->document().fields();
    setTitle(fields.title);
    m_fields->showFields(fields, m_session->image().length);
    m_session->setFields(m_fields->fields());
    m_session->fieldsShown();
    setLoadedCaption();

    // The emulator takes a file, not an archive's member.
    m_menus->setImageCommandsEnabled(true, m_session->member().isEmpty());

    if (developerMode()) {
        cmdChecksum_Click();
        // Queued input runs during the recalculation; an image closed meanwhile
        // keeps the caption of no image.
        if (m_session->isOpen())
            setLoadedCaption();
    }
}

void frmMain::showNoImage()
{
    m_fields->clear();
    setTitle(QString());
    if (developerMode())
        m_checksums->clear();
    m_menus->setImageCommandsEnabled(false, false);
    setCaption(caption + QStringLiteral(" - [No ROM Loaded]"));
}

void frmMain::showSaved(const QString &path)
{
    // A loose file now, whatever the image was read from.
    mnuFileRun->setEnabled(true);
    setLoadedCaption();
    emit saved(path);
}

// ---- Editing ----------------------------------------------------------------

QString frmMain::title() const
{
    return m_fields->title();
}

void frmMain::setTitle(const QString &title)
{
    m_fields->setTitle(title);
    lblTitle_Change();
}

void frmMain::lblTitle_Change()
{
    m_session->setFields(m_fields->fields());
    const QString reading = titleToRomajiText(title());
    lblTitle->setToolTip(reading);
    setCaptionWith(reading);
}

void frmMain::cmbManufacturer_Click()
{
    m_fields->manufacturerChosen();
}

void frmMain::txtManufacturer_Change()
{
    m_fields->manufacturerTyped();
}

void frmMain::txtRomId_Change()
{
    m_fields->romIdTyped();
}

void frmMain::fieldsEdited()
{
    m_session->setFields(m_fields->fields());
    showModifiedMark();
}

void frmMain::setLoadedCaption()
{
    setCaptionWith(titleToRomajiText(title()));
}

void frmMain::setCaptionWith(const QString &reading)
{
    setCaption(caption + QStringLiteral(" - [") + reading + QStringLiteral("]"));
}

void frmMain::setCaption(const QString &text)
{
    // Qt reads "[*]" in a window title as the place of its "modified" mark;
    // doubled, it shows as itself.
    m_caption = text;
    m_caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    showModifiedMark();
}

void frmMain::showModifiedMark()
{
    // The mark's place follows the caption only while there are unsaved edits,
    // so the caption of an unedited header is exactly its text. Each "[*]" of
    // the caption's own is doubled: an odd run at its end is the mark alone.
    const bool modified = isModified();
    setWindowTitle(modified ? m_caption + QStringLiteral("[*]") : m_caption);
    setWindowModified(modified);
}

bool frmMain::isModified() const
{
    return m_session->isModified();
}

bool frmMain::discardChangesAllowed()
{
    return m_session->discardChangesAllowed();
}

void frmMain::imageChangedOnDisk()
{
    // Not in the middle of a box, a dialog or a recalculation: the question
    // waits until that is over.
    if (!takesDrops()) {
        QTimer::singleShot(FileChangeWatch::SettleMilliseconds, this, &frmMain::imageChangedOnDisk);
        return;
    }
    m_session->offerReload();
}

// ---- Saving -----------------------------------------------------------------

void frmMain::mnuFileSave_Click()
{
    m_session->save();
}

void frmMain::mnuFileSaveAs_Click()
{
    m_session->saveAs();
}

void frmMain::mnuFileRun_Click()
{
    m_session->run();
}

// ---- Checksum panel (developer mode) ----------------------------------------

bool frmMain::developerMode() const
{
    return isDeveloperMode(m_environment.commandLine);
}

void frmMain::setUpChecksumPanel()
{
    // The panel lies below the header fields. Developer mode gives the window
    // the design's full height under the menu bar, so the snippet box at its
    // foot shows whole. Otherwise the window ends above the panel, and the
    // panel is hidden as well, so no edge of it shows whatever the menu bar's
    // height. Either way it stays disabled and empty until an image is loaded.
    if (developerMode()) {
        setFixedSize(twips(3840), twips(4560) + menuBar()->sizeHint().height());
    } else {
        setFixedSize(twips(3840), twips(3420));
        m_checksums->hide();
    }
}

void frmMain::cmdChecksum_Click()
{
    m_checksums->recalculate();
}

// ---- Title editor, help and about ---------------------------------------------

void frmMain::cmdJapaneseIme_Click()
{
    // Modal; OK stores the text as the title, which runs the title's reaction.
    frmJapaneseIme editor(title(), this);
    if (editor.exec() == QDialog::Accepted)
        setTitle(editor.RomTitle());
}

void frmMain::mnuHelpHelp_Click()
{
    frmHelp help(this);
    help.exec();
}

void frmMain::mnuHelpAbout_Click()
{
    message(aboutText(), QStringLiteral("About Tamaro Header..."), QMessageBox::Information);
}
