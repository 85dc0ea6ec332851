/*
 * Tests DatFile's parsing of three text formats (XML datafiles, XML software lists and ClrMamePro
 * text), its matching of an image by size and digests, its one-line error messages, its encoding
 * detection and archive unwrapping, its file-size and file-type limits, and FixDat::write.
 * DatFile::parse takes raw bytes, DatFile::read takes a path and DatFile::readFrom takes an open
 * device. Each returns an empty optional on failure and puts the message in the QString it is
 * given. On success entries() is a flat list with one Entry per ROM, and each Entry copies its
 * game's facts. findAll, mayMatchCrc32 and sizes query that list, and the tests compare findAll's
 * results against entry addresses.
 */
#include "ArchiveTestSupport.h"
#include "DatFile.h"
#include "FixDat.h"
#include "RomDigests.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Shared datafile with four ROM entries: two under the <game>, two under the <machine>. The <disk>
// in "Not a rom" yields no entry. Its digests mix upper and lower case so the tests can check that
// they are stored lower case. The &amp; checks that XML entities in names are decoded. "nodump.vb"
// has a size but no digest.
const QByteArray Sample = R"DAT(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
	<header>
		<name>Nintendo - Virtual Boy</name>
		<version>20240101</version>
	</header>
	<game name="Sample Game (Japan)">
		<description>Sample Game (Japan)</description>
		<year>1995</year>
		<manufacturer>Nintendo</manufacturer>
		<rom name="Sample Game (Japan).vb" size="1048576" crc="0012D20A" md5="900150983CD24FB0D6963F7D28E17F72" sha1="a9993e364706816aba3e25717850c26c9cd0d89d" serial="VSGJ"/>
		<rom name="Sample Game (Japan) (Alt).vb" size="1048576" sha256="ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"/>
	</game>
	<machine name="Other &amp; Game">
		<rom name="other.vb" size="2097152" crc="352441c2"/>
		<rom name="nodump.vb" size="2097152"/>
	</machine>
	<game name="Not a rom"><disk name="d" sha1="a9993e364706816aba3e25717850c26c9cd0d89d"/></game>
</datafile>
)DAT";

// Builds a RomDigests in the order CRC32, MD5, SHA-1, SHA-256. The tests pass an empty string for
// each kind the image lacks.
RomDigests digests(const char *crc, const char *md5, const char *sha1, const char *sha256)
{
    return {crc, md5, sha1, sha256};
}

// EXPECT rather than ASSERT keeps the test running, so the caller still compares the message. If
// parse wrongly succeeds, this returns the unset string and the caller's comparison fails as well.
QString parseError(const QByteArray &text)
{
    QString error;
    EXPECT_FALSE(DatFile::parse(text, &error).has_value());
    return error;
}

} // namespace

