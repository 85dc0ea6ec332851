// The image the main window edits and where it came from, held as data: a
// file's path, or an archive and its member. Opening, saving, the questions
// asked before edits are dropped or a changed file is overwritten, the watch
// on the file, running it in the emulator and the recent list live here; the
// window shows what the signals tell it and hands in the fields as edited.
//
// The session makes no widget. It asks through the WindowDialogs seam, its
// boxes owned by the window handed in while that window is shown.
#ifndef HEADERSESSION_H
#define HEADERSESSION_H

#include "CommonDialog.h"
#include "FileChangeWatch.h"
#include "HeaderDocument.h"
#include "RecentFileList.h"
#include "RomLibrary.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QSettings;
class QWidget;
class WindowDialogs;

class HeaderSession : public QObject
{
    Q_OBJECT

public:
    // store and dialogs must outlive the session; window owns its boxes and
    // file dialogs.
    HeaderSession(QSettings &store, const QString &libraryPath, WindowDialogs &dialogs, QWidget *window,
                  QObject *parent = nullptr);

    // Counts a piece of work during which the window takes no drop (boxes,
    // dialogs, recalculations); the session's own boxes count themselves.
    class Busy
    {
    public:
        explicit Busy(HeaderSession &session);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        HeaderSession &m_session;
    };
    bool isBusy() const { return m_busy > 0; }

    // Start-up: the emulator command (read before the recent list's first
    // write goes over every line of the settings), the recent list, the image
    // buffer; a base directory that has gone is reported and replaced by the
    // default one for this run.
    void start();
    // The end of the program: the image buffer is given back.
    void release() { m_document.release(); }

    // Whether an image is open, loaded and shown.
    bool isOpen() const { return m_open && m_document.isLoaded(); }
    // The current file: the path the image was loaded from or is saved to
    // ("ARCHIVE#MEMBER" for an archive's member until Save As names a file);
    // empty when none is open.
    const QString &path() const { return m_path; }
    // The archive and the member the image was read from, names as stored;
    // empty for a loose file.
    const QByteArray &archive() const { return m_archive; }
    const QByteArray &member() const { return m_member; }
    bool isArchiveMember() const { return m_document.isLoaded() && !m_member.isEmpty(); }

    const HeaderDocument &document() const { return m_document; }
    const RomImage &image() const { return m_document.image(); }
    // A checksum of the image in memory; throws RomLibraryError when the
    // library fails.
    QByteArray checksum(HeaderDocument::Checksum which) { return m_document.checksum(which); }
    RecentFileList &recentFiles() { return m_recent; }
    const RecentFileList &recentFiles() const { return m_recent; }
    FileChangeWatch &fileWatch() { return m_watch; }
    WindowDialogs &dialogs() { return m_dialogs; }
    // The window boxes and dialogs belong to, while it is shown.
    QWidget *dialogParent() const;
    // The file dialog of Open and Save As, its name kept between uses.
    CommonDialog &fileDialog() { return m_fileDialog; }

    // The image as opened or last saved, before the patches applied since.
    QByteArrayView originalImage() const
    {
        return m_original.isNull() ? m_document.image().view() : QByteArrayView(m_original);
    }
    // Takes bytes, what a patch made of the image, as the image with unsaved
    // edits (patched). False, changing nothing, when no image is open or the
    // bytes cannot be one here (too short for a header, longer than
    // RomImage::RomCapacity).
    bool takePatchedImage(QByteArrayView bytes);

    // The four fields as the window shows them now; handed in at every change.
    void setFields(const HeaderDocument::Fields &fields) { m_fields = fields; }
    const HeaderDocument::Fields &fields() const { return m_fields; }
    // The fields just shown for a loaded image: codes the window raised to
    // upper case as it showed them are no edit.
    void fieldsShown();
    // Whether the fields differ from the header as loaded or last saved.
    bool isModified() const;

    // Loads the file at path (loaded), or reports why it cannot: a file that
    // cannot be read leaves the recent list and closes the image; a library
    // that fails leaves everything as it was.
    void open(const QString &path);
    // Reads the archive's member fileName names ("ARCHIVE#MEMBER"), to be
    // saved only as a loose file; a fileName that names a file opens as open().
    void openMember(const QByteArray &fileName);
    // File > Open: asks about unsaved edits, then for the file.
    void openChosenFile();
    // Item index of the recent list: opens its file, or forgets it when it has gone.
    void openRecent(int index);
    // No image any more (closed).
    void close();
    // File > Close: asks first, then closes.
    void askToClose();

    // Save ROM: refuses an archive's member, asks, asks again when another
    // program changed the file, writes the fields into the image and the file.
    void save();
    // Save ROM As: asks for the name, and before replacing a file. The name
    // chosen is the current file from then on, also when the write fails.
    void saveAs();
    // Starts the emulator on the file, asking first to save unsaved edits.
    void run();

    // Another program changed the file (changedOnDisk): without unsaved edits,
    // asks once for these bytes whether to open it again.
    void offerReload();

    // Asks before unsaved edits are dropped: true when there are none or the
    // user agrees to lose them.
    bool discardChangesAllowed();

    // A box of the window's; counts as busy while it is open.
    QMessageBox::StandardButton message(const QString &text, const QString &title, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::Ok);
    bool question(const QString &text, const QString &title, QMessageBox::Icon icon = QMessageBox::Question);
    void showMessage(const HeaderDocument::Message &message);
    void showLibraryError(const RomLibraryError &error);

signals:
    // An image was loaded from path (a file, or "ARCHIVE#MEMBER"): the window
    // shows its fields (document().fields()) and then calls fieldsShown().
    void loaded(const QString &path);
    // The image was written to path, now the current file, a loose one.
    void saved(const QString &path);
    // The current file is path now (opened, or named by Save As).
    void pathChanged(const QString &path);
    // No image is open any more.
    void closed();
    // A patch changed the image (takePatchedImage): the window shows its
    // fields as for a load, as unsaved edits.
    void patched();
    // An operation ended with a box that told the user why (after the box).
    void problem(const QString &text);
    // The file holds news another program wrote; see offerReload().
    void changedOnDisk();

private:
    // Copies the fields into the header inside the image; false (after a
    // message) when a field holds a character that has no header byte.
    bool writeFieldsBack();
    // Writes the image to the current file and reports the outcome; true on success.
    bool saveToCurrentFile();
    // Before Save goes over a file another program changed: true when it has
    // not changed or the user agrees to overwrite it.
    bool overwriteChangedFileAllowed();
    void setPath(const QString &path);
    // The image just loaded into the document from path, an archive's member
    // when archive is not empty.
    void loadedFrom(const QString &path, const QByteArray &archive, const QByteArray &member);

    QSettings &m_store;
    WindowDialogs &m_dialogs;
    QPointer<QWidget> m_window;
    CommonDialog m_fileDialog;
    RecentFileList m_recent;
    RomLibrary m_library;
    // The image and its header as loaded or last saved; reads and writes
    // through m_library.
    HeaderDocument m_document;
    FileChangeWatch m_watch;
    HeaderDocument::Fields m_fields;
    QString m_path;
    QByteArray m_archive;
    QByteArray m_member;
    // The image as opened or saved, kept once a patch changes it; null before.
    QByteArray m_original;
    // Between loaded() and closed().
    bool m_open = false;
    int m_busy = 0;
};

#endif
