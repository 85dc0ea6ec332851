// Why an image could not be loaded or saved, in words that lead with the
// true cause: the window's texts ("File does not exist.") cover several
// causes, and the tool names the one that happened.
#ifndef FILEPROBLEM_H
#define FILEPROBLEM_H

#include "Tamaro.h"

#include <QByteArray>
#include <QByteArrayView>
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
    // For an image the library refuses as LoadBadReserved: what its first four
    // reserved bytes (header offsets 20 to 23) hold, "the reserved bytes at
    // header offsets 20 to 23 are 0x00 0x00 0x40 0x00; the library loads only
    // images where they are all zero"; empty when they are all zero or the
    // image holds no header.
    static QString reservedBytesProblem(QByteArrayView image);
    // The stable name of a load status, as JSON and the collection give it:
    // "LoadOpenFailed", "LoadEmpty", "LoadTooSmall"...
    static QString statusName(TamaroLoadStatus status);

private:
    // What is wrong with the path itself (missing, a folder, not a regular
    // file), or empty when it names a regular file or a missing file in a
    // folder that exists.
    static QString pathProblem(const QByteArray &nativePath, bool missingFileIsProblem);
    // reservedBytesProblem() of the image in the file at nativePath; empty
    // when it cannot be read.
    static QString fileReservedBytesProblem(const QByteArray &nativePath);
    // The system's text for error, starting in lower case; empty for 0.
    static QString systemText(int error);
};

#endif
