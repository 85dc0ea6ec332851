#include "DatSet.h"
#include "RomDigests.h"
#include "RomHeader.h"
#include "RomImageBuilder.h"

#include <gtest/gtest.h>

namespace {

// An image of size bytes that is not mirrored, whose header holds the game code.
QByteArray image(int size, const QByteArray &code, char seed)
{
    return tamaro_test::RomImageBuilder(std::size_t(size))
        .pattern([seed](std::size_t i) { return seed + i * 7 + i / 251; })
        .headerBytes(code.toStdString(), RomHeader::RomIdOffset)
        .toByteArray();
}

struct Game
{
    QString name;
    QByteArray bytes;
    QString serial; // as a clrmamepro file gives it; a software list writes "VUE-" + serial + "-JPN"
};

// One DAT listing the games, in each of the three forms.
QByteArray logiqx(const QList<Game> &games)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<datafile>\n";
    for (const Game &game : games) {
        const RomDigests d = RomDigests::compute(game.bytes);
        text += "<game name=\"" + game.name.toUtf8() + "\"><rom name=\"" + game.name.toUtf8() + ".vb\" size=\""
                + QByteArray::number(game.bytes.size()) + "\" crc=\"" + d.crc32 + "\" md5=\"" + d.md5 + "\" sha1=\""
                + d.sha1 + "\" serial=\"" + game.serial.toUtf8() + "\"/></game>\n";
    }
    return text + "</datafile>\n";
}

QByteArray clrMamePro(const QList<Game> &games)
{
    QByteArray text = "clrmamepro ( name \"Set\" )\n";
    for (const Game &game : games) {
        const RomDigests d = RomDigests::compute(game.bytes);
        text += "game ( name \"" + game.name.toUtf8() + "\" serial \"" + game.serial.toUtf8() + "\" rom ( name \""
                + game.name.toUtf8() + ".vb\" size " + QByteArray::number(game.bytes.size()) + " crc "
                + d.crc32.toUpper() + " md5 " + d.md5 + " sha1 " + d.sha1 + " ) )\n";
    }
    return text;
}

QByteArray softwareList(const QList<Game> &games)
{
    QByteArray text = "<softwarelist name=\"vboy\">\n";
    for (const Game &game : games) {
        const RomDigests d = RomDigests::compute(game.bytes);
        text += "<software name=\"" + game.name.toUtf8() + "\"><info name=\"serial\" value=\"VUE-"
                + game.serial.toUtf8() + "-JPN\"/><part><dataarea name=\"rom\" size=\"0x"
                + QByteArray::number(game.bytes.size(), 16) + "\"><rom name=\"" + game.name.toUtf8() + ".bin\" size=\""
                + QByteArray::number(game.bytes.size()) + "\" crc=\"" + d.crc32 + "\" sha1=\"" + d.sha1
                + "\"/></dataarea></part></software>\n";
    }
    return text + "</softwarelist>\n";
}

DatSet setOf(const QByteArray &text)
{
    QString error;
    std::optional<DatFile> dat = DatFile::parse(text, &error);
    EXPECT_TRUE(dat) << error.toStdString();
    DatSet set;
    if (dat)
        set.add(std::move(*dat), QStringLiteral("test.dat"));
    return set;
}

const QList<Game> Games = {
    {QStringLiteral("Alpha"), image(4096, "VALJ", 1), QStringLiteral("VALJ")},
    {QStringLiteral("Beta"), image(2048, "VBEE", 2), QStringLiteral("VBEE")},
};

} // namespace

TEST(DatSet, MatchesTheSameImagesThroughEveryFormat)
{
    for (const auto &[format, text] : {std::pair{"Logiqx", logiqx(Games)}, std::pair{"clrmamepro", clrMamePro(Games)},
                                       std::pair{"software list", softwareList(Games)}}) {
        const DatSet set = setOf(text);
        for (const Game &game : Games) {
            const std::optional<DatMatch> match = set.match(game.bytes);
            ASSERT_TRUE(match) << format << " " << game.name.toStdString();
            EXPECT_EQ(match->entry->game, game.name) << format;
            EXPECT_EQ(match->how, DatMatch::How::Exact) << format;
            EXPECT_EQ(match->copies, 1) << format;
            EXPECT_EQ(match->serial, DatMatch::Serial::Matches) << format;
            EXPECT_EQ(match->gameCode, game.serial) << format;
        }
        // One byte changed matches nothing.
        QByteArray changed = Games[0].bytes;
        changed[10] = char(changed[10] ^ 1);
        EXPECT_FALSE(set.match(changed)) << format;
    }
}

