// Writes the BPS patch that turns one image into another. Bytes the source
// has at the same offset are read from it (SourceRead); other stretches of
// eight bytes or more that the source or the target written so far holds are
// copied from there (SourceCopy, TargetCopy), found through a hash of 8-byte
// windows; the rest is written into the patch (TargetRead). A header edit,
// changed tiles and an image grown by mirroring all give small patches, and
// the time is linear in the images' sizes.
#ifndef BPSWRITER_H
#define BPSWRITER_H

#include <QByteArray>
#include <QByteArrayView>

class BpsWriter
{
public:
    // The patch from source to target (each at most 16 MiB), with metadata.
    static QByteArray write(QByteArrayView source, QByteArrayView target, QByteArrayView metadata = {});
};

#endif