TEST(DatFile, ReadsEveryRomOfEveryGame)
{
    QString error;
    // The error out-parameter is filled only on failure, so it is streamed into the ASSERT to
    // explain an unexpected rejection.
    const std::optional<DatFile> dat = DatFile::parse(Sample, &error);
    ASSERT_TRUE(dat) << error.toStdString();
    EXPECT_EQ(dat->name(), QStringLiteral("Nintendo - Virtual Boy"));
    EXPECT_EQ(dat->format(), DatFile::Format::Logiqx);
    const QList<DatFile::Entry> &entries = dat->entries();
    // Two ROMs of the <game> plus two of the <machine>; the disk-only game adds none.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].game, QStringLiteral("Sample Game (Japan)"));
    EXPECT_EQ(entries[0].description, QStringLiteral("Sample Game (Japan)"));
    EXPECT_EQ(entries[0].year, QStringLiteral("1995"));
    EXPECT_EQ(entries[0].publisher, QStringLiteral("Nintendo"));
    // A serial attribute on a ROM becomes that entry's serial. A bare four-letter serial such as
    // "VSGJ" is also its own game code.
    EXPECT_EQ(entries[0].serials, QStringList{QStringLiteral("VSGJ")});
    EXPECT_EQ(entries[0].gameCodes, QStringList{QStringLiteral("VSGJ")});
    EXPECT_EQ(entries[1].year, QStringLiteral("1995")); // every ROM of the game carries its facts
    // Unlike year, the serial belongs to the ROM element, so the second ROM of the same game has
    // none.
    EXPECT_TRUE(entries[1].serials.isEmpty());
    EXPECT_EQ(entries[0].rom, QStringLiteral("Sample Game (Japan).vb"));
    EXPECT_EQ(entries[0].size, 1048576);
    // "0012D20A" in the file is kept as lower-case hex text, not as a number.
    EXPECT_EQ(entries[0].crc32, QByteArray("0012d20a"));
    EXPECT_EQ(entries[0].md5, QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    // A digest kind the ROM does not give stays an empty byte array.
    EXPECT_EQ(entries[0].sha256, QByteArray());
    EXPECT_EQ(entries[1].sha256, QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // The game name arrives with "&amp;" already decoded to "&".
    EXPECT_EQ(entries[2].game, QStringLiteral("Other & Game"));
    // The nodump entry keeps its size but gets no CRC32.
    EXPECT_EQ(entries[3].crc32, QByteArray());
}

TEST(DatFile, FindsEveryEntryWhoseSizeAndSharedDigestsMatch)
{
    // A null error pointer is allowed when the caller does not want the message.
    const std::optional<DatFile> dat = DatFile::parse(Sample, nullptr);
    ASSERT_TRUE(dat);
    const QList<DatFile::Entry> &entries = dat->entries();
    // SHA-256 shared by the Sample's first and second entries (the first gives it only through
    // this test's image, the second in the file).
    const char *abcSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    using Found = QList<const DatFile::Entry *>;

    // Every digest on both sides equal: the first entry, and the second, which shares its SHA-256.
    EXPECT_EQ(dat->findAll(1048576, digests("0012d20a", "900150983cd24fb0d6963f7d28e17f72",
                                            "a9993e364706816aba3e25717850c26c9cd0d89d", abcSha256)),
              (Found{&entries[0], &entries[1]}));
    // One differing digest rules the first entry out; the second shares only SHA-256.
    EXPECT_EQ(dat->findAll(1048576, digests("0012d20b", "900150983cd24fb0d6963f7d28e17f72",
                                            "a9993e364706816aba3e25717850c26c9cd0d89d", abcSha256)),
              Found{&entries[1]});
    // Upper-case digests given compare equal.
    EXPECT_EQ(dat->findAll(2097152, digests("352441C2", "", "", "")), Found{&entries[2]});
    // Same digests, other size.
    EXPECT_EQ(dat->findAll(2097153, digests("352441c2", "", "", "")), Found{});
    // The entry without digests matches nothing, and neither do digests that compare with none.
    EXPECT_EQ(dat->findAll(2097152, digests("00000000", "", "", "")), Found{});
    // An image with no digests at all matches no entry, even at a size that has entries.
    EXPECT_EQ(dat->findAll(2097152, RomDigests()), Found{});
    // Digests without every kind the entries of the size give still compare on those they have.
    EXPECT_EQ(dat->findAll(1048576, digests("0012D20A", "", "", "")), Found{&entries[0]});
    // The first entry gives no SHA-256, so an image carrying only a SHA-256 shares no digest with
    // it and matches only the second entry.
    EXPECT_EQ(dat->findAll(1048576, digests("", "", "", abcSha256)), Found{&entries[1]});

    // The CRC32 tells which bytes may match an entry of a size, unless an
    // entry of the size gives other digests and no CRC32 (the second).
    EXPECT_TRUE(dat->mayMatchCrc32(2097152, 0x352441c2));
    // Of the two entries of 2097152 bytes, only one gives any digest, and its CRC32 is 352441c2.
    // Any other CRC32 rules that size out.
    EXPECT_FALSE(dat->mayMatchCrc32(2097152, 0x352441c3));
    // No entry has this size, so no CRC32 can match.
    EXPECT_FALSE(dat->mayMatchCrc32(2097153, 0x352441c2));
    // The second entry of 1048576 bytes gives a SHA-256 but no CRC32. The CRC32 alone cannot rule
    // it out, so every CRC32 may match at that size.
    EXPECT_TRUE(dat->mayMatchCrc32(1048576, 0x12345678));
    // One element per distinct size: two entries have 1048576 bytes, yet it appears once.
    EXPECT_EQ(dat->sizes(), (QList<qint64>{1048576, 2097152}));
}

TEST(DatFile, EveryEntryOfTheImageMatchesInFileOrderWhateverDigestsTheyGive)
{
    // Two entries of one size agreeing with the same image, one by its SHA-1
    // and CRC32, the other by its CRC32 alone, each of them listed first.
    const QByteArray sha1Rom = R"(<rom name="full.vb" size="1024" crc="0012D20A" sha1="A9993E364706816ABA3E25717850C26C9CD0D89D"/>)";
    // Lower-case CRC32 against the other entry's upper-case one, so agreement cannot depend on the
    // case in the file.
    const QByteArray crcRom = R"(<rom name="crc.vb" size="1024" crc="0012d20a"/>)";
    // Running both orders shows that which entry comes first neither hides nor reorders a match.
    for (const bool sha1First : {true, false}) {
        // A bare <datafile> with no XML declaration, DOCTYPE or header is enough to parse.
        const QByteArray text = "<datafile><game name=\"g\">" + (sha1First ? sha1Rom + crcRom : crcRom + sha1Rom)
                                + "</game></datafile>";
        const std::optional<DatFile> dat = DatFile::parse(text, nullptr);
        ASSERT_TRUE(dat);
        // This image agrees with the SHA-1 entry on both CRC32 and SHA-1, and with the CRC32-only
        // entry on its one digest.
        const RomDigests image = digests("0012d20a", "", "a9993e364706816aba3e25717850c26c9cd0d89d", "");
        // Results come in file order, so entries()[0] leads whichever ROM it is.
        EXPECT_EQ(dat->findAll(1024, image), (QList<const DatFile::Entry *>{&dat->entries()[0], &dat->entries()[1]}))
            << "SHA-1 entry first: " << sha1First;
        // An image whose SHA-1 differs matches the CRC32 entry alone, wherever it is.
        const RomDigests other = digests("0012d20a", "", "0000000000000000000000000000000000000000", "");
        const QList<const DatFile::Entry *> crcOnly = dat->findAll(1024, other);
        ASSERT_EQ(crcOnly.size(), 1);
        // Checked by ROM name because the CRC32 entry's position flips between iterations.
        EXPECT_EQ(crcOnly[0]->rom, QStringLiteral("crc.vb"));
    }
}

TEST(DatFile, ReadsClrMameProTextWithKeysInAnyOrder)
{
    // Escaped quotes and backslashes, keys in any order, unknown keys and
    // blocks skipped, flags without values, a serial on the game and on a ROM.
    const QByteArray text = "\xEF\xBB\xBF" R"DAT(clrmamepro (
	name "Nintendo - Virtual Boy"
	description "Nintendo - Virtual Boy (20240101)"
	version 20240101
)

emulator ( name "x" )

game (
	serial "VPBE"
	description "3-D \"Tetris\" (USA)"
	name "3-D Tetris (USA)"
	releaseyear "1996"
	publisher "Nintendo"
	rom ( size 1048576 name "3-D Tetris (USA).vb" sha1 5177015A91442E56BD76AF39447BCA365E06C272 crc BB71B522 md5 00112233445566778899aabbccddeeff flags verified )
	sample ( name x deeper ( still ( here ) ) )
)
machine ( name back\slash rom ( name "a\\b.vb" size 2048 crc 00000001 serial "VUE-VABJ-JPN" nodump ) )
resource ( name bios )
)DAT";
    // The text opens with a UTF-8 byte order mark, which the parser must skip before recognising
    // the first word.
    QString error;
    const std::optional<DatFile> dat = DatFile::parse(text, &error);
    ASSERT_TRUE(dat) << error.toStdString();
    // Detected from the content alone; nothing tells parse which format to expect.
    EXPECT_EQ(dat->format(), DatFile::Format::ClrMamePro);
    // The name comes from the header block's name key, not its description.
    EXPECT_EQ(dat->name(), QStringLiteral("Nintendo - Virtual Boy"));
    const QList<DatFile::Entry> &entries = dat->entries();
    // The emulator block, the nested sample block and the resource block hold no rom, so only the
    // two rom blocks become entries.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].game, QStringLiteral("3-D Tetris (USA)"));
    // Inside quotes, \" becomes a plain quote in the stored value.
    EXPECT_EQ(entries[0].description, QStringLiteral("3-D \"Tetris\" (USA)"));
    EXPECT_EQ(entries[0].rom, QStringLiteral("3-D Tetris (USA).vb"));
    EXPECT_EQ(entries[0].size, 1048576);
    EXPECT_EQ(entries[0].crc32, QByteArray("bb71b522"));
    EXPECT_EQ(entries[0].md5, QByteArray("00112233445566778899aabbccddeeff"));
    // Upper-case hex in the text is stored lower case, as in the XML format.
    EXPECT_EQ(entries[0].sha1, QByteArray("5177015a91442e56bd76af39447bca365e06c272"));
    EXPECT_EQ(entries[0].year, QStringLiteral("1996"));
    EXPECT_EQ(entries[0].publisher, QStringLiteral("Nintendo"));
    // A serial given at game level applies to the game's ROM; "VPBE" is also its own game code.
    EXPECT_EQ(entries[0].serials, QStringList{QStringLiteral("VPBE")});
    EXPECT_EQ(entries[0].gameCodes, QStringList{QStringLiteral("VPBE")});
    EXPECT_EQ(entries[1].game, QStringLiteral("back\\slash")); // a bare word keeps its backslash
    // In a quoted string "\\" becomes one backslash, unlike the bare word above.
    EXPECT_EQ(entries[1].rom, QStringLiteral("a\\b.vb"));
    // A serial in the dashed form "VUE-VABJ-JPN" yields its middle part, VABJ, as the game code.
    EXPECT_EQ(entries[1].gameCodes, QStringList{QStringLiteral("VABJ")});
}

