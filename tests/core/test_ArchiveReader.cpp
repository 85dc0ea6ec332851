#include "ArchiveReader.h"
#include "ArchiveTestSupport.h"
#include "LibArchive.h"
#include "RomImage.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

struct Read
{
    bool opened = false;
    QString openProblem;
    QList<ArchiveReader::Member> members;
};

Read readAll(const QByteArray &data, ArchiveReader::Kind kind, const QByteArray &gzipName = "game.vb",
             std::function<bool(QByteArrayView)> filter = {})
{
    Read read;
    ArchiveReader reader;
    if (filter)
        reader.setFilter(std::move(filter));
    read.opened = reader.openMemory(data, kind, gzipName, &read.openProblem);
    while (std::optional<ArchiveReader::Member> member = reader.next())
        read.members.append(*member);
    return read;
}

// Every problem is one line.
void expectOneLine(const Read &read)
{
    EXPECT_FALSE(read.openProblem.contains(u'\n'));
    for (const ArchiveReader::Member &member : read.members)
        EXPECT_FALSE(member.problem.contains(u'\n')) << member.problem.toStdString();
}

} // namespace

// Both formats give each regular member as stored: names as bytes (a line
// break, bytes that are not UTF-8, a folder part), contents whole.
TEST(ArchiveReader, GivesEveryMemberOfZipAnd7zWithItsNameAsStored)
{
    const QList<TestMember> members{
        {"a.vb", makeTestImage(1024, "A")},
        {"dir/b.vb", makeTestImage(2048, "B")},
        {"new\nline.vb", makeTestImage(1024, "C")},
        {"\xFF\xFE.vb", makeTestImage(1024, "D")},
        {"readme.txt", "not an image"},
    };
    for (const TestArchive kind : {TestArchive::Zip, TestArchive::SevenZip}) {
        QList<TestMember> stored = members;
        if (kind == TestArchive::SevenZip)
            stored.removeAt(3); // 7-Zip keeps names in UTF-16: bytes that are not UTF-8 have no form there
        const QByteArray archive = makeArchive(kind, stored);
        ASSERT_FALSE(archive.isEmpty());
        const Read read = readAll(archive, ArchiveReader::Kind::Zip);
        ASSERT_TRUE(read.opened) << read.openProblem.toStdString();
        ASSERT_EQ(read.members.size(), stored.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(read.members[i].name, stored[i].name);
            EXPECT_EQ(read.members[i].bytes, stored[i].bytes);
            EXPECT_TRUE(read.members[i].problem.isEmpty()) << read.members[i].problem.toStdString();
        }
    }
}

// Names stored as UTF-8 (a ZIP's UTF-8 flag, 7-Zip's UTF-16) come as their
// UTF-8 bytes in a locale that holds only ASCII, as under LC_ALL=C; a ZIP
// name without the flag comes as its bytes.
TEST(ArchiveReader, NamesAreTheArchivesBytesWhateverTheLocale)
{
    const QByteArray image = makeTestImage(1024, "CAFE");
    for (const TestArchive kind : {TestArchive::Zip, TestArchive::SevenZip}) {
        QByteArray archive;
        {
            const TestLocale utf8("C.UTF-8");
            ASSERT_TRUE(utf8.ok());
            archive = makeArchive(kind, {{"caf\xC3\xA9.vb", image}, {"\xE3\x83\x9E\xE3\x83\xAA\xE3\x82\xAA.vb", image}});
        }
        ASSERT_FALSE(archive.isEmpty());
        if (kind == TestArchive::Zip) {
            ASSERT_TRUE(archive.at(7) & 0x08) << "the ZIP's UTF-8 flag";
        }
        const TestLocale ascii("C");
        ASSERT_TRUE(ascii.ok());
        const Read read = readAll(archive, ArchiveReader::Kind::Zip);
        ASSERT_EQ(read.members.size(), 2);
        EXPECT_EQ(read.members[0].name, QByteArray("caf\xC3\xA9.vb"));
        EXPECT_EQ(read.members[1].name, QByteArray("\xE3\x83\x9E\xE3\x83\xAA\xE3\x82\xAA.vb"));
        EXPECT_EQ(read.members[0].bytes, image);
    }
    QByteArray latin1;
    {
        const TestLocale ascii("C");
        latin1 = makeArchive(TestArchive::Zip, {{"caf\xE9.vb", image}});
    }
    const TestLocale utf8("C.UTF-8");
    const Read read = readAll(latin1, ArchiveReader::Kind::Zip);
    ASSERT_EQ(read.members.size(), 1);
    EXPECT_EQ(read.members[0].name, QByteArray("caf\xE9.vb"));
}

TEST(ArchiveReader, AGzipFileIsOneMemberNamedAfterIt)
{
    const QByteArray image = makeTestImage(4096, "GZ");
    const Read read = readAll(makeArchive(TestArchive::Gzip, {{"x", image}}), ArchiveReader::Kind::Gzip, "game.vb");
    ASSERT_TRUE(read.opened);
    ASSERT_EQ(read.members.size(), 1);
    EXPECT_EQ(read.members[0].name, QByteArray("game.vb"));
    EXPECT_EQ(read.members[0].bytes, image);

    // A .gz that is no gzip stream is not read as plain bytes.
    const Read plain = readAll(image, ArchiveReader::Kind::Gzip);
    EXPECT_FALSE(plain.opened);
    EXPECT_EQ(plain.openProblem, QStringLiteral("not a gzip file"));
}

