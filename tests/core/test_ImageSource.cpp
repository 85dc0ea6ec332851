#include "ArchiveTestSupport.h"
#include "FileCount.h"
#include "ImageReader.h"
#include "ImageSource.h"
#include "NonImageFiles.h"
#include "RomImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ImageSourceTest : public ::testing::Test
{
protected:
    // Qt lists no name that is not UTF-8, so cannot remove such files itself.
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(root().toStdString(), error);
    }

    QByteArray root() const { return QFile::encodeName(dir.path()); }
    // Writes bytes to the file at root/name (a raw name; folders are made).
    QByteArray write(const QByteArray &name, const QByteArray &bytes)
    {
        const QByteArray path = root() + '/' + name;
        const qsizetype slash = path.lastIndexOf('/');
        QDir().mkpath(QFile::decodeName(path.left(slash)));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << path.constData();
        EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
        return path;
    }

    // Every item as "name: status" lines, the bytes checked against expected.
    static QList<ImageSource::Item> readAll(const QByteArrayList &paths)
    {
        QList<ImageSource::Item> items;
        ImageSource source(paths);
        while (std::optional<ImageSource::Item> item = source.next())
            items.append(*item);
        return items;
    }

    QTemporaryDir dir;
};

QByteArrayList fileNames(const QList<ImageSource::Item> &items)
{
    QByteArrayList names;
    for (const ImageSource::Item &item : items)
        names.append(item.fileName);
    return names;
}

} // namespace

// A folder is walked in byte order, into subfolders at their place; archives in
// it give their members; hidden entries and links to folders are skipped, so a
// link back to the folder cannot make the walk go round.
TEST_F(ImageSourceTest, WalksAFolderSortedWithArchivesAndWithoutHiddenFilesOrFolderLinks)
{
    const QByteArray a = makeTestImage(1024, "A");
    write("b.vb", a);
    write("a/z.vb", a);
    write("a/\xFF\xFE name.vb", a); // not UTF-8
    write("c.zip", makeArchive(TestArchive::Zip, {{"one.vb", a}, {"two.vb", a}}));
    write(".hidden.vb", a);
    write(".cache/x.vb", a);
    ASSERT_EQ(::symlink(".", (root() + "/loop").constData()), 0);
    ASSERT_EQ(::symlink("b.vb", (root() + "/link.vb").constData()), 0);
    ASSERT_EQ(::symlink("self", (root() + "/self").constData()), 0);

    const QList<ImageSource::Item> items = readAll({root()});
    const QByteArray r = root() + '/';
    EXPECT_EQ(fileNames(items), QByteArrayList({r + "a/z.vb", r + "a/\xFF\xFE name.vb", r + "b.vb", r + "c.zip#one.vb",
                                                r + "c.zip#two.vb", r + "link.vb", r + "self"}));
    for (const ImageSource::Item &item : items.first(items.size() - 1)) {
        EXPECT_TRUE(item.ok()) << item.fileName.constData();
        EXPECT_EQ(item.bytes, a);
    }
    EXPECT_EQ(items[3].archive, r + "c.zip");
    EXPECT_EQ(items[3].member, QByteArray("one.vb"));
    EXPECT_FALSE(items.last().ok()); // the link that points at itself fails to read, and nothing hangs

    // Named on its own, a hidden file is read.
    EXPECT_TRUE(readAll({r + ".hidden.vb"}).first().ok());
}