TEST(DatFile, ReadsASoftwareList)
{
    // The sram data area's ROM must not become an entry, and the second software gives its size
    // only on the data area.
    const QByteArray text = R"DAT(<?xml version="1.0"?>
<!DOCTYPE softwarelist SYSTEM "softwarelist.dtd">
<softwarelist name="vboy" description="Nintendo Virtual Boy cartridges">
	<software name="galactic" supported="no">
		<description>Galactic Pinball (Japan, USA)</description>
		<year>1995</year>
		<publisher>Nintendo</publisher>
		<info name="serial" value="VUE-VGPJ-JPN, VUE-VGPJ-USA"/>
		<info name="alt_title" value="ギャラクティック・ピンボール"/>
		<part name="cart" interface="vboy_cart">
			<dataarea name="rom" size="0x100000" width="32">
				<rom name="vue-vgpj-0.u1" size="0x100000" crc="C9710A36" sha1="93a25abf4f86e71a49c1c3a470140bb40cb693d6" />
			</dataarea>
			<dataarea name="sram" size="0x2000" width="8"><rom name="not a rom" size="8192"/></dataarea>
		</part>
	</software>
	<software name="homebrew">
		<description>Homebrew</description>
		<info name="serial" value="VUE ANON"/>
		<part name="cart"><dataarea name="rom" size="524288"><rom name="hb.bin" crc="00000001"/></dataarea></part>
	</software>
</softwarelist>
)DAT";
    QString error;
    const std::optional<DatFile> dat = DatFile::parse(text, &error);
    ASSERT_TRUE(dat) << error.toStdString();
    EXPECT_EQ(dat->format(), DatFile::Format::SoftwareList);
    // A software list's name is taken from the root's description attribute, not its name
    // attribute.
    EXPECT_EQ(dat->name(), QStringLiteral("Nintendo Virtual Boy cartridges"));
    const QList<DatFile::Entry> &entries = dat->entries();
    ASSERT_EQ(entries.size(), 2); // the sram area holds no image
    // The game is the software's name attribute, while description holds the long title.
    EXPECT_EQ(entries[0].game, QStringLiteral("galactic"));
    EXPECT_EQ(entries[0].rom, QStringLiteral("vue-vgpj-0.u1"));
    EXPECT_EQ(entries[0].description, QStringLiteral("Galactic Pinball (Japan, USA)"));
    // Sizes in hex with a 0x prefix are accepted here, unlike in ClrMamePro text.
    EXPECT_EQ(entries[0].size, 0x100000);
    EXPECT_EQ(entries[0].crc32, QByteArray("c9710a36"));
    EXPECT_EQ(entries[0].sha1, QByteArray("93a25abf4f86e71a49c1c3a470140bb40cb693d6"));
    EXPECT_EQ(entries[0].year, QStringLiteral("1995"));
    EXPECT_EQ(entries[0].publisher, QStringLiteral("Nintendo"));
    // The serial info is split at commas and trimmed, giving two serials.
    EXPECT_EQ(entries[0].serials, (QStringList{QStringLiteral("VUE-VGPJ-JPN"), QStringLiteral("VUE-VGPJ-USA")}));
    // Both serials have the middle part VGPJ, and the code is listed once, not twice.
    EXPECT_EQ(entries[0].gameCodes, QStringList{QStringLiteral("VGPJ")});
    // The alt_title info value becomes altTitle, with its non-ASCII text kept as decoded UTF-8.
    EXPECT_EQ(entries[0].altTitle, QStringLiteral("ギャラクティック・ピンボール"));
    // A ROM without a size fills its decimal-sized data area; a serial not in
    // MAME's form names no game code.
    EXPECT_EQ(entries[1].size, 524288);
    // A serial without the dashed form is still kept as a serial, only with no code.
    EXPECT_EQ(entries[1].serials, QStringList{QStringLiteral("VUE ANON")});
    EXPECT_TRUE(entries[1].gameCodes.isEmpty());
}

