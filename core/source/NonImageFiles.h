// The files a walk of a collection passes over: those whose names plainly say
// they are not images, as sets ship them beside their images (a readme, a
// cover, the set's DAT, a checksum list, a patch). The rule is the same for
// the tamaro program's folders and archives and for the collection window's
// folder; a file named on its own (on the command line, or as ARCHIVE#MEMBER)
// is always read. Every other name is an image's, whatever it ends in:
// ".vb", no extension, or MAME's own ROM names such as ".bin" and ".u1".
#ifndef NONIMAGEFILES_H
#define NONIMAGEFILES_H

#include <QByteArrayView>
#include <QString>

class NonImageFiles
{
public:
    // Whether the file's name (the last part of a path) ends, in any case, in
    // the extension of text (.txt, .nfo, .md, .csv, .json...), a picture
    // (.jpg, .png...), a document (.pdf, .html...), a DAT (.dat, .xml), a
    // checksum list (.sfv, .md5, .sha1...) or a patch (.ips, .bps, .xdelta...).
    static bool matches(QByteArrayView fileName);
    // What those are, for the line that counts the files passed over.
    static QString kinds();
};

#endif