// Files whose names say they are not images (a readme, a cover, the set's
// DAT, a checksum list, a patch) are passed over in folders and archives, by
// one thread or several, and counted; named on their own they are read;
// MAME's ROM names and names without an extension stay images.
TEST_F(ImageSourceTest, FilesPlainlyNotImagesArePassedOverInFoldersAndArchivesAndCounted)
{
    const QByteArray a = makeTestImage(1024, "A");
    for (const QByteArray name : {"game.vb", "mame.bin", "ic1.u1", "noext", "folder.txt/inside.vb"})
        write(name, a);
    for (const QByteArray name : {"readme.txt", "cover.JPG", "set.dat", "set.sfv", "fix.ips", "notes.md", "sub/list.xml"})
        write(name, "not an image");
    const QByteArray zip = write("bundle.zip", makeArchive(TestArchive::Zip, {{"readme.txt", "read me"},
                                                                              {"game.vb", a},
                                                                              {"box.png", "PNG"}}));
    const QByteArray r = root() + '/';
    const QByteArrayList images{zip + "#game.vb", r + "folder.txt/inside.vb", r + "game.vb",
                                r + "ic1.u1",     r + "mame.bin",             r + "noext"};

    ImageSource source({root()});
    QList<ImageSource::Item> items;
    while (std::optional<ImageSource::Item> item = source.next())
        items.append(*item);
    EXPECT_EQ(fileNames(items), images);
    EXPECT_EQ(source.skipped(), 9);

    for (int threads : {1, 3}) {
        ImageReader parallel({root()}, ImageReader::Work(), ImageReader::Options(threads));
        QByteArrayList names;
        while (std::optional<ImageReader::Entry> entry = parallel.next())
            names.append(entry->item.fileName);
        EXPECT_EQ(names, images);
        EXPECT_EQ(parallel.skipped(), 9) << threads << " threads";
    }

    ImageSource named({r + "readme.txt", zip + "#readme.txt"});
    QList<ImageSource::Item> read;
    while (std::optional<ImageSource::Item> item = named.next())
        read.append(*item);
    EXPECT_EQ(fileNames(read), QByteArrayList({r + "readme.txt", zip + "#readme.txt"}));
    EXPECT_EQ(read[1].problemStatus, QStringLiteral("LoadTooSmall")); // read, and too small for an image
    EXPECT_EQ(named.skipped(), 0);

    EXPECT_TRUE(NonImageFiles::matches("set/Read Me.TXT"));
    EXPECT_FALSE(NonImageFiles::matches("set.txt/game.vb"));
    EXPECT_FALSE(NonImageFiles::matches(".txt")); // a hidden file's whole name
    EXPECT_FALSE(NonImageFiles::matches("game.txt.vb"));
}

// Read by several threads, a collection gives the same items in the same order,
// each with its work's result, and the work may take the bytes; stopping
// half-way leaves no worker waiting.
TEST_F(ImageSourceTest, ParallelReadingGivesTheSameItemsInOrder)
{
    for (int i = 0; i < 30; ++i)
        write(QByteArray("loose/") + QByteArray::number(i) + ".vb", makeTestImage(1024 + 4 * i, "L"));
    for (int a = 0; a < 4; ++a) {
        QList<TestMember> members;
        for (int m = 0; m < 12; ++m)
            members.append({QByteArray::number(m) + ".vb", makeTestImage(2048 + 4 * m, "M")});
        write("loose/z" + QByteArray::number(a) + ".zip", makeArchive(TestArchive::Zip, members));
    }
    write("loose/damaged.7z", QByteArray("7z\xBC\xAF\x27\x1C", 6) + QByteArray(100, 'x'));
    write("loose/tiny.vb", "tiny");
    const QByteArray r = root() + '/';
    const QByteArrayList paths{r + "loose", r + "missing.vb", r + "loose/z1.zip#3.vb", r + "loose/z2.zip"};

    QList<ImageSource::Item> expected;
    QList<qsizetype> expectedIndex, expectedNumber;
    ImageSource plain(paths);
    while (std::optional<ImageSource::Item> item = plain.next()) {
        expected.append(*item);
        expectedIndex.append(plain.pathIndex());
        expectedNumber.append(plain.fileNumber());
    }
    ASSERT_EQ(expected.size(), 30 + 4 * 12 + 2 + 1 + 1 + 12);
    // Files, not items: an archive is one file however many members it has.
    EXPECT_EQ(expectedNumber.first(), 1);
    EXPECT_EQ(expectedNumber.last(), 30 + 4 + 2 + 1 + 1 + 1);
    // Counted apart (standard input as one file, never read), to the same number.
    EXPECT_EQ(FileCount(paths).waitForTotal(), expectedNumber.last());
    EXPECT_EQ(FileCount(QByteArrayList{"-"} + paths).waitForTotal(), expectedNumber.last() + 1);

    const ImageReader::Work size = [](ImageReader::Entry &entry) {
        entry.result = entry.item.ok() ? std::move(entry.item.bytes).size() : qsizetype(0);
    };
    for (int threads : {1, 3}) {
        ImageReader parallel(paths, size, ImageReader::Options(threads));
        qsizetype i = 0;
        while (std::optional<ImageReader::Entry> entry = parallel.next()) {
            ASSERT_LT(i, expected.size());
            EXPECT_EQ(entry->item.fileName, expected[i].fileName);
            EXPECT_EQ(entry->item.status, expected[i].status);
            EXPECT_EQ(entry->item.problem, expected[i].problem);
            EXPECT_EQ(std::any_cast<qsizetype>(entry->result), expected[i].bytes.size()) << expected[i].fileName.constData();
            EXPECT_EQ(entry->pathIndex, expectedIndex[i]);
            EXPECT_EQ(entry->fileNumber, expectedNumber[i]);
            ++i;
        }
        EXPECT_EQ(i, expected.size()) << threads << " threads";
    }

    ImageReader stopped(paths, size, ImageReader::Options(2));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(stopped.next());
}

