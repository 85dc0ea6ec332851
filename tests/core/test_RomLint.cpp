/*
 * Tests RomLint::check on images built from a clean one: a table of cases patches bytes relative
 * to the header or the image's end, may byte-swap the whole image, and compares the ordered list
 * of warning names. Further tests check the messages' wording, which checks short images still
 * get, and the rule that a commercial code is accepted only on that game's own dump, found by its
 * CRC32. forceCrc makes such a dump by solving for four bytes over GF(2), and the
 * CommercialReleases table is compared with the XML software list in the test data.
 */
#include "RomImageBuilder.h"
#include "RomLint.h"

#include "CommercialReleases.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <utility>

namespace {

// A clean 1 KiB image: the header 544 bytes before the end, code bytes after it.
QByteArray cleanImage(qsizetype size = 1024)
{
    // Filler 0x5A, maker "01", ROM id "VSGJ" and version 1; the title's high bytes are ones check
    // accepts, since the "clean" case expects no warnings.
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
    bool swapWords = false; // the whole image byte-swapped in 16-bit words, after the patches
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
        // Worked: with size 1024, a patch at -16 covers the last 16 bytes, and one at 25 lands 25
        // bytes into the header. Each replace keeps the image's size, as it swaps equal lengths.
        const qsizetype at = patch.headerOffset < 0 ? image.size() + patch.headerOffset
                                                    : tamaro_test::headerOffset(image.size()) + patch.headerOffset;
        image.replace(at, patch.bytes.size(), patch.bytes);
    }
    if (c.swapWords) {
        // Only whole pairs are swapped; an odd last byte stays where it is.
        for (qsizetype i = 0; i + 1 < image.size(); i += 2)
            std::swap(image[i], image[i + 1]);
    }
    QStringList names;
    for (const LintWarning &warning : RomLint::check(image)) {
        names.append(warning.name);
        // Every message must be a non-empty single line with no NUL, whatever bytes the image
        // holds.
        EXPECT_FALSE(warning.message.isEmpty());
        EXPECT_FALSE(warning.message.contains(u'\n'));
        EXPECT_FALSE(warning.message.contains(u'\0')) << warning.message.toStdString();
    }
    EXPECT_EQ(names, c.expected);
}

// Sizes: 1028 is in range but not a power of two, 1000 and 1026 fail both, and 32 MiB fails only
// the range. A nonzero byte at header offsets 20 to 23 gives library-refuses, at 24
// reserved-nonzero. A six-byte patch at 25 spans maker and ROM id together. A bad header alone
// does not give byte-swapped, and 15 bytes of 0xFF leave the last filler byte, so the reset vector
// is not erased. "everything" shows the names come in a fixed order, and that 3000 bytes is in
// range.
INSTANTIATE_TEST_SUITE_P(
    Table, RomLintTable,
    testing::Values(
        LintCase{"clean", {}, {}}, LintCase{"cleanLarge", {}, {}, 4 << 20},
        LintCase{"notPowerOfTwo", {}, {QStringLiteral("size-not-power-of-two")}, 1028},
        LintCase{"belowOneKiB", {}, {QStringLiteral("size-not-power-of-two"), QStringLiteral("size-range")}, 1000},
        LintCase{"notWholeWords", {}, {QStringLiteral("size-not-power-of-two"), QStringLiteral("size-range")}, 1026},
        LintCase{"above16MiB", {}, {QStringLiteral("size-range")}, 32 << 20},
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
        LintCase{"romIdHomebrewLetter", {{27, "VSGM"}}, {}},
        LintCase{"romIdDigitLast", {{27, "VSG0"}}, {}},
        LintCase{"romIdSymbol", {{27, "VSG-"}}, {QStringLiteral("rom-id-format")}},
        LintCase{"romIdLowerCase", {{27, "VsgJ"}}, {QStringLiteral("rom-id-format")}},
        LintCase{"romIdBlank", {{27, "    "}}, {QStringLiteral("rom-id-format")}},
        // Homebrew maker codes; engine templates' placeholders.
        LintCase{"vuengineOwnCode", {{25, "VUVABM"}}, {}},
        LintCase{"vuengineStarter", {{25, "VUVVBM"}}, {QStringLiteral("template-id")}},
        LintCase{"vuengineOlderTemplate", {{25, "VUVXXM"}}, {QStringLiteral("template-id")}},
        LintCase{"templateCodeOtherMaker", {{25, "01VVBM"}}, {}},
        // Commercial releases' codes on images that are not those games.
        LintCase{"commercial3dTetris", {{27, "VPBE"}}, {QStringLiteral("commercial-id")}},
        LintCase{"commercialGalacticPinball", {{27, "VGPJ"}}, {QStringLiteral("commercial-id")}},
        LintCase{"commercialMarioClash", {{25, "VUVMCJ"}}, {QStringLiteral("commercial-id")}},
        LintCase{"commercialTeleroboxer", {{27, "VTBJ"}}, {QStringLiteral("commercial-id")}},
        LintCase{"commercialLowerCase", {{27, "VtbJ"}}, {QStringLiteral("rom-id-format")}},
        // Byte-swapped in 16-bit words: the header's fields land on their neighbours.
        LintCase{"byteSwapped", {}, {QStringLiteral("reserved-nonzero"), QStringLiteral("unknown-maker"),
                                     QStringLiteral("rom-id-format"), QStringLiteral("byte-swapped")}, 1024, true},
        LintCase{"badHeaderIsNotSwapped", {{24, "\x01"}, {27, "XSGJ"}}, {QStringLiteral("reserved-nonzero"),
                                                                         QStringLiteral("rom-id-format")}},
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
    // Title byte at offset 2, which the message counts as byte 3.
    image.replace(tamaro_test::headerOffset(1024) + 2, 1, "\x1B");
    // Offsets 21 to 26: reserved bytes 21 to 23 (20 stays zero), the fifth reserved byte, and the
    // two maker bytes; the ROM id is untouched, so exactly four warnings come back.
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
    // An empty image gets only the two size warnings. 512 bytes of 0xFF is a power of two but out
    // of range, too short for the header checks, yet long enough for the reset-vector check on its
    // last 16 bytes.
    EXPECT_EQ(RomLint::check(QByteArray()).size(), 2); // size-not-power-of-two, size-range
    const QList<LintWarning> warnings = RomLint::check(QByteArray(512, '\xFF'));
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0].name, QStringLiteral("size-range"));
    EXPECT_EQ(warnings[1].name, QStringLiteral("reset-vector-erased"));
}

