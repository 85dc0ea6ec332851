// Where the program lives.
#ifndef APPPATHS_H
#define APPPATHS_H

#include <QString>

// The program's directory with a separator appended, unless it already ends in
// one (a root such as "/" or "C:\").
QString GetAppDir();

// Appends the platform's separator to a folder path unless it is a root that
// already ends in one. An empty path stays empty.
QString withTrailingSeparator(const QString &folder);

#endif
