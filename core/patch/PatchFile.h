// A patch file's bytes, read whole but never more than the largest patch and
// one byte: a file larger than that is told as damaged by Patch::read, not read
// to its end.
#ifndef PATCHFILE_H
#define PATCHFILE_H

#include <QByteArray>
#include <QString>

#include <optional>

class PatchFile
{
public:
    // The file at nativePath (the bytes the file system takes). Nothing, with
    // *error set to one line, when it cannot be opened or read or is a folder.
    static std::optional<QByteArray> read(const QByteArray &nativePath, QString *error);
};

#endif
