#include "CollectionWatch.h"

#include "NonImageFiles.h"
#include "PathKind.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

qint64 modificationTime(const struct stat &info)
{
#ifdef Q_OS_LINUX
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#else
    return qint64(info.st_mtime) * 1000000000;
#endif
}

// Files are taken into the watch a group at a time, for at most TurnMs
// milliseconds in one turn of the event loop. Each file added costs more the
// more files are watched already (QFileSystemWatcher looks for it in its list
// of them), so a turn is bounded by its time, not its count.
constexpr qsizetype FilesPerGroup = 32;
constexpr qint64 TurnMs = 5;

QByteArrayList sorted(QByteArrayList paths)
{
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

} // namespace

CollectionWatch::CollectionWatch(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(SettleInterval);
    connect(&m_timer, &QTimer::timeout, this, &CollectionWatch::settle);
    m_watchTimer.setInterval(0);
    connect(&m_watchTimer, &QTimer::timeout, this, &CollectionWatch::watchWaitingFiles);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &path) {
        m_dirtyFolders.insert(QFile::encodeName(path));
        m_timer.start();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
        m_dirtyFiles.insert(QFile::encodeName(path));
        m_timer.start();
    });
}

void CollectionWatch::watch(const QByteArray &folder)
{
    stop();
    m_root = folder;
    m_started = QDateTime::currentMSecsSinceEpoch() * 1000000;
    addFolder(folder);
}

bool CollectionWatch::isIdle() const
{
    // Changes reported are gathered while the settle timer runs, files wait
    // while the other one does.
    return !m_timer.isActive() && !m_watchTimer.isActive();
}

void CollectionWatch::tellWhenIdle()
{
    if (isIdle())
        emit idle();
}

void CollectionWatch::stop()
{
    m_timer.stop();
    m_watchTimer.stop();
    m_waitingFiles.clear();
    for (const QStringList &paths : {m_watcher.files(), m_watcher.directories()}) {
        if (!paths.isEmpty())
            m_watcher.removePaths(paths);
    }
    m_root.clear();
    m_folders.clear();
    m_dirtyFolders.clear();
    m_dirtyFiles.clear();
}

bool CollectionWatch::list(const QByteArray &folder, Listing *listing, bool states)
{
    DIR *dir = opendir(folder.constData());
    if (!dir)
        return false;
    listing->clear();
    // Each entry is looked up in the folder open, not by its whole path: a
    // folder of thousands is listed in a fraction of the time.
    const int fd = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        // Hidden entries, and "." and "..", are not part of the collection.
        if (entry->d_name[0] == '.')
            continue;
        // Nor are files plainly not images: the walk passes them over too.
        if (entry->d_type == DT_REG && NonImageFiles::matches(entry->d_name))
            continue;
        if (!states && (entry->d_type == DT_DIR || entry->d_type == DT_REG)) {
            const bool folder = entry->d_type == DT_DIR;
            listing->insert(QByteArray(entry->d_name),
                            {folder, folder ? 0 : -1, folder ? 0 : -1, folder ? quint64(entry->d_ino) : 0});
            continue;
        }
        struct stat info;
        const PathKind::Kind kind = PathKind::at(fd, entry->d_name, &info);
        if (kind == PathKind::Missing || kind == PathKind::Unknown)
            continue; // gone since the listing
        if (kind == PathKind::LinkToFolder)
            continue; // a link to a folder is not followed
        const bool folder = S_ISDIR(info.st_mode);
        if (!folder && NonImageFiles::matches(entry->d_name))
            continue;
        listing->insert(QByteArray(entry->d_name), {folder, qint64(info.st_size), modificationTime(info),
                                                    folder ? quint64(entry->d_ino) : 0});
    }
    closedir(dir);
    return true;
}

void CollectionWatch::addFolder(const QByteArray &folder)
{
    Listing listing;
    if (!list(folder, &listing, false))
        return;
    QStringList files;
    QByteArrayList subfolders;
    for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
        if (it->folder)
            subfolders.append(joined(folder, it.key()));
        else
            files.append(QFile::decodeName(joined(folder, it.key())));
    }
    m_folders.insert(folder, listing);
    m_watcher.addPath(QFile::decodeName(folder));
    // Files the system refuses to watch are still seen coming and going.
    m_waitingFiles.append(files);
    if (!m_waitingFiles.isEmpty() && !m_watchTimer.isActive())
        m_watchTimer.start();
    for (const QByteArray &subfolder : std::as_const(subfolders))
        addFolder(subfolder);
}

