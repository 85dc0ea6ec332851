// Which file a path names: its device and inode, which every spelling of the
// path, every symbolic link to the file and every hard link of it share. Tells
// whether a file to be written is one of the files a run reads.
#ifndef FILEIDENTITY_H
#define FILEIDENTITY_H

#include <QByteArray>
#include <QString>

#include <optional>

class FileIdentity
{
public:
    // The file at nativePath (the bytes the file system takes), symbolic
    // links followed; nothing when no file is there or it cannot be told.
    static std::optional<FileIdentity> of(const QByteArray &nativePath);
    // The file standard input reads, when it is one.
    static std::optional<FileIdentity> ofStandardInput();

    bool operator==(const FileIdentity &other) const = default;

private:
#ifdef Q_OS_UNIX
    quint64 m_device = 0;
    quint64 m_inode = 0;
#else
    // Without inodes: the path with links and "." and ".." resolved.
    QString m_canonicalPath;
#endif
};

#endif
