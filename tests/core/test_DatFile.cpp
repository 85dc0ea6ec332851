#include "DatFile.h"
#include "RomDigests.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QByteArray Sample = R"DAT(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
	<header>
		<name>Nintendo - Virtual Boy</name>
		<version>20240101</version>
	</header>
	<game name="Sample Game (Japan)">
		<description>Sample Game (Japan)</description>
		<rom name="Sample Game (Japan).vb" size="1048576" crc="0012D20A" md5="900150983CD24FB0D6963F7D28E17F72" sha1="a9993e364706816aba3e25717850c26c9cd0d89d"/>
		<rom name="Sample Game (Japan) (Alt).vb" size="1048576" sha256="ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"/>
	</game>
	<machine name="Other &amp; Game">
		<rom name="other.vb" size="2097152" crc="352441c2"/>
		<rom name="nodump.vb" size="2097152"/>
	</machine>
	<game name="Not a rom"><disk name="d" sha1="a9993e364706816aba3e25717850c26c9cd0d89d"/></game>
</datafile>
)DAT";

RomDigests digests(const char *crc, const char *md5, const char *sha1, const char *sha256)
{
    return {crc, md5, sha1, sha256};
}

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
    const std::optional<DatFile> dat = DatFile::parse(Sample, &error);
    ASSERT_TRUE(dat) << error.toStdString();
    EXPECT_EQ(dat->name(), QStringLiteral("Nintendo - Virtual Boy"));
    const QList<DatFile::Entry> &entries = dat->entries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].game, QStringLiteral("Sample Game (Japan)"));
    EXPECT_EQ(entries[0].rom, QStringLiteral("Sample Game (Japan).vb"));
    EXPECT_EQ(entries[0].size, 1048576);
    EXPECT_EQ(entries[0].crc32, QByteArray("0012d20a"));
    EXPECT_EQ(entries[0].md5, QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(entries[0].sha256, QByteArray());
    EXPECT_EQ(entries[1].sha256, QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(entries[2].game, QStringLiteral("Other & Game"));
    EXPECT_EQ(entries[3].crc32, QByteArray());
}

TEST(DatFile, FindsTheEntryWhoseSizeAndSharedDigestsMatch)
{
    const std::optional<DatFile> dat = DatFile::parse(Sample, nullptr);
    ASSERT_TRUE(dat);
    const QList<DatFile::Entry> &entries = dat->entries();
    const char *abcSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

    // Every digest on both sides equal.
    EXPECT_EQ(dat->find(1048576, digests("0012d20a", "900150983cd24fb0d6963f7d28e17f72",
                                         "a9993e364706816aba3e25717850c26c9cd0d89d", abcSha256)),
              &entries[0]);
    // One differing digest rules the first entry out; the second shares only SHA-256.
    EXPECT_EQ(dat->find(1048576, digests("0012d20b", "900150983cd24fb0d6963f7d28e17f72",
                                         "a9993e364706816aba3e25717850c26c9cd0d89d", abcSha256)),
              &entries[1]);
    // Upper-case digests given compare equal.
    EXPECT_EQ(dat->find(2097152, digests("352441C2", "", "", "")), &entries[2]);
    // Same digests, other size.
    EXPECT_EQ(dat->find(2097153, digests("352441c2", "", "", "")), nullptr);
    // The entry without digests matches nothing, and neither do digests that compare with none.
    EXPECT_EQ(dat->find(2097152, digests("00000000", "", "", "")), nullptr);
    EXPECT_EQ(dat->find(2097152, RomDigests()), nullptr);
}

struct BadDat
{
    const char *name;
    QByteArray text;
    const char *message; // the error, after "line N: ", starts with this
    int line;
};

void PrintTo(const BadDat &c, std::ostream *os) { *os << c.name; }

class DatFileBadInput : public testing::TestWithParam<BadDat>
{
};

TEST_P(DatFileBadInput, IsOneLineNamingTheLine)
{
    const BadDat &c = GetParam();
    const QString error = parseError(c.text);
    EXPECT_TRUE(error.startsWith(QStringLiteral("line %1: %2").arg(c.line).arg(QString::fromUtf8(c.message))))
        << error.toStdString();
    EXPECT_FALSE(error.contains(u'\n'));
    EXPECT_LT(error.size(), 120) << error.toStdString();
}

const QByteArray Huge(200000, 'A');

INSTANTIATE_TEST_SUITE_P(
    Table, DatFileBadInput,
    testing::Values(
        BadDat{"empty", "", "", 1}, BadDat{"notXml", "PK\x03\x04 not a DAT at all", "", 1},
        BadDat{"truncated", Sample.left(Sample.indexOf("<machine")), "", 13},
        BadDat{"otherRoot", "<?xml version=\"1.0\"?>\n<html><body/></html>",
               "the root element is \"html\", not \"datafile\"", 2},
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
               "the crc \"1234?678\"", 1},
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
               "", 1}),
    [](const testing::TestParamInfo<BadDat> &info) { return std::string(info.param.name); });

TEST(DatFile, ReadsFromAFileAndFromAnyDevice)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("sample.dat"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Sample);
    file.close();

    QString error;
    const std::optional<DatFile> fromFile = DatFile::read(path, &error);
    ASSERT_TRUE(fromFile) << error.toStdString();
    EXPECT_EQ(fromFile->entries().size(), 4);

    QByteArray text = Sample;
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const std::optional<DatFile> fromDevice = DatFile::readFrom(buffer, &error);
    ASSERT_TRUE(fromDevice) << error.toStdString();
    EXPECT_EQ(fromDevice->entries().size(), 4);
}

TEST(DatFile, RefusesWhatIsNotASmallRegularFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fifo = folder.filePath(QStringLiteral("fifo.dat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = folder.filePath(QStringLiteral("large.dat"));
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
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
        EXPECT_EQ(error, QString::fromUtf8(c.message));
    }

    // A device that goes on past the limit is cut off there.
    QByteArray text = "<datafile>" + QByteArray(DatFile::MaxFileSize, ' ') + "</datafile>";
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QString error;
    EXPECT_FALSE(DatFile::readFrom(buffer, &error));
    EXPECT_EQ(error, QStringLiteral("the file is larger than 64 MiB"));
}
