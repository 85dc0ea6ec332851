/*
 * Builds a FileIdentity from stat on Unix (device and inode, compared by the defaulted ==) or,
 * elsewhere, from Qt's canonical path; a path that cannot be examined gives nothing.
 */
#include "FileIdentity.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFile>
#include <QFileInfo>
#endif

std::optional<FileIdentity> FileIdentity::of(const QByteArray &nativePath)
{
    FileIdentity identity;
#ifdef Q_OS_UNIX
    struct stat info;
    // stat follows symbolic links, so a link and its target give the same identity.
    if (::stat(nativePath.constData(), &info) != 0)
        return std::nullopt;
    identity.m_device = quint64(info.st_dev);
    identity.m_inode = quint64(info.st_ino);
#else
    identity.m_canonicalPath = QFileInfo(QFile::decodeName(nativePath)).canonicalFilePath();
    // canonicalFilePath is empty when nothing exists at the path.
    if (identity.m_canonicalPath.isEmpty())
        return std::nullopt;
#endif
    return identity;
}

std::optional<FileIdentity> FileIdentity::ofStandardInput()
{
#ifdef Q_OS_UNIX
    struct stat info;
    // fstat describes whatever descriptor 0 is open on, which has no path to stat.
    if (::fstat(STDIN_FILENO, &info) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.m_device = quint64(info.st_dev);
    identity.m_inode = quint64(info.st_ino);
    return identity;
#else
    // Without inodes, standard input has no path to resolve, so nothing is returned.
    return std::nullopt;
#endif
}
