/*
 * Picks the path to open from a drop's URLs, judging only the first item.
 */
#include "DroppedFile.h"

#include <QFileInfo>

QString droppedFilePath(const QList<QUrl> &urls)
{
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile();
    // A missing path passes here, since isDir is false for it; only folders and empty paths are
    // refused.
    if (path.isEmpty() || QFileInfo(path).isDir())
        return QString();
    return path;
}
