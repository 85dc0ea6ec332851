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
