// The registry of this program where Windows has none: one text file per user,
// by default "Tamaro Utils/registry" in the user's configuration folder
// ($XDG_CONFIG_HOME, usually ~/.config). The file's form is RegistryTextFormat's.
//
// Every change takes an advisory lock (flock on the sibling file "registry.lock"),
// reads the file again, makes the change and replaces the file atomically (a
// temporary file in the same folder, flushed to disk, renamed over the old one),
// so programs running at the same time never lose each other's changes. Reads
// use the last version read while the file is unchanged on disk.
//
// A store file that is a symbolic link stays one: a change replaces the file the
// link names (through any chain of links; a dangling link's file is created where
// the link names it), and the lock file stays beside the store path.
//
// A file that cannot be read as a registry is never overwritten: reads find no
// keys, and every change fails with RegResult::BadDb until the user mends or
// removes the file.
//
// The file never grows beyond what is read (MaxFileSize, 64 MiB): a change that
// would make it larger fails with RegResult::QuotaLimit before anything is written.
//
// Like a Windows compatibility layer, the store answers the shell's "Fonts"
// folder: while the file holds no such value, the value "Fonts" of
// HKEY_USERS\.DEFAULT\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders
// reads as the user's font folder (REG_SZ), without being written to the file.
//
// Key paths and value names are data only; no name ever becomes a file path.
#ifndef FILEREGISTRYSTORE_H
#define FILEREGISTRYSTORE_H

#include "RegistryStore.h"
#include "RegistryTree.h"

#include <QString>

#include <cstdint>
#include <map>
#include <mutex>

struct stat;

class FileRegistryStore : public RegistryStore
{
public:
    // The largest store file that is read; a larger one counts as damaged.
    static constexpr int64_t MaxFileSize = 64 * 1024 * 1024;

    // path: the store file. fontFolder: what the "Fonts" shell folder reads as
    // while the file has no such value; empty for no answer. maxFileSize: the
    // largest file read, MaxFileSize unless a test needs a smaller one.
    FileRegistryStore(QString path, QString fontFolder, int64_t maxFileSize = MaxFileSize);
    ~FileRegistryStore() override;

    // "<configuration folder>/Tamaro Utils/registry"; empty when there is no such folder.
    static QString defaultPath();
    // "<data folder>/fonts" (~/.local/share/fonts); empty when there is no such folder.
    static QString defaultFontFolder();

    const QString &path() const { return m_path; }
    // Handles opened and not yet closed.
    std::size_t openHandleCount() const;
    // Whether the file, as last read, cannot be read as a registry (and is left alone).
    bool isDamaged();

    int32_t openKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key) override;
    int32_t createKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key) override;
    int32_t closeKey(Handle key) override;
    int32_t deleteKey(Handle parent, const QByteArray &subKey) override;
    int32_t queryValue(Handle key, const QByteArray &name, uint32_t &type, QByteArray *data, uint32_t &size) override;
    int32_t setValue(Handle key, const QByteArray &name, uint32_t type, const QByteArray &data) override;
    int32_t deleteValue(Handle key, const QByteArray &name) override;
    int32_t queryLongestValueName(Handle key, uint32_t &length) override;
    int32_t enumValue(Handle key, uint32_t index, uint32_t capacity, QByteArray &name) override;
    int32_t enumKey(Handle key, uint32_t index, uint32_t capacity, QByteArray &name) override;

private:
    // Where an open handle points: a root and the names below it, as the caller wrote them.
    struct KeyPath
    {
        int root = 0;
        QList<QByteArray> names;
        uint32_t access = 0;
    };
    // What identifies one version of the file on disk.
    struct FileIdentity
    {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modified = 0, changed = 0;
        bool operator==(const FileIdentity &) const = default;
        // The identity of the file that status describes (times in nanoseconds).
        static FileIdentity of(const struct ::stat &status);
    };

    // Brings the tree up to the file on disk.
    void refresh();
    void fillShellFolders();
    // The path of parent\subKey, or a failure code.
    int32_t resolve(Handle parent, const QByteArray &subKey, KeyPath &path) const;
    // The key of an open handle that grants every right in access, or null with the reason in result.
    RegistryKeyNode *openedKey(Handle key, uint32_t access, int32_t &result);
    Handle addHandle(KeyPath path);
    // Runs change on the current file under the lock and writes the result back.
    // change returns a result code; nothing is written unless it returns Success
    // and sets changed.
    template <typename Change>
    int32_t modify(Change change);
    int32_t writeFile();

    mutable std::mutex m_mutex;
    const QString m_path;
    const QString m_fontFolder;
    const int64_t m_maxFileSize;
    RegistryTree m_tree;
    bool m_damaged = false;
    bool m_cached = false;
    FileIdentity m_identity;
    std::map<Handle, KeyPath> m_handles;
    Handle m_nextHandle = 1;
};

#endif
