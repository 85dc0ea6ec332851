// Watches the folder of a collection for files added, removed or changed by
// other programs, so the window rereads exactly those (CollectionScan::reread).
//
// The folder and every subfolder a walk would enter (hidden entries, links
// to folders and files plainly not images left out, as FolderWalk leaves
// them) are watched for entries that come and go, and each file for writes (QFileSystemWatcher; a file the
// system will not watch more of is still seen when it is added or removed).
// Files are taken into the watch a few milliseconds' worth at a time through
// the event loop, so watching thousands never holds the window's thread for long.
// Events are gathered until none has come for SettleInterval ms and no file
// concerned was written in that time, so a file still being written is
// reported once, when it has settled. Each folder's entries are compared with
// the last listing of it, so a report names what really changed.
//
// A folder added is reported as itself (reread() walks it); a folder removed
// as itself too (CollectionModel::removeFile() takes the rows under it), and
// a folder moved away for another moved in under its name as both. When
// the watched folder itself goes, folderRemoved() says so once and the watch
// stops.
#ifndef COLLECTIONWATCH_H
#define COLLECTIONWATCH_H

#include <QByteArray>
#include <QByteArrayList>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class CollectionWatch : public QObject
{
    Q_OBJECT

public:
    // How long the folder must be quiet before changes are reported.
    static constexpr int SettleInterval = 100;

    explicit CollectionWatch(QObject *parent = nullptr);

    // Watches the folder at path (bytes in the file system's encoding),
    // instead of any folder watched before; what lies there now is the
    // starting point.
    void watch(const QByteArray &folder);
    // Stops watching.
    void stop();
    const QByteArray &folder() const { return m_root; }
    // Whether the watch has nothing left to do: every change the system has
    // reported so far is told (or it was no change), and every file is taken
    // into the watch. A change the system reports to the event loop later
    // makes it busy again.
    bool isIdle() const;

signals:
    // Paths (bytes) of files or folders that appeared, of those that went and
    // of files whose size or time changed; each list sorted, each signal only
    // when its list is not empty.
    void filesAdded(const QByteArrayList &paths);
    void filesRemoved(const QByteArrayList &paths);
    void filesChanged(const QByteArrayList &paths);
    // The watched folder is gone (removed or renamed): one line saying so.
    void folderRemoved(const QString &message);
    // The watch has told what it was told and taken its files in: it is idle
    // (isIdle()).
    void idle();

private:
    struct EntryState
    {
        bool folder = false;
        // -1 for a file whose size and time are not looked up yet.
        qint64 size = 0;
        qint64 time = 0; // last modification, in nanoseconds
        quint64 inode = 0; // of a folder, as the listing gives it
        bool operator==(const EntryState &) const = default;
        bool known() const { return size >= 0; }
    };
    // A folder's entries by name, without hidden ones, links to folders and
    // files plainly not images.
    using Listing = QHash<QByteArray, EntryState>;

    // Lists folder; false when it cannot be listed. Without states, regular
    // files are listed by name alone (their state unknown), which the folder
    // gives without a look at each file.
    static bool list(const QByteArray &folder, Listing *listing, bool states = true);
    // Takes folder and the folders under it into the watch.
    void addFolder(const QByteArray &folder);
    // Forgets folder and the folders under it.
    void forgetFolder(const QByteArray &folder);
    void settle();
    // Says idle() when the last of the watch's work is done.
    void tellWhenIdle();

    // Takes the next files waiting into the watch, and looks up their state,
    // a few milliseconds' worth at a time so the window's thread is never
    // held long.
    void watchWaitingFiles();
    // Whether a file's state went from before to now: a file whose state was
    // not known yet changed only when written since the watch started.
    bool differs(const EntryState &before, const EntryState &now) const;
    // The same entry: a file both times, or the same folder both times (not
    // another of the same name), so a change is told as one.
    static bool sameKind(const EntryState &before, const EntryState &now);

    QFileSystemWatcher m_watcher;
    QTimer m_timer;
    QTimer m_watchTimer;
    QStringList m_waitingFiles;
    QByteArray m_root;
    // When the watch started, in nanoseconds since the epoch.
    qint64 m_started = 0;
    QHash<QByteArray, Listing> m_folders;
    QSet<QByteArray> m_dirtyFolders;
    QSet<QByteArray> m_dirtyFiles;
};

#endif
