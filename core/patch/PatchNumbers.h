// The pieces the patch formats share: the variable-length numbers of UPS and
// BPS, their little-endian CRC32s, and the limits every reader holds to.
#ifndef PATCHNUMBERS_H
#define PATCHNUMBERS_H

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

class PatchNumbers
{
public:
    // What each action of a BPS patch does, in the number that starts it
    // (its length less one, shifted left by two, or'd with the action).
    enum BpsAction { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };

    // The largest image a patch reads or makes: the console's whole ROM
    // address space, RomImage::ReadCapacity.
    static constexpr qint64 MaxImageSize = 16 * 1024 * 1024;
    // The largest patch file read: a target written out whole, twice over.
    static constexpr qint64 MaxPatchSize = 2 * MaxImageSize + 65536;

    // A UPS or BPS number: seven bits a byte, lowest first, the last byte's
    // top bit set, each further byte adding one more than it could (so every
    // number has one spelling). Appended to out.
    static void appendNumber(QByteArray &out, quint64 value);
    // The number at *at in bytes, *at moved past it; nothing when the bytes
    // end first or it does not fit in 64 bits.
    static std::optional<quint64> readNumber(QByteArrayView bytes, qsizetype *at);

    static void appendUint32(QByteArray &out, quint32 value);
    // The four bytes at at, little-endian; at + 4 must be within bytes.
    static quint32 uint32At(QByteArrayView bytes, qsizetype at);
    // The CRC32 of bytes (zlib's).
    static quint32 crc32(QByteArrayView bytes);
    // A CRC32 as eight lower-case hex digits: "1a2b3c4d".
    static QByteArray hex(quint32 value);
};

#endif
