#include "frmMain.h"

#include "AppPaths.h"
#include "ComboBoxAccessible.h"
#include "DefaultDat.h"
#include "DeveloperMode.h"
#include "DroppedFile.h"
#include "EmulatorLauncher.h"
#include "FileNameText.h"
#include "FormGeometry.h"
#include "GetFontDir.h"
#include "HeaderTextValidator.h"
#include "IdentificationSnippet.h"
#include "ImageSource.h"
#include "KatakanaFont.h"
#include "MainWindowStyle.h"
#include "ManufacturerTable.h"
#include "PlainToolTip.h"
#include "Replace.h"
#include "RomHeader.h"
#include "RomSizeText.h"
#include "SelectAllMenu.h"
#include "TitleLabelText.h"
#include "TitleToRomaji.h"
#include "UpperCaseHeaderText.h"
#include "WindowDialogs.h"
#include "frmCollection.h"
#include "frmHelp.h"
#include "frmJapaneseIme.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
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
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString caption = QStringLiteral("Tamaro Header");
const QString romFilter = QStringLiteral("Virtual Boy ROM Image (*.vb);;All Files (*.*)");

// Puts a box's text into upper case with the caret where it was. Setting the text
// runs the box's change reaction again, which then finds nothing to raise.
void raiseKeepingCaret(QLineEdit *box)
{
    const int caret = box->cursorPosition();
    const QString text = box->text();
    const QString upper = upperCaseHeaderText(text);
    if (upper != text) {
        box->setText(upper);
        box->setCursorPosition(caret);
    }
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

// The design's places fit its 8-point font; where this system's font draws a
// caption wider than its place, the caption gets a smaller size instead of being cut.
void shrinkToFit(QWidget *widget, const QString &text, int room)
{
    QFont font = widget->font();
    // Drawn text may end a fraction of a pixel past its rounded width.
    const auto width = [&text](const QFont &f) { return std::ceil(QFontMetricsF(f).horizontalAdvance(text)); };
    const qreal wide = width(font);
    if (wide <= room || room <= 0)
        return;
    // Straight to the size that fits (each size tried costs a font of its own),
    // in half points, never below 6 points.
    qreal size = std::floor(2 * font.pointSizeF() * room / wide) / 2;
    font.setPointSizeF(std::max<qreal>(6, size));
    while (font.pointSizeF() > 6 && width(font) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    widget->setFont(font);
}

// A label whose text changes: each text starts again from the window's font and
// shrinks only as far as that text needs.
void setFittedText(QLabel *label, const QString &text)
{
    label->setFont(QFont());
    label->setText(text);
    shrinkToFit(label, text, label->contentsRect().width());
}

template<typename Widget>
Widget *makeControl(QWidget *parent, const char *name, const QRect &place)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1StringView(name));
    widget->setGeometry(place);
    return widget;
}

// The name screen readers read for a control described by caption: the caption
// without its access-key marker ("&&" is an ampersand) and without its colon.
void nameAfter(QWidget *control, const QString &caption)
{
    QString name;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        name += caption[i];
    }
    if (name.endsWith(u':'))
        name.chop(1);
    control->setAccessibleName(name);
}

// A label that shows a value reads that value; one that shows nothing, the
// caption of its frame.
void nameByValue(QLabel *label)
{
    if (label->text().isEmpty()) {
        if (const auto *frame = qobject_cast<const QGroupBox *>(label->parentWidget()))
            nameAfter(label, frame->title());
    } else {
        label->setAccessibleName(QString());
    }
}

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *frame = makeControl<QGroupBox>(parent, name, place);
    frame->setTitle(text);
    nameAfter(frame, text);
    return frame;
}

// Labels show their text as it is: no markup, and "&" as an ampersand.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *label = makeControl<QLabel>(parent, name, place);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    shrinkToFit(label, text, place.width());
    return label;
}

QAction *makeAction(QMenu *menu, const char *name, const QString &text, const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1StringView(name));
    action->setShortcut(shortcut);
    return action;
}

QAction *makeSeparator(QMenu *menu, const char *name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(QLatin1StringView(name));
    return separator;
}

// Counts a piece of work during which the window takes no drop.
class BusyScope
{
public:
    explicit BusyScope(int &count)
        : m_count(count)
    {
        ++m_count;
    }
    ~BusyScope() { --m_count; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    int &m_count;
};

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
    , dlgTamaro(*environment.dialogs, this)
    , m_environment(environment)
    , m_dialogs(*environment.dialogs)
    , m_recent(*environment.store)
    , m_library(environment.appDir + RomLibrary::fileName())
    , m_document(m_library)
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

