/*
 * Builds the ordered list of places the default DAT may be, and returns the first of them that
 * exists as a file.
 */
#include "DefaultDat.h"

#include <QDir>
#include <QFileInfo>

QString DefaultDat::debianPath()
{
    return QStringLiteral("/usr/share/games/mame/hash/vboy.xml");
}

QStringList DefaultDat::candidates(const QString &dataDirs)
{
    QStringList dirs = dataDirs.split(u':', Qt::SkipEmptyParts);
    // The defaults apply only when no folder is given at all: a list holding only relative folders
    // leaves just debianPath().
    if (dirs.isEmpty())
        dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    QStringList paths;
    for (const QString &dir : std::as_const(dirs)) {
        // Relative entries are not valid in $XDG_DATA_DIRS.
        if (!QDir::isAbsolutePath(dir))
            continue;
        // cleanPath makes "/usr/share/" and "/usr/share" one path. With the default folders, the
        // second candidate already equals debianPath(), so it is not added again.
        const QString path = QDir::cleanPath(dir + QStringLiteral("/games/mame/hash/vboy.xml"));
        if (!paths.contains(path))
            paths.append(path);
    }
    if (!paths.contains(debianPath()))
        paths.append(debianPath());
    return paths;
}

QString DefaultDat::find()
{
    for (const QString &path : candidates(qEnvironmentVariable("XDG_DATA_DIRS"))) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
