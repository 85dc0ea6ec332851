#include "FileChangeWatch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

FileChangeWatch::FileChangeWatch(QObject *parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &FileChangeWatch::look);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileChangeWatch::reported);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileChangeWatch::reported);
}

void FileChangeWatch::watch(const QString &path, QByteArrayView bytes)
{
    // The same file again (saved or reloaded) stays watched: what the file
    // system reports of that write finds the bytes known.
    if (path != m_path) {
        stop();
        m_path = path;
        reported();
        // What the file system reported of another file is no news of this one.
        m_settle.stop();
    }
    m_known = {true, bytes.size(), digestOf(bytes)};
    m_acknowledged = m_known;
}

void FileChangeWatch::stop()
{
    m_settle.stop();
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_path.clear();
    m_known = {};
    m_acknowledged = {};
}

bool FileChangeWatch::hasChanged() const
{
    const Content now = current();
    return now.exists && !(now == m_known);
}

bool FileChangeWatch::hasNews() const
{
    const Content now = current();
    return now.exists && !(now == m_known) && !(now == m_acknowledged);
}

void FileChangeWatch::acknowledge()
{
    m_acknowledged = current();
}

QByteArray FileChangeWatch::digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

FileChangeWatch::Content FileChangeWatch::current() const
{
    if (m_path.isEmpty())
        return {};
    QFile file(m_path);
    const QFileInfo info(m_path);
    if (!info.isFile())
        return {};
    // A file of another size differs without a byte read (it may be huge).
    if (info.size() != m_known.size)
        return {true, info.size(), QByteArray()};
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return {true, bytes.size(), digestOf(bytes)};
}

void FileChangeWatch::reported()
{
    if (m_path.isEmpty())
        return;
    // A report may come from the old file a new one was renamed over: watch
    // the name afresh, or its folder while nothing has the name.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (m_watcher.files().contains(m_path))
        m_watcher.removePath(m_path);
    if (QFileInfo(m_path).isFile() && m_watcher.addPath(m_path)) {
        if (m_watcher.directories().contains(folder))
            m_watcher.removePath(folder);
    } else if (!m_watcher.directories().contains(folder)) {
        m_watcher.addPath(folder);
    }
    m_settle.start();
}

void FileChangeWatch::look()
{
    if (hasNews())
        emit changed();
    emit checked();
}