TEST(DatFile, ReadsMamesVirtualBoyListWhole)
{
    QString error;
    // TAMARO_TEST_DATA is a string macro naming the test data folder, joined at compile time with
    // the file name.
    const std::optional<DatFile> dat = DatFile::read(QStringLiteral(TAMARO_TEST_DATA "/vboy.xml"), &error);
    ASSERT_TRUE(dat) << error.toStdString();
    EXPECT_EQ(dat->format(), DatFile::Format::SoftwareList);
    // Checks that no software of the full list is dropped or duplicated.
    ASSERT_EQ(dat->entries().size(), 32);
    // Returns the first entry with that game name, or nullptr; the loop asserts non-null before
    // dereferencing.
    const auto find = [&dat](const char *game) -> const DatFile::Entry * {
        for (const DatFile::Entry &entry : dat->entries()) {
            if (entry.game == QLatin1String(game))
                return &entry;
        }
        return nullptr;
    };
    // Expected facts for a few titles. Sizes are written as in the file, hex or decimal, and an
    // empty altTitle means the software gives none.
    const struct
    {
        const char *game;
        const char *serial;
        const char *code;
        const char *altTitle;
        qint64 size;
        const char *crc;
    } known[] = {
        {"galactic", "VUE-VGPJ-JPN", "VGPJ", "ギャラクティック・ピンボール", 0x100000, "c9710a36"},
        {"3dtetris", "VUE-VPBE-USA", "VPBE", "", 0x100000, "bb71b522"},
        {"vgolf", "VUE-VVGJ-JPN", "VVGJ", "T&Eヴァーチャルゴルフ", 0x200000, "6ba07915"},
        {"ssquash", "VUE-VSSJ-JPN", "VSSJ", "スペーススカッシュ", 524288, "60895693"},
        {"wariolnd", "VUE-VWCJ-JPN", "VWCJ", "バーチャルボーイ ワリオランド アワゾンの秘宝", 0x200000, "133e9372"},
    };
    for (const auto &k : known) {
        const DatFile::Entry *entry = find(k.game);
        ASSERT_NE(entry, nullptr) << k.game;
        // value(0) yields an empty string when there is no serial, so a missing serial fails the
        // comparison instead of indexing out of range.
        EXPECT_EQ(entry->serials.value(0), QString::fromUtf8(k.serial)) << k.game;
        EXPECT_EQ(entry->gameCodes, QStringList{QString::fromUtf8(k.code)}) << k.game;
        EXPECT_EQ(entry->altTitle, QString::fromUtf8(k.altTitle)) << k.game;
        EXPECT_EQ(entry->size, k.size) << k.game;
        EXPECT_EQ(entry->crc32, QByteArray(k.crc)) << k.game;
        // Forty characters is a SHA-1 written as hex, so each known entry carries a full SHA-1.
        EXPECT_EQ(entry->sha1.size(), 40) << k.game;
    }
    // "galactic" is known non-null here, because the loop above asserted it.
    EXPECT_EQ(find("galactic")->year, QStringLiteral("1995"));
    EXPECT_EQ(find("galactic")->publisher, QStringLiteral("Nintendo"));
    EXPECT_TRUE(find("hyperfgt")->gameCodes.isEmpty()); // "VUE ANON"
}

