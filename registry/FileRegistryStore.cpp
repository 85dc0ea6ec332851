/*
 * Implements the file-backed registry store. Each key and value operation first takes m_mutex.
 * Reads call refresh(), which parses the file again only when its device, inode, size or times
 * differ from the cached identity. Changes go through modify(): it holds an exclusive flock,
 * refreshes, runs a lambda on m_tree and, when that lambda reports a change, has writeFile()
 * replace the file through a temporary and a rename. Handles map to KeyPath entries holding names
 * rather than node pointers, so every use finds its key again in the current tree.
 */
#include "FileRegistryStore.h"

#include "RegistryCodes.h"
#include "RegistryTextFormat.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int usersRoot = 3; // HKEY_USERS
// The chain of keys below HKEY_USERS that fillShellFolders walks, in order, down to the key that
// gets the synthetic "Fonts" value.
const char *const shellFolderNames[] = {
    ".DEFAULT", "Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders",
};

// Turns an errno from opening, writing, syncing or renaming into a result code. Any other error,
// such as EIO, becomes CantWrite.
int32_t resultFromErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return RegResult::AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return RegResult::DiskFull;
    default:
        return RegResult::CantWrite;
    }
}

// Hands back an enumerated name when capacity, which counts a terminating NUL,
// can hold it; MoreData leaves name alone.
int32_t takeName(const QByteArray &found, uint32_t capacity, QByteArray &name)
{
    // Example: a 5-byte name needs capacity 6, so capacity 5 gives MoreData. The 64-bit sum keeps
    // size + 1 from wrapping.
    if (static_cast<uint64_t>(found.size()) + 1 > capacity)
        return RegResult::MoreData;
    name = found;
    return RegResult::Success;
}

// Closes a file descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now; false when closing reported an error.
    bool reset()
    {
        // A descriptor that was never opened counts as closed without error.
        const bool ok = m_fd < 0 || ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

// Reads the whole file; false when it cannot be read or holds more than limit bytes.
bool readAll(int fd, QByteArray &out, int64_t expected, int64_t limit)
{
    out.clear();
    // expected is the size fstat gave and only presizes the buffer. Reading goes on to end of
    // file, so a file that grew after fstat is still read whole unless it passes limit.
    out.reserve(static_cast<qsizetype>(expected));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // Checked for each chunk, so reading stops as soon as the total would pass limit.
        if (out.size() + got > limit)
            return false;
        out.append(buffer, got);
    }
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, p, static_cast<size_t>(left));
        if (put < 0 && errno == EINTR)
            continue;
        // A write that makes no progress ends the loop with false, as does any error other than
        // EINTR.
        if (put <= 0)
            return false;
        p += put;
        left -= put;
    }
    return true;
}

// The folder part of a file path: "." for a bare name.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // Example: "/reg" gives "/", and "a/b/reg" gives "a/b".
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Turns path into the file it names, following symbolic links (a relative link
// counts from its own folder): an existing file that is no link, or the name a
// dangling link gives. False with errno set when the links cannot be read or go
// round in a circle.
bool followLinks(QByteArray &path)
{
    constexpr int MaxLinks = 40; // as many as the kernel follows in one path
    for (int followed = 0; followed < MaxLinks; ++followed) {
        struct stat status{};
        // lstat examines the link itself, not what it points to.
        if (::lstat(path.constData(), &status) != 0)
            return errno == ENOENT; // nothing there: the name to create
        if (!S_ISLNK(status.st_mode))
            return true;
        // At least 256 bytes. A readlink that fills the buffer completely may have cut the target,
        // so the loop doubles the buffer and reads again.
        QByteArray target(std::max<qsizetype>(status.st_size, 255) + 1, Qt::Uninitialized);
        ssize_t length;
        while ((length = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size())))
               >= target.size())
            target.resize(target.size() * 2);
        if (length <= 0) {
            if (length == 0)
                errno = ENOENT;
            return false;
        }
        target.truncate(length);
        // Example: "dir/reg" linking to "real" becomes "dir/real". A bare "reg" keeps "real",
        // which is relative to the working folder, like the link.
        if (!target.startsWith('/') && path.contains('/'))
            target.prepend(folderOf(path) + '/');
        path = target;
    }
    // Forty links without reaching a non-link count as a loop.
    errno = ELOOP;
    return false;
}

} // namespace

