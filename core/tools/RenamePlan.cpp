/*
 * Plans and carries out renames of files within their own folders. add checks each new name, works
 * out the new path beside the old one and sets a verdict, refusing names that already exist or
 * that two items would share. apply then renames the items marked Rename, in the order they were
 * added, without ever replacing a file. It reports whether no item ended up refused.
 */
#include "RenamePlan.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The longest file name most file systems take, in bytes.
constexpr qsizetype MaxNameBytes = 255;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // The folder keeps its trailing slash so a new name can be appended directly. A bare name
    // gives an empty folder, so the new path stays relative like the old one.
    return slash < 0 ? QByteArray() : path.first(slash + 1);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool exists(const QByteArray &path)
{
    // A dangling symbolic link counts as existing. QFileInfo::exists follows the link and would
    // say no, yet the name is taken.
    return QFileInfo::exists(QFile::decodeName(path)) || QFileInfo(QFile::decodeName(path)).isSymLink();
}

// Renames without replacing an existing file. Returns an empty string or the problem.
QString renameNoReplace(const QByteArray &from, const QByteArray &to)
{
#ifdef Q_OS_LINUX
    // RENAME_NOREPLACE makes the check and the rename a single step, so a file created in between
    // is not overwritten.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // EINVAL and ENOSYS mean the flag is not supported here, so the fallback is tried; any other
    // error is final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno == EEXIST ? QStringLiteral("a file with that name exists") : QString::fromLocal8Bit(std::strerror(errno));
    // A file system that cannot refuse to replace in one step: a second
    // link, which fails on an existing name, then the old one removed.
    if (::link(from.constData(), to.constData()) != 0)
        return errno == EEXIST ? QStringLiteral("a file with that name exists") : QString::fromLocal8Bit(std::strerror(errno));
    ::unlink(from.constData());
    return {};
#else
    // QFile::rename never replaces an existing file.
    QFile file(QFile::decodeName(from));
    if (file.rename(QFile::decodeName(to)))
        return {};
    // The target is looked up after the failure so that a name clash gets a clearer message than
    // the generic error.
    return exists(to) ? QStringLiteral("a file with that name exists") : file.errorString();
#endif
}

} // namespace

QString RenamePlan::nameProblem(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("\"%1\" is not a file name").arg(name);
    for (QChar c : name) {
        if (c == u'/' || c == u'\\')
            return QStringLiteral("the name holds a path separator");
        // Covers the C0 controls and DEL, such as a tab or newline pasted into a name.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("the name holds a control character");
#ifdef Q_OS_WIN
        if (QStringView(u"<>:\"|?*").contains(c))
            return QStringLiteral("the name holds \"%1\", which Windows does not take").arg(c);
#endif
    }
    // Folder walks leave such a file out, as the shell and file managers hide it.
    if (name.startsWith(u'.'))
        return QStringLiteral("the name starts with \".\", which hides the file from folder walks");
    // Counted in the file system's encoding. Under UTF-8, a 100-character name of three-byte
    // characters is 300 bytes and is refused.
    if (QFile::encodeName(name).size() > MaxNameBytes)
        return QStringLiteral("the name is longer than %1 bytes").arg(MaxNameBytes);
    return {};
}

QString RenamePlan::archiveName(const QString &romName, const QByteArray &archivePath)
{
    const QString archive = QFile::decodeName(nameOf(archivePath));
    const qsizetype dot = archive.lastIndexOf(u'.');
    // dot > 0 gives a name like ".zip" no extension, instead of treating the whole name as one.
    const QString extension = dot > 0 ? archive.mid(dot) : QString();
    // A .gz wraps one file, so its extension is added to the whole ROM name. "Game.ws" with
    // "x.ws.gz" gives "Game.ws.gz"; with "x.zip" it gives "Game.zip".
    if (extension.compare(u".gz", Qt::CaseInsensitive) == 0)
        return romName + extension;
    const qsizetype romDot = romName.lastIndexOf(u'.');
    return (romDot > 0 ? romName.first(romDot) : romName) + extension;
}

void RenamePlan::add(const QByteArray &path, const QString &newName)
{
    Item item;
    item.path = path;
    item.newName = newName;
    item.problem = nameProblem(newName);
    // A refused name gets no new path, so later duplicate checks never match it.
    if (!item.problem.isEmpty()) {
        item.verdict = Verdict::Refused;
        m_items.append(item);
        return;
    }
    item.newPath = folderOf(path) + QFile::encodeName(newName);
    // Compared as encoded bytes. A file already under its new name counts as done rather than
    // clashing with itself.
    if (nameOf(path) == QFile::encodeName(newName)) {
        item.verdict = Verdict::AlreadyNamed;
    } else if (exists(item.newPath)) {
        item.verdict = Verdict::Refused;
        item.problem = QStringLiteral("a file named \"%1\" exists").arg(newName);
    } else {
        // Two files to one name: neither is renamed.
        for (Item &other : m_items) {
            // Both items are refused, the earlier one included, so even the first to claim the
            // name is not renamed. An item that is already named is skipped here, because its path
            // exists and the exists() check has already refused any newcomer.
            if (other.newPath == item.newPath && other.verdict != Verdict::AlreadyNamed) {
                item.verdict = other.verdict = Verdict::Refused;
                item.problem = other.problem =
                    QStringLiteral("more than one file would be named \"%1\"").arg(newName);
            }
        }
    }
    m_items.append(item);
}

bool RenamePlan::apply()
{
    bool ok = true;
    for (Item &item : m_items) {
        if (item.verdict == Verdict::Rename) {
            // Items are renamed in order. A failure refuses only that item, and the rest still go
            // ahead.
            item.problem = renameNoReplace(item.path, item.newPath);
            if (!item.problem.isEmpty())
                item.verdict = Verdict::Refused;
        }
        // ok stays true only if no item, whether refused in planning or failing here, ends up
        // Refused; AlreadyNamed counts as success.
        ok = ok && item.verdict != Verdict::Refused;
    }
    return ok;
}
