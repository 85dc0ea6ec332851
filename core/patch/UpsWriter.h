// Writes the UPS patch that turns one image into another: a hunk for each
// stretch of bytes that differ, XORed, with both sizes and the three CRC32s.
#ifndef UPSWRITER_H
#define UPSWRITER_H

#include <QByteArray>
#include <QByteArrayView>

class UpsWriter
{
public:
    // The patch from source to target (each at most 16 MiB).
    static QByteArray write(QByteArrayView source, QByteArrayView target);
};

#endif
