// What a drop on the main window opens.
#ifndef DROPPEDFILE_H
#define DROPPEDFILE_H

#include <QList>
#include <QString>
#include <QUrl>

// The path of the first dropped item when it is a local file that is not a
// folder (it need not exist: opening reports a missing file); empty otherwise.
// Only the first item counts: the rest of a drop of several is left alone.
QString droppedFilePath(const QList<QUrl> &urls);

#endif
