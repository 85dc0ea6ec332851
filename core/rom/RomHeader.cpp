/*
 * Reads and writes the three text fields and the version byte in place, in a RomImage's buffer at
 * offsetIn(length). read() only strips trailing spaces for display. write() and operator== both go
 * through storedField, so two headers are equal exactly when they would write the same bytes. Both
 * first check holdsHeader: a missing buffer, a too-short image or a length past the buffer gives
 * empty fields or writes nothing.
 */
#include "RomHeader.h"

#include "RomImage.h"
#include "Tamaro.h"

#include <algorithm>
#include <cstring>

// The library reads and writes the same header: its place and layout must
// match the program's field for field.
static_assert(RomHeader::OffsetFromEnd == TAMARO_HEADER_FROM_END);
static_assert(RomHeader::Size == TAMARO_HEADER_SIZE);
static_assert(RomHeader::TitleOffset == TAMARO_HEADER_TITLE);
static_assert(RomHeader::ReservedOffset == TAMARO_HEADER_RESERVED);
static_assert(RomHeader::ManufacturerIdOffset == TAMARO_HEADER_MANUFACTURER_ID);
static_assert(RomHeader::RomIdOffset == TAMARO_HEADER_ROM_ID);
static_assert(RomHeader::VersionOffset == TAMARO_HEADER_VERSION);
// Each field ends where the next begins, and the version is the last byte.
static_assert(RomHeader::TitleOffset + RomHeader::TitleLength == RomHeader::ReservedOffset);
static_assert(RomHeader::ReservedOffset + RomHeader::ReservedLength == RomHeader::ManufacturerIdOffset);
static_assert(RomHeader::ManufacturerIdOffset + RomHeader::ManufacturerIdLength == RomHeader::RomIdOffset);
static_assert(RomHeader::RomIdOffset + RomHeader::RomIdLength == RomHeader::VersionOffset);
static_assert(RomHeader::VersionOffset + 1 == RomHeader::Size);

namespace {

// Only trailing spaces are dropped; a zero byte ends nothing. For example, "AB\0 " of width 4
// gives "AB\0".
QByteArray readField(const uint8_t *header, int32_t offset, int32_t width)
{
    int32_t size = width;
    while (size > 0 && header[offset + size - 1] == ' ')
        --size;
    return QByteArray(reinterpret_cast<const char *>(header + offset), size);
}

void writeField(uint8_t *header, int32_t offset, int32_t width, const QByteArray &text)
{
    const QByteArray stored = RomHeader::storedField(text, width);
    // storedField always returns exactly width bytes, so this fills the whole field and stops at
    // its end.
    std::memcpy(header + offset, stored.constData(), width);
}

bool holdsHeader(const RomImage &image)
{
    // A length beyond the buffer's capacity would place the header outside the buffer.
    return image.bytes && RomHeader::fits(image.length) && image.length <= image.capacity();
}

} // namespace

RomHeader RomHeader::read(const RomImage &image)
{
    RomHeader header;
    if (!holdsHeader(image))
        return header;
    // For example, length 0x400000 puts the header at 0x3FFDE0.
    const uint8_t *h = image.bytes.get() + offsetIn(image.length);
    header.Title = readField(h, TitleOffset, TitleLength);
    header.ManufacturerId = readField(h, ManufacturerIdOffset, ManufacturerIdLength);
    header.RomId = readField(h, RomIdOffset, RomIdLength);
    header.Version = h[VersionOffset];
    return header;
}

QByteArray RomHeader::storedField(const QByteArray &text, int32_t width)
{
    qsizetype size = text.size();
    while (size > 0 && text[size - 1] == ' ')
        --size;
    // For example, with width 4: "AB  " gives "AB  ", "ABCDE" gives "ABCD", and "A" gives "A   ".
    QByteArray stored = text.left(std::min<qsizetype>(size, width));
    stored.append(width - stored.size(), ' ');
    return stored;
}

bool RomHeader::operator==(const RomHeader &other) const
{
    // The padded forms are compared, so "ABC" and "ABC  " count as the same title.
    return storedField(Title, TitleLength) == storedField(other.Title, TitleLength)
        && storedField(ManufacturerId, ManufacturerIdLength) == storedField(other.ManufacturerId, ManufacturerIdLength)
        && storedField(RomId, RomIdLength) == storedField(other.RomId, RomIdLength) && Version == other.Version;
}

bool RomHeader::write(RomImage &image) const
{
    if (!holdsHeader(image))
        return false;
    uint8_t *h = image.bytes.get() + offsetIn(image.length);
    writeField(h, TitleOffset, TitleLength, Title);
    writeField(h, ManufacturerIdOffset, ManufacturerIdLength, ManufacturerId);
    writeField(h, RomIdOffset, RomIdLength, RomId);
    // The reserved bytes between the title and the manufacturer code are never touched.
    h[VersionOffset] = Version;
    return true;
}