FileRegistryStore::FileRegistryStore(QString path, QString fontFolder, int64_t maxFileSize)
    : m_path(std::move(path)), m_fontFolder(std::move(fontFolder)), m_maxFileSize(maxFileSize)
{
}

FileRegistryStore::~FileRegistryStore() = default;

QString FileRegistryStore::defaultPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/Tamaro Utils/registry");
}

QString FileRegistryStore::defaultFontFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/fonts");
}

std::size_t FileRegistryStore::openHandleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_handles.size();
}

bool FileRegistryStore::isDamaged()
{
    std::lock_guard lock(m_mutex);
    // Refreshes first, so the answer describes the file on disk now rather than as last read.
    refresh();
    return m_damaged;
}

FileRegistryStore::FileIdentity FileRegistryStore::FileIdentity::of(const struct ::stat &status)
{
    // Times in nanoseconds, so two writes within one second still differ wherever the file system
    // records finer times.
    return FileIdentity{true,
                        static_cast<uint64_t>(status.st_dev),
                        static_cast<uint64_t>(status.st_ino),
                        static_cast<uint64_t>(status.st_size),
                        static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                        static_cast<int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

void FileRegistryStore::refresh()
{
    // Replaces the tree with an empty one plus the synthetic shell folder, and records identity so
    // that later calls can tell whether the file changed.
    const auto startEmpty = [this](bool damaged, const FileIdentity &identity) {
        m_tree = RegistryTree();
        m_damaged = damaged;
        fillShellFolders();
        m_identity = identity;
        m_cached = true;
    };

    // A file that is there but cannot be opened or examined.
    const FileIdentity unreadable{true, 0, 0, 0, 0, 0};

    // Without a path, the tree is built once and stays in memory; modify refuses every change with
    // CantWrite.
    if (m_path.isEmpty()) {
        if (!m_cached)
            startEmpty(false, FileIdentity{});
        return;
    }

    const QByteArray nativePath = QFile::encodeName(m_path);
    Descriptor file(::open(nativePath.constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT || errno == ENOTDIR) {
            // The tree is rebuilt only on first use or when the file has just disappeared. A file
            // that is still missing keeps the cached empty tree.
            if (!m_cached || m_identity.exists)
                startEmpty(false, FileIdentity{});
            return;
        }
        // There is a file, but it cannot be read: it is not ours to replace.
        // Each call tries again; the warning comes once.
        const int error = errno;
        // unreadable is a fixed identity, so matching it shows the previous call already met and
        // reported this same condition.
        if (!(m_cached && m_damaged && m_identity == unreadable))
            qWarning("The registry file %s cannot be opened (%s); it is left as it is.", nativePath.constData(),
                     strerror(error));
        startEmpty(true, unreadable);
        return;
    }

    struct stat status{};
    if (::fstat(file.get(), &status) != 0) {
        startEmpty(true, unreadable);
        return;
    }
    const FileIdentity identity = FileIdentity::of(status);
    // The file is unchanged, so the parsed tree is kept and nothing is read.
    if (m_cached && identity == m_identity)
        return;

    QByteArray text;
    QString error;
    RegistryTree tree;
    // An oversize file is rejected by its size before any read. readAll's limit also catches a
    // file that grows while it is read.
    if (status.st_size > m_maxFileSize || !readAll(file.get(), text, status.st_size, m_maxFileSize))
        error = QStringLiteral("it is too large or cannot be read");
    else if (!RegistryTextFormat::parse(text, tree, &error) && error.isEmpty())
        error = QStringLiteral("it is not a registry file");
    // The parser may fail with its own message, or without one, in which case the generic message
    // was set. Either way, a non-empty error is the only sign of failure.
    if (!error.isEmpty()) {
        qWarning("The registry file %s cannot be read (%s); it is left as it is and nothing is written to it.",
                 nativePath.constData(), qUtf8Printable(error));
        // The damaged file's real identity is kept, so it is not parsed again until it changes on
        // disk. A mended file then clears m_damaged.
        startEmpty(true, identity);
        return;
    }
    m_tree = std::move(tree);
    m_damaged = false;
    fillShellFolders();
    m_identity = identity;
    m_cached = true;
}

void FileRegistryStore::fillShellFolders()
{
    // Without a font folder, no synthetic keys are added.
    if (m_fontFolder.isEmpty())
        return;
    RegistryKeyNode *key = &m_tree.root(usersRoot);
    for (const char *name : shellFolderNames) {
        RegistryKeyNode *next = key->subkey(QByteArray(name));
        // Keys already in the file are reused; only missing ones are created and marked synthetic.
        if (!next) {
            next = &key->addSubkey(QByteArray(name));
            next->synthetic = true;
        }
        key = next;
    }
    const QByteArray fonts("Fonts");
    // A "Fonts" value already in the file wins. The added REG_SZ data is in the local 8-bit
    // encoding and ends with its NUL.
    if (!key->value(fonts))
        key->setValue(fonts, REG_SZ, m_fontFolder.toLocal8Bit() + '\0', true);
}

int32_t FileRegistryStore::resolve(Handle parent, const QByteArray &subKey, KeyPath &path) const
{
    // Handles are 64-bit, but a predefined root fits in 32 bits. A larger value skips rootIndex
    // and is looked up as an opened handle.
    const std::optional<int> root =
        parent <= 0xFFFFFFFFu ? RegistryTree::rootIndex(static_cast<uint32_t>(parent)) : std::nullopt;
    if (root) {
        path = KeyPath{*root, {}, 0};
    } else {
        const auto found = m_handles.find(parent);
        if (found == m_handles.end())
            return RegResult::InvalidHandle;
        path = found->second;
    }
    QList<QByteArray> names;
    const int32_t result = RegistryTree::splitPath(subKey, names);
    if (result != RegResult::Success)
        return result;
    path.names.append(names);
    // Depth is checked on the combined path, so a handle near MaxDepth cannot reach past it
    // through a long subKey.
    if (path.names.size() > RegistryTree::MaxDepth)
        return RegResult::InvalidParameter;
    return RegResult::Success;
}

RegistryKeyNode *FileRegistryStore::openedKey(Handle key, uint32_t access, int32_t &result)
{
    const std::optional<int> root =
        key <= 0xFFFFFFFFu ? RegistryTree::rootIndex(static_cast<uint32_t>(key)) : std::nullopt;
    if (root) {
        result = RegResult::Success;
        return &m_tree.root(*root);
    }
    const auto found = m_handles.find(key);
    if (found == m_handles.end()) {
        result = RegResult::InvalidHandle;
        return nullptr;
    }
    // Every requested bit must be among the rights the handle was opened with. Roots, returned
    // above, skip this check.
    if ((found->second.access & access) != access) {
        result = RegResult::AccessDenied;
        return nullptr;
    }
    RegistryKeyNode *node = m_tree.find(found->second.root, found->second.names);
    // A handle can outlive its key. A key deleted since opening gives KeyDeleted, not a stale
    // node.
    result = node ? RegResult::Success : RegResult::KeyDeleted;
    return node;
}

RegistryStore::Handle FileRegistryStore::addHandle(KeyPath path)
{
    // Handles never take the values of the predefined roots.
    while (m_nextHandle == 0 || RegistryTree::rootIndex(static_cast<uint32_t>(m_nextHandle))
           || m_handles.count(m_nextHandle))
        ++m_nextHandle;
    // The loop above skips zero, values taken as roots and live handles, so a live handle is never
    // handed out twice.
    const Handle handle = m_nextHandle++;
    m_handles.emplace(handle, std::move(path));
    return handle;
}

template <typename Change>
int32_t FileRegistryStore::modify(Change change)
{
    if (m_path.isEmpty())
        return RegResult::CantWrite;
    const QFileInfo file(m_path);
    // Creates the store's folder on the first write.
    if (!QDir().mkpath(file.absolutePath()))
        return RegResult::AccessDenied;
    // The lock sits beside the store path itself, not beside a link's target, so every program
    // using that path shares one lock.
    const QByteArray lockPath = QFile::encodeName(file.absolutePath() + QLatin1Char('/') + file.fileName()
                                                  + QStringLiteral(".lock"));
    Descriptor lock(::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.valid())
        return resultFromErrno(errno);
    int locked;
    // flock waits until other holders release the lock. A signal interrupts the wait, and the call
    // is retried.
    do {
        locked = ::flock(lock.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return RegResult::CantWrite;

    // Another program may have changed the file since it was last read.
    refresh();
    // A damaged or unopenable file is never overwritten, even by a change that would replace all
    // of it.
    if (m_damaged)
        return RegResult::BadDb;
    bool changed = false;
    // change edits m_tree in place. The lambdas in this file fail only before touching the tree,
    // so a failure code leaves tree and file in step.
    int32_t result = change(changed);
    if (result != RegResult::Success || !changed)
        return result;
    result = writeFile();
    if (result != RegResult::Success)
        m_cached = false; // the tree holds a change that the file lacks: read it again
    // The flock is released when lock goes out of scope, after the file has been replaced.
    return result;
}

int32_t FileRegistryStore::writeFile()
{
    const QByteArray text = RegistryTextFormat::write(m_tree);
    // A file the reader would not take is never written: the change is refused
    // and the file stays as it was.
    if (text.size() > m_maxFileSize)
        return RegResult::QuotaLimit;
    // A store file that is a symbolic link stays one: the change replaces the
    // file the link names, by a temporary file in that file's folder.
    QByteArray nativePath = QFile::encodeName(m_path);
    if (!followLinks(nativePath))
        return resultFromErrno(errno);
    // mkostemp replaces the six X's with a unique suffix. Creating the temporary beside the target
    // keeps the rename on one file system.
    QByteArray temporary = nativePath + ".XXXXXX";
    Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.valid())
        return resultFromErrno(errno);
    int error = 0;
    // The data is synced before the rename, so the name never points at data that has not reached
    // the disk.
    if (!writeAll(file.get(), text) || ::fsync(file.get()) != 0)
        error = errno;
    // close can report a deferred write error, so its failure also cancels the rename.
    if (!file.reset() && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), nativePath.constData()) != 0)
        error = errno;
    // On any failure the temporary is removed and the old file stays in place.
    if (error != 0) {
        ::unlink(temporary.constData());
        return resultFromErrno(error);
    }
    // The rename itself reaches the disk with the folder.
    Descriptor directory(::open(folderOf(nativePath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or synced is not an error, since the new file is already in
    // place.
    if (directory.valid())
        ::fsync(directory.get());

    // Remember the version just written, so that the next read need not parse it.
    struct stat status{};
    // The lock is still held, so this is the identity of the file just written. If stat fails, the
    // next read parses the file again.
    if (::stat(nativePath.constData(), &status) == 0) {
        m_identity = FileIdentity::of(status);
        m_cached = true;
    } else {
        m_cached = false;
    }
    return RegResult::Success;
}

int32_t FileRegistryStore::openKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key)
{
    std::lock_guard lock(m_mutex);
    KeyPath path;
    int32_t result = resolve(parent, subKey, path);
    if (result != RegResult::Success)
        return result;
    refresh();
    // Opening never creates. An absent key gives FileNotFound and no handle.
    if (!m_tree.find(path.root, path.names))
        return RegResult::FileNotFound;
    path.access = access;
    key = addHandle(std::move(path));
    return RegResult::Success;
}

int32_t FileRegistryStore::createKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key)
{
    std::lock_guard lock(m_mutex);
    KeyPath path;
    int32_t result = resolve(parent, subKey, path);
    if (result != RegResult::Success)
        return result;
    // Creating below an opened handle needs KEY_CREATE_SUB_KEY. A root parent, or an empty subKey
    // that reopens the parent, needs no right.
    const auto parentHandle = m_handles.find(parent);
    if (parentHandle != m_handles.end() && !subKey.isEmpty()
        && !(parentHandle->second.access & KEY_CREATE_SUB_KEY))
        return RegResult::AccessDenied;
    result = modify([&](bool &changed) {
        RegistryKeyNode *node = &m_tree.root(path.root);
        for (const QByteArray &name : path.names) {
            RegistryKeyNode *next = node->subkey(name);
            if (!next) {
                next = &node->addSubkey(name);
                // Set only for keys actually added, so creating an existing key writes nothing.
                changed = true;
            }
            node = next;
        }
        return RegResult::Success;
    });
    if (result != RegResult::Success)
        return result;
    path.access = access;
    // The handle is added only after the write succeeds, so a failed create leaves no handle
    // behind.
    key = addHandle(std::move(path));
    return RegResult::Success;
}

int32_t FileRegistryStore::closeKey(Handle key)
{
    std::lock_guard lock(m_mutex);
    // Roots are never in the table, so closing one succeeds and does nothing.
    if (key <= 0xFFFFFFFFu && RegistryTree::rootIndex(static_cast<uint32_t>(key)))
        return RegResult::Success;
    return m_handles.erase(key) ? RegResult::Success : RegResult::InvalidHandle;
}

int32_t FileRegistryStore::deleteKey(Handle parent, const QByteArray &subKey)
{
    std::lock_guard lock(m_mutex);
    KeyPath path;
    const int32_t result = resolve(parent, subKey, path);
    if (result != RegResult::Success)
        return result;
    // A root cannot be deleted.
    if (path.names.isEmpty())
        return RegResult::AccessDenied;
    // The key is looked up again inside modify, after the fresh read, so a key another program has
    // deleted meanwhile gives FileNotFound.
    return modify([&](bool &changed) {
        RegistryKeyNode *node = m_tree.find(path.root, path.names);
        if (!node)
            return RegResult::FileNotFound;
        // As on Windows, a key with subkeys is not deleted.
        if (!node->subkeys().empty())
            return RegResult::AccessDenied;
        const QByteArray name = path.names.takeLast();
        // The parent exists, since the child was just found under it.
        m_tree.find(path.root, path.names)->removeSubkey(name);
        changed = true;
        return RegResult::Success;
    });
}

int32_t FileRegistryStore::queryValue(Handle key, const QByteArray &name, uint32_t &type, QByteArray *data,
                                      uint32_t &size)
{
    std::lock_guard lock(m_mutex);
    refresh();
    int32_t result;
    const RegistryKeyNode *node = openedKey(key, KEY_QUERY_VALUE, result);
    if (!node)
        return result;
    const RegistryValue *value = node->value(name);
    if (!value)
        return RegResult::FileNotFound;
    type = value->type;
    const auto stored = static_cast<uint32_t>(value->data.size());
    // With data null, only type and size are reported. Otherwise size is the caller's capacity: a
    // 10-byte value with size 8 gives MoreData, size 10 and untouched data.
    if (data) {
        if (stored > size) {
            size = stored;
            return RegResult::MoreData;
        }
        *data = value->data;
    }
    size = stored;
    return RegResult::Success;
}

int32_t FileRegistryStore::setValue(Handle key, const QByteArray &name, uint32_t type, const QByteArray &data)
{
    std::lock_guard lock(m_mutex);
    // Checked before the file lock, so an over-long name never touches the file.
    if (name.size() > RegistryTree::MaxValueNameLength)
        return RegResult::InvalidParameter;
    return modify([&](bool &changed) {
        int32_t result;
        RegistryKeyNode *node = openedKey(key, KEY_SET_VALUE, result);
        if (!node)
            return result;
        node->setValue(name, type, data);
        // Counts as a change even when the value is identical, so the file is always rewritten.
        changed = true;
        return RegResult::Success;
    });
}

int32_t FileRegistryStore::deleteValue(Handle key, const QByteArray &name)
{
    std::lock_guard lock(m_mutex);
    return modify([&](bool &changed) {
        int32_t result;
        RegistryKeyNode *node = openedKey(key, KEY_SET_VALUE, result);
        if (!node)
            return result;
        // Deleting a missing value changes nothing, so nothing is written.
        if (!node->removeValue(name))
            return RegResult::FileNotFound;
        changed = true;
        return RegResult::Success;
    });
}

int32_t FileRegistryStore::queryLongestValueName(Handle key, uint32_t &length)
{
    std::lock_guard lock(m_mutex);
    refresh();
    int32_t result;
    const RegistryKeyNode *node = openedKey(key, KEY_QUERY_VALUE, result);
    // length is left as it was on failure.
    if (node)
        length = node->longestValueName();
    return result;
}

int32_t FileRegistryStore::enumValue(Handle key, uint32_t index, uint32_t capacity, QByteArray &name)
{
    std::lock_guard lock(m_mutex);
    refresh();
    int32_t result;
    const RegistryKeyNode *node = openedKey(key, KEY_QUERY_VALUE, result);
    if (!node)
        return result;
    // The index is a position in the current tree, so order and count can shift if the file
    // changes between calls.
    if (index >= node->values().size())
        return RegResult::NoMoreItems;
    return takeName(node->values()[index].name, capacity, name);
}

int32_t FileRegistryStore::enumKey(Handle key, uint32_t index, uint32_t capacity, QByteArray &name)
{
    std::lock_guard lock(m_mutex);
    refresh();
    int32_t result;
    // Needs KEY_ENUMERATE_SUB_KEYS, whereas enumValue needs KEY_QUERY_VALUE.
    const RegistryKeyNode *node = openedKey(key, KEY_ENUMERATE_SUB_KEYS, result);
    if (!node)
        return result;
    if (index >= node->subkeys().size())
        return RegResult::NoMoreItems;
    return takeName(node->subkeys()[index]->name(), capacity, name);
}