// Members are inflated up to the largest image and no further, however small
// the archive; in a ZIP, what is refused leaves the members after it readable.
TEST(ArchiveReader, RefusesMembersLargerThanTheLargestImageAndNestedArchives)
{
    const QByteArray largest = makeTestImage(RomImage::ReadCapacity, "LARGEST", '\0');
    const QList<TestMember> members{
        {"bomb.vb", QByteArray(RomImage::ReadCapacity + 1, '\0')},
        {"inner.zip", makeArchive(TestArchive::Zip, {{"a.vb", makeTestImage(1024, "A")}})},
        {"largest.vb", largest},
        {"after.vb", makeTestImage(1024, "AFTER")},
    };
    for (const TestArchive kind : {TestArchive::Zip, TestArchive::SevenZip}) {
        const QByteArray archive = makeArchive(kind, members);
        ASSERT_LT(archive.size(), 1 << 20); // the bomb: a few kilobytes inflating past 16 MiB
        const Read read = readAll(archive, ArchiveReader::Kind::Zip);
        expectOneLine(read);
        ASSERT_FALSE(read.members.isEmpty());
        EXPECT_EQ(read.members[0].status, QStringLiteral("MemberTooLarge"));
        EXPECT_TRUE(read.members[0].bytes.isEmpty());
        // Members the filter passes over are given by name alone, unread;
        // in a 7-Zip archive passing over the bomb would inflate it, so it is
        // refused all the same.
        const Read filtered = readAll(archive, ArchiveReader::Kind::Zip, {},
                                      [](QByteArrayView name) { return name == "after.vb"; });
        ASSERT_FALSE(filtered.members.isEmpty());
        if (kind == TestArchive::SevenZip) {
            // Passing over the bomb would inflate it: the archive ends there.
            EXPECT_EQ(read.members.size(), 1);
            EXPECT_TRUE(read.members[0].problem.endsWith(QStringLiteral("; the rest of the 7-Zip archive is not read")));
            ASSERT_EQ(filtered.members.size(), 1);
            EXPECT_EQ(filtered.members[0].status, QStringLiteral("MemberTooLarge"));
            continue;
        }
        ASSERT_EQ(filtered.members.size(), 4);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(filtered.members[i].passedOver);
            EXPECT_TRUE(filtered.members[i].bytes.isEmpty() && filtered.members[i].problem.isEmpty());
        }
        EXPECT_EQ(filtered.members[2].name, QByteArray("largest.vb"));
        EXPECT_EQ(filtered.members[3].bytes, members[3].bytes);
        ASSERT_EQ(read.members.size(), 4);
        EXPECT_EQ(read.members[1].status, QStringLiteral("NestedArchive"));
        EXPECT_TRUE(read.members[1].bytes.isEmpty());
        EXPECT_EQ(read.members[2].bytes, largest);
        EXPECT_EQ(read.members[3].bytes, members[3].bytes);
    }

    // A gzip bomb: the bytes are counted as they come, the stream has no header to trust.
    const Read gzip = readAll(makeArchive(TestArchive::Gzip, {{"x", QByteArray(RomImage::ReadCapacity + 4096, '\0')}}),
                              ArchiveReader::Kind::Gzip);
    ASSERT_EQ(gzip.members.size(), 1);
    EXPECT_EQ(gzip.members[0].status, QStringLiteral("MemberTooLarge"));
}

// A ZIP whose headers claim a small member that inflates past the limit.
TEST(ArchiveReader, CountsTheBytesAndNeverTrustsTheHeadersSize)
{
    QByteArray archive = makeArchive(TestArchive::Zip, {{"liar.vb", QByteArray(RomImage::ReadCapacity + 1024, '\0')}});
    ASSERT_FALSE(archive.isEmpty());
    // The size fields: local header offset 22, central directory entry offset 24.
    const auto patch = [&archive](qsizetype at) { archive.replace(at, 4, QByteArray("\x00\x04\x00\x00", 4)); };
    ASSERT_TRUE(archive.startsWith("PK\x03\x04"));
    patch(22);
    const qsizetype central = archive.indexOf("PK\x01\x02");
    ASSERT_GT(central, 0);
    patch(central + 24);
    const Read read = readAll(archive, ArchiveReader::Kind::Zip);
    expectOneLine(read);
    ASSERT_EQ(read.members.size(), 1);
    // Either refused as too large, or given only as far as its header claims:
    // never more than the largest image in memory.
    EXPECT_LE(read.members[0].bytes.size(), RomImage::ReadCapacity);
    EXPECT_FALSE(read.members[0].problem.isEmpty() && read.members[0].bytes.size() != 1024);
}