void CollectionWatch::watchWaitingFiles()
{
    QElapsedTimer turn;
    turn.start();
    do {
        const qsizetype count = std::min(FilesPerGroup, m_waitingFiles.size());
        for (const QString &file : m_waitingFiles.first(count)) {
            const QByteArray path = QFile::encodeName(file);
            const qsizetype slash = path.lastIndexOf('/');
            const auto folder = m_folders.find(path.left(std::max<qsizetype>(slash, 1)));
            if (folder == m_folders.end())
                continue;
            const auto entry = folder->find(path.mid(slash + 1));
            struct stat info;
            if (entry != folder->end() && !entry->known() && stat(path.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
                *entry = {false, qint64(info.st_size), modificationTime(info)};
        }
        // A file gone since it was listed is simply not watched.
        m_watcher.addPaths(m_waitingFiles.first(count));
        m_waitingFiles.remove(0, count);
    } while (!m_waitingFiles.isEmpty() && turn.elapsed() < TurnMs);
    if (m_waitingFiles.isEmpty()) {
        m_watchTimer.stop();
        tellWhenIdle();
    }
}

void CollectionWatch::forgetFolder(const QByteArray &folder)
{
    const auto found = m_folders.constFind(folder);
    if (found == m_folders.cend())
        return;
    const Listing listing = *found;
    m_folders.remove(folder);
    m_watcher.removePath(QFile::decodeName(folder));
    for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
        const QByteArray path = joined(folder, it.key());
        if (it->folder)
            forgetFolder(path);
        else
            m_watcher.removePath(QFile::decodeName(path));
    }
}

bool CollectionWatch::sameKind(const EntryState &before, const EntryState &now)
{
    // A folder moved away, another moved in under its name: the watch, which
    // follows the folder itself, is on the one gone.
    return before.folder == now.folder && (!now.folder || before.inode == now.inode);
}

bool CollectionWatch::differs(const EntryState &before, const EntryState &now) const
{
    if (!before.known())
        return now.time >= m_started;
    return !(before == now);
}

void CollectionWatch::settle()
{
    if (m_root.isEmpty())
        return;
    struct stat rootInfo;
    if (stat(m_root.constData(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode)) {
        const QString message = QStringLiteral("%1: the folder is gone (removed or renamed)")
                                    .arg(QFile::decodeName(m_root));
        stop();
        emit folderRemoved(message);
        tellWhenIdle();
        return;
    }

    // The new listings first: a file written less than SettleInterval ago is
    // still being written, and everything waits for it.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    const auto writing = [now](const EntryState &state) {
        return !state.folder && now - state.time >= 0 && now - state.time < qint64(SettleInterval) * 1000000;
    };
    QHash<QByteArray, Listing> listings;
    for (const QByteArray &file : std::as_const(m_dirtyFiles)) {
        const QByteArray folder = file.left(std::max<qsizetype>(file.lastIndexOf('/'), 1));
        if (m_folders.contains(folder))
            m_dirtyFolders.insert(folder);
    }
    for (const QByteArray &folder : std::as_const(m_dirtyFolders)) {
        if (!m_folders.contains(folder))
            continue; // forgotten since: its parent reported it removed
        Listing listing;
        if (!list(folder, &listing))
            continue; // gone: its parent's listing says so
        const Listing &before = m_folders[folder];
        for (auto entry = listing.cbegin(); entry != listing.cend(); ++entry) {
            const auto old = before.constFind(entry.key());
            if ((old == before.cend() || differs(*old, *entry)) && writing(*entry)) {
                m_timer.start();
                return;
            }
        }
        listings.insert(folder, listing);
    }
    m_dirtyFolders.clear();
    m_dirtyFiles.clear();

    QByteArrayList added, removed, changed;
    for (auto it = listings.cbegin(); it != listings.cend(); ++it) {
        const QByteArray &folder = it.key();
        const Listing &now = it.value();
        const Listing before = m_folders.value(folder);
        for (auto entry = before.cbegin(); entry != before.cend(); ++entry) {
            const auto after = now.constFind(entry.key());
            const QByteArray path = joined(folder, entry.key());
            if (after == now.cend() || !sameKind(*entry, *after)) {
                removed.append(path);
                if (entry->folder)
                    forgetFolder(path);
            } else if (!entry->folder && differs(*entry, *after)) {
                changed.append(path);
                // A file saved by renaming another over it is a new file to watch.
                m_watcher.addPath(QFile::decodeName(path));
            }
        }
        m_folders.insert(folder, now);
        for (auto entry = now.cbegin(); entry != now.cend(); ++entry) {
            const auto old = before.constFind(entry.key());
            if (old != before.cend() && sameKind(*old, *entry))
                continue;
            const QByteArray path = joined(folder, entry.key());
            added.append(path);
            if (entry->folder)
                addFolder(path);
            else
                m_watcher.addPath(QFile::decodeName(path));
        }
    }
    if (!added.isEmpty())
        emit filesAdded(sorted(added));
    if (!removed.isEmpty())
        emit filesRemoved(sorted(removed));
    if (!changed.isEmpty())
        emit filesChanged(sorted(changed));
    tellWhenIdle();
}
