// A whole file written as a save should be: the bytes go to a new file in the
// same folder, which takes the name only once they are all on disk, so a
// failure (a full disk, a write error) leaves what the name held as it was.
// A name that holds something other than a regular file (a device, a FIFO, a
// folder) is refused, never replaced, and so is a file we may not write; a
// link is followed to the file it names. Only where the folder takes no new
// file (or the file cannot be replaced) is the file rewritten where it is.
#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class OutputFile
{
public:
    // Writes bytes to nativePath (the bytes the file system takes, so any name
    // works, text or not), keeping the permissions of a file it replaces.
    // Empty on success, else why not, in one line ("it is a device, not a
    // regular file", "no space left on device").
    static QString write(const QByteArray &nativePath, QByteArrayView bytes);
};

#endif
