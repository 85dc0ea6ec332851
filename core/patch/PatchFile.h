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
    enum class Accept {
        // A FIFO or a device too, read to its end (a patch from a pipe).
        AnyFile,
        // A regular file only: nothing else is opened, so a FIFO without a
        // writer never holds the reader up.
        RegularFile,
    };

    // The file at nativePath (the bytes the file system takes). Nothing, with
    // *error set to one line, when it cannot be opened or read, is a folder,
    // or is not what accept takes.
    static std::optional<QByteArray> read(const QByteArray &nativePath, QString *error,
                                          Accept accept = Accept::AnyFile);
};

#endif
