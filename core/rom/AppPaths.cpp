/*
 * Turns a folder into its native form ending in a separator; GetAppDir applies this to the running
 * program's directory.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>

QString withTrailingSeparator(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    const QString native = QDir::toNativeSeparators(folder);
    const QChar separator = QDir::separator();
    // "/" on Linux; a drive root such as "C:\" on Windows.
    if (native.endsWith(separator) && (native.size() == 1 || native.size() == 3))
        return native;
    return native + separator;
}

QString GetAppDir()
{
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}
