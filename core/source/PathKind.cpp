/*
 * Classifies an entry with one status call that does not follow a last link, then, only for a
 * link, a second call that does.
 */
#include "PathKind.h"

#include <cerrno>

PathKind::Kind PathKind::at(int folder, const char *name, struct stat *info)
{
    struct stat own;
    if (::fstatat(folder, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Missing : Unknown;
    if (info)
        *info = own;
    if (S_ISDIR(own.st_mode))
        return Folder;
    if (!S_ISLNK(own.st_mode))
        return File;
    struct stat target;
    if (::fstatat(folder, name, &target, 0) != 0)
        return File; // a broken link: reading it says so
    if (S_ISDIR(target.st_mode))
        return LinkToFolder;
    // A link to a folder keeps the link's own status in info.
    if (info)
        *info = target;
    return File;
}
