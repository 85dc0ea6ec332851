// FlipVbRomTiles: the bit order of each half of a byte, in place.
#include "ReferenceAlgorithms.h"
#include "TamaroExports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using tamaro_test::referenceFlip;

TEST(FlipVbRomTiles, KnownBytes)
{
    const auto flip = TAMARO_EXPORT(FlipVbRomTiles);
    ASSERT_TRUE(flip);
    const struct {
        uint8_t before, after;
    } table[] = {
        {0x80, 0x10}, {0x01, 0x08}, {0x12, 0x84}, {0xC3, 0x3C}, {0xF0, 0xF0},
        {0x0F, 0x0F}, {0xA5, 0x5A}, {0x96, 0x96}, {0x00, 0x00}, {0xFF, 0xFF},
    };
    for (const auto &row : table) {
        uint8_t byte = row.before;
        flip(&byte, 1);
        EXPECT_EQ(byte, row.after) << "from 0x" << std::hex << int(row.before);
        // The reference the other tests trust agrees.
        EXPECT_EQ(referenceFlip(row.before), row.after) << "from 0x" << std::hex << int(row.before);
    }
}

// Every byte value, in buffers of lengths that end in every way the bytes can
// be taken (32, 16 or 8 at a time, one at a time), starting at an odd
// address, with guard bytes on both sides that must stay untouched.
TEST(FlipVbRomTiles, EveryByteEveryLengthAndTwiceRestores)
{
    const auto flip = TAMARO_EXPORT(FlipVbRomTiles);
    ASSERT_TRUE(flip);
    constexpr size_t guard = 19;
    constexpr uint8_t guardByte = 0xA5; // a value that changes when flipped
    for (const int32_t length : {1, 7, 8, 9, 15, 16, 17, 24, 31, 33, 59, 256, 4096 + 37}) {
        SCOPED_TRACE("length " + std::to_string(length));
        std::vector<uint8_t> buffer(guard + length + guard, guardByte);
        for (int32_t i = 0; i < length; ++i)
            buffer[guard + i] = static_cast<uint8_t>(i * 7 + 3); // every value when length >= 256
        const std::vector<uint8_t> original = buffer;

        flip(buffer.data() + guard, length);
        for (size_t i = 0; i < buffer.size(); ++i) {
            const bool inside = i >= guard && i < guard + size_t(length);
            ASSERT_EQ(buffer[i], inside ? referenceFlip(original[i]) : guardByte) << "at " << i;
        }
        flip(buffer.data() + guard, length);
        EXPECT_EQ(buffer, original);
    }
}

TEST(FlipVbRomTiles, NoLengthOrNoBufferChangesNothing)
{
    const auto flip = TAMARO_EXPORT(FlipVbRomTiles);
    ASSERT_TRUE(flip);
    std::vector<uint8_t> buffer(64, 0x80);
    for (const int32_t length : {0, -1, -64, INT32_MIN}) {
        flip(buffer.data(), length);
        EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0x80)) << "length " << length;
    }
    flip(nullptr, 64); // must not crash
}

} // namespace