// A subfolder that cannot be listed is one problem; the walk goes on.
TEST_F(ImageSourceTest, AnUnreadableSubfolderIsReportedOnceAndSkipped)
{
    write("a.vb", makeTestImage(1024, "A"));
    write("locked/x.vb", makeTestImage(1024, "X"));
    write("z.vb", makeTestImage(1024, "Z"));
    ASSERT_EQ(::chmod((root() + "/locked").constData(), 0), 0);
    ::chmod(root().constData(), 0755);

    // Root reads every folder: the walk then runs as "nobody" in a child.
    const auto walk = [this]() -> int {
        const QList<ImageSource::Item> items = readAll({root()});
        if (items.size() != 3 || !items[0].ok() || !items[2].ok())
            return 1;
        const ImageSource::Item &locked = items[1];
        if (locked.fileName != root() + "/locked" || locked.problemStatus != QStringLiteral("FolderUnreadable")
            || locked.problem != QStringLiteral("cannot list the folder: Permission denied"))
            return 2;
        return 0;
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(walk(), 0);
        ::chmod((root() + "/locked").constData(), 0755);
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(250);
        ::_exit(::access(root().constData(), R_OK | X_OK) == 0 ? walk() : 251);
    }
    int status = 0;
    const pid_t waited = ::waitpid(child, &status, 0);
    ::chmod((root() + "/locked").constData(), 0755); // so the folder can be removed
    ASSERT_EQ(waited, child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 251)
        GTEST_SKIP() << "the test folder is out of reach of the user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Loose files are read by the core up to 16 MiB, whatever their reserved
// bytes; each failure has the library's status or one line of its own.
TEST_F(ImageSourceTest, ReadsLooseFilesUpToSixteenMebibytesWhateverTheirHeaderHolds)
{
    QByteArray refused = makeTestImage(1024, "R");
    refused[tamaro_test::headerOffset(1024) + 21] = 1; // the library will not load this one
    const QByteArray largest = makeTestImage(RomImage::ReadCapacity, "BIG");
    const struct
    {
        QByteArray name;
        QByteArray bytes;
        TamaroLoadStatus status;
        const char *problemStatus;
    } cases[] = {
        {"refused.vb", refused, LoadOk, ""},
        {"largest.vb", largest, LoadOk, ""},
        {"over.vb", largest + 'x', LoadReadFailed, "TooLarge"},
        {"empty.vb", {}, LoadEmpty, ""},
        {"short.vb", QByteArray(544, 'x'), LoadTooSmall, ""},
        {"smallest.vb", makeTestImage(545, "S"), LoadOk, ""},
    };
    for (const auto &c : cases) {
        const ImageSource::Item item = ImageSource::readFile(write(c.name, c.bytes));
        EXPECT_EQ(item.status, c.status) << c.name.constData();
        EXPECT_EQ(item.problemStatus, QLatin1String(c.problemStatus)) << c.name.constData();
        EXPECT_FALSE(item.problem.contains(u'\n'));
        EXPECT_EQ(item.bytes, c.status == LoadOk ? c.bytes : QByteArray()) << c.name.constData();
    }
    EXPECT_EQ(ImageSource::readFile(root() + "/missing.vb").status, LoadEmpty);
    EXPECT_EQ(ImageSource::readFile(root() + "/none/missing.vb").status, LoadOpenFailed); // as the library says
    EXPECT_EQ(ImageSource::readFile(root()).status, LoadOpenFailed);
    ASSERT_EQ(::mkfifo((root() + "/fifo").constData(), 0600), 0);
    EXPECT_EQ(ImageSource::readFile(root() + "/fifo").status, LoadOpenFailed); // and does not wait on it
}

// "ARCHIVE#MEMBER" names one member, only where no file has that path and
// ARCHIVE is an archive; a "#" in a real name stays part of the name.
TEST_F(ImageSourceTest, ArchiveHashMemberNamesOneMemberOnlyWhenNoFileHasThatName)
{
    const QByteArray a = makeTestImage(1024, "A");
    const QByteArray b = makeTestImage(2048, "B");
    const QByteArray zip = write("set #1.zip", makeArchive(TestArchive::Zip, {{"a.vb", a}, {"dir/b#2.vb", b}}));
    const QByteArray real = write("set #1.zip#a.vb", b); // a real file of that name
    write("plain.vb", a);

    EXPECT_FALSE(ImageSource::splitMember(real, nullptr, nullptr));
    const QList<ImageSource::Item> items
        = readAll({zip + "#dir/b#2.vb", real, zip + "#none.vb", root() + "/plain.vb#x.vb"});
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].fileName, zip + "#dir/b#2.vb");
    EXPECT_EQ(items[0].bytes, b);
    EXPECT_EQ(items[1].archive, QByteArray()); // the real file, read as itself
    EXPECT_EQ(items[1].bytes, b);
    EXPECT_EQ(items[2].problemStatus, QStringLiteral("MemberMissing"));
    EXPECT_EQ(items[3].status, LoadEmpty); // plain.vb is no archive: a missing file
}

