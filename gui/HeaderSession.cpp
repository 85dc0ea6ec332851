#include "HeaderSession.h"

#include "EmulatorLauncher.h"
#include "ImageSource.h"
#include "Replace.h"
#include "TitleToRomaji.h"
#include "WindowDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <optional>

namespace {

const QString romFilter = QStringLiteral("Virtual Boy ROM Image (*.vb);;All Files (*.*)");

} // namespace

HeaderSession::Busy::Busy(HeaderSession &session)
    : m_session(session)
{
    ++m_session.m_busy;
}

HeaderSession::Busy::~Busy()
{
    --m_session.m_busy;
}

HeaderSession::HeaderSession(QSettings &store, const QString &libraryPath, WindowDialogs &dialogs, QWidget *window,
                             QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_window(window)
    , m_fileDialog(dialogs, window)
    , m_recent(store)
    , m_library(libraryPath)
    , m_document(m_library)
{
    connect(&m_watch, &FileChangeWatch::changed, this, &HeaderSession::changedOnDisk);
}

void HeaderSession::start()
{
    EmulatorLauncher::command(m_store);
    m_recent.GetRegistry();
    m_document.allocate();
    m_recent.ShowRecentFiles();

    // The folder the file dialogs start in; the default one (the home folder)
    // for this run when it has gone. The stored setting stays as it is.
    if (!QFileInfo::exists(m_recent.BaseDirectory)) {
        message(m_recent.BaseDirectory + QStringLiteral("\rPath does not exist.\rPlease verify the correct path was given."),
                QStringLiteral("Invalid directory"), QMessageBox::Warning);
        m_recent.BaseDirectory = RecentFileList::defaultBaseDirectory();
    }
}

// ---- Messages ---------------------------------------------------------------

QWidget *HeaderSession::dialogParent() const
{
    return m_window && m_window->isVisible() ? m_window.data() : nullptr;
}

QMessageBox::StandardButton HeaderSession::message(const QString &text, const QString &title, QMessageBox::Icon icon,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    const Busy busy(*this);
    return m_dialogs.message(dialogParent(), text, title, icon, buttons, defaultButton);
}

bool HeaderSession::question(const QString &text, const QString &title, QMessageBox::Icon icon)
{
    return message(text, title, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void HeaderSession::showMessage(const HeaderDocument::Message &text)
{
    // The window's boxes take their lines joined by single carriage returns.
    const QString lines = text.lines.join(QLatin1Char('\r'));
    message(lines, text.title, QMessageBox::Warning);
    emit problem(lines);
}

void HeaderSession::showLibraryError(const RomLibraryError &error)
{
    showMessage(HeaderDocument::libraryErrorMessage(error));
}

// ---- Edits ------------------------------------------------------------------

void HeaderSession::fieldsShown()
{
    m_document.setShownFields(m_fields);
}

bool HeaderSession::isModified() const
{
    // Without an image there is nothing to compare.
    if (!m_document.isLoaded())
        return false;
    // An edit is what the user changed: codes the window put into upper case
    // as it showed them are not one.
    return m_document.isModified(m_fields);
}

bool HeaderSession::takePatchedImage(QByteArrayView bytes)
{
    if (!isOpen() || bytes.size() > RomImage::RomCapacity || !RomHeader::fits(int32_t(bytes.size())))
        return false;
    if (m_original.isNull())
        m_original = m_document.image().view().toByteArray();
    m_document.patchImage(bytes);
    emit patched();
    return true;
}

bool HeaderSession::discardChangesAllowed()
{
    if (!isModified())
        return true;
    return question(QStringLiteral("Discard the changes to the header of ") + QFileInfo(m_path).fileName()
                        + QStringLiteral("?"),
                    QStringLiteral("Discard changes?"));
}

// ---- Opening and closing ----------------------------------------------------

void HeaderSession::setPath(const QString &path)
{
    m_path = path;
    emit pathChanged(path);
}

void HeaderSession::loadedFrom(const QString &path, const QByteArray &archive, const QByteArray &member)
{
    m_archive = archive;
    m_member = member;
    m_original = QByteArray();
    m_open = true;
    setPath(path);
    if (m_member.isEmpty()) {
        m_watch.watch(path, m_document.image().view());
        // The path exactly as opened: spaces at either end are part of a file name
        // here, and the item must open this very file again.
        m_recent.AddRecentFile(path);
    } else {
        // Nothing on the disk holds this image to watch or to open again.
        m_watch.stop();
        // Save As suggests the member's own name beside its archive.
        const QString memberName = QFileInfo(QFile::decodeName(m_member)).fileName();
        m_fileDialog.FileName = QFileInfo(QFile::decodeName(m_archive)).absoluteDir().filePath(memberName);
    }
    emit loaded(path);
}

void HeaderSession::open(const QString &path)
{
    TamaroLoadStatus status = LoadOk;
    try {
        status = m_document.load(path);
    } catch (const RomLibraryError &error) {
        // Nothing was read: everything stays as it was.
        showLibraryError(error);
        return;
    }

    if (status != LoadOk) {
        showMessage(HeaderDocument::loadMessage(status));
        m_recent.ForgetRecentFile(path);
        close();
        return;
    }
    loadedFrom(path, QByteArray(), QByteArray());
}

void HeaderSession::openMember(const QByteArray &fileName)
{
    ImageSource source({fileName});
    const std::optional<ImageSource::Item> item = source.next();
    const QString name = QFile::decodeName(fileName);
    if (item && item->ok() && !item->inArchive()) {
        // A file of that very name: no member at all.
        open(name);
        return;
    }
    QString problemText;
    if (!item)
        problemText = QStringLiteral("the archive holds no such member");
    else if (!item->ok())
        problemText =
            !item->problem.isEmpty() ? item->problem : HeaderDocument::loadMessage(item->status).lines.join(u' ');
    else if (item->bytes.size() > RomImage::RomCapacity)
        problemText = QStringLiteral("the image is %1; the largest image Tamaro Header edits is %2")
                          .arg(ImageSource::sizeText(item->bytes.size()), ImageSource::sizeText(RomImage::RomCapacity));
    if (problemText.isEmpty() && !m_document.loadBytes(name, item->bytes))
        problemText = HeaderDocument::loadMessage(LoadTooSmall).lines.join(u' ');
    if (!problemText.isEmpty()) {
        // A read that failed leaves the image open as it was; a load into the
        // document that failed leaves none, and the session closes.
        const QString text = name + QStringLiteral(": ") + problemText;
        message(text, QStringLiteral("Read error"), QMessageBox::Warning);
        emit problem(text);
        if (!m_document.isLoaded() && m_open)
            close();
        return;
    }
    loadedFrom(name, item->archive, item->member);
}

void HeaderSession::openChosenFile()
{
    if (!discardChangesAllowed())
        return;
    m_fileDialog.Filter = romFilter;
    m_fileDialog.FileName.clear();
    m_fileDialog.InitDir = m_recent.dialogFolder();
    if (m_fileDialog.ShowOpen())
        open(m_fileDialog.FileName);
}

void HeaderSession::openRecent(int index)
{
    if (index < 0 || index >= RecentFileList::SlotCount)
        return;
    // The slots keep "&" doubled for the menu captions.
    const QString path = Replace(m_recent.RecentFiles[index], u"&&", u"&", 1, 0x7FFFFFFF, 0);
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        if (discardChangesAllowed())
            open(path);
    } else {
        m_recent.ForgetRecentFile(path);
    }
}

void HeaderSession::close()
{
    // Nothing is left to save or to lose.
    m_document.close();
    m_watch.stop();
    m_archive.clear();
    m_member.clear();
    m_original = QByteArray();
    m_path.clear();
    m_open = false;
    emit closed();
}

void HeaderSession::askToClose()
{
    if (question(QStringLiteral("Are you sure you want to close this ROM?"), QStringLiteral("Close ROM?")))
        close();
}

// ---- Saving -----------------------------------------------------------------

bool HeaderSession::writeFieldsBack()
{
    const HeaderDocument::EditStatus status = m_document.apply(m_fields);
    if (status != HeaderDocument::EditStatus::Ok) {
        showMessage(HeaderDocument::editMessage(status));
        return false;
    }
    return true;
}

bool HeaderSession::saveToCurrentFile()
{
    TamaroSaveStatus status = SaveOk;
    try {
        status = m_document.save(m_path);
    } catch (const RomLibraryError &error) {
        showLibraryError(error);
        return false;
    }
    if (status != SaveOk) {
        showMessage(HeaderDocument::saveMessage(status));
        return false;
    }
    // The image is a loose file now, whatever it was read from, and the one
    // a patch starts from.
    m_archive.clear();
    m_member.clear();
    m_original = QByteArray();
    // The file now holds these bytes: the session's own save is no change.
    m_watch.watch(m_path, m_document.image().view());
    m_recent.AddRecentFile(m_path);
    emit saved(m_path);
    return true;
}

bool HeaderSession::overwriteChangedFileAllowed()
{
    if (m_watch.path() != m_path || !m_watch.hasChanged())
        return true;
    return question(QFileInfo(m_path).fileName()
                        + QStringLiteral(" has been changed by another program.\r"
                                         "Saving replaces it with the ROM image opened here.\r"
                                         "Do you wish to overwrite it?"),
                    QStringLiteral("Overwrite ROM?"));
}

void HeaderSession::save()
{
    if (!isOpen())
        return;
    if (isArchiveMember()) {
        const QString text = QFileInfo(QFile::decodeName(m_member)).fileName()
                             + QStringLiteral(" is inside the archive ")
                             + QFileInfo(QFile::decodeName(m_archive)).fileName()
                             + QStringLiteral(", and nothing is written into an archive.\r"
                                              "Use Save ROM As... to save it as a loose file.");
        message(text, QStringLiteral("Save ROM"), QMessageBox::Warning);
        emit problem(text);
        return;
    }
    const QString reading = titleToRomajiText(m_fields.title);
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

void HeaderSession::saveAs()
{
    if (!isOpen())
        return;
    // The name is not cleared: the dialog starts with the one it last held.
    m_fileDialog.Filter = romFilter;
    m_fileDialog.InitDir = m_recent.dialogFolder();
    // Cancelled, the dialog keeps its name for the next time.
    if (!m_fileDialog.ShowSave())
        return;
    const QString name = m_fileDialog.FileName;

    const QFileInfo existing(name);
    if (existing.exists() && !existing.isDir()) {
        if (!question(name + QStringLiteral(" already exists.\rDo you wish to replace it?"),
                      QStringLiteral("Save File As"), QMessageBox::Warning))
            return;
    }

    // From here on this is the current file, also when the write fails.
    setPath(name);
    if (!writeFieldsBack())
        return;
    saveToCurrentFile();
}

void HeaderSession::run()
{
    // The emulator takes a file, not an archive's member.
    if (!isOpen() || !m_member.isEmpty())
        return;
    // The emulator runs the file as saved. Unsaved edits are saved first, when
    // the user agrees: the program cannot tell when a detached emulator ends,
    // so a temporary copy with the edits would have no safe moment to go.
    if (isModified()) {
        const QString reading = titleToRomajiText(m_fields.title);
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
    QString failure;
    if (!EmulatorLauncher::start(EmulatorLauncher::command(m_store), m_document.path(), &failure)) {
        const QString text = failure + QStringLiteral("\rSet the command as ") + EmulatorLauncher::placeText(m_store)
                             + QStringLiteral("; %f stands for the ROM file.");
        message(text, QStringLiteral("Run in Emulator"), QMessageBox::Warning);
        emit problem(text);
    }
}

// ---- The watch on the file --------------------------------------------------

void HeaderSession::offerReload()
{
    // Edits are never dropped unasked: Save asks before it overwrites the file.
    if (!m_document.isLoaded() || isModified() || !m_watch.hasNews())
        return;
    // Asked once for these bytes, whatever the answer.
    m_watch.acknowledge();
    const QString path = m_watch.path();
    if (question(QFileInfo(path).fileName() + QStringLiteral(" has been changed by another program.\r"
                                                            "Do you wish to reload it?"),
                 QStringLiteral("Reload ROM?")))
        open(path);
}
