/*
 * Tests RomHeader's reading and writing of the four fields in the 32-byte header that the builder
 * places at headerOffset(length). Reading drops trailing spaces but keeps zero bytes and leading
 * spaces; writing pads with spaces, cuts at each field's width and leaves every other byte alone.
 * Images too short for a header, or never allocated, give an empty read and a failed write.
 */
#include "RomHeader.h"
#include "RomImageBuilder.h"
#include "RomImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An image of the given length filled with a marker byte, with a header whose
// bytes come from the 32-character text.
RomImage makeImage(int32_t length, const char (&header)[33], uint8_t fill = 0x77)
{
    // The whole capacity is filled with the marker, so bytes past length hold it too, then the
    // builder's length bytes, header included, are copied over the start.
    RomImage image;
    image.allocate();
    std::memset(image.bytes.get(), fill, RomImage::RomCapacity);
    image.length = length;
    const std::vector<uint8_t> bytes = tamaro_test::RomImageBuilder(std::size_t(length), fill).headerBytes({header, 32}).bytes();
    std::memcpy(image.bytes.get(), bytes.data(), bytes.size());
    return image;
}

} // namespace

TEST(RomHeader, ReadsFieldsWithTrailingSpacesRemoved)
{
    // The 32 bytes split as 20 title, 5 reserved, 2 maker, 4 ROM id and 1 version: "E " reads as
    // "E", " VXB" keeps its leading space, and 0x0A reads as 10.
    RomImage image = makeImage(545, "ABC                 \0\0\0\0\x05" "E  VXB\x0A");
    const RomHeader header = RomHeader::read(image);
    EXPECT_EQ(header.Title, QByteArray("ABC"));
    EXPECT_EQ(header.ManufacturerId, QByteArray("E"));
    EXPECT_EQ(header.RomId, QByteArray(" VXB"));
    EXPECT_EQ(header.Version, 10);
}

TEST(RomHeader, KeepsZeroBytesAndLeadingSpaces)
{
    RomImage image = makeImage(0x80000, "  A\0B \0             \0\0\0\0\0" "01    \xFF");
    const RomHeader header = RomHeader::read(image);
    EXPECT_EQ(header.Title, QByteArray("  A\0B \0", 7));
    // An ROM id of only spaces trims to empty.
    EXPECT_EQ(header.RomId, QByteArray());
    EXPECT_EQ(header.Version, 0xFF);
}

TEST(RomHeader, WriteTouchesOnlyTheFourFields)
{
    RomImage image = makeImage(1000, "OLD TITLE           \x01\x02\x03\x04\x05" "XXYYYY\x07");
    RomHeader header;
    header.Title = "SAMPLE GAME";
    header.ManufacturerId = "0";
    header.RomId = "";
    header.Version = 0xFF;
    ASSERT_TRUE(header.write(image));

    const uint8_t *h = image.bytes.get() + tamaro_test::headerOffset(1000);
    // The title is padded with spaces to 20 bytes, maker "0" becomes "0 " and the empty ROM id
    // four spaces, while the five reserved bytes keep their old values.
    EXPECT_EQ(0, std::memcmp(h, "SAMPLE GAME         \x01\x02\x03\x04\x05" "0     \xFF", 32));
    // Every byte before the header and the last 512 bytes of the image must still be the marker.
    for (int i = 0; i < tamaro_test::headerOffset(1000); ++i)
        ASSERT_EQ(image.bytes[i], 0x77) << i;
    for (int i = 1000 - 512; i < 1000; ++i)
        ASSERT_EQ(image.bytes[i], 0x77) << i;
}

TEST(RomHeader, EveryTitleByteRoundTrips)
{
    // first runs 0, 20, ..., 240, and the last group wraps past 255 to 0 through 3, so every byte
    // value sits in the title at least once; read then write must give back the same image.
    for (int first = 0; first < 256; first += 20) {
        RomImage image = makeImage(2048, "                    \0\0\0\0\0" "01VXBE\0");
        for (int i = 0; i < 20; ++i)
            image.bytes[tamaro_test::headerOffset(2048) + i] = uint8_t((first + i) % 256);
        const QByteArray before(reinterpret_cast<const char *>(image.bytes.get()), 2048);
        ASSERT_TRUE(RomHeader::read(image).write(image));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(image.bytes.get()), 2048), before) << first;
    }
}

TEST(RomHeader, TooLongTextIsCutAtTheFieldWidth)
{
    RomImage image = makeImage(600, "                    \0\0\0\0\0" "      \0");
    RomHeader header;
    header.Title = "123456789012345678901234";
    header.ManufacturerId = "ABC";
    header.RomId = "ABCDEF";
    ASSERT_TRUE(header.write(image));
    // The title is cut at 20 bytes, maker "ABC" at "AB" and ROM id "ABCDEF" at "ABCD"; only 31
    // bytes are compared, leaving the version out.
    EXPECT_EQ(0, std::memcmp(image.bytes.get() + tamaro_test::headerOffset(600), "12345678901234567890\0\0\0\0\0" "ABABCD", 31));
}

TEST(RomHeader, ImageWithoutRoomForAHeaderIsLeftAlone)
{
    RomImage image;
    image.allocate();
    image.length = 1;
    image.bytes[0] = 0;
    RomHeader header = RomHeader::read(image);
    EXPECT_TRUE(header.Title.isEmpty());
    header.Title = "X";
    EXPECT_FALSE(header.write(image));

    // A length alone is not enough: without allocate there are no bytes to read or write.
    RomImage unallocated;
    unallocated.length = 4096;
    EXPECT_TRUE(RomHeader::read(unallocated).Title.isEmpty());
    EXPECT_FALSE(header.write(unallocated));
}

TEST(RomHeader, PlaceAndBytesWithinTheImage)
{
    const RomImage image = makeImage(1000, "ABC                 \0\0\0\0\x05" "E  VXB\x0A");
    EXPECT_EQ(RomHeader::offsetIn(image.length), tamaro_test::headerOffset(1000));
    EXPECT_EQ(image.view().size(), 1000);
    EXPECT_EQ(RomHeader::bytesIn(image.view()), QByteArrayView("ABC                 \0\0\0\0\x05" "E  VXB\x0A", 32));
    EXPECT_TRUE(RomImage().view().isEmpty());
}