// What the archive as a whole gives: nothing inside, a damaged file, a member
// too short for a header; each a problem that names the archive or the member.
TEST_F(ImageSourceTest, ArchiveProblemsNameTheArchiveOrTheMember)
{
    const QByteArray empty = write("empty.zip", makeArchive(TestArchive::Zip, {}));
    const QByteArray damaged = write("damaged.7z", QByteArray("7z\xBC\xAF\x27\x1C", 6) + QByteArray(100, 'x'));
    const QByteArray small = write("small.zip", makeArchive(TestArchive::Zip, {{"tiny.vb", "tiny"}, {"none.vb", {}}}));
    const QList<ImageSource::Item> items = readAll({empty, damaged, small});
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].fileName, empty);
    EXPECT_EQ(items[0].problemStatus, QStringLiteral("ArchiveEmpty"));
    EXPECT_EQ(items[1].fileName, damaged);
    EXPECT_FALSE(items[1].ok());
    EXPECT_EQ(items[2].fileName, small + "#tiny.vb");
    EXPECT_EQ(items[2].status, LoadTooSmall);
    EXPECT_EQ(items[3].problem, QStringLiteral("the member is empty"));
    for (const ImageSource::Item &item : items) {
        EXPECT_FALSE(item.problem.isEmpty());
        EXPECT_FALSE(item.problem.contains(u'\n'));
    }
}

TEST_F(ImageSourceTest, WritingIsRefusedForArchivesTheirMembersAndImagesOverTheLibrarysLimit)
{
    const QByteArray zip = write("set.zip", makeArchive(TestArchive::Zip, {{"a.vb", makeTestImage(1024, "A")}}));
    EXPECT_EQ(ImageSource::refusalToWrite(zip + "#a.vb"),
              QStringLiteral("the image is inside an archive; nothing is written into an archive (extract it first)"));
    EXPECT_TRUE(ImageSource::refusalToWrite(zip).contains(QStringLiteral("nothing is written into an archive")));
    EXPECT_EQ(ImageSource::refusalToWrite(write("big.vb", QByteArray(RomImage::ReadCapacity, 'x'))),
              QStringLiteral("the image is 16 MiB; the largest image the library saves is 4 MiB"));
    EXPECT_EQ(ImageSource::refusalToWrite(write("odd.vb", QByteArray(RomImage::RomCapacity + 1024, 'x'))),
              QStringLiteral("the image is 4097 KiB; the largest image the library saves is 4 MiB"));
    EXPECT_EQ(ImageSource::refusalToWrite(write("ok.vb", QByteArray(RomImage::RomCapacity, 'x'))), QString());
    EXPECT_EQ(ImageSource::refusalToWrite(root() + "/missing.vb"), QString());
}