namespace {

uint32_t crcOf(const QByteArray &bytes)
{
    // zlib's crc32 with a null buffer gives the starting value, which then seeds the CRC of the
    // whole image.
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// Sets the four bytes at offset so the CRC32 of image becomes crc. The CRC is
// affine in the bits of those bytes: solve for them over GF(2).
void forceCrc(QByteArray &image, qsizetype offset, uint32_t crc)
{
    // The four bytes are zeroed first, so base is the CRC with all 32 unknown bits at zero.
    std::memset(image.data() + offset, 0, 4);
    const uint32_t base = crcOf(image);
    // Column i: how flipping bit i of the four bytes changes the CRC.
    uint32_t columns[32];
    // Because the CRC is affine, the CRC for any setting of the bits is base XOR the columns of
    // the bits that are set; each column is measured by setting one bit alone and then clearing it
    // again.
    for (int i = 0; i < 32; ++i) {
        image[offset + i / 8] = char(1 << (i % 8));
        columns[i] = crcOf(image) ^ base;
        image[offset + i / 8] = 0;
    }
    // Gauss-Jordan elimination on the 32 x 33 system.
    uint64_t rows[32];
    const uint32_t wanted = crc ^ base;
    // Row r holds bit r of every column in bits 0 to 31, and bit r of the wanted change in bit 32,
    // the augmented column.
    for (int r = 0; r < 32; ++r) {
        rows[r] = uint64_t((wanted >> r) & 1) << 32;
        for (int i = 0; i < 32; ++i)
            rows[r] |= uint64_t((columns[i] >> r) & 1) << i;
    }
    // Each column needs a pivot row with that bit set; swapping it into place and clearing the bit
    // from every other row leaves the identity. A failed ASSERT returns from forceCrc only, and
    // the caller's CRC check then fails.
    for (int col = 0, r = 0; col < 32; ++col, ++r) {
        int pivot = r;
        while (pivot < 32 && !((rows[pivot] >> col) & 1))
            ++pivot;
        ASSERT_LT(pivot, 32) << "the CRC cannot be reached through these bytes";
        std::swap(rows[r], rows[pivot]);
        for (int other = 0; other < 32; ++other) {
            if (other != r && ((rows[other] >> col) & 1))
                rows[other] ^= rows[r];
        }
    }
    // After reduction, row r's bit 32 is the value of unknown bit r.
    uint32_t bits = 0;
    for (int r = 0; r < 32; ++r)
        bits |= uint32_t((rows[r] >> 32) & 1) << r;
    // Bit i goes to byte i/8, bit i%8, matching how the columns were measured.
    for (int i = 0; i < 4; ++i)
        image[offset + i] = char(bits >> (8 * i));
}

QStringList lintNames(const QByteArray &image)
{
    QStringList names;
    for (const LintWarning &warning : RomLint::check(image))
        names.append(warning.name);
    return names;
}

} // namespace

// An image with a commercial code is that game when its CRC32 is a known
// dump's, also mirrored up to a flash cartridge's size; one byte off, it is not.
TEST(RomLint, CommercialCodeOnTheGamesOwnDumpIsClean)
{
    const CommercialRelease *release = CommercialReleases::findCode(u"VMTJ");
    ASSERT_NE(release, nullptr);
    // An image of the release's size with its code in the ROM id; forceCrc then sets bytes 0 to 3,
    // which lie before the header, so the code stays in place.
    QByteArray dump = cleanImage(release->size);
    std::memcpy(dump.data() + tamaro_test::headerOffset(dump.size()) + 27, "VMTJ", 4);
    forceCrc(dump, 0, release->crc32);
    ASSERT_EQ(crcOf(dump), release->crc32);

    EXPECT_EQ(lintNames(dump), QStringList());
    // Four copies of the dump, as a larger cartridge mirrors it, still count as the game.
    EXPECT_EQ(lintNames(dump.repeated(4)), QStringList());

    QByteArray halfMirrored = dump.repeated(2);
    // One flipped bit in the first copy makes the doubled image no longer a mirror of the dump.
    halfMirrored[10] = char(halfMirrored[10] ^ 1);
    EXPECT_EQ(lintNames(halfMirrored), QStringList{QStringLiteral("commercial-id")});
    QByteArray changed = dump;
    changed[100] = char(changed[100] ^ 0x40);
    EXPECT_EQ(lintNames(changed), QStringList{QStringLiteral("commercial-id")});
    // The same bytes under another commercial code are not that game's dump.
    std::memcpy(dump.data() + tamaro_test::headerOffset(dump.size()) + 27, "VH2E", 4);
    // With a different commercial code the same image is flagged as well.
    EXPECT_EQ(lintNames(dump), QStringList{QStringLiteral("commercial-id")});
}

// The table against the copy of MAME's software list in the tree.
TEST(CommercialReleases, TableMatchesTheSoftwareList)
{
    QFile file(QStringLiteral(TAMARO_TEST_DATA "/vboy.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.errorString().toStdString();
    // Code -> "size crc" of every entry with a serial, as the table's comment says.
    QHash<QString, QString> listed;
    QXmlStreamReader xml(&file);
    QString serial;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"software") {
            // A new software entry clears the serial, so a ROM in an entry without one is never
            // filed under the previous entry's serial.
            serial.clear();
        } else if (xml.name() == u"info" && xml.attributes().value(QStringLiteral("name")) == u"serial") {
            serial = xml.attributes().value(QStringLiteral("value")).toString();
        } else if (xml.name() == u"rom" && serial.startsWith(u"VUE-")) {
            // toLongLong with base 0 reads the size whether written in hex with 0x or in decimal,
            // and QString::number rewrites it in decimal to match the table's form.
            const QString size = QString::number(xml.attributes().value(QStringLiteral("size")).toString().toLongLong(nullptr, 0));
            // The key is the text between the first and second dashes, so "VUE-VMTJ" files under
            // "VMTJ"; a later ROM with the same code replaces the earlier one in the hash.
            listed.insert(serial.section(u'-', 1, 1), size + u' ' + xml.attributes().value(QStringLiteral("crc")).toString());
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Equal counts plus a match for every row mean neither side has an entry the other lacks.
    ASSERT_EQ(listed.size(), CommercialReleases::rows().size());
    for (const CommercialRelease &row : CommercialReleases::rows()) {
        const QString code = row.code.toString();
        // The table's CRC is written as eight lowercase hex digits, leading zeros kept, so it
        // compares as text with the list's crc attribute.
        EXPECT_EQ(listed.value(code),
                  QString::number(row.size) + u' ' + QString::number(row.crc32, 16).rightJustified(8, u'0'))
            << code.toStdString();
    }
}
