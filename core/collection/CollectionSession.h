// A folder shown as a collection: its rows (CollectionModel), the background
// read of its images (CollectionScan), the watch over it (CollectionWatch) and
// the DATs its images are checked against, wired together for a window that
// only shows them.
//
// read() reads the DATs asked for (MAME's list, through defaultDat, when none
// is) on a worker thread, since a DAT of thousands of games takes a while,
// then reads the folder against them; the read under way stops first, and the
// table empties until the DATs are read. The folder is watched from the next
// turn of the event loop: files added or changed outside are read again,
// those removed lose their rows, and the folder's own removal becomes a
// notice(). A file written by the program itself comes back through
// fileSaved().
#ifndef COLLECTIONSESSION_H
#define COLLECTIONSESSION_H

#include "CollectionScan.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CollectionModel;
class CollectionWatch;

class CollectionSession : public QObject
{
    Q_OBJECT

public:
    explicit CollectionSession(QObject *parent = nullptr);
    // Stops the read, and waits for its readers, before the model goes.
    ~CollectionSession() override;

    // The Tamaro library the reads bind (RomLibrary::defaultPath() unless set).
    void setLibraryPath(const QString &path);
    // How many files are read at once; 0: as many as the processor has threads.
    void setReaderCount(int count);
    // Finds the DAT used when none is chosen (MAME's list where it is
    // installed), asked at each read; none unless set.
    void setDefaultDat(std::function<QString()> find);

    CollectionModel &model() { return *m_model; }
    const CollectionModel &model() const { return *m_model; }
    CollectionScan &scan() { return *m_scan; }
    CollectionWatch &watch() { return *m_watch; }

    // Reads the folder at folder (an absolute, clean path) against the DATs
    // at datPaths, and watches it.
    void read(const QString &folder, const QStringList &datPaths);
    const QString &folder() const { return m_folder; }
    // Stops the read: the DATs' (the folder's then never starts), or the folder's.
    void cancel();
    // Whether the DATs or the folder are being read.
    bool isReading() const;
    // Whether the last read was cancelled.
    bool wasCancelled() const { return m_cancelled; }
    // The DATs in use: those asked for while they are read, then those read.
    const QStringList &datsInUse() const { return m_datsInUse; }
    // MAME's list's path when it stands in for a choice; else empty.
    const QString &defaultDatInUse() const { return m_defaultDatInUse; }
    // What the watch said of the folder itself (it is gone), or empty.
    const QString &notice() const { return m_notice; }

    // The program wrote an image to path: its row, when the folder holds it
    // (through another spelling of the folder too), is read again. Hidden
    // files and files in hidden folders are no part of the collection.
    void fileSaved(const QString &path);

signals:
    // The DATs asked for are read and the folder's read has started; failed
    // are the paths asked for that could not be read, problems one line for
    // each ("PATH: what is wrong").
    void datsRead(const QStringList &failed, const QStringList &problems);
    // Files of the folder read so far, of total (-1 while the walk has not
    // reached the end).
    void progress(qint64 done, qint64 total);
    // The read has ended, by itself or by cancel().
    void finished(bool cancelled);
    // notice() changed.
    void noticeChanged();

private:
    void takeDats();
    void scanFinished(bool cancelled);

    CollectionModel *m_model = nullptr;
    CollectionScan *m_scan = nullptr;
    CollectionWatch *m_watch = nullptr;
    std::function<QString()> m_defaultDat;
    QString m_folder;
    QStringList m_datsInUse;
    // The DATs read() asked for, to tell those that could not be read.
    QStringList m_datsAsked;
    QString m_defaultDatInUse;
    bool m_cancelled = false;
    QString m_notice;
    // The DATs being read before the folder is (m_readingDats while they are).
    QFutureWatcher<CollectionScan::Dats> m_datsRead;
    bool m_readingDats = false;
};

#endif
