#include "RomDigests.h"

#include "LibCrypto.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A pattern that repeats only every 512 KiB, so a chunk fed twice or skipped changes every digest.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(uint8_t(i * 31 + (i >> 11)));
    return bytes;
}

struct DigestCase
{
    const char *name;
    QByteArray bytes;
    RomDigests expected;
};

void PrintTo(const DigestCase &c, std::ostream *os) { *os << c.name; }

class RomDigestsKnownAnswers : public testing::TestWithParam<DigestCase>
{
};

} // namespace

TEST_P(RomDigestsKnownAnswers, MatchesTheReferenceTools)
{
    const DigestCase &c = GetParam();
    const RomDigests digests = RomDigests::compute(c.bytes);
    EXPECT_EQ(digests.crc32, c.expected.crc32);
    EXPECT_EQ(digests.md5, c.expected.md5);
    EXPECT_EQ(digests.sha1, c.expected.sha1);
    EXPECT_EQ(digests.sha256, c.expected.sha256);
}

// The values are those of zlib.crc32, md5sum, sha1sum and sha256sum. The sizes
// cross a chunk edge (64 KiB) and the size from which a second thread helps (256 KiB).
INSTANTIATE_TEST_SUITE_P(
    Vectors, RomDigestsKnownAnswers,
    testing::Values(
        DigestCase{"empty", QByteArray(),
                   {"00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
                    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
        DigestCase{"abc", QByteArray("abc"),
                   {"352441c2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
                    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}},
        DigestCase{"pattern65537", pattern(65537),
                   {"0f8aef2f", "1bd45cbeeb2bf6abdf833d3908a630e7", "87bf826202d1d7c057e0fa1e4078e8e02eb42b17",
                    "d22a9bb6595ee32e827000c46929d120f1644a67d91c5c4eb35c788c0a548747"}},
        DigestCase{"pattern262143", pattern(262143),
                   {"58455634", "7fa2b21cd6aa2438619327784b820ed9", "105390f053e6192d59ba4b02b1763356f74396d5",
                    "5cf8b6763d2becf73f93f8bb51bbca1568f158dd13643e312e9775fd3955bd5d"}},
        DigestCase{"pattern262144", pattern(262144),
                   {"be5c3f36", "965c3145be5fc40dc31de1b051424fca", "d4d21b4baca3ff35f78d72d12b863115037450db",
                    "17bde92e59474bd1b8591ce852e432a4741a833b82d8fc42747fce5d0a619b62"}},
        DigestCase{"pattern1MiB", pattern(1048576),
                   {"2f14aa29", "1d897a9ddd0c2f2b766f2f956718a167", "71a2381e5fa599861037cf4c892a8a33848a6c12",
                    "fe4abab428e3f5a9c88e3682c2c21c1857b089d71f09086585e4cdf2ec5b625b"}}),
    [](const testing::TestParamInfo<DigestCase> &info) { return std::string(info.param.name); });

TEST(RomDigests, CrcKeepsLeadingZeros)
{
    EXPECT_EQ(RomDigests::compute("62").crc32, QByteArray("0012d20a"));
}

// Where libcrypto cannot be loaded, MD5 and the SHA digests are not computed
// (all come back empty, as documented) and unavailable() has the line; CRC32
// alone needs no libcrypto.
TEST(RomDigests, WithoutLibcryptoOnlyTheCrcIsComputed)
{
    const LibCrypto missing("libcrypto-missing.so.3");
    EXPECT_TRUE(missing.problem().startsWith(QStringLiteral("MD5 and SHA digests cannot be computed: libcrypto-missing.so.3")))
        << missing.problem().toStdString();
    EXPECT_FALSE(missing.problem().contains(u'\n'));
    EXPECT_EQ(RomDigests::compute("abc", RomDigests::AllKinds, missing), RomDigests());
    EXPECT_EQ(RomDigests::compute("abc", RomDigests::Sha1, missing), RomDigests());
    EXPECT_EQ(RomDigests::compute("abc", RomDigests::Crc32).crc32, QByteArray("352441c2"));
    EXPECT_TRUE(RomDigests::unavailable(RomDigests::Crc32).isEmpty());
    EXPECT_TRUE(RomDigests::unavailable().isEmpty()) << RomDigests::unavailable().toStdString();
}
