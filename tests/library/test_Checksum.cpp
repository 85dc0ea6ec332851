// GetVbRomChecksum: known answers, and the fast sum held against the literal
// read-by-read reference on images of every kind of length.
#include "ReferenceAlgorithms.h"
#include "TamaroExports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using tamaro_test::checksumText;
using tamaro_test::referenceChecksum;

constexpr int32_t blockSize = 0x80000;

// The export's result as text. Checks that it is a byte string of exactly
// 8 bytes followed by a NUL, and releases it.
std::string libraryChecksum(const uint8_t *data, int32_t length, int32_t flag)
{
    static const auto checksum = TAMARO_EXPORT(GetVbRomChecksum);
    static const auto stringLength = TAMARO_EXPORT(VbRomStringLength);
    static const auto release = TAMARO_EXPORT(FreeVbRomString);
    if (!checksum || !stringLength || !release)
        return "(no export)";
    TamaroByteString result = checksum(data, length, flag);
    if (!result) {
        ADD_FAILURE() << "GetVbRomChecksum returned null";
        return "(null)";
    }
    EXPECT_EQ(stringLength(result), 8u);
    EXPECT_EQ(result[8], '\0');
    std::string text(result, 8);
    release(result);
    return text;
}

// ---- Known answers ----------------------------------------------------------------

struct KnownAnswer {
    const char *name;
    int32_t length;      // bytes in the image; the buffer holds at least one byte
    uint8_t fill;        // every byte of the image...
    int32_t zeroPrefix;  // ...except the first zeroPrefix bytes, which are 0
    int32_t flag;
    const char *expected;
    bool nullData = false;
};

class ChecksumKnownAnswer : public testing::TestWithParam<KnownAnswer> {};

TEST_P(ChecksumKnownAnswer, MatchesLibraryAndReference)
{
    const KnownAnswer &c = GetParam();
    std::vector<uint8_t> image(std::max(c.length, 1), c.fill);
    std::memset(image.data(), 0, std::min<size_t>(std::max(c.zeroPrefix, 0), image.size()));
    const uint8_t *data = c.nullData ? nullptr : image.data();

    EXPECT_EQ(libraryChecksum(data, c.length, c.flag), c.expected);
    // The reference that the other tests trust gives the same known answers.
    EXPECT_EQ(checksumText(referenceChecksum(data, c.length, c.flag)), c.expected);
}

const KnownAnswer knownAnswers[] = {
    {"OneBlockOfOnes", 0x80000, 0x01, 0, -1, "00080000"},
    {"OneBlockOfOnesWithoutHeader", 0x80000, 0x01, 0, 0, "0007FFE0"},
    {"OneMebibyteOfFF", 0x100000, 0xFF, 0, -1, "0FF00000"},
    {"OneMebibyteOfFFWithoutHeader", 0x100000, 0xFF, 0, 0, "0FEFE020"},
    {"TwoMebibytesOfFF", 0x200000, 0xFF, 0, -1, "1FE00000"},
    {"TwoMebibytesOfFFWithoutHeader", 0x200000, 0xFF, 0, 0, "1FDFE020"},
    // 682 whole rounds, then the first 512 bytes once more; the header lies in those.
    {"ShortImageReadRoundAndRound", 0x300, 0x02, 0, -1, "00100000"},
    {"ShortImageReadRoundAndRoundWithoutHeader", 0x300, 0x02, 0, 0, "000F5540"},
    // The second block has 0x10000 bytes, read 8 times, and holds the header.
    {"ShortLastBlock", 0x90000, 0x01, 0, -1, "00100000"},
    {"ShortLastBlockWithoutHeader", 0x90000, 0x01, 0, 0, "000FFF00"},
    {"ZeroBlockPassedOver", 0x100000, 0x01, 0x80000, -1, "00080000"},
    {"ZeroBlockPassedOverWithoutHeader", 0x100000, 0x01, 0x80000, 0, "0007FFE0"},
    // Nine blocks: the ninth, which holds the header, does not count.
    {"NinthBlockDropped", 0x480000, 0x01, 0, -1, "00400000"},
    {"NinthBlockDroppedWithoutHeader", 0x480000, 0x01, 0, 0, "00400000"},
    {"EmptyImage", 0, 0x01, 0, -1, "00000000"},
    {"EmptyImageWithoutHeader", 0, 0x01, 0, 0, "00000000"},
    {"NegativeLength", -1, 0x01, 0, -1, "00000000"},
    {"MostNegativeLength", INT32_MIN, 0x01, 0, 0, "00000000"},
    {"NullData", 0x1000, 0x01, 0, -1, "00000000", true},
    // Only the low 8 bits of the flag matter.
    {"FlagOneCountsHeader", 0x80000, 0x01, 0, 1, "00080000"},
    {"FlagFFCountsHeader", 0x80000, 0x01, 0, 0xFF, "00080000"},
    {"Flag100LeavesHeaderOut", 0x80000, 0x01, 0, 0x100, "0007FFE0"},
    {"FlagHighBitsOnlyLeaveHeaderOut", 0x80000, 0x01, 0, INT32_MIN, "0007FFE0"},
};

