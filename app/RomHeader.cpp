/*
 * Reads and writes the header fields that sit a fixed distance before the end of a ROM image. Text
 * fields are stored space-padded to their width and read back with trailing spaces cut, and the
 * version is a single byte. read and write both check first that the image has bytes and a length
 * that fits the header and the capacity; otherwise read gives a default header and write returns
 * false.
 */
#include "RomHeader.h"

#include "RomImage.h"

#include <algorithm>
#include <cstring>

namespace {

QByteArray readField(const uint8_t *header, int32_t offset, int32_t width)
{
    int32_t size = width;
    // Only trailing spaces are cut, so a field of all spaces reads as empty.
    while (size > 0 && header[offset + size - 1] == ' ')
        --size;
    return QByteArray(reinterpret_cast<const char *>(header + offset), size);
}

void writeField(uint8_t *header, int32_t offset, int32_t width, const QByteArray &text)
{
    qsizetype size = text.size();
    while (size > 0 && text[size - 1] == ' ')
        --size;
    size = std::min<qsizetype>(size, width);
    std::memcpy(header + offset, text.constData(), size);
    std::memset(header + offset + size, ' ', width - size);
}

bool holdsHeader(const RomImage &image)
{
    return image.bytes && RomHeader::fits(image.length) && image.length <= RomImage::RomCapacity;
}

} // namespace

RomHeader RomHeader::read(const RomImage &image)
{
    RomHeader header;
    if (!holdsHeader(image))
        return header;
    const uint8_t *h = image.bytes.get() + (image.length - OffsetFromEnd);
    header.Title = readField(h, TitleOffset, TitleLength);
    header.ManufacturerId = readField(h, ManufacturerIdOffset, ManufacturerIdLength);
    header.RomId = readField(h, RomIdOffset, RomIdLength);
    header.Version = h[VersionOffset];
    return header;
}

bool RomHeader::write(RomImage &image) const
{
    if (!holdsHeader(image))
        return false;
    uint8_t *h = image.bytes.get() + (image.length - OffsetFromEnd);
    writeField(h, TitleOffset, TitleLength, Title);
    writeField(h, ManufacturerIdOffset, ManufacturerIdLength, ManufacturerId);
    writeField(h, RomIdOffset, RomIdLength, RomId);
    h[VersionOffset] = Version;
    return true;
}
