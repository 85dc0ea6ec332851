#include "RomImageBuilder.h"
#include "RomLint.h"

#include <gtest/gtest.h>


namespace {

// A clean 1 KiB image: the header 544 bytes before the end, code bytes after it.
QByteArray cleanImage(qsizetype size = 1024)
{
    return tamaro_test::RomImageBuilder(std::size_t(size), 0x5A)
        .fields("SAMPLE GAME \xB6\xDE\xD1", "01", "VSGJ", 1)
        .toByteArray();
}

struct Patch
{
    qsizetype headerOffset; // from the header's first byte; negative counts from the image's end
    QByteArray bytes;
};

struct LintCase
{
    const char *name;
    QList<Patch> patches;
    QStringList expected;
    qsizetype size = 1024;
};

void PrintTo(const LintCase &c, std::ostream *os) { *os << c.name; }

class RomLintTable : public testing::TestWithParam<LintCase>
{
};

} // namespace

TEST_P(RomLintTable, NamesEachFinding)
{
    const LintCase &c = GetParam();
    QByteArray image = cleanImage(c.size);
    for (const Patch &patch : c.patches) {
        const qsizetype at = patch.headerOffset < 0 ? image.size() + patch.headerOffset
                                                    : tamaro_test::headerOffset(image.size()) + patch.headerOffset;
        image.replace(at, patch.bytes.size(), patch.bytes);
    }
    QStringList names;
    for (const LintWarning &warning : RomLint::check(image)) {
        names.append(warning.name);
        EXPECT_FALSE(warning.message.isEmpty());
        EXPECT_FALSE(warning.message.contains(u'\n'));
        EXPECT_FALSE(warning.message.contains(u'\0')) << warning.message.toStdString();
    }
    EXPECT_EQ(names, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RomLintTable,
    testing::Values(
        LintCase{"clean", {}, {}}, LintCase{"cleanLarge", {}, {}, 4 << 20},
        LintCase{"notPowerOfTwo", {}, {QStringLiteral("size-not-power-of-two")}, 1000},
        LintCase{"controlInTitle", {{3, "\x07"}}, {QStringLiteral("title-unprintable")}},
        LintCase{"highByteInTitle", {{0, "\xE4"}}, {QStringLiteral("title-unprintable")}},
        LintCase{"zeroInsideTitle", {{4, QByteArray(1, '\0')}}, {QStringLiteral("title-unprintable")}},
        LintCase{"zeroPadded", {{11, QByteArray(9, '\0')}}, {QStringLiteral("title-zero-padded")}},
        LintCase{"allZeroTitle", {{0, QByteArray(20, '\0')}}, {QStringLiteral("title-zero-padded")}},
        LintCase{"zeroThenSpaces", {{15, QByteArray("\0\0   ", 5)}}, {QStringLiteral("title-zero-padded")}},
        LintCase{"firstReservedByte", {{20, "\x01"}}, {QStringLiteral("library-refuses")}},
        LintCase{"fourthReservedByte", {{23, "\x01"}}, {QStringLiteral("library-refuses")}},
        LintCase{"fifthReservedByte", {{24, "\x01"}}, {QStringLiteral("reserved-nonzero")}},
        LintCase{"unknownMaker", {{25, "ZZ"}}, {QStringLiteral("unknown-maker")}},
        LintCase{"lowerCaseMaker", {{25, "vb"}}, {QStringLiteral("unknown-maker")}},
        LintCase{"zeroMaker", {{25, QByteArray(2, '\0')}}, {QStringLiteral("unknown-maker")}},
        LintCase{"digitsInRomId", {{27, "V01E"}}, {}},
        LintCase{"romIdWithoutV", {{27, "XSGJ"}}, {QStringLiteral("rom-id-format")}},
        LintCase{"romIdUnknownRegion", {{27, "VSGZ"}}, {QStringLiteral("rom-id-format")}},
        LintCase{"romIdLowerCase", {{27, "VsgJ"}}, {QStringLiteral("rom-id-format")}},
        LintCase{"romIdBlank", {{27, "    "}}, {QStringLiteral("rom-id-format")}},
        LintCase{"resetVectorFF", {{-16, QByteArray(16, '\xFF')}}, {QStringLiteral("reset-vector-erased")}},
        LintCase{"resetVectorZero", {{-16, QByteArray(16, '\0')}}, {QStringLiteral("reset-vector-erased")}},
        LintCase{"resetVectorOneByteSet", {{-16, QByteArray(15, '\xFF')}}, {}},
        LintCase{"everything",
                 {{0, "\x01"}, {10, QByteArray(10, '\0')}, {21, "\xFF"}, {24, "\x80"}, {25, "??"}, {27, "ABCD"},
                  {-16, QByteArray(16, '\xFF')}},
                 {QStringLiteral("size-not-power-of-two"), QStringLiteral("title-unprintable"),
                  QStringLiteral("title-zero-padded"), QStringLiteral("library-refuses"), QStringLiteral("reserved-nonzero"),
                  QStringLiteral("unknown-maker"), QStringLiteral("rom-id-format"),
                  QStringLiteral("reset-vector-erased")},
                 3000}),
    [](const testing::TestParamInfo<LintCase> &info) { return std::string(info.param.name); });

TEST(RomLint, MessagesNameTheBytes)
{
    QByteArray image = cleanImage();
    image.replace(tamaro_test::headerOffset(1024) + 2, 1, "\x1B");
    image.replace(tamaro_test::headerOffset(1024) + 21, 6, "\x00\x7F\x00\x05\x00\x01", 6);
    const QList<LintWarning> warnings = RomLint::check(image);
    ASSERT_EQ(warnings.size(), 4);
    EXPECT_EQ(warnings[0].message, QStringLiteral("title byte 3 is 0x1B, neither printable ASCII nor half-width katakana"));
    EXPECT_EQ(warnings[1].message, QStringLiteral("the reserved bytes at header offsets 20 to 23 are 0x00 0x00 0x7F 0x00, "
                                                  "not all zero: the library refuses to load the image (emulators load it)"));
    EXPECT_EQ(warnings[2].message, QStringLiteral("the fifth reserved byte (header offset 24) is 0x05, not zero"));
    EXPECT_EQ(warnings[3].message, QStringLiteral("the maker code 0x00 0x01 is not in the manufacturer table"));
}

TEST(RomLint, ShortImagesGetOnlyTheChecksThatFit)
{
    EXPECT_EQ(RomLint::check(QByteArray()).size(), 1); // size-not-power-of-two
    const QList<LintWarning> warnings = RomLint::check(QByteArray(512, '\xFF'));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].name, QStringLiteral("reset-vector-erased"));
}