INSTANTIATE_TEST_SUITE_P(Table, ChecksumKnownAnswer, testing::ValuesIn(knownAnswers),
                         [](const testing::TestParamInfo<KnownAnswer> &info) { return std::string(info.param.name); });

// ---- Fast sum against the literal reference -----------------------------------------

enum class Fill { Random, AllFF };

struct Shape {
    int32_t length;
    Fill fill = Fill::Random;
    std::vector<int> zeroBlocks = {};      // blocks made all zero
    bool onlyHeaderInLastBlock = false;    // the last block is zero outside the header window
};

std::string shapeName(const testing::TestParamInfo<Shape> &info)
{
    const Shape &s = info.param;
    std::string name = "Length" + std::to_string(s.length);
    if (s.fill == Fill::AllFF)
        name += "_AllFF";
    for (int block : s.zeroBlocks)
        name += "_ZeroBlock" + std::to_string(block);
    if (s.onlyHeaderInLastBlock)
        name += "_OnlyHeaderInLastBlock";
    return name;
}

// An image of exactly s.length bytes on the heap, so that a read past its end
// is caught by AddressSanitizer.
std::vector<uint8_t> makeImage(const Shape &s)
{
    std::vector<uint8_t> image(s.length);
    std::mt19937 random(static_cast<uint32_t>(s.length));
    for (uint8_t &byte : image)
        byte = s.fill == Fill::AllFF ? 0xFF : static_cast<uint8_t>(random());
    for (int block : s.zeroBlocks) {
        const size_t start = size_t(block) * blockSize;
        std::fill(image.begin() + start, image.begin() + std::min(image.size(), start + blockSize), 0);
    }
    if (s.onlyHeaderInLastBlock) {
        const int64_t lastStart = int64_t(s.length - 1) / blockSize * blockSize;
        for (int64_t offset = lastStart; offset < s.length; ++offset) {
            const bool inHeader = offset >= s.length - 544 && offset <= s.length - 513;
            image[offset] = inHeader ? static_cast<uint8_t>(1 + random() % 255) : 0;
        }
    }
    return image;
}

class ChecksumAgainstReference : public testing::TestWithParam<Shape> {};

TEST_P(ChecksumAgainstReference, EveryFlag)
{
    const std::vector<uint8_t> image = makeImage(GetParam());
    const std::vector<uint8_t> before = image;
    for (const int32_t flag : {-1, 0, 1, 0x100}) {
        SCOPED_TRACE("flag " + std::to_string(flag));
        EXPECT_EQ(libraryChecksum(image.data(), GetParam().length, flag),
                  checksumText(referenceChecksum(image.data(), GetParam().length, flag)));
    }
    EXPECT_EQ(image, before) << "the image was written to";
}

std::vector<Shape> shapes()
{
    std::vector<Shape> list;
    // Single short blocks, among them images shorter than a header and every
    // length from 545 to 600, where the header lies in a block read round and round.
    for (int32_t length : {1, 2, 31, 32, 100, 512, 513, 520, 543, 544, 768, 1000, 4096, 0x10000, 0x55555, 0x7FFFF})
        list.push_back({length});
    for (int32_t length = 545; length <= 600; ++length)
        list.push_back({length});
    // Whole blocks.
    for (int32_t length : {0x80000, 0x100000, 0x400000})
        list.push_back({length});
    // A full block then a short one. A last block shorter than 513 bytes leaves
    // the header wholly in the block before; 513 to 543 bytes split it across both.
    for (int32_t rest : {1, 100, 511, 512, 513, 520, 530, 543, 544, 545, 600, 0x300, 0x10000, 0x7FFFF})
        list.push_back({blockSize + rest});
    list.push_back({0x300000 + 0x250});
    // Nine blocks or more: only the first eight non-zero block sums count.
    list.push_back({0x480000});
    list.push_back({0x480000 + 530});
    list.push_back({0x4A0000});
    list.push_back({0x4A0000, Fill::Random, {1, 4}});
    list.push_back({0x480000 + 600, Fill::Random, {0}});
    list.push_back({0x100000, Fill::Random, {1}});
    // Largest sums.
    list.push_back({0x4A0000, Fill::AllFF});
    list.push_back({blockSize + 545, Fill::AllFF});
    // A last block whose only non-zero bytes are the header's: its sum is zero
    // when the header is left out, and then passed over.
    list.push_back({blockSize + 600, Fill::Random, {}, true});
    list.push_back({blockSize + 530, Fill::Random, {}, true});
    list.push_back({0x400000 + 600, Fill::Random, {2}, true});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Images, ChecksumAgainstReference, testing::ValuesIn(shapes()), shapeName);

} // namespace
