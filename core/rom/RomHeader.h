// The 32-byte header record of a Virtual Boy image.
//
// The header starts 544 (0x220) bytes before the end of the image, so 512 bytes
// of the image follow its last byte:
//
//   offset  size  field
//        0    20  Title           left-aligned, padded with spaces
//       20     5  Reserved        zero; the loader checks the first four
//       25     2  ManufacturerId  padded with spaces
//       27     4  RomId           padded with spaces
//       31     1  Version         shown as "1." and the byte in decimal
#ifndef ROMHEADER_H
#define ROMHEADER_H

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

class RomImage;

class RomHeader
{
public:
    static constexpr int32_t Size = 32;
    static constexpr int32_t OffsetFromEnd = 0x220;
    static constexpr int32_t TitleOffset = 0;
    static constexpr int32_t TitleLength = 20;
    static constexpr int32_t ReservedOffset = 20;
    static constexpr int32_t ReservedLength = 5;
    // The last reserved byte, the one the loader does not check.
    static constexpr int32_t FifthReservedOffset = ReservedOffset + 4;
    static constexpr int32_t ManufacturerIdOffset = 25;
    static constexpr int32_t ManufacturerIdLength = 2;
    static constexpr int32_t RomIdOffset = 27;
    static constexpr int32_t RomIdLength = 4;
    static constexpr int32_t VersionOffset = 31;

    // Whether an image of this length has room for a header (more than 544 bytes).
    static bool fits(int32_t length) { return length > OffsetFromEnd; }
    // Where the header starts in an image of this length.
    static constexpr int32_t offsetIn(int32_t length) { return length - OffsetFromEnd; }
    // The header's 32 bytes within image, which must have room for them (fits()).
    static QByteArrayView bytesIn(QByteArrayView image) { return image.sliced(image.size() - OffsetFromEnd, Size); }

    // Reads the fields for display: text fields lose their trailing spaces only;
    // zero bytes and every other value stay. An image too short for a header,
    // or without a buffer, gives empty fields and version 0.
    static RomHeader read(const RomImage &image);

    // Writes the fields back: each text loses its trailing spaces and is padded
    // with spaces to its width (a longer text is cut at the width); the version
    // is written as one byte. Reserved bytes and every byte outside the four
    // fields are left alone. Returns false, writing nothing, when the image
    // cannot hold a header.
    bool write(RomImage &image) const;

    // A text field as write() stores it: without its trailing spaces, cut at
    // the width and padded with spaces to it.
    static QByteArray storedField(const QByteArray &text, int32_t width);
    // Two headers are equal when they would write the same bytes.
    bool operator==(const RomHeader &other) const;

    QByteArray Title;
    QByteArray ManufacturerId;
    QByteArray RomId;
    uint8_t Version = 0;
};

#endif
