// Writes the IPS patch that turns one image into another: a record for each
// stretch of changed bytes (an RLE record where one byte repeats), and the
// truncation size when the target is the smaller.
#ifndef IPSWRITER_H
#define IPSWRITER_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class IpsWriter
{
public:
    // The patch from source to target. A target larger than 16 MiB is
    // refused, as IPS offsets end there: nothing, with *error set to one line.
    // No record starts at the offset that spells "EOF": one that would starts
    // a byte earlier.
    static std::optional<QByteArray> write(QByteArrayView source, QByteArrayView target, QString *error);
};

#endif