// One malformed input and the error it must produce, for the parameterised table below.
struct BadDat
{
    const char *name;
    QByteArray text;
    const char *message; // the error, after "line N: ", starts with this
    int line;            // 0: a problem of the whole file, without a line
};

// Lets gtest print a failing parameter by its name rather than dumping text that can run to 200000
// bytes.
void PrintTo(const BadDat &c, std::ostream *os) { *os << c.name; }

class DatFileBadInput : public testing::TestWithParam<BadDat>
{
};

TEST_P(DatFileBadInput, IsOneLineNamingTheLine)
{
    const BadDat &c = GetParam();
    const QString error = parseError(c.text);
    // With a line number the message must read "line N: " followed by the text; with 0 the text
    // stands alone.
    const QString expected = c.line == 0 ? QString::fromUtf8(c.message)
                                         : QStringLiteral("line %1: %2").arg(c.line).arg(QString::fromUtf8(c.message));
    // A prefix match lets the message add detail after it. An empty message then checks only the
    // "line N: " part.
    EXPECT_TRUE(error.startsWith(expected)) << error.toStdString();
    EXPECT_FALSE(error.contains(u'\n'));
    // The limit holds even when the input carries 200000-character values, so offending values
    // must be cut short in the message, as the md5 case shows with "...".
    EXPECT_LT(error.size(), 120) << error.toStdString();
}