TEST(DatSet, MatchesMirroredImagesBothWays)
{
    const Game small = Games[1];
    const QByteArray overdump = small.bytes.repeated(4);
    const Game large{QStringLiteral("Large"), image(1024, "VLGJ", 3).repeated(8), QStringLiteral("VLGJ")};
    const DatSet set = setOf(logiqx({small, large}));

    // An image of four copies of an entry.
    std::optional<DatMatch> match = set.match(overdump);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->entry->game, small.name);
    EXPECT_EQ(match->how, DatMatch::How::Copies);
    EXPECT_EQ(match->copies, 4);
    EXPECT_EQ(match->serial, DatMatch::Serial::Matches);

    // An entry of eight copies of the image, and of four copies of an image of two.
    for (const int copies : {1, 2}) {
        match = set.match(image(1024, "VLGJ", 3).repeated(copies));
        ASSERT_TRUE(match) << copies;
        EXPECT_EQ(match->entry->game, large.name);
        EXPECT_EQ(match->how, DatMatch::How::Trimmed);
        EXPECT_EQ(match->copies, 8 / copies);
    }

    // The exact entry goes before one the image is copies of.
    const DatSet both = setOf(logiqx({small, {QStringLiteral("Twice"), small.bytes.repeated(2), small.serial}}));
    match = both.match(small.bytes.repeated(2));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->entry->game, QStringLiteral("Twice"));
    EXPECT_EQ(match->how, DatMatch::How::Exact);
    // And the fewest copies go first.
    match = both.match(small.bytes.repeated(4));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->entry->game, QStringLiteral("Twice"));
    EXPECT_EQ(match->copies, 2);
}

TEST(DatSet, ComparesTheHeadersGameCodeWithTheSerials)
{
    const struct
    {
        const char *name;
        QByteArray code; // written into the header
        QString serial;  // the DAT's
        DatMatch::Serial verdict;
    } cases[] = {
        {"same", "VALJ", QStringLiteral("VALJ"), DatMatch::Serial::Matches},
        {"other", "VALE", QStringLiteral("VALJ"), DatMatch::Serial::Differs},
        {"paddedWithSpaces", "VA  ", QStringLiteral("VA"), DatMatch::Serial::Matches},
        {"noSerial", "VALJ", QString(), DatMatch::Serial::NotListed},
    };
    for (const auto &c : cases) {
        const Game game{QStringLiteral("Alpha"), image(2048, c.code, 5), c.serial};
        const DatSet set = setOf(clrMamePro({game}));
        const std::optional<DatMatch> match = set.match(game.bytes);
        ASSERT_TRUE(match) << c.name;
        EXPECT_EQ(match->serial, c.verdict) << c.name;
    }
    // Several DATs: the match says which holds the entry.
    DatSet two = setOf(softwareList({Games[0]}));
    two.add(*DatFile::parse(clrMamePro({Games[1]}), nullptr), QStringLiteral("second.dat"));
    const std::optional<DatMatch> second = two.match(Games[1].bytes);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->datIndex, 1);
    EXPECT_EQ(two.entryCount(), 2);
}

TEST(DatSet, FindsAnEntryByFileName)
{
    const DatSet set = setOf(logiqx(Games));
    const struct
    {
        const char *file;
        const char *game; // null: none
    } cases[] = {
        {"Alpha.vb", "Alpha"}, {"alpha.VB", "Alpha"}, {"alpha.zip", "Alpha"}, {"Alpha", "Alpha"},
        {"Beta (USA).vb", nullptr}, {"Alpha.vb.vb", nullptr}, {"", nullptr},
    };
    for (const auto &c : cases) {
        const DatFile::Entry *entry = set.findByName(QString::fromUtf8(c.file));
        EXPECT_EQ(entry ? entry->game : QString(), QString::fromUtf8(c.game)) << c.file;
    }
}

TEST(DatSet, TheMatchHoldsEveryOtherEntryOfTheSameRomInEveryDat)
{
    const Game &alpha = Games[0];
    const Game &beta = Games[1];
    // Alpha in a Logiqx DAT twice (a game and a clone sharing its ROM) and in
    // a software list; Large, four copies of a small image, in both; Twice,
    // two copies of Alpha, in the first only.
    const Game clone{QStringLiteral("Alpha (Clone)"), alpha.bytes, alpha.serial};
    const QByteArray small = image(1024, "VLGJ", 3);
    const Game large{QStringLiteral("Large"), small.repeated(4), QStringLiteral("VLGJ")};
    const Game twice{QStringLiteral("Twice"), alpha.bytes.repeated(2), alpha.serial};
    DatSet set = setOf(logiqx({alpha, beta, clone, large, twice}));
    set.add(*DatFile::parse(softwareList({beta, large, alpha}), nullptr), QStringLiteral("vboy.xml"));
    const QList<DatFile::Entry> &first = set.dat(0).entries();
    const QList<DatFile::Entry> &second = set.dat(1).entries();

    const struct
    {
        const char *name;
        QByteArray image;
        DatMatch::How how;
        const DatFile::Entry *entry;
        QList<const DatFile::Entry *> others;
    } cases[] = {
        // Twice is other bytes (two copies of Alpha's): not the same ROM.
        {"exact", alpha.bytes, DatMatch::How::Exact, &first[0], {&first[2], &second[2]}},
        {"copies", alpha.bytes.repeated(4), DatMatch::How::Copies, &first[4], {}},
        {"trimmed", small, DatMatch::How::Trimmed, &first[3], {&second[1]}},
        {"onlyOnce", beta.bytes, DatMatch::How::Exact, &first[1], {&second[0]}},
    };
    for (const auto &c : cases) {
        const std::optional<DatMatch> match = set.match(c.image);
        ASSERT_TRUE(match) << c.name;
        EXPECT_EQ(match->how, c.how) << c.name;
        EXPECT_EQ(match->entry, c.entry) << c.name;
        EXPECT_EQ(match->datIndex, 0) << c.name;
        EXPECT_EQ(match->others, c.others) << c.name;
    }
}

