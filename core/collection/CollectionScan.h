// Reads a folder of images into collection rows in the background, and
// rereads single files when they change.
//
// A folder is walked as FolderWalk walks it (sorted by name, hidden entries
// and files plainly not images skipped, links to folders never followed, so a
// link loop cannot make the walk go round), and its files are read, by
// readerCount() threads of an ImageReader: each file through
// CollectionRow::read(), an archive's members one by one, up to 16 MiB an
// image, only one image per reader held at a time. The threads run a little
// nicer than the window's (on Linux), and are joined on the object's thread
// once they return. A file or folder that cannot be read gives one problem
// row with its message, never a dialog.
//
// A typical window wires it as: rowsRead() to CollectionModel::addRows(),
// fileReread() to CollectionModel::replaceFile(), CollectionWatch's reports
// to reread(), and the model's and the scan's DAT set from loadDats().
//
// Rows reach the object's thread (the window's) in batches through its event
// loop: at most one rowsRead() every 50 ms, with every row read since, never a
// signal per file. Several files are read at once, but rowsRead() gives them
// in walk order (byte order of names, a subfolder's files at its place), the
// rows of an archive together; CollectionModel keeps that order.
//
// cancel() stops the read within the image each reader reads (at its next
// block); finished(true) follows once the readers have stopped. Rows read but
// not yet given are dropped.
//
// The DAT set is shared with the model: its entries must outlive the rows
// that point at them (CollectionRow::datEntry).
#ifndef COLLECTIONSCAN_H
#define COLLECTIONSCAN_H

#include "CollectionRow.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class DatSet;
class ImageReader;

class CollectionScan : public QObject
{
    Q_OBJECT

public:
    // The DAT set chosen, as loadDats() reads it.
    struct Dats
    {
        // Null when no DAT could be read (or none was chosen nor installed).
        std::shared_ptr<const DatSet> set;
        // One line for each DAT that could not be read: "PATH: what is wrong".
        // The others are read all the same.
        QStringList problems;
        // The path of MAME's list when it was used because none was chosen.
        QString defaultPath;
    };
    // Reads the DATs at paths; with none, MAME's list of the console's
    // cartridges where it is installed (DefaultDat), else no set.
    static Dats loadDats(const QStringList &paths);

    explicit CollectionScan(QObject *parent = nullptr);
    // Cancels every read and waits for the readers (at most one image each).
    ~CollectionScan() override;

    // The Tamaro library the readers bind (RomLibrary::defaultPath() unless set).
    void setLibraryPath(const QString &path);
    // The DAT set the next reads match images against; null for none. A new
    // set stops the reads under way (without finished()), since their rows
    // would point into the old one: start() the folder again.
    void setDatSet(std::shared_ptr<const DatSet> dats);
    const std::shared_ptr<const DatSet> &datSet() const { return m_dats; }
    // How many files are read at once: the processor's threads unless set.
    void setReaderCount(int count);
    int readerCount() const { return m_readers; }
    // Called on a reader's thread before each file it reads, once the reader
    // has taken the file (none unless set); while it blocks, it holds that
    // reader. Tests stop the readers at a known point with it. Taken by the
    // reads that start() and reread() begin after it is set.
    void setReadGate(std::function<void()> gate);

    // Starts reading the folder at path (bytes in the file system's
    // encoding). A read already running is cancelled first, without its
    // finished(), and so are the rereads of the folder before. A folder that
    // cannot be listed gives one problem row.
    void start(const QByteArray &folder);
    // The folder last started; names are shown relative to it.
    const QByteArray &folder() const { return m_folder; }
    // Reads these paths again, each in the background, apart from the folder
    // read: a file gives fileReread() with its rows, a file that no longer
    // exists or is plainly not an image (NonImageFiles) gives fileReread() with none, and a folder gives fileReread()
    // for each file under it. The folder read gives no rows for them (or for
    // what lies under them) after this: theirs would be older.
    void reread(const QByteArrayList &paths);
    // Files or folders removed: the folder read gives no rows for them (or
    // for what lies under them) after this.
    void forget(const QByteArrayList &paths);
    // Stops the folder read (not the rereads).
    void cancel();
    // Whether the folder read runs (until its finished()).
    bool isRunning() const;
    // Whether nothing is under way: no folder read, no reread, and no read
    // stopped whose threads have yet to end. Until the next start() or
    // reread(), no signal follows.
    bool isIdle() const;
    // A path as the File column shows it: relative to folder(), decoded.
    QString shownName(const QByteArray &path) const;

signals:
    // Rows of the folder read, in walk order.
    void rowsRead(const QList<CollectionRow> &rows);
    // The rows of one file reread (none when it is gone), for
    // CollectionModel::replaceFile().
    void fileReread(const QByteArray &filePath, const QList<CollectionRow> &rows);
    // Files of the folder read so far, of total; total is -1 while the walk
    // has not reached the end of the folder.
    void progress(qint64 done, qint64 total);
    // The folder read has ended, by itself or by cancel().
    void finished(bool cancelled);
    // The last read under way has ended and its rows have been given: the
    // scan is idle (isIdle()).
    void idle();

private:
    // A reader of paths (none: only rereads; folders: each walked as a
    // folder) against the DAT set now.
    std::unique_ptr<ImageReader> makeReader(const QByteArrayList &paths, int threads, bool folders);
    // Stops the reader; it is let go once its workers have ended.
    void retire();
    // Gives what the reader has read since the last time.
    void deliver();
    // Appends the rows of the file held back to rows, unless it was touched.
    void flushFile(QList<CollectionRow> &rows);
    // Whether path, or a folder it lies in, was reread or forgotten since the
    // folder read started.
    bool touched(const QByteArray &path) const;

    QTimer m_timer;
    QString m_libraryPath;
    std::shared_ptr<const DatSet> m_dats;
    int m_readers = 1;
    std::function<void()> m_readGate;
    QByteArray m_folder;
    // The folder's reader, which also rereads files; null before the first
    // read and after a new DAT set.
    std::unique_ptr<ImageReader> m_reader;
    // Whether its walk runs (until finished()).
    bool m_walkRunning = false;
    // Readers stopped, until their workers end.
    std::vector<std::unique_ptr<ImageReader>> m_retired;
    // The rows of the file last given by the walk, held until it is whole:
    // an archive's rows are given together.
    QByteArray m_filePath;
    qsizetype m_fileNumber = 0;
    QList<CollectionRow> m_fileRows;
    qint64 m_lastDone = -1, m_lastTotal = -2;
    // Paths reread or forgotten while the folder read runs.
    QSet<QByteArray> m_touched;
};

#endif