// 200000 characters, far past the 4096-character limits on names and values.
const QByteArray Huge(200000, 'A');
// The text in UTF-16 (little-endian), with a byte order mark when bom.
QByteArray utf16(const QString &text, bool bom)
{
    // FF FE is the byte order mark of little-endian UTF-16.
    QByteArray bytes = bom ? QByteArray("\xFF\xFE") : QByteArray();
    for (const QChar c : text)
        bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DatFileBadInput,
    testing::Values(
        BadDat{"empty", "", "the file is empty", 0},
        BadDat{"notAnArchive", "PK\x03\x04 not a DAT at all", "damaged or truncated archive", 0},
        BadDat{"xmlNul", QByteArray("<datafile>\n<game name=\"a\0b\"/></datafile>", 40), "unexpected '\\x00' (a NUL byte)", 2},
        BadDat{"tooManyRoms", "<datafile><game>\n" + QByteArray("<rom/>\n").repeated(DatFile::MaxEntries + 1),
               "more than 1000000 ROM entries", DatFile::MaxEntries + 2},
        BadDat{"tooManyRomsInUtf16", utf16(QStringLiteral("<datafile><game>\n") + QStringLiteral("<rom/>\n").repeated(DatFile::MaxEntries + 1), true),
               "more than 1000000 ROM entries", DatFile::MaxEntries + 2},
        BadDat{"truncated", Sample.left(Sample.indexOf("<machine")), "", 15},
        BadDat{"otherRoot", "<?xml version=\"1.0\"?>\n<html><body/></html>",
               "the root element is \"html\", not \"datafile\" or \"softwarelist\"", 2},
        BadDat{"twoRoots", "<datafile/><datafile/>", "", 1},
        BadDat{"negativeSize", "<datafile><game><rom size=\"-1\"/></game></datafile>",
               "the size \"-1\" is not a number of bytes", 1},
        BadDat{"plusSize", "<datafile><game><rom size=\"+1\"/></game></datafile>", "the size \"+1\"", 1},
        BadDat{"emptySize", "<datafile><game><rom size=\"\"/></game></datafile>", "the size \"\"", 1},
        BadDat{"overflowingSize", "<datafile><game><rom size=\"9223372036854775808\"/></game></datafile>",
               "the size \"9223372036854775808\"", 1},
        BadDat{"longSize", "<datafile><game><rom size=\"000000000000000000001\"/></game></datafile>", "the size",
               1},
        BadDat{"shortCrc", "<datafile>\n<game>\n<rom size=\"1\" crc=\"1234567\"/></game></datafile>",
               "the crc \"1234567\" is not 8 hex digits", 3},
        BadDat{"notHexMd5", "<datafile><game><rom md5=\"g00150983cd24fb0d6963f7d28e17f72\"/></game></datafile>",
               "the md5 \"g00150983cd24fb0d6963f7d...\" is not 32 hex digits", 1},
        BadDat{"spacedSha1", "<datafile><game><rom sha1=\" a9993e364706816aba3e25717850c26c9cd0d89\"/></game></datafile>",
               "the sha1", 1},
        BadDat{"newlineInDigest", "<datafile><game><rom crc=\"1234&#10;678\"/></game></datafile>",
               "the crc \"1234\\n678\"", 1},
        BadDat{"escapeInDigest", "<datafile><game><rom crc=\"\x1b[31m\"/></game></datafile>",
               "unexpected '\\x1b' (a control character XML does not hold)", 1},
        BadDat{"hugeDigest", "<datafile><game><rom sha256=\"" + Huge + "\"/></game></datafile>", "the sha256", 1},
        BadDat{"hugeGameName", "<datafile><game name=\"" + Huge + "\"></game></datafile>",
               "the game name is longer than 4096 characters", 1},
        BadDat{"hugeRomName", "<datafile><game><rom name=\"" + Huge + "\"/></game></datafile>",
               "the ROM name is longer than 4096 characters", 1},
        BadDat{"hugeDatName", "<datafile><header><name>" + Huge + "</name></header></datafile>",
               "the DAT's name is longer than 4096 characters", 1},
        BadDat{"deep", "<datafile>" + QByteArray("<a>").repeated(100000), "elements are nested more than 64 deep",
               1},
        BadDat{"entityBomb",
               "<!DOCTYPE datafile [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
               "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
               "<datafile><game name=\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"/></datafile>",
               "the DTD declares entities, which are never expanded", 1},
        BadDat{"undeclaredEntity", "<datafile><game name=\"&x;\"/></datafile>", "", 1},
        // clrmamepro text
        BadDat{"cmpOnlySpace", " \n\n", "the file holds nothing but white space", 0},
        BadDat{"cmpNul", QByteArray("game (\n name \"a\0b\" )", 20), "unexpected '\\x00' (a NUL byte)", 2},
        BadDat{"cmpEscapeInDigest", "game ( rom ( crc \"\x1b[31m\" ) )", "the crc \"\\x1b[31m\" is not 8 hex digits", 1},
        BadDat{"cmpInUtf16", utf16(QStringLiteral("game ( name \"a\" )"), true), "the text is UTF-16LE; a clrmamepro DAT is read as UTF-8", 1},
        BadDat{"cmpTooManyRoms", "game (\n" + QByteArray("rom ( )\n").repeated(DatFile::MaxEntries + 1) + ")",
               "more than 1000000 ROM entries", DatFile::MaxEntries + 2},
        BadDat{"cmpWordWithoutBlock", "clrmamepro ( name x )\ngame name", "\"game\" does not start a block", 2},
        BadDat{"cmpStrayClose", ")", "\")\" does not start a block", 1},
        BadDat{"cmpUnclosed", "game (\n name \"a\"\n rom ( name b size 1 )\n", "the block opened on line 1 does not end", 4},
        BadDat{"cmpOpenString", "game (\n name \"a )\n)", "a quoted string does not end on its line", 2},
        BadDat{"cmpNamelessBlock", "game ( ( name a ) )", "a block has no name", 1},
        BadDat{"cmpBadSize", "game (\n rom ( size 0x10 )\n)", "the size \"0x10\" is not a number of bytes", 2},
        BadDat{"cmpBadCrc", "game ( rom ( crc \"12 45678\" ) )", "the crc \"12 45678\" is not 8 hex digits", 1},
        BadDat{"cmpNotUtf8", "game (\n name \"\xff\xfe\" )", "the text is not UTF-8", 2},
        BadDat{"cmpHugeName", "game ( name \"" + Huge + "\" )", "a value is longer than 4096 characters", 1},
        BadDat{"cmpHugeWord", "game ( name " + Huge + " )", "a value is longer than 4096 characters", 1},
        BadDat{"cmpDeep", "game ( " + QByteArray("a ( ").repeated(100000), "blocks are nested more than 64 deep", 1},
        // MAME software lists
        BadDat{"listHexSize",
               "<softwarelist>\n<software name=\"a\"><part><dataarea name=\"rom\" size=\"0xZZ\"/></part></software>"
               "</softwarelist>",
               "the size \"0xZZ\" is not a number of bytes", 2},
        BadDat{"listShortSha1",
               "<softwarelist><software name=\"a\"><part><dataarea name=\"rom\">\n<rom name=\"r\" sha1=\"abc\"/>"
               "</dataarea></part></software></softwarelist>",
               "the sha1 \"abc\" is not 40 hex digits", 2},
        BadDat{"listHugeDescription",
               "<softwarelist><software name=\"a\"><description>" + Huge + "</description></software></softwarelist>",
               "the description is longer than 4096 characters", 1},
        BadDat{"listHugeAltTitle",
               "<softwarelist><software name=\"a\"><info name=\"alt_title\" value=\"" + Huge
                   + "\"/></software></softwarelist>",
               "the alternative title is longer than 4096 characters", 1},
        BadDat{"listDeep", "<softwarelist>" + QByteArray("<a>").repeated(100000), "elements are nested more than 64 deep",
               1},
        BadDat{"listEntities", "<!DOCTYPE softwarelist [<!ENTITY a \"b\">]>\n<softwarelist/>",
               "the DTD declares entities", 1},
        BadDat{"listTruncated", "<softwarelist>\n<software name=\"a\">\n<description>A", "", 3},
        BadDat{"listNotUtf8", "<softwarelist>\n<software name=\"\xff\"/></softwarelist>", "", 2}),
    [](const testing::TestParamInfo<BadDat> &info) { return std::string(info.param.name); });

