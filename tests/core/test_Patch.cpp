/*
 * Tests Patch::make, Patch::read and apply over the IPS, UPS and BPS formats, along with the
 * PatchNumbers helpers. Synthetic images come from a seeded pseudo-random generator, so every run
 * builds the same bytes. Each edit case is made into a patch in all three formats, read back and
 * applied, and the result and the PatchInfo fields are compared. Fixture files are checked for the
 * info and the image they give, and hand-built malformed patches must be refused with one line
 * naming the fault.
 */
#include "Patch.h"
#include "PatchNumbers.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Returns an empty array when the file cannot be opened; the fixture test catches this through its
// 32-byte size check on the source.
QByteArray readData(const char *name)
{
    QFile file(QStringLiteral(TAMARO_TEST_DATA "/patches/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// count bytes of a pseudo-random sequence.
QByteArray noise(qsizetype count, uint32_t seed = 1)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i) {
        // A linear congruential step whose top byte is kept; from seed 1 the first state is
        // 1103527590 and the first byte is 65.
        seed = seed * 1103515245u + 12345u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

// An image of size bytes: pseudo-random code and graphics, with stretches of
// one byte repeated as real images have.
QByteArray image(qsizetype size)
{
    QByteArray bytes = noise(size);
    // A 4096-byte run of 0xFF starts each 64 KiB block that holds it whole; a 256 KiB image gets
    // four runs, at 0, 65536, 131072 and 196608.
    for (qsizetype at = 0; at + 4096 <= size; at += 64 * 1024)
        bytes.replace(at, 4096, QByteArray(4096, '\xFF'));
    return bytes;
}

QByteArray edited(QByteArray bytes, qsizetype at, const QByteArray &with)
{
    // Overwrites as many bytes as with holds, so the size stays the same when the edit lies
    // inside.
    bytes.replace(at, with.size(), with);
    return bytes;
}

// The header's title rewritten, 544 bytes before the end.
QByteArray titleEdit(const QByteArray &source)
{
    // The new title is 20 bytes, written from the size minus 544.
    return edited(source, source.size() - 544, "MY TRANSLATION      ");
}

// Eight 16-byte tiles redrawn across the image.
QByteArray tilesEdit(const QByteArray &source)
{
    QByteArray target = source;
    for (int i = 0; i < 8; ++i)
        target = edited(target, 1000 + i * (source.size() / 9), noise(16, 100 + i));
    return target;
}

struct EditCase
{
    const char *name;
    QByteArray source;
    QByteArray target;
    // The largest BPS patch expected: copies and reads of the source where they pay.
    qsizetype bpsLimit;
};

void PrintTo(const EditCase &c, std::ostream *os) { *os << c.name; }

// Built once and shared by every edit case.
const QByteArray base = image(256 * 1024);

// The limits leave room for the header and CRC32s: fromNothing has no source to copy from, so its
// 340 is the 300 target bytes plus the same 40 given to sameImage.
const EditCase editCases[] = {
    {"title", base, titleEdit(base), 60},
    {"tiles", base, tilesEdit(base), 8 * 16 + 80},
    {"mirroredUp", base, base.repeated(2), 40},
    {"mirroredAndEdited", base, titleEdit(base.repeated(4)), 80},
    {"cutToHalf", base, base.first(base.size() / 2), 40},
    {"bytesAppended", base, base + noise(100, 7), 140},
    {"zeroBytesAppended", base, base + QByteArray(1000, '\0'), 40},
    {"sameImage", base, base, 40},
    {"movedBlock", base, base.sliced(4096) + base.first(4096), 60},
    {"fromNothing", QByteArray(), noise(300), 340},
};

class PatchRoundTrip : public testing::TestWithParam<std::tuple<EditCase, PatchInfo::Format>>
{
};

} // namespace

TEST_P(PatchRoundTrip, MakesAPatchThatGivesTheTarget)
{
    const auto &[edit, format] = GetParam();
    QString error;
    const std::optional<QByteArray> bytes = Patch::make(format, edit.source, edit.target, &error);
    ASSERT_TRUE(bytes) << error.toStdString();
    const std::optional<Patch> patch = Patch::read(*bytes, &error);
    ASSERT_TRUE(patch) << error.toStdString();
    const std::optional<QByteArray> target = patch->apply(edit.source, &error);
    ASSERT_TRUE(target) << error.toStdString();
    EXPECT_TRUE(*target == edit.target);
    const PatchInfo &info = patch->info();
    EXPECT_EQ(info.format, format);
    EXPECT_TRUE(info.patchCrc32Matches);
    // Sizes and CRC32s are checked only for UPS and BPS, and only BPS is held to the case's size
    // limit.
    if (format != PatchInfo::Format::Ips) {
        EXPECT_EQ(info.sourceSize, edit.source.size());
        EXPECT_EQ(info.targetSize, edit.target.size());
        EXPECT_EQ(info.sourceCrc32, PatchNumbers::crc32(edit.source));
        EXPECT_EQ(info.targetCrc32, PatchNumbers::crc32(edit.target));
    }
    if (format == PatchInfo::Format::Bps) {
        EXPECT_LE(bytes->size(), edit.bpsLimit);
    }
}

// Every edit case runs in each of the three formats, giving 30 tests named by case and then by
// format name.
INSTANTIATE_TEST_SUITE_P(Table, PatchRoundTrip,
                         testing::Combine(testing::ValuesIn(editCases),
                                          testing::Values(PatchInfo::Format::Ips, PatchInfo::Format::Ups,
                                                          PatchInfo::Format::Bps)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name)
                                    + PatchInfo::formatName(std::get<1>(info.param)).toStdString();
                         });

TEST(Patch, IpsWriterStartsNoRecordAtTheOffsetThatSpellsEof)
{
    // Changes at 0x454F46 alone, a run that begins there and a stretch longer
    // than a record: a record there would read as the end of the records, and
    // the patch would then fail to read or lose the bytes after it.
    const QByteArray source = image(8 * 1024 * 1024);
    // A single byte, a 40-byte run and 70000 noise bytes are each placed at that offset; the 8 MiB
    // source keeps the offset and the stretch inside it.
    for (const QByteArray &with : {QByteArray("X"), QByteArray(40, 'R'), noise(70000)}) {
        const QByteArray target = edited(source, 0x454F46, with);
        QString error;
        const std::optional<QByteArray> bytes = Patch::make(PatchInfo::Format::Ips, source, target, &error);
        ASSERT_TRUE(bytes);
        const std::optional<Patch> patch = Patch::read(*bytes, &error);
        ASSERT_TRUE(patch) << error.toStdString();
        EXPECT_TRUE(patch->apply(source, &error) == target);
    }
}

TEST(Patch, IpsWriterRefusesATargetPast16MiB)
{
    QString error;
    // A target one byte past 16 MiB must fail and fill the error.
    EXPECT_FALSE(Patch::make(PatchInfo::Format::Ips, QByteArray(16, 'a'), QByteArray(16 * 1024 * 1024 + 1, 'b'), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Patch, BpsOfTwo4MiBImagesHoldsLittleMoreThanTheChangedBytes)
{
    // The benchmark's pair: the header and 64 KiB in 256-byte pieces changed.
    const QByteArray source = image(4 * 1024 * 1024);
    QByteArray target = titleEdit(source);
    // 256 pieces of 256 bytes, 16000 apart from 8192, the last ending at 4088448, so 64 KiB change
    // in all; with the title edit, the patch must stay under 64 KiB plus 2048.
    for (int i = 0; i < 256; ++i)
        target = edited(target, 8192 + i * 16000, noise(256, 500 + i));
    QString error;
    const std::optional<QByteArray> bytes = Patch::make(PatchInfo::Format::Bps, source, target, &error);
    ASSERT_TRUE(bytes);
    EXPECT_LT(bytes->size(), 64 * 1024 + 2048);
    EXPECT_TRUE(Patch::read(*bytes, &error)->apply(source, &error) == target);
}

// One fixture patch, with the format, record count, metadata and target size its info must report.
struct FixtureCase
{
    const char *patch;
    PatchInfo::Format format;
    qint64 records;
    QByteArray metadata;
    std::optional<qint64> targetSize;
};

void PrintTo(const FixtureCase &c, std::ostream *os) { *os << c.patch; }

class PatchFixture : public testing::TestWithParam<FixtureCase>
{
};

TEST_P(PatchFixture, GivesTheImageItsFormatDescribes)
{
    const FixtureCase &c = GetParam();
    const QByteArray source = readData("source.bin");
    // The expected image takes the patch's name with its four-character extension swapped, so
    // records.ips pairs with records.expected.
    const QByteArray expected = readData((QByteArray(c.patch).chopped(4) + ".expected").constData());
    ASSERT_EQ(source.size(), 32);
    QString error;
    const std::optional<Patch> patch = Patch::read(readData(c.patch), &error);
    ASSERT_TRUE(patch) << error.toStdString();
    EXPECT_EQ(patch->info().format, c.format);
    EXPECT_EQ(patch->info().records, c.records);
    EXPECT_EQ(patch->info().metadata, c.metadata);
    // records.ips gives no target size, while truncated.ips gives 16, shorter than the 32-byte
    // source.
    EXPECT_EQ(patch->info().targetSize, c.targetSize);
    EXPECT_TRUE(patch->info().patchCrc32Matches);
    EXPECT_EQ(patch->apply(source, &error), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, PatchFixture,
                         testing::Values(FixtureCase{"records.ips", PatchInfo::Format::Ips, 3, {}, std::nullopt},
                                         FixtureCase{"truncated.ips", PatchInfo::Format::Ips, 1, {}, 16},
                                         FixtureCase{"hunks.ups", PatchInfo::Format::Ups, 3, {}, 34},
                                         FixtureCase{"actions.bps", PatchInfo::Format::Bps, 8, "<m>t</m>", 40}));

namespace {

QByteArray number(quint64 value)
{
    QByteArray out;
    PatchNumbers::appendNumber(out, value);
    return out;
}

// A UPS or BPS patch body with its three CRC32s: the patch's own matching.
QByteArray withCrcs(QByteArray body)
{
    // The source and target CRC32s are zeros, and the patch CRC32 is taken after them, so it
    // covers every byte before it and the patch reads as undamaged.
    PatchNumbers::appendUint32(body, 0);
    PatchNumbers::appendUint32(body, 0);
    PatchNumbers::appendUint32(body, PatchNumbers::crc32(body));
    return body;
}

struct BadCase
{
    const char *name;
    QByteArray patch;
    const char *error; // a part of the one line told
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

class PatchBadInput : public testing::TestWithParam<BadCase>
{
};

} // namespace

// In the BPS actions the low two bits pick the action and the rest give the length less one: 7 <<
// 2 reads 8 source bytes from a 4-byte source, 1 << 2 makes only 2 of 4 target bytes, and (3 << 2)
// | 1 asks for 4 target bytes where only 2 stand before the CRC32s.
TEST_P(PatchBadInput, IsRefusedWithOneLine)
{
    QString error;
    EXPECT_FALSE(Patch::read(GetParam().patch, &error));
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().error))) << error.toStdString();
    EXPECT_FALSE(error.contains(u'\n'));
}

// For IPS, after the five-byte PATCH: offset 1 and size 1 with no end marker; size 4 with only two
// bytes, in a record that begins at byte 5; offset 0xFFFFFF with size 0, a run of 0xFFFF bytes
// ending past 16 MiB. The UPS hunk skips 3 and changes two bytes, the second at index 4 of a
// 4-byte target. Ten zero bytes are all continuation bytes, more than 64 bits hold.
INSTANTIATE_TEST_SUITE_P(
    Table, PatchBadInput,
    testing::Values(
        BadCase{"empty", QByteArray(), "not a patch: the file is empty"},
        BadCase{"noMagic", QByteArray("PATCx\0\0\0EOF", 11), "not a patch"},
        BadCase{"anImage", image(1024), "not a patch"},
        // As much as is read of a larger file, whose size is not known.
        BadCase{"pastTheLargestPatch", QByteArray(PatchNumbers::MaxPatchSize + 1, 'P'), "more than 33619968 bytes"},
        BadCase{"ipsWithoutEof", QByteArray("PATCH\0\0\1\0\1A", 11), "without its EOF marker"},
        BadCase{"ipsCutInRecord", QByteArray("PATCH\0\0\1\0\4AB", 12), "ends inside the record at byte 5"},
        BadCase{"ipsRleAtTheLastOffset", QByteArray("PATCH\xFF\xFF\xFF\0\0\xFF\xFF\x41" "EOF", 16), "past the 16 MiB"},
        BadCase{"ipsJunkAfterEof", QByteArray("PATCHEOF\1\2", 10), "2 bytes follow the EOF marker"},
        BadCase{"upsTruncated", QByteArray("UPS1\x80"), "truncated"},
        BadCase{"upsSizePast64Bits", withCrcs(QByteArray("UPS1") + QByteArray(10, '\0') + "\x80\x80"), "larger than 64 bits"},
        BadCase{"upsTargetPast16MiB", withCrcs("UPS1" + number(16) + number(16 * 1024 * 1024 + 1)), "more than the 16 MiB"},
        BadCase{"upsHunkPastTheTarget", withCrcs("UPS1" + number(4) + number(4) + number(3) + "\1\1\0"),
                "changes bytes past the target's end"},
        BadCase{"upsHunkCutShort", withCrcs("UPS1" + number(4) + number(4) + number(0) + "\1"), "ends inside the hunk"},
        BadCase{"bpsTruncated", QByteArray("BPS1\x80\x80"), "truncated"},
        BadCase{"bpsActionPast64Bits",
                withCrcs("BPS1" + number(4) + number(4) + number(0) + QByteArray(10, '\0') + "\x80"),
                "larger than 64 bits"},
        BadCase{"bpsTargetPast16MiB", withCrcs("BPS1" + number(0) + number(1ull << 40) + number(0)), "more than the 16 MiB"},
        BadCase{"bpsMetadataPastTheEnd", withCrcs("BPS1" + number(0) + number(0) + number(100)), "more than the patch holds"},
        BadCase{"bpsSourceReadPastTheSource", withCrcs("BPS1" + number(4) + number(8) + number(0) + number(7 << 2)),
                "reads past the source's end"},
        BadCase{"bpsSourceCopyBeforeTheSource",
                withCrcs("BPS1" + number(4) + number(4) + number(0) + number((3 << 2) | 2) + number(3)),
                "reads outside the source"},
        BadCase{"bpsTargetCopyOfNothing",
                withCrcs("BPS1" + number(4) + number(4) + number(0) + number((3 << 2) | 3) + number(0)),
                "not yet written"},
        BadCase{"bpsActionsShort", withCrcs("BPS1" + number(4) + number(4) + number(0) + number(1 << 2)),
                "make 2 bytes of a target of 4"},
        BadCase{"bpsTargetReadCutShort", withCrcs("BPS1" + number(0) + number(4) + number(0) + number((3 << 2) | 1) + "ab"),
                "cut short"}));

TEST(Patch, ADamagedPatchCrc32IsToldNotRefused)
{
    QByteArray bytes = readData("actions.bps");
    // Flipping one bit leaves the patch readable; only the flag in its info must change.
    bytes[12] = char(bytes[12] ^ 1); // inside the metadata
    QString error;
    const std::optional<Patch> patch = Patch::read(bytes, &error);
    ASSERT_TRUE(patch);
    EXPECT_FALSE(patch->info().patchCrc32Matches);
}

TEST(Patch, BpsAppliedToASmallerSourceFailsWhereItReadsPastIt)
{
    QString error;
    const std::optional<Patch> patch = Patch::read(readData("actions.bps"), &error);
    ASSERT_TRUE(patch);
    // actions.bps makes a 40-byte target from the 32-byte fixture source; given a 20-byte source,
    // it must fail where it reaches outside the source.
    EXPECT_FALSE(patch->apply(QByteArray(20, 'x'), &error));
    EXPECT_TRUE(error.contains(QLatin1String("outside the source"))) << error.toStdString();
}

TEST(PatchNumbers, NumbersReadBackAsWritten)
{
    // 127 and 128, and 16511 and 16512, lie on either side of where the spelling grows by a byte:
    // 127 plus 128 times 128 is 16511.
    for (const quint64 value : {quint64(0), quint64(127), quint64(128), quint64(16511), quint64(16512),
                                quint64(1) << 40, ~quint64(0)}) {
        const QByteArray bytes = number(value);
        qsizetype at = 0;
        EXPECT_EQ(PatchNumbers::readNumber(bytes, &at), value);
        // The read position must stop exactly at the end, so no byte is left unread.
        EXPECT_EQ(at, bytes.size());
    }
    // One more than the largest: ten bytes of the largest spelling's weight, overflowing.
    QByteArray past = number(~quint64(0));
    past[past.size() - 1] = char(past.back() + 1);
    qsizetype at = 0;
    // The overflowing spelling must give no value.
    EXPECT_FALSE(PatchNumbers::readNumber(past, &at));
}
