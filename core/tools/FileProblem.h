// Why an image could not be loaded or saved, in words that lead with the
// true cause: the window's texts ("File does not exist.") cover several
// causes, and the tool names the one that happened.
#ifndef FILEPROBLEM_H
#define FILEPROBLEM_H

#include "Tamaro.h"

#include <QByteArray>
#include <QString>

class FileProblem
{
public:
    // The cause of a failed load of the file at nativePath, from what lies
    // there, the library's status and errno after the load: "the file is
    // empty", "it is a folder", "permission denied", "no such folder".
    static QString loadReason(const QByteArray &nativePath, TamaroLoadStatus status, int error);
    // The cause of a failed save to nativePath, or empty when none is known:
    // "no such folder", "permission denied", "no space left on device".
    static QString saveReason(const QByteArray &nativePath, int error);
    // The stable name of a load status, as JSON and the collection give it:
    // "LoadOpenFailed", "LoadEmpty", "LoadTooSmall"...
    static QString statusName(TamaroLoadStatus status);

private:
    // What is wrong with the path itself (missing, a folder, not a regular
    // file), or empty when it names a regular file or a missing file in a
    // folder that exists.
    static QString pathProblem(const QByteArray &nativePath, bool missingFileIsProblem);
    // The system's text for error, starting in lower case; empty for 0.
    static QString systemText(int error);
};

#endif