// XML in the encoding its byte order mark or declaration gives, clrmamepro
// text in UTF-8 with or without a byte order mark: each gives the same game.
TEST(DatFile, ReadsEachTextEncodingAUserHas)
{
    // The é is the one non-ASCII character, so each encoding case must decode it to the same code
    // point.
    const QString xml = QStringLiteral("<datafile>\n<game name=\"Caf\u00e9\"><rom name=\"caf\u00e9.vb\" size=\"1024\"/></game>\n</datafile>\n");
    // %1 is filled with each encoding's name to build a matching declaration.
    const QString declared = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n") + xml;
    // The same game in ClrMamePro text, with é written as its two UTF-8 bytes.
    const QByteArray clrMamePro = "game ( name \"Caf\xC3\xA9\" rom ( name \"caf\xC3\xA9.vb\" size 1024 ) )\n";
    QByteArray utf16be;
    // Big-endian UTF-16: the byte order mark comes first, then each code unit is written high byte
    // before low byte.
    for (const QChar c : QString(QChar::ByteOrderMark) + declared.arg(u"UTF-16"))
        utf16be += char(c.unicode() >> 8), utf16be += char(c.unicode() & 0xFF);
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"UTF-8", xml.toUtf8()},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + declared.arg(u"UTF-8").toUtf8()},
        {"Latin-1, declared", declared.arg(u"ISO-8859-1").toLatin1()},
        {"UTF-16 with a byte order mark", utf16(declared.arg(u"UTF-16"), true)},
        {"UTF-16 without one", utf16(declared.arg(u"UTF-16"), false)},
        {"UTF-16, big-endian", utf16be},
        {"clrmamepro", clrMamePro},
        {"clrmamepro with a byte order mark", "\xEF\xBB\xBF" + clrMamePro},
    };
    // Every case must give exactly one entry with the same decoded game and ROM names.
    for (const auto &c : cases) {
        QString error;
        const std::optional<DatFile> dat = DatFile::parse(c.text, &error);
        ASSERT_TRUE(dat) << c.name << ": " << error.toStdString();
        ASSERT_EQ(dat->entries().size(), 1) << c.name;
        EXPECT_EQ(dat->entries()[0].game, QStringLiteral("Caf\u00e9")) << c.name;
        EXPECT_EQ(dat->entries()[0].rom, QStringLiteral("caf\u00e9.vb")) << c.name;
    }
    // Undeclared, the text must be UTF-8.
    EXPECT_EQ(parseError(xml.toLatin1()), QStringLiteral("line 2: the text is not UTF-8"));
}

// A DAT as it is downloaded: zipped alone or beside a readme, in a 7-Zip
// archive or gzipped; an archive with no DAT or two is refused in one line.
TEST(DatFile, ReadsADatInsideAnArchive)
{
    // Sample stored under a .dat name, so the archive reader can pick it out by extension.
    const QList<TestMember> dat{{"Nintendo - Virtual Boy (20240101).dat", Sample}};
    const QList<TestMember> withReadme{{"readme.txt", "Read me first"}, dat[0]};
    // One archive of each kind: a zip with a readme beside the DAT, a SevenZip archive and a gzip.
    for (const QByteArray &archive : {makeArchive(TestArchive::Zip, withReadme), makeArchive(TestArchive::SevenZip, dat),
                                      makeArchive(TestArchive::Gzip, dat)}) {
        // An empty result means the helper could not build the archive, which would otherwise show
        // up as a misleading parse failure.
        ASSERT_FALSE(archive.isEmpty());
        QString error;
        const std::optional<DatFile> read = DatFile::parse(archive, &error);
        ASSERT_TRUE(read) << error.toStdString();
        // The same four entries as parsing Sample directly; the readme is passed over because only
        // .dat or .xml members are candidates.
        EXPECT_EQ(read->entries().size(), 4);
        EXPECT_EQ(read->name(), QStringLiteral("Nintendo - Virtual Boy"));
    }
    EXPECT_EQ(parseError(makeArchive(TestArchive::Zip, {dat[0], {"Other.xml", Sample}})),
              QStringLiteral("the archive holds 2 DAT files (.dat or .xml); extract the one to use"));
    EXPECT_EQ(parseError(makeArchive(TestArchive::Zip, {{"readme.txt", "Read me first"}})),
              QStringLiteral("the archive holds no DAT file (.dat or .xml)"));
    EXPECT_EQ(parseError(makeArchive(TestArchive::Zip, {{"set.dat", "game ( rom ( size x ) )"}})),
              QStringLiteral("line 1: the size \"x\" is not a number of bytes"));
    // The DAT inside is held to the same limit as a file, however small the archive.
    const QByteArray bomb = makeArchive(TestArchive::Zip, {{"bomb.dat", QByteArray(DatFile::MaxFileSize + 1, ' ')}});
    // A run of spaces compresses to well under 1 MiB, so the 64 MiB limit must be checked on the
    // unpacked DAT, not on the archive.
    ASSERT_LT(bomb.size(), 1 << 20);
    EXPECT_EQ(parseError(bomb), QStringLiteral("the DAT in the archive is larger than 64 MiB"));
}

