/*
 * Tests RomMirror's handling of images made of repeated copies: finding the smallest part an image
 * repeats, parsing a size text, padding an image out with copies and trimming it back, and
 * deriving the CRC-32 of copies from the image's own CRC-32. PartCase and SizeCase rows go through
 * gtest value parameters, and PrintTo labels each row in failure output. The unmirrored helper
 * gives seeded pseudo-random content so that no image is periodic by chance. Padding, trimming and
 * CRC results are checked against QByteArray::repeated and a direct RomDigests computation.
 */
#include "RomMirror.h"
#include "RomDigests.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

namespace {

// count bytes of a pseudo-random sequence: no part of them is copies of a smaller one.
QByteArray unmirrored(qsizetype count, uint8_t seed = 1)
{
    // Leaving the bytes uninitialized is fine because the loop below writes every one of them.
    QByteArray bytes(count, Qt::Uninitialized);
    uint32_t state = seed;
    for (qsizetype i = 0; i < count; ++i) {
        // uint32_t arithmetic wraps modulo 2^32, so a given seed always gives the same sequence.
        state = state * 1103515245u + 12345u;
        // Only the high byte of the state is kept, because the low bits of this multiply-and-add
        // step cycle with short periods.
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

// One row: an image, the size in bytes of the smallest part it should be copies of, and a name
// that labels the generated test.
struct PartCase
{
    const char *name;
    QByteArray image;
    qint64 part;
};

// gtest finds this overload by argument-dependent lookup, so a failure prints the row name instead
// of dumping a megabyte image.
void PrintTo(const PartCase &c, std::ostream *os) { *os << c.name; }

class RomMirrorSmallestPart : public testing::TestWithParam<PartCase>
{
};

// Takes the array by value, so the caller's copy is untouched; bytes must not be empty, since
// back() needs a last byte.
QByteArray withLastByte(QByteArray bytes, char last)
{
    bytes.back() = last;
    return bytes;
}

} // namespace

TEST_P(RomMirrorSmallestPart, IsTheSmallestPartTheImageIsCopiesOf)
{
    EXPECT_EQ(RomMirror::smallestPart(GetParam().image), GetParam().part);
}

// The parts of 1000 and 300 bytes show that parts need not be powers of two. allZero gives 1
// because every byte repeats the first. A single changed last byte breaks every shorter period, so
// lastByteDiffers gives the whole 4096 bytes and lastCopyDiffers the whole 8192.
INSTANTIATE_TEST_SUITE_P(
    Table, RomMirrorSmallestPart,
    testing::Values(PartCase{"empty", QByteArray(), 0}, PartCase{"oneByte", QByteArray("x"), 1},
                    PartCase{"unmirrored", unmirrored(1024), 1024},
                    PartCase{"fourCopies", unmirrored(1 << 20).repeated(4), 1 << 20},
                    PartCase{"allZero", QByteArray(4096, '\0'), 1},
                    PartCase{"lastByteDiffers", withLastByte(QByteArray(4096, '\0'), 1), 4096},
                    PartCase{"lastCopyDiffers", withLastByte(unmirrored(1024).repeated(8), 0x55), 8192},
                    PartCase{"threeCopies", unmirrored(1000).repeated(3), 1000},
                    // 2100 bytes of a 300-byte part: 2, 3, 5 and 7 each divide it.
                    PartCase{"sevenCopies", unmirrored(300).repeated(7), 300},
                    PartCase{"twelveCopies", unmirrored(6).repeated(12), 6}),
    [](const testing::TestParamInfo<PartCase> &info) { return std::string(info.param.name); });

// One row for parseSize: the text, the byte count it should give, and a fragment the error text
// must contain.
struct SizeCase
{
    const char *text;
    qint64 size;           // -1 when refused
    const char *message;   // the error contains this
};

// The quotes keep rows such as "" and " 2M" readable in failure output.
void PrintTo(const SizeCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class RomMirrorParseSize : public testing::TestWithParam<SizeCase>
{
};

TEST_P(RomMirrorParseSize, AcceptsPowersOfTwoThatHoldAHeader)
{
    const SizeCase &c = GetParam();
    QString error;
    // On refusal parseSize returns no value and writes the reason to error; on success the error
    // text is not examined.
    const std::optional<qint64> size = RomMirror::parseSize(QString::fromUtf8(c.text), &error);
    if (c.size < 0) {
        EXPECT_FALSE(size);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    } else {
        ASSERT_TRUE(size) << error.toStdString();
        EXPECT_EQ(*size, c.size);
    }
}

// Bit suffixes divide by eight: "16Mbit" is 16 × 1048576 / 8 = 2097152 bytes, and "4Kbit" is 512
// bytes, which is refused as too small while 1024 is accepted. "2MiB" is accepted but "2MB" is
// not. Hex takes no suffix, and 4194304 is the upper bound.
INSTANTIATE_TEST_SUITE_P(
    Table, RomMirrorParseSize,
    testing::Values(SizeCase{"4194304", 4194304, ""}, SizeCase{"1024", 1024, ""}, SizeCase{"512K", 524288, ""},
                    SizeCase{"512kib", 524288, ""}, SizeCase{"2M", 2097152, ""}, SizeCase{"2MiB", 2097152, ""},
                    SizeCase{"4m", 4194304, ""}, SizeCase{"16Mbit", 2097152, ""}, SizeCase{"32MBIT", 4194304, ""},
                    SizeCase{"256Kbit", 32768, ""}, SizeCase{"8kbit", 1024, ""},
                    SizeCase{"0x200000", 2097152, ""}, SizeCase{"0X400", 1024, ""},
                    SizeCase{"0x", -1, "is not a size"}, SizeCase{"0x2M", -1, "is not a size"},
                    SizeCase{"0x300000", -1, "is not a power of two"},
                    SizeCase{"", -1, "\"\" is not a size"}, SizeCase{"abc", -1, "is not a size"},
                    SizeCase{"2G", -1, "is not a size"}, SizeCase{"-2M", -1, "is not a size"},
                    SizeCase{"+2M", -1, "is not a size"}, SizeCase{" 2M", -1, "is not a size"},
                    SizeCase{"1.5M", -1, "is not a size"}, SizeCase{"2MB", -1, "is not a size"},
                    SizeCase{"99999999999999999999M", -1, "is not a size"},
                    SizeCase{"0", -1, "\"0\" is not a power of two"}, SizeCase{"3M", -1, "\"3M\" is not a power of two"},
                    SizeCase{"8M", -1, "\"8M\" is larger than 4194304 bytes (32 Mbit), the largest image"},
                    SizeCase{"64Mbit", -1, "the largest image"},
                    SizeCase{"512", -1, "\"512\" is too small to hold a header"},
                    SizeCase{"4Kbit", -1, "too small to hold a header"}),
    [](const testing::TestParamInfo<SizeCase> &info) {
        // The text with each character that is not a letter or digit as '_', after the row number.
        std::string name = std::to_string(info.index) + '_';
        // The row index makes each name unique and non-empty. Without it, "" would give an empty
        // name, and texts that differ only in non-alphanumeric characters could give the same
        // name.
        for (const char *c = info.param.text; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(RomMirror, PadMakesCopiesThatTrimCutsBack)
{
    for (const qsizetype imageSize : {1024, 65536, 1 << 20}) {
        const QByteArray image = unmirrored(imageSize, uint8_t(imageSize));
        QString error;
        // Every image is padded to 4 MiB, so, for example, the 1024-byte image becomes 4096
        // copies.
        const std::optional<QByteArray> padded = RomMirror::pad(image, 4 << 20, &error);
        ASSERT_TRUE(padded) << error.toStdString();
        ASSERT_EQ(padded->size(), 4 << 20);
        EXPECT_EQ(*padded, image.repeated((4 << 20) / imageSize));
        // The header 544 bytes before the end stays where it was.
        EXPECT_EQ(padded->last(544), image.last(544));
        // Trimming recovers the image exactly, because unmirrored content has no shorter period to
        // cut back to.
        EXPECT_EQ(RomMirror::trim(*padded), image) << imageSize;
    }
    // Padding to its own size changes nothing.
    const QByteArray image = unmirrored(2048);
    // A null error pointer is accepted on this succeeding call.
    EXPECT_EQ(RomMirror::pad(image, 2048, nullptr), std::optional<QByteArray>(image));
}

TEST(RomMirror, TheCrc32OfCopiesIsTheCrc32OfTheCopiesBuilt)
{
    // Images of a power of two and of odd sizes (one byte, a header's distance
    // from the end, a prime), each copied once, a power of two of times and an
    // odd number of times, up to an image of 4 MiB.
    for (const qsizetype imageSize : {1, 544, 1024, 3001, 8192, 65536}) {
        const QByteArray image = unmirrored(imageSize, uint8_t(imageSize * 3));
        // The digest's crc32 field is hex text, so it is parsed base 16 to compare it with
        // copiesCrc32's number.
        const quint32 imageCrc32 = RomDigests::compute(image, RomDigests::Crc32).crc32.toUInt(nullptr, 16);
        for (const qint64 count : {1, 2, 3, 7, 64, 512}) {
            // Pairs above 4 MiB are skipped, for example 65536 × 512 = 32 MiB, while 8192 × 512 =
            // 4 MiB is kept.
            if (imageSize * count > (4 << 20))
                continue;
            const QByteArray built = RomMirror::copies(image, count);
            ASSERT_EQ(built, image.repeated(count)) << imageSize << " x " << count;
            const QByteArray crc32 = RomDigests::compute(built, RomDigests::Crc32).crc32;
            // copiesCrc32 gets the result from the image's CRC, size and count alone, without the
            // bytes built above.
            EXPECT_EQ(RomMirror::copiesCrc32(imageCrc32, imageSize, count), crc32.toUInt(nullptr, 16))
                << imageSize << " x " << count << ": " << crc32.toStdString();
        }
    }
}

TEST(RomMirror, PadRefusesWhatWouldMoveTheHeader)
{
    const struct
    {
        QByteArray image;
        qint64 size;
        const char *message;
    } cases[] = {
        {unmirrored(3000), 4096, "the image (3000 bytes) is not a power of two"},
        {unmirrored(4096), 2048, "the image (4096 bytes) is already larger than 2048 bytes"},
        {unmirrored(512), 4096, "the image (512 bytes) is too short to hold a header"},
        {unmirrored(1024), 3072, "3072 bytes is not a power of two from 1024 to 4194304"},
        {unmirrored(1024), 8 << 20, "8388608 bytes is not a power of two from 1024 to 4194304"},
    };
    for (const auto &c : cases) {
        QString error;
        // startsWith means each message must be the beginning of the error text. For example, 8 <<
        // 20 is 8388608, which is above the 4194304 limit.
        EXPECT_FALSE(RomMirror::pad(c.image, c.size, &error)) << c.message;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << error.toStdString();
    }
}

TEST(RomMirror, TrimKeepsAWholeHeader)
{
    const struct
    {
        const char *name;
        QByteArray image;
        qsizetype trimmed;
    } cases[] = {
        // A part smaller than a header grows to the smallest power of two that holds one.
        {"allErased", QByteArray(4 << 20, '\xFF'), 1024},
        {"smallPart", unmirrored(64).repeated(64), 1024},
        {"exactHeader", unmirrored(1024).repeated(2), 1024},
        // Parts are multiples of the smallest: of 12 copies of 300 bytes, 600 bytes
        // are the first to hold a header; of 7 copies, only the whole image does.
        {"twelveOddParts", unmirrored(300).repeated(12), 600},
        {"sevenOddParts", unmirrored(300).repeated(7), 2100},
        {"unmirrored", unmirrored(4096), 4096},
        {"tooShortForAHeader", QByteArray(512, '\0'), 512},
        {"empty", QByteArray(), 0},
    };
    for (const auto &c : cases) {
        // The sizes show that trim never grows beyond the image: 512 zero bytes stay 512 even
        // though they are one byte repeated.
        const QByteArray trimmed = RomMirror::trim(c.image);
        EXPECT_EQ(trimmed.size(), c.trimmed) << c.name;
        // Comparing with first() checks that trim returns a prefix of the image and not rebuilt
        // content.
        EXPECT_EQ(trimmed, c.image.first(c.trimmed)) << c.name;
    }
}
