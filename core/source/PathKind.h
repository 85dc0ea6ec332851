// What lies at a path, its last link not followed: the one place that tells a
// symbolic link to a folder, which no walk of a collection follows (so a link
// loop cannot make a walk go round), from a folder and from a file.
#ifndef PATHKIND_H
#define PATHKIND_H

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>

class PathKind
{
public:
    enum Kind {
        Missing,      // nothing there (or a part of the path is no folder)
        Folder,       // a folder itself
        LinkToFolder, // a symbolic link that leads to a folder
        File,         // anything else: a file, a link to one, a broken link
        Unknown,      // what is there cannot be told (a folder on the way refuses)
    };

    // The entry name in the folder open as folder (AT_FDCWD: name is a path).
    // When info is given it gets the status of what the entry is, or, for a
    // link to something other than a folder, what the link leads to.
    static Kind at(int folder, const char *name, struct stat *info = nullptr);
    static Kind of(const QByteArray &path, struct stat *info = nullptr) { return at(AT_FDCWD, path.constData(), info); }
};

#endif