    CreateMenus();
    CreateLayout();
    ConnectLayout();
    setAcceptDrops(true);
    connect(&m_watch, &FileChangeWatch::changed, this, &frmMain::imageChangedOnDisk);

    // The outer size of the design; the menu bar takes its share from the top.
    setFixedSize(twips(3840), twips(4560));
    m_recent.setMenu(this);
}

frmMain::~frmMain()
{
    m_recent.setMenu(nullptr);
}

void frmMain::CreateMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileOpen = makeAction(mnuFile, "mnuFileOpen", QStringLiteral("&Open ROM..."),
                             QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileOpenFolder = makeAction(mnuFile, "mnuFileOpenFolder", QStringLiteral("Open &Folder..."),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    mnuFileClose = makeAction(mnuFile, "mnuFileClose", QStringLiteral("&Close ROM"));
    mnuFileSep1 = makeSeparator(mnuFile, "mnuFileSep1");
    mnuFileSave = makeAction(mnuFile, "mnuFileSave", QStringLiteral("&Save ROM"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSaveAs = makeAction(mnuFile, "mnuFileSaveAs", QStringLiteral("Save ROM &As..."),
                               QKeySequence(Qt::CTRL | Qt::Key_A));
    // "R" is the Recent Files submenu's access key; Ctrl+R is no other item's.
    mnuFileRun = makeAction(mnuFile, "mnuFileRun", QStringLiteral("Run in &Emulator"), QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuFileSep2 = makeSeparator(mnuFile, "mnuFileSep2");

    mnuFileRecent = mnuFile->addMenu(QStringLiteral("&Recent Files"));
    mnuFileRecent->setObjectName(QStringLiteral("mnuFileRecent"));
    mnuFileRecent->menuAction()->setObjectName(QStringLiteral("mnuFileRecent"));
    for (int n = 0; n < RecentFileList::SlotCount; ++n) {
        const QByteArray name = "mnuFileRecent" + QByteArray::number(n);
        mnuFileRecentItem[n] = makeAction(mnuFileRecent, name.constData(), QLatin1Char('&') + QString::number(n));
    }
    mnuFileSep3 = makeSeparator(mnuFile, "mnuFileSep3");
    mnuFileExit = makeAction(mnuFile, "mnuFileExit", QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpHelp = makeAction(mnuHelp, "mnuHelpHelp", QStringLiteral("Tamaro Header &Help..."),
                             QKeySequence(Qt::Key_F1));
    mnuHelpSep1 = makeSeparator(mnuHelp, "mnuHelpSep1");
    mnuHelpAbout = makeAction(mnuHelp, "mnuHelpAbout", QStringLiteral("&About Tamaro Header..."),
                              QKeySequence(Qt::CTRL | Qt::Key_F1));
}

void frmMain::CreateLayout()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // The places and sizes were drawn for an 8-point dialog font.
    QFont dialogFont = client->font();
    dialogFont.setPointSizeF(8);
    client->setFont(dialogFont);
    setCentralWidget(client);

    fraMbit = makeFrame(client, "fraMbit", QStringLiteral("ROM Size:"), twipsRect(120, 0, 3615, 525));
    lblMbit = makeLabel(fraMbit, "lblMbit", QString(), twipsRect(120, 240, 3375, 255));

    fraTitle = makeFrame(client, "fraTitle", QStringLiteral("ROM Title:"), twipsRect(120, 600, 3615, 675));
    lblTitle = makeLabel(fraTitle, "lblTitle", QString(), twipsRect(120, 240, 2535, 315));
    lblTitle->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lblTitle->setFont(KatakanaFont::font(9.75));
    lblTitle->installEventFilter(this);
    cmdJapaneseIme = makeControl<QPushButton>(fraTitle, "cmdJapaneseIme", twipsRect(2760, 240, 735, 315));
    cmdJapaneseIme->setText(QStringLiteral("Edit..."));

    fraManufacturer = makeFrame(client, "fraManufacturer", QStringLiteral("Manufacturer ID:"),
                                twipsRect(120, 1320, 3615, 675));
    cmbManufacturer = makeControl<QComboBox>(fraManufacturer, "cmbManufacturer", twipsRect(120, 240, 2775, 315));
    useButtonFace(cmbManufacturer);
    txtManufacturer = makeControl<QLineEdit>(fraManufacturer, "txtManufacturer", twipsRect(3000, 240, 495, 315));
    // The validator, not the box, holds the text to its length (see HeaderTextValidator).
    txtManufacturer->setValidator(new HeaderTextValidator(RomHeader::ManufacturerIdLength, txtManufacturer));
    txtManufacturer->installEventFilter(this);
    useButtonFace(txtManufacturer);

    fraVersion = makeFrame(client, "fraVersion", QStringLiteral("Version:"), twipsRect(120, 2040, 1455, 615));
    cmbVersion = makeControl<QComboBox>(fraVersion, "cmbVersion", twipsRect(240, 210, 975, 315));
    useButtonFace(cmbVersion);

    fraRomId = makeFrame(client, "fraRomId", QStringLiteral("ROM ID:"), twipsRect(1680, 2040, 1455, 615));
    txtRomId = makeControl<QLineEdit>(fraRomId, "txtRomId", twipsRect(240, 210, 975, 315));
    txtRomId->setValidator(new HeaderTextValidator(RomHeader::RomIdLength, txtRomId));
    txtRomId->installEventFilter(this);
    useButtonFace(txtRomId);

    imgVBKart = makeControl<QLabel>(client, "imgVBKart", twipsRect(3240, 2160, 480, 480));
    imgVBKart->setPixmap(QPixmap(QStringLiteral(":/pictures/cartridge.png")));

    cmdChecksum = makeControl<QPushButton>(client, "cmdChecksum", twipsRect(120, 2760, 3615, 315));
    cmdChecksum->setText(QStringLiteral("Recalculate Checksum..."));

    fraIdentify = makeFrame(client, "fraIdentify", QStringLiteral("ROM Checksums:"), twipsRect(120, 3120, 3615, 1005));
    lblIdentify1 = makeLabel(fraIdentify, "lblIdentify1", QStringLiteral("With header:"), twipsRect(120, 240, 1215, 255));
    txtIdentify1 = makeControl<QLineEdit>(fraIdentify, "txtIdentify1", twipsRect(1440, 240, 2055, 285));
    txtIdentify1->setReadOnly(true);
    useButtonFace(txtIdentify1);
    lblIdentify2 = makeLabel(fraIdentify, "lblIdentify2", QStringLiteral("Without header:"),
                             twipsRect(120, 600, 1215, 255));
    txtIdentify2 = makeControl<QLineEdit>(fraIdentify, "txtIdentify2", twipsRect(1440, 600, 2055, 285));
    txtIdentify2->setReadOnly(true);
    useButtonFace(txtIdentify2);

    txtHeader = makeControl<QPlainTextEdit>(client, "txtHeader", twipsRect(120, 4200, 3615, 285));
    txtHeader->setReadOnly(true);
    txtHeader->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtHeader->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useButtonFace(txtHeader);

    // Each box and list is named after the frame or label that describes it;
    // the snippet box, which has no caption, after what it holds. Buttons are
    // named by their text, and the labels of the size and the title by what
    // they show.
    // (Qt's own description of a list on Unix reads its item as its name.)
    ComboBoxAccessible::describe(cmbManufacturer);
    ComboBoxAccessible::describe(cmbVersion);
    nameAfter(cmbManufacturer, fraManufacturer->title());
    nameAfter(txtManufacturer, fraManufacturer->title());
    nameAfter(cmbVersion, fraVersion->title());
    nameAfter(txtRomId, fraRomId->title());
    for (QLabel *label : {lblIdentify1, lblIdentify2})
        nameAfter(label, label->text());
    nameAfter(txtIdentify1, lblIdentify1->text());
    nameAfter(txtIdentify2, lblIdentify2->text());
    nameAfter(txtHeader, QStringLiteral("Identification snippet"));
    nameByValue(lblMbit);
    nameByValue(lblTitle);

    // Ctrl+A is Save ROM As in every box (the event filter); Select All stays
    // in their menus.
    for (QLineEdit *box : {txtManufacturer, txtRomId, txtIdentify1, txtIdentify2})
        useSelectAllMenu(box);
    useSelectAllMenu(txtHeader);
    for (QWidget *box : std::initializer_list<QWidget *>{txtIdentify1, txtIdentify2, txtHeader})
        box->installEventFilter(this);

    // Holds the path of the loaded image; never shown.
    lblFileName = makeLabel(client, "lblFileName", QString(), twipsRect(0, 0, 3615, 255));
    lblFileName->setVisible(false);

    // Frames with their captions on their top lines, and lists that scroll.
    auto *style = new MainWindowStyle;
    style->setParent(this);
    for (QWidget *control : std::initializer_list<QWidget *>{fraMbit, fraTitle, fraManufacturer, cmbManufacturer,
                                                             fraVersion, cmbVersion, fraRomId, fraIdentify})
        control->setStyle(style);

    // Everything about the image starts disabled and empty.
    for (QWidget *control : std::initializer_list<QWidget *>{
             fraMbit, lblMbit, fraTitle, cmdJapaneseIme, fraManufacturer, cmbManufacturer, txtManufacturer,
             fraVersion, cmbVersion, fraRomId, txtRomId, cmdChecksum, fraIdentify, lblIdentify1, txtIdentify1,
             lblIdentify2, txtIdentify2, txtHeader}) {
        control->setEnabled(false);
    }
}

void frmMain::ConnectLayout()
{
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(mnuFileOpenFolder, &QAction::triggered, this, &frmMain::mnuFileOpenFolder_Click);
    connect(mnuFileClose, &QAction::triggered, this, &frmMain::mnuFileClose_Click);
    connect(mnuFileSave, &QAction::triggered, this, &frmMain::mnuFileSave_Click);
    connect(mnuFileSaveAs, &QAction::triggered, this, &frmMain::mnuFileSaveAs_Click);
    connect(mnuFileRun, &QAction::triggered, this, &frmMain::mnuFileRun_Click);
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    for (int n = 0; n < RecentFileList::SlotCount; ++n)
        connect(mnuFileRecentItem[n], &QAction::triggered, this, [this, n] { mnuFileRecent_Click(n); });
    connect(mnuHelpHelp, &QAction::triggered, this, &frmMain::mnuHelpHelp_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);

    connect(cmdJapaneseIme, &QPushButton::clicked, this, &frmMain::cmdJapaneseIme_Click);
    connect(cmdChecksum, &QPushButton::clicked, this, &frmMain::cmdChecksum_Click);

    // Change reactions run for every change, the program's own included.
    connect(cmbManufacturer, &QComboBox::currentIndexChanged, this, &frmMain::cmbManufacturer_Click);
    connect(txtManufacturer, &QLineEdit::textChanged, this, &frmMain::txtManufacturer_Change);
    connect(txtRomId, &QLineEdit::textChanged, this, &frmMain::txtRomId_Change);
    // The version has no reaction of its own; only the caption's mark follows it.
    connect(cmbVersion, &QComboBox::currentIndexChanged, this, &frmMain::showModifiedMark);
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
    {
        const QSignalBlocker blockVersions(cmbVersion);
        const QSignalBlocker blockManufacturers(cmbManufacturer);
        QStringList versions;
        versions.reserve(256);
        for (int version = 0; version <= 255; ++version)
            versions << HeaderDocument::versionText(version);
        cmbVersion->clear();
        cmbVersion->addItems(versions);
        cmbVersion->setCurrentIndex(-1);
        QStringList makers;
        for (const ManufacturerRow &row : ManufacturerTable::rows())
            makers << row.name.toString();
        cmbManufacturer->clear();
        cmbManufacturer->addItems(makers);
        cmbManufacturer->setCurrentIndex(-1);
    }

    // 6. No image yet.
    mnuFileClose->setEnabled(false);
    mnuFileSave->setEnabled(false);
    mnuFileSaveAs->setEnabled(false);
    mnuFileRun->setEnabled(false);

    // 7. to 9. The settings, the image buffer, the Recent Files menu. The
    // emulator command is read first: written by hand in a form Qt's reader
    // takes apart, it is kept as written before the recent list's first
    // write goes over every line.
    EmulatorLauncher::command(*m_environment.store);
    m_recent.GetRegistry();
    setUpChecksumPanel();
    m_document.allocate();
    m_recent.ShowRecentFiles();

    // 10. The folder the file dialogs start in; the default one (the home folder)
    // for this run when it has gone. The stored setting stays as it is.
    if (!QFileInfo::exists(m_recent.BaseDirectory)) {
        message(m_recent.BaseDirectory + QStringLiteral("\rPath does not exist.\rPlease verify the correct path was given."),
                QStringLiteral("Invalid directory"), QMessageBox::Warning);
        m_recent.BaseDirectory = RecentFileList::defaultBaseDirectory();
    }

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
    m_document.release();
    event->accept();
}

bool frmMain::takesDrops() const
{
    // Nothing while a box, a file dialog, the title editor or a recalculation
    // is under way: the drop would open an image in the middle of it.
    return m_busy == 0 && !QApplication::activeModalWidget();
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
        for (QAction *action : {mnuFileOpen, mnuFileOpenFolder, mnuFileSave, mnuFileSaveAs, mnuFileExit, mnuHelpHelp,
                                mnuHelpAbout}) {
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
    const BusyScope busy(m_busy);
    return m_dialogs.message(isVisible() ? this : nullptr, text, title, icon, buttons, defaultButton);
}

bool frmMain::question(const QString &text, const QString &title, QMessageBox::Icon icon)
{
    return message(text, title, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void frmMain::showMessage(const HeaderDocument::Message &text)
{
    // The window's boxes take their lines joined by single carriage returns.
    message(text.lines.join(QLatin1Char('\r')), text.title, QMessageBox::Warning);
}

void frmMain::showLibraryError(const RomLibraryError &error)
{
    showMessage(HeaderDocument::libraryErrorMessage(error));
}

// ---- Recent Files submenu ---------------------------------------------------

void frmMain::setSubmenuVisible(bool visible)
{
    mnuFileRecent->menuAction()->setVisible(visible);
    mnuFileSep3->setVisible(visible);
}

void frmMain::setItemCaption(int index, const QString &caption)
{
    if (index >= 0 && index < RecentFileList::SlotCount)
        mnuFileRecentItem[index]->setText(caption);
}

void frmMain::setItemVisible(int index, bool visible)
{
    if (index >= 0 && index < RecentFileList::SlotCount)
        mnuFileRecentItem[index]->setVisible(visible);
}

// ---- Opening and closing ----------------------------------------------------

void frmMain::mnuFileOpen_Click()
{
    if (!discardChangesAllowed())
        return;
    dlgTamaro.Filter = romFilter;
    dlgTamaro.FileName.clear();
    dlgTamaro.InitDir = m_recent.dialogFolder();
    if (dlgTamaro.ShowOpen())
        OpenRom(dlgTamaro.FileName);
}

void frmMain::mnuFileOpenFolder_Click()
{
    const QString folder = [this] {
        const BusyScope busy(m_busy);
        // Where the user last was: the last folder opened, else where the file dialogs start.
        const QString last = frmCollection::lastFolder(*m_environment.store);
        return m_dialogs.folderName(this, QStringLiteral("Open Folder"), last.isEmpty() ? m_recent.dialogFolder() : last);
    }();
    if (!folder.isEmpty())
        OpenFolder(folder);
}

void frmMain::OpenFolder(const QString &path)
{
    if (!m_collection) {
        frmCollection::Environment environment;
        environment.store = m_environment.store;
        environment.dialogs = &m_dialogs;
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
    if (index < 0 || index >= RecentFileList::SlotCount)
        return;
    // The slots keep "&" doubled for the menu captions.
    const QString path = Replace(m_recent.RecentFiles[index], u"&&", u"&", 1, 0x7FFFFFFF, 0);
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        if (discardChangesAllowed())
            OpenRom(path);
    } else {
        m_recent.ForgetRecentFile(path);
    }
}

void frmMain::OpenRom(const QString &path)
{
    TamaroLoadStatus status = LoadOk;
    try {
        status = m_document.load(path);
    } catch (const RomLibraryError &error) {
        // Nothing was read: the window stays as it was.
        showLibraryError(error);
        return;
    }

    if (status != LoadOk) {
        showMessage(HeaderDocument::loadMessage(status));
        m_recent.ForgetRecentFile(path);
        ClearRom();
        return;
    }

    m_archive.clear();
    m_member.clear();
    showLoadedImage(path);
}

void frmMain::OpenArchiveMember(const QByteArray &fileName)
{
    ImageSource source({fileName});
    const std::optional<ImageSource::Item> item = source.next();
    const QString name = QFile::decodeName(fileName);
    if (item && item->ok() && !item->inArchive()) {
        // A file of that very name: no member at all.
        OpenRom(name);
        return;
    }
    QString problem;
    if (!item)
        problem = QStringLiteral("the archive holds no such member");
    else if (!item->ok())
        problem = !item->problem.isEmpty() ? item->problem : HeaderDocument::loadMessage(item->status).lines.join(u' ');
    else if (item->bytes.size() > RomImage::RomCapacity)
        problem = QStringLiteral("the image is %1; the largest image Tamaro Header edits is %2")
                      .arg(ImageSource::sizeText(item->bytes.size()), ImageSource::sizeText(RomImage::RomCapacity));
    if (problem.isEmpty() && !m_document.loadBytes(name, item->bytes))
        problem = HeaderDocument::loadMessage(LoadTooSmall).lines.join(u' ');
    if (!problem.isEmpty()) {
        // A read that failed leaves the image shown as it was; a load into the
        // document that failed leaves none, and the window shows none either.
        message(name + QStringLiteral(": ") + problem, QStringLiteral("Read error"), QMessageBox::Warning);
        if (!m_document.isLoaded() && mnuFileClose->isEnabled())
            ClearRom();
        return;
    }

    m_archive = item->archive;
    m_member = item->member;
    showLoadedImage(name);
    // Save As suggests the member's own name beside its archive.
    const QString memberName = QFileInfo(QFile::decodeName(m_member)).fileName();
    dlgTamaro.FileName = QFileInfo(QFile::decodeName(m_archive)).absoluteDir().filePath(memberName);
}

void frmMain::showLoadedImage(const QString &path)
{
    setImageControlsEnabled(true);
    if (developerMode()) {
        for (QWidget *control : std::initializer_list<QWidget *>{cmdChecksum, fraIdentify, lblIdentify1, txtIdentify1,
                                                                 lblIdentify2, txtIdentify2, txtHeader}) {
            control->setEnabled(true);
        }
    }

    const HeaderDocument::Fields fields = m_document.fields();
    setTitle(fields.title);
    txtManufacturer->setText(fields.manufacturerId);
    txtRomId->setText(fields.romId);
    cmbVersion->setCurrentIndex(fields.version);

    m_document.setShownFields(shownFields());

    setFittedText(lblMbit, romSizeText(m_document.image().length));
    nameByValue(lblMbit);
    txtManufacturer->setCursorPosition(int(txtManufacturer->text().size()));
    txtRomId->setCursorPosition(int(txtRomId->text().size()));
    setLoadedCaption();

    mnuFileClose->setEnabled(true);
    mnuFileSave->setEnabled(true);
    mnuFileSaveAs->setEnabled(true);
    // The emulator takes a file, not an archive's member.
    mnuFileRun->setEnabled(m_member.isEmpty());

    lblFileName->setText(path);
    if (m_member.isEmpty()) {
        m_watch.watch(path, imageBytes());
        // The path exactly as opened: spaces at either end are part of a file name
        // here, and the item must open this very file again.
        m_recent.AddRecentFile(path);
    } else {
        // Nothing on the disk holds this image to watch or to open again.
        m_watch.stop();
    }

    if (developerMode()) {
        cmdChecksum_Click();
        // Queued input runs during the recalculation; an image closed meanwhile
        // keeps the caption of no image.
        if (mnuFileClose->isEnabled())
            setLoadedCaption();
    }
}

void frmMain::ClearRom()
{
    fraMbit->setEnabled(false);
    lblMbit->setEnabled(false);
    lblMbit->clear();
    nameByValue(lblMbit);

    fraTitle->setEnabled(false);
    lblTitle->setEnabled(false);
    cmdJapaneseIme->setEnabled(false);
    setTitle(QString());

    fraManufacturer->setEnabled(false);
    cmbManufacturer->setEnabled(false);
    cmbManufacturer->setCurrentIndex(-1);
    txtManufacturer->setEnabled(false);
    txtManufacturer->clear();

    fraVersion->setEnabled(false);
    cmbVersion->setEnabled(false);
    cmbVersion->setCurrentIndex(-1);

    fraRomId->setEnabled(false);
    txtRomId->setEnabled(false);
    txtRomId->clear();

    if (developerMode())
        clearChecksumPanel();

    mnuFileClose->setEnabled(false);
    mnuFileSaveAs->setEnabled(false);
    mnuFileSave->setEnabled(false);
    mnuFileRun->setEnabled(false);

    // The empty fields describe no image: nothing is left to save or to lose.
    m_document.close();
    m_watch.stop();
    m_archive.clear();
    m_member.clear();
    setCaption(caption + QStringLiteral(" - [No ROM Loaded]"));
}

void frmMain::setImageControlsEnabled(bool enabled)
{
    for (QWidget *control : std::initializer_list<QWidget *>{fraMbit, lblMbit, fraTitle, lblTitle, cmdJapaneseIme,
                                                             fraManufacturer, cmbManufacturer, txtManufacturer,
                                                             fraVersion, cmbVersion, fraRomId, txtRomId}) {
        control->setEnabled(enabled);
    }
}

void frmMain::mnuFileClose_Click()
{
    if (question(QStringLiteral("Are you sure you want to close this ROM?"), QStringLiteral("Close ROM?")))
        ClearRom();
}

void frmMain::mnuFileExit_Click()
{
    close();
}

// ---- Editing ----------------------------------------------------------------

QString frmMain::title() const
{
    return m_title;
}

void frmMain::setTitle(const QString &title)
{
    m_title = title;
    // The label has one line: line breaks show there as symbols, the title keeps them.
    lblTitle->setText(titleLabelText(title, lblTitle->font()));
    nameByValue(lblTitle);
    lblTitle_Change();
}

void frmMain::lblTitle_Change()
{
    const QString reading = titleToRomajiText(title());
    lblTitle->setToolTip(reading);
    setCaptionWith(reading);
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
    // Without an image there is nothing to compare (nor, before the window is
    // built, any field to read).
    if (!m_document.isLoaded())
        return false;
    // An edit is what the user changed: codes the window put into upper case
    // as it showed them are not one.
    return m_document.isModified(shownFields());
}

bool frmMain::discardChangesAllowed()
{
    if (!isModified())
        return true;
    return question(QStringLiteral("Discard the changes to the header of ") + QFileInfo(lblFileName->text()).fileName()
                        + QStringLiteral("?"),
                    QStringLiteral("Discard changes?"));
}

void frmMain::cmbManufacturer_Click()
{
    const int position = cmbManufacturer->currentIndex();
    const auto rows = ManufacturerTable::rows();
    if (position < 0 || position >= int(rows.size()))
        return;
    const QString code = rows[position].code.toString();
    // Setting the box runs its own reaction, which selects this row again and stops there.
    if (code != txtManufacturer->text())
        txtManufacturer->setText(code);
}

void frmMain::txtManufacturer_Change()
{
    raiseKeepingCaret(txtManufacturer);
    cmbManufacturer->setCurrentIndex(-1);
    const int row = ManufacturerTable::find(txtManufacturer->text());
    if (row >= 0)
        cmbManufacturer->setCurrentIndex(row);
    showModifiedMark();
}

void frmMain::txtRomId_Change()
{
    raiseKeepingCaret(txtRomId);
    showModifiedMark();
}

// ---- Saving -----------------------------------------------------------------

HeaderDocument::Fields frmMain::shownFields() const
{
    return {m_title, txtManufacturer->text(), txtRomId->text(), std::max(0, cmbVersion->currentIndex())};
}

bool frmMain::writeFieldsBack()
{
    const HeaderDocument::EditStatus status = m_document.apply(shownFields());
    if (status != HeaderDocument::EditStatus::Ok) {
        showMessage(HeaderDocument::editMessage(status));
        return false;
    }
    return true;
}

bool frmMain::saveToCurrentFile()
{
    TamaroSaveStatus status = SaveOk;
    try {
        status = m_document.save(lblFileName->text());
    } catch (const RomLibraryError &error) {
        showLibraryError(error);
        return false;
    }
    if (status != SaveOk) {
        showMessage(HeaderDocument::saveMessage(status));
        return false;
    }
    // The image is a loose file now, whatever it was read from.
    m_archive.clear();
    m_member.clear();
    mnuFileRun->setEnabled(true);
    // The file now holds these bytes: the window's own save is no change.
    m_watch.watch(lblFileName->text(), imageBytes());
    m_recent.AddRecentFile(lblFileName->text());
    setLoadedCaption();
    emit saved(lblFileName->text());
    return true;
}

QByteArrayView frmMain::imageBytes() const
{
    return m_document.image().view();
}

void frmMain::imageChangedOnDisk()
{
    // Not in the middle of a box, a dialog or a recalculation: the question
    // waits until that is over.
    if (!takesDrops()) {
        QTimer::singleShot(FileChangeWatch::SettleMilliseconds, this, &frmMain::imageChangedOnDisk);
        return;
    }
    // Edits are never dropped unasked: Save asks before it overwrites the file.
    if (!m_document.isLoaded() || isModified() || !m_watch.hasNews())
        return;
    // Asked once for these bytes, whatever the answer.
    m_watch.acknowledge();
    const QString path = m_watch.path();
    if (question(QFileInfo(path).fileName() + QStringLiteral(" has been changed by another program.\r"
                                                            "Do you wish to reload it?"),
                 QStringLiteral("Reload ROM?")))
        OpenRom(path);
}

bool frmMain::overwriteChangedFileAllowed()
{
    if (m_watch.path() != lblFileName->text() || !m_watch.hasChanged())
        return true;
    return question(QFileInfo(lblFileName->text()).fileName()
                        + QStringLiteral(" has been changed by another program.\r"
                                         "Saving replaces it with the ROM image opened here.\r"
                                         "Do you wish to overwrite it?"),
                    QStringLiteral("Overwrite ROM?"));
}

void frmMain::mnuFileSave_Click()
{
    if (!mnuFileSave->isEnabled())
        return;
    if (isArchiveMember()) {
        message(QFileInfo(QFile::decodeName(m_member)).fileName() + QStringLiteral(" is inside the archive ")
                    + QFileInfo(QFile::decodeName(m_archive)).fileName()
                    + QStringLiteral(", and nothing is written into an archive.\r"
                                     "Use Save ROM As... to save it as a loose file."),
                QStringLiteral("Save ROM"), QMessageBox::Warning);
        return;
    }
    const QString reading = titleToRomajiText(title());
    if (!question(QStringLiteral("Are you sure you want to save [") + reading + QStringLiteral("]?"),
                  QStringLiteral("Save new ROM info?")))
        return;
    // Looked at right before the write: the file may have changed while the
    // question was open.
    if (!overwriteChangedFileAllowed())
        return;
    if (!writeFieldsBack())
        return;
    saveToCurrentFile();
}

void frmMain::mnuFileSaveAs_Click()
{
    if (!mnuFileSaveAs->isEnabled())
        return;
    // The name is not cleared: the dialog starts with the one it last held.
    dlgTamaro.Filter = romFilter;
    dlgTamaro.InitDir = m_recent.dialogFolder();
    // Cancelled, the dialog keeps its name for the next time.
    if (!dlgTamaro.ShowSave())
        return;
    const QString name = dlgTamaro.FileName;

    const QFileInfo existing(name);
    if (existing.exists() && !existing.isDir()) {
        if (!question(name + QStringLiteral(" already exists.\rDo you wish to replace it?"),
                      QStringLiteral("Save File As"), QMessageBox::Warning))
            return;
    }

    // From here on this is the current file, also when the write fails.
    lblFileName->setText(name);
    if (!writeFieldsBack())
        return;
    saveToCurrentFile();
}

void frmMain::mnuFileRun_Click()
{
    if (!mnuFileRun->isEnabled())
        return;
    // The emulator runs the file as saved. Unsaved edits are saved first, when
    // the user agrees: the program cannot tell when a detached emulator ends,
    // so a temporary copy with the edits would have no safe moment to go.
    if (isModified()) {
        const QString reading = titleToRomajiText(title());
        const QMessageBox::StandardButton answer =
            message(QStringLiteral("[") + reading + QStringLiteral("] has unsaved changes.\r"
                                                                  "Save them before running it in the emulator?\r"
                                                                  "(No runs the ROM as last saved.)"),
                    QStringLiteral("Run in Emulator"), QMessageBox::Question,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return;
        // Saved as Save ROM saves, asking first when the file changed on disk.
        if (answer == QMessageBox::Yes && (!overwriteChangedFileAllowed() || !writeFieldsBack() || !saveToCurrentFile()))
            return;
    }
    QString problem;
    if (!EmulatorLauncher::start(EmulatorLauncher::command(*m_environment.store), m_document.path(), &problem)) {
        message(problem + QStringLiteral("\rSet the command as ") + EmulatorLauncher::placeText(*m_environment.store)
                    + QStringLiteral("; %f stands for the ROM file."),
                QStringLiteral("Run in Emulator"), QMessageBox::Warning);
    }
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
        cmdChecksum->setVisible(false);
        fraIdentify->setVisible(false);
        txtHeader->setVisible(false);
    }
}

void frmMain::clearChecksumPanel()
{
    cmdChecksum->setEnabled(false);
    fraIdentify->setEnabled(false);
    lblIdentify1->setEnabled(false);
    txtIdentify1->clear();
    txtIdentify1->setEnabled(false);
    lblIdentify2->setEnabled(false);
    txtIdentify2->setEnabled(false);
    txtIdentify2->clear();
    txtHeader->setEnabled(false);
    txtHeader->clear();
}

void frmMain::cmdChecksum_Click()
{
    // Pending window events run between the steps, so the window repaints and
    // queued input is handled; each step then reads the image and the fields as
    // they stand. An image closed in the meantime ends the recalculation: its
    // panel has been emptied, and the fields hold nothing to describe.
    const auto imageGone = [this] { return !mnuFileClose->isEnabled() || !m_document.isLoaded(); };
    if (imageGone())
        return;

    // Pending events run below; a drop among them waits for no one and is refused.
    const BusyScope busy(m_busy);
    const QString identifying = QStringLiteral("Identifying ROM...");
    txtIdentify1->setText(identifying);
    txtIdentify2->setText(identifying);
    txtHeader->setPlainText(identifying);
    try {
        QCoreApplication::processEvents();
        if (imageGone())
            return;
        // The image as it is in memory: edited fields are in it only once saved.
        txtIdentify1->setText(QString::fromLatin1(m_document.checksum(HeaderDocument::Checksum::WithHeader)));
        QCoreApplication::processEvents();
        if (imageGone())
            return;
        txtIdentify2->setText(QString::fromLatin1(m_document.checksum(HeaderDocument::Checksum::WithoutHeader)));
    } catch (const RomLibraryError &error) {
        txtIdentify1->clear();
        txtIdentify2->clear();
        txtHeader->clear();
        showLibraryError(error);
        return;
    }
    QCoreApplication::processEvents();
    if (imageGone())
        return;
    // The snippet, by contrast, describes the fields as they are shown.
    txtHeader->setPlainText(buildIdentificationSnippet(title(), txtManufacturer->text(), txtRomId->text(),
                                                       cmbVersion->currentIndex()));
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