TEST(DatSet, CopiesOfTheImageMatchAsWhenBuiltAndHashed)
{
    // Each entry is copies of a base image, written with the digests of those
    // copies built in full; the image is copies of the same base. Matching
    // tells the entry's size first by a CRC32 reckoned without building the
    // copies: the verdict must be the one of building and hashing them.
    constexpr int Crc = RomDigests::Crc32, Sha1 = RomDigests::Sha1;
    const struct
    {
        const char *name;
        int baseSize;
        int imageCopies;
        int entryCopies;
        int kinds;         // the digests the entry gives
        bool otherSha1;    // the entry's SHA-1 is another ROM's
        std::optional<DatMatch::How> how;
        qint64 copies;
    } cases[] = {
        {"sameSize", 8192, 1, 1, Crc | Sha1, false, DatMatch::How::Exact, 1},
        {"entryOf512KiB", 8192, 1, 64, Crc | Sha1, false, DatMatch::How::Trimmed, 64},
        {"entryOf4MiB", 8192, 1, 512, Crc | Sha1, false, DatMatch::How::Trimmed, 512},
        {"threeCopies", 8192, 1, 3, Crc | Sha1, false, DatMatch::How::Trimmed, 3},
        {"imageNotAPowerOfTwo", 3000, 1, 4, Crc | Sha1, false, DatMatch::How::Trimmed, 4},
        {"imageMirroredItself", 2048, 2, 8, Crc | Sha1, false, DatMatch::How::Trimmed, 4},
        {"entryNotAMultiple", 1024, 3, 4, Crc | Sha1, false, std::nullopt, 0},
        {"imageCopiesOfTheEntry", 2048, 4, 1, Crc | Sha1, false, DatMatch::How::Copies, 4},
        {"imageCopiesOfAPartOfTheEntrysSize", 1024, 6, 2, Crc | Sha1, false, DatMatch::How::Copies, 3},
        {"noCrc32ToTellBy", 8192, 1, 64, Sha1, false, DatMatch::How::Trimmed, 64},
        {"crc32Alone", 8192, 1, 64, Crc, false, DatMatch::How::Trimmed, 64},
        {"sameCrc32OtherSha1", 8192, 1, 64, Crc | Sha1, true, std::nullopt, 0},
        {"sameCrc32OtherSha1Copies", 2048, 4, 1, Crc | Sha1, true, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        const QByteArray base = image(c.baseSize, "VCPJ", char(c.baseSize / 7));
        const QByteArray entry = base.repeated(c.entryCopies);
        const RomDigests d = RomDigests::compute(entry);
        QByteArray rom = "<rom name=\"e.vb\" size=\"" + QByteArray::number(entry.size()) + "\"";
        if (c.kinds & Crc)
            rom += " crc=\"" + d.crc32 + "\"";
        if (c.kinds & Sha1)
            rom += " sha1=\"" + (c.otherSha1 ? QByteArray(40, 'a') : d.sha1) + "\"";
        // An entry of no bytes beside it divides nothing.
        const DatSet set = setOf("<datafile><game name=\"Copied\">" + rom + "/></game>"
                                 "<game name=\"Empty\"><rom name=\"z.vb\" size=\"0\" crc=\"00000000\"/></game></datafile>");
        const QByteArray imageBytes = base.repeated(c.imageCopies);
        const RomDigests imageDigests = RomDigests::compute(imageBytes);
        // Digests of the image given (as info --hash has them) or not.
        for (const RomDigests *known : {static_cast<const RomDigests *>(nullptr), &imageDigests}) {
            const std::optional<DatMatch> match = set.match(imageBytes, known);
            ASSERT_EQ(match.has_value(), c.how.has_value()) << c.name << (known ? " (digests given)" : "");
            if (!match)
                continue;
            EXPECT_EQ(match->entry->game, QStringLiteral("Copied")) << c.name;
            EXPECT_EQ(match->how, *c.how) << c.name;
            EXPECT_EQ(match->copies, c.copies) << c.name;
        }
    }
}
