// The files under a folder, one at a time, for the commands that read a whole
// collection.
//
// Names are bytes as the file system keeps them (no decoding, so a name that
// is not UTF-8 is reached as it is). Each folder's entries come in byte order
// of their names, a subfolder's files at the subfolder's place. Entries whose
// name starts with "." are skipped, and so are symbolic links to folders
// (never followed, so a link loop cannot make the walk go round); a link to a
// file is given as a file. Files whose names say they are not images
// (NonImageFiles: a readme, a cover, a DAT) are passed over and counted. A
// folder that cannot be listed is given once, with
// its problem, and the walk goes on without it. Memory grows with the depth of
// the tree and the size of one folder's listing, never with the files given.
#ifndef FOLDERWALK_H
#define FOLDERWALK_H

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <optional>
#include <vector>

class FolderWalk
{
public:
    struct Entry
    {
        // The file's path: the folder given, "/", and the names below it.
        QByteArray path;
        // Empty for a file; for a folder that cannot be listed, one line
        // ("cannot list the folder: Permission denied").
        QString problem;
    };

    // Walks the folder at path (bytes in the file system's encoding).
    explicit FolderWalk(const QByteArray &path);

    // The next file (or unreadable folder), or nothing at the end.
    std::optional<Entry> next();
    // How many files were passed over as not images so far.
    qsizetype skipped() const { return m_skipped; }

private:
    struct Level
    {
        QByteArray folder;
        QByteArrayList names; // sorted
        qsizetype at = 0;
    };
    // Lists folder onto the stack; on failure returns its problem.
    QString enter(const QByteArray &folder);

    std::vector<Level> m_stack;
    QByteArray m_start;
    bool m_started = false;
    qsizetype m_skipped = 0;
};

#endif