TEST(ArchiveReader, DamagedTruncatedAndEncryptedArchivesGiveOneLine)
{
    const QByteArray image = makeTestImage(65536, "GAME", '\x33');
    // Data that does not compress, so the cut falls inside the member's data.
    QByteArray noise(65536, '\0');
    std::mt19937 random(17);
    for (char &byte : noise)
        byte = char(random());
    const QByteArray zip = makeArchive(TestArchive::Zip, {{"a.vb", image}, {"b.vb", noise}});

    const Read truncated = readAll(zip.left(zip.size() - 20000), ArchiveReader::Kind::Zip);
    expectOneLine(truncated);
    ASSERT_TRUE(truncated.opened) << truncated.openProblem.toStdString();
    ASSERT_FALSE(truncated.members.isEmpty());
    EXPECT_EQ(truncated.members.first().bytes, image);
    EXPECT_EQ(truncated.members.last().status, QStringLiteral("ArchiveDamaged"));

    const Read garbage = readAll(QByteArray(4096, 'x'), ArchiveReader::Kind::Zip);
    EXPECT_FALSE(garbage.opened);
    expectOneLine(garbage);

    // A 7-Zip archive whose list of members is encrypted too (7z a -p -mhe=on).
    QFile hiddenNames(QStringLiteral(TAMARO_TEST_DATA "/encrypted-names.7z"));
    ASSERT_TRUE(hiddenNames.open(QIODevice::ReadOnly));
    const Read hidden = readAll(hiddenNames.readAll(), ArchiveReader::Kind::Zip);
    expectOneLine(hidden);
    ASSERT_EQ(hidden.members.size(), 1);
    EXPECT_EQ(hidden.members[0].status, QStringLiteral("ArchiveEncrypted")) << hidden.members[0].problem.toStdString();

    const QByteArray encrypted = makeArchive(TestArchive::EncryptedZip, {{"a.vb", image}, {"b.vb", noise}});
    if (encrypted.isEmpty())
        GTEST_SKIP() << "libarchive cannot write an encrypted ZIP here";
    const Read locked = readAll(encrypted, ArchiveReader::Kind::Zip);
    expectOneLine(locked);
    ASSERT_EQ(locked.members.size(), 2);
    for (const ArchiveReader::Member &member : locked.members) {
        EXPECT_EQ(member.status, QStringLiteral("ArchiveEncrypted"));
        EXPECT_TRUE(member.bytes.isEmpty());
    }
}

// Thousands of members come one at a time, each whole.
TEST(ArchiveReader, ThousandsOfMembers)
{
    QList<TestMember> members;
    for (int i = 0; i < 3000; ++i)
        members.append({QByteArray::number(i).rightJustified(4, '0') + ".vb", makeTestImage(1024, QByteArray::number(i))});
    const QByteArray archive = makeArchive(TestArchive::Zip, members);
    ArchiveReader reader;
    QString problem;
    ASSERT_TRUE(reader.openMemory(archive, ArchiveReader::Kind::Zip, {}, &problem));
    int count = 0;
    while (std::optional<ArchiveReader::Member> member = reader.next()) {
        ASSERT_LT(count, members.size());
        EXPECT_EQ(member->name, members[count].name);
        EXPECT_EQ(member->bytes, members[count].bytes);
        ++count;
    }
    EXPECT_EQ(count, members.size());
}

TEST(ArchiveReader, ArchivesAreKnownByTheirFileNames)
{
    EXPECT_EQ(ArchiveReader::kindOf("set/Game.ZIP"), ArchiveReader::Kind::Zip);
    EXPECT_EQ(ArchiveReader::kindOf("game.7z"), ArchiveReader::Kind::Zip);
    EXPECT_EQ(ArchiveReader::kindOf("game.vb.gz"), ArchiveReader::Kind::Gzip);
    EXPECT_FALSE(ArchiveReader::kindOf("game.vb"));
    EXPECT_FALSE(ArchiveReader::kindOf("zip"));
    EXPECT_TRUE(ArchiveReader::isNestedArchive("inner.tar"));
}

// Where libarchive cannot be loaded, no archive opens: the one line says why,
// and no member follows.
TEST(ArchiveReader, WithoutLibarchiveEveryOpenFailsWithItsLine)
{
    const LibArchive missing("libarchive-missing.so.13");
    ASSERT_TRUE(missing.problem().startsWith(QStringLiteral("archives cannot be read: libarchive-missing.so.13")))
        << missing.problem().toStdString();
    const QByteArray archive = makeArchive(TestArchive::Zip, {{"a.vb", makeTestImage(1024, "A")}});
    ArchiveReader reader(missing);
    QString problem;
    EXPECT_FALSE(reader.openMemory(archive, ArchiveReader::Kind::Zip, {}, &problem));
    EXPECT_EQ(problem, missing.problem());
    EXPECT_FALSE(reader.next());
    problem.clear();
    EXPECT_FALSE(reader.openFile("/nonexistent/a.zip", ArchiveReader::Kind::Zip, &problem));
    EXPECT_EQ(problem, missing.problem());
    EXPECT_FALSE(reader.next());
}