TEST(DatFile, ReadsFromAFileAndFromAnyDevice)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Sample is written to a real file so that read() goes through the path-based checks.
    const QString path = folder.filePath(QStringLiteral("sample.dat"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Sample);
    file.close();

    QString error;
    const std::optional<DatFile> fromFile = DatFile::read(path, &error);
    ASSERT_TRUE(fromFile) << error.toStdString();
    EXPECT_EQ(fromFile->entries().size(), 4);

    // Sample is copied because QBuffer needs a pointer to a non-const byte array.
    QByteArray text = Sample;
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // readFrom takes a device that is already open, with no path and no file-type checks.
    const std::optional<DatFile> fromDevice = DatFile::readFrom(buffer, &error);
    ASSERT_TRUE(fromDevice) << error.toStdString();
    EXPECT_EQ(fromDevice->entries().size(), 4);
}

TEST(DatFile, RefusesWhatIsNotASmallRegularFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("fifo.dat"));
    // A FIFO in the folder; read must refuse it by type without opening it and blocking for a
    // writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = folder.filePath(QStringLiteral("large.dat"));
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives a file one byte over the limit without writing its contents.
    ASSERT_TRUE(file.resize(DatFile::MaxFileSize + 1));
    file.close();

    const struct
    {
        QString path;
        const char *message;
    } cases[] = {
        {folder.filePath(QStringLiteral("missing.dat")), "no such file"},
        {folder.path(), "a folder, not a file"},
        {fifo, "not a regular file"}, // and nothing waits for a writer
        {large, "the file is larger than 64 MiB"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(DatFile::read(c.path, &error)) << c.message;
        // Here the whole message must match, with no line prefix, because these are problems of
        // the path, not of the text.
        EXPECT_EQ(error, QString::fromUtf8(c.message));
    }

    // A device that goes on past the limit is cut off there.
    QByteArray text = "<datafile>" + QByteArray(DatFile::MaxFileSize, ' ') + "</datafile>";
    // The buffer is MaxFileSize plus the 21 bytes of the two tags, so reading stops at the limit
    // and fails, even though the whole text would be well-formed XML.
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QString error;
    EXPECT_FALSE(DatFile::readFrom(buffer, &error));
    EXPECT_EQ(error, QStringLiteral("the file is larger than 64 MiB"));
}

// A fixdat replaces a regular file or makes a new one, through a temporary
// file; what is not a regular file is named and left as it is.
TEST(FixDat, WritesOnlyOverARegularFileOrWhereThereIsNone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("fifo.dat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString old = folder.filePath(QStringLiteral("old.dat"));
    QFile oldFile(old);
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
    oldFile.write("old");
    oldFile.close();
    // A minimal entry: forty '0' characters form a SHA-1 of valid length, so the written DAT
    // parses back.
    DatFile::Entry entry;
    entry.game = QStringLiteral("Game");
    entry.rom = QStringLiteral("Game.vb");
    entry.size = 1024;
    entry.sha1 = QByteArray(40, '0');
    const QList<const DatFile::Entry *> entries{&entry};

    const struct
    {
        QString path;
        // Also the exact error expected from FixDat::write.
        const char *problem; // empty: written
    } cases[] = {
        {fifo, "it is a FIFO, not a regular file"},
        {folder.path(), "it is a folder"},
        {folder.filePath(QStringLiteral("none/missing.dat")), "no such folder"},
        {old, ""},
        {folder.filePath(QStringLiteral("new.dat")), ""},
    };
    for (const auto &c : cases) {
        QString error;
        // !*c.problem is true exactly for the empty message, so write must succeed just where no
        // problem is listed.
        EXPECT_EQ(FixDat::write(c.path, QStringLiteral("Set"), entries, &error), !*c.problem) << c.problem;
        EXPECT_EQ(error, QString::fromUtf8(c.problem));
        if (!*c.problem) {
            // Reading the written file back checks that it is a DAT that DatFile itself accepts.
            const std::optional<DatFile> written = DatFile::read(c.path, &error);
            ASSERT_TRUE(written) << error.toStdString();
            ASSERT_EQ(written->entries().size(), 1);
            EXPECT_EQ(written->entries()[0].rom, QStringLiteral("Game.vb"));
        }
    }
    // After all the cases, the FIFO must still be a FIFO, not replaced by a regular file.
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // Exactly these three names: no temporary file is left behind, and no "none" folder was
    // created for the missing one. QDir::System makes the FIFO appear in the listing.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
              (QStringList{QStringLiteral("fifo.dat"), QStringLiteral("new.dat"), QStringLiteral("old.dat")}));
}
