// Notices when another program changes the file the window's image was loaded
// from or saved to, so the image in memory never goes over a newer file unasked.
//
// The watch remembers the bytes the file held at load or save (their size and
// digest). A change the file system reports counts only when the file then
// holds other bytes: touching it, a rewrite with the same bytes and the
// window's own save do not count. A missing file has not changed (saving
// writes it again). Editors and build tools replace a file by renaming another
// over it, which ends the file system's watch of the old file: the watch takes
// up the name again at each report, and watches its folder while the name is
// gone, until a file of that name appears again.
#ifndef FILECHANGEWATCH_H
#define FILECHANGEWATCH_H

#include <QByteArray>
#include <QByteArrayView>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

class FileChangeWatch : public QObject
{
    Q_OBJECT

public:
    // How long the file system must be quiet before the file is looked at, so a
    // file being written is read once, when it is whole.
    static constexpr int SettleMilliseconds = 100;

    explicit FileChangeWatch(QObject *parent = nullptr);

    // Watches the file at path, which holds bytes now (as loaded or just saved).
    void watch(const QString &path, QByteArrayView bytes);
    // Watches nothing.
    void stop();
    const QString &path() const { return m_path; }

    // Whether the file now holds other bytes than those given to watch().
    bool hasChanged() const;
    // Whether it holds other bytes than those given to watch() and than those
    // it held at the last acknowledge().
    bool hasNews() const;
    // Takes the file's bytes as they are now as known: changed() is not emitted
    // for them again. hasChanged() still compares with the bytes given to watch().
    void acknowledge();

signals:
    // The file holds news (hasNews), found once the file system was quiet.
    void changed();
    // Emitted after each look the file system prompted, whatever it found
    // (after changed() when that was emitted).
    void checked();

private:
    // The bytes a file holds, as far as the watch compares them.
    struct Content
    {
        bool exists = false;
        qint64 size = 0;
        // Empty when the size alone tells the content apart from the watched one.
        QByteArray digest;

        bool operator==(const Content &) const = default;
    };
    static QByteArray digestOf(QByteArrayView bytes);
    Content current() const;
    void reported();
    void look();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_path;
    // The file's content at load or save, and at the last acknowledge().
    Content m_known;
    Content m_acknowledged;
};

#endif
