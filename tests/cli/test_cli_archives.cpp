// The commands that only read take folders, archives and images up to 16 MiB;
// the commands that write refuse archives and images the library cannot save.
#include "ArchiveTestSupport.h"
#include "CliTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <random>

namespace {

class CliArchivesTest : public CliTest
{
};

} // namespace

// A folder is walked, sorted, its archives opened: each image is named
// "ARCHIVE#MEMBER" in text and JSON; a bomb, a nested archive and a truncated
// archive each get one line and the others go on (status 1).
TEST_F(CliArchivesTest, ReadOnlyCommandsWalkFoldersAndReadEachMemberOfEachArchive)
{
    const QByteArray a = makeImage(1024, "A");
    const QByteArray b = makeImage(2048, "B");
    const QByteArray c = makeImage(1024, "C");
    QDir().mkpath(path(QStringLiteral("set/sub")));
    write(QStringLiteral("set/a.zip"), makeArchive(TestArchive::Zip, {{"a.vb", a}, {"inner.zip", "PK"}}));
    write(QStringLiteral("set/sub/b.7z"), makeArchive(TestArchive::SevenZip, {{"b.vb", b}}));
    write(QStringLiteral("set/c.vb.gz"), makeArchive(TestArchive::Gzip, {{"c.vb", c}}));
    write(QStringLiteral("set/d.zip"), makeArchive(TestArchive::Zip, {{"bomb.vb", QByteArray(0x1000000 + 1, '\0')}}));
    // Bytes that do not compress, so that the cut falls inside the member's data.
    QByteArray noisy = makeImage(65536, "E");
    std::mt19937 random(17);
    for (qsizetype i = 0; i < 60000; ++i)
        noisy[i] = char(random());
    const QByteArray zip = makeArchive(TestArchive::Zip, {{"e.vb", noisy}});
    write(QStringLiteral("set/e.zip"), zip.left(zip.size() / 2));
    write(QStringLiteral("set/.hidden.vb"), a);
    const QString set = path(QStringLiteral("set"));

    const CliResult json = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), set});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonArray images = json.json();
    QStringList names;
    for (const QJsonValue &image : images)
        names.append(image[u"path"].toString() + QLatin1Char(' ') + image[u"title"].toString()
                     + image[u"error"][u"status"].toString());
    EXPECT_EQ(names, QStringList({set + QStringLiteral("/a.zip#a.vb A"), set + QStringLiteral("/a.zip#inner.zip NestedArchive"),
                                  set + QStringLiteral("/c.vb.gz#c.vb C"), set + QStringLiteral("/d.zip#bomb.vb MemberTooLarge"),
                                  set + QStringLiteral("/e.zip#e.vb ArchiveDamaged"), set + QStringLiteral("/sub/b.7z#b.vb B")}));
    const QStringList errors = json.errText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(errors.size(), 3) << json.err.toStdString() << json.out.toStdString();
    EXPECT_EQ(errors[1], QStringLiteral("tamaro: %1/d.zip#bomb.vb: the member is larger than 16777216 bytes (16 MiB), "
                                        "the largest image; not read further").arg(set));

    // The name given back reads that member alone; checksum prints the same name.
    const CliResult one = runTamaro({QStringLiteral("checksum"), set + QStringLiteral("/sub/b.7z#b.vb")});
    EXPECT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_TRUE(one.outText().endsWith(QStringLiteral("  %1/sub/b.7z#b.vb\n").arg(set))) << one.out.toStdString();

    // A snippet of an archive's member follows a comment line naming it.
    const CliResult snippet = runTamaro({QStringLiteral("snippet"), path(QStringLiteral("set/c.vb.gz"))});
    EXPECT_TRUE(snippet.out.startsWith("' " + QFile::encodeName(set) + "/c.vb.gz#c.vb\r\n")) << snippet.out.toStdString();
}

// A folder that gives no image (empty, or with hidden files only) is named on
// standard error by every command that reads, and fails (status 1); the
// images around it are still handled, and a folder with an image in any of
// its subfolders says nothing.
TEST_F(CliArchivesTest, AFolderWithNoImageIsNamedAndFails)
{
    const QByteArray image = makeImage(1024, "A");
    const QString rom = write(QStringLiteral("a.vb"), image);
    QDir().mkpath(path(QStringLiteral("empty")));
    QDir().mkpath(path(QStringLiteral("hidden/.sub")));
    write(QStringLiteral("hidden/.sub/b.vb"), image);
    QDir().mkpath(path(QStringLiteral("deep/one/two")));
    write(QStringLiteral("deep/one/two/c.vb"), image);
    const QString dat = write(QStringLiteral("set.dat"), "game ( name \"A\" rom ( name \"A.vb\" size 1024 sha1 "
                                                         + QCryptographicHash::hash(image, QCryptographicHash::Sha1).toHex()
                                                         + " ) )\n");
    const QString empty = path(QStringLiteral("empty"));
    const QString hidden = path(QStringLiteral("hidden"));
    const QString deep = path(QStringLiteral("deep"));

    const QList<QStringList> commands{
        {QStringLiteral("info")},
        {QStringLiteral("checksum")},
        {QStringLiteral("lint")},
        {QStringLiteral("snippet")},
        {QStringLiteral("verify"), QStringLiteral("--dat"), dat},
        {QStringLiteral("rename"), QStringLiteral("--dry-run"), QStringLiteral("--dat"), dat},
    };
    for (const QStringList &command : commands) {
        const CliResult alone = runTamaro(command + QStringList{empty});
        EXPECT_EQ(alone.exitCode, 1) << command.join(u' ').toStdString();
        EXPECT_EQ(alone.errText(), QStringLiteral("tamaro: %1: no image found\n").arg(empty)) << command.join(u' ').toStdString();

        const CliResult mixed = runTamaro(command + QStringList{hidden, rom, deep, empty});
        EXPECT_EQ(mixed.exitCode, 1) << command.join(u' ').toStdString();
        EXPECT_EQ(mixed.errText(), QStringLiteral("tamaro: %1: no image found\ntamaro: %2: no image found\n").arg(hidden, empty))
            << command.join(u' ').toStdString();
        if (command[0] != u"lint") { // which names only images with warnings
            EXPECT_FALSE(mixed.out.isEmpty()) << command.join(u' ').toStdString();
        }

        const CliResult found = runTamaro(command + QStringList{deep});
        EXPECT_TRUE(found.err.isEmpty()) << command.join(u' ').toStdString() << found.err.toStdString();
    }
}

// Images the library will not load are read: up to 16 MiB, and with reserved
// bytes the library refuses, which lint names.
TEST_F(CliArchivesTest, ImagesTheLibraryRefusesAreShownAndLinted)
{
    QByteArray refused = makeImage(1024, "REFUSED");
    refused[tamaro_test::headerOffset(1024) + 22] = 0x40;
    const QString reserved = write(QStringLiteral("reserved.vb"), refused);
    const QByteArray image = makeImage(0x1000000, "SIXTEEN");
    const QString large = write(QStringLiteral("large.vb"), image);

    const CliResult info = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), reserved, large});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    ASSERT_EQ(info.json().size(), 2);
    EXPECT_EQ(info.json()[0][u"title"].toString(), QStringLiteral("REFUSED"));
    EXPECT_EQ(info.json()[1][u"size"].toInt(), 0x1000000);
    EXPECT_EQ(info.json()[1][u"title"].toString(), QStringLiteral("SIXTEEN"));

    const CliResult lint = runTamaro({QStringLiteral("lint"), reserved, large});
    EXPECT_EQ(lint.exitCode, 0);
    EXPECT_EQ(lint.outText(), reserved + QStringLiteral(": warning: the reserved bytes at header offsets 20 to 23 are "
                                                         "0x00 0x00 0x40 0x00, not all zero: the library refuses to "
                                                         "load the image (emulators load it) [library-refuses]\n"));
}

// Nothing is written into an archive, nor an image larger than the library
// saves; the library's own verdicts still stop a write.
TEST_F(CliArchivesTest, WritingCommandsRefuseArchivesMembersAndImagesOverTheLibrarysLimit)
{
    const QByteArray archive = makeArchive(TestArchive::Zip, {{"a.vb", makeImage(1024)}});
    const QString zip = write(QStringLiteral("set.zip"), archive);
    const QByteArray large = makeImage(0x1000000);
    const QString big = write(QStringLiteral("big.vb"), large);
    QByteArray refused = makeImage(1024);
    refused[tamaro_test::headerOffset(1024) + 21] = 1;
    const QString reserved = write(QStringLiteral("reserved.vb"), refused);
    const QString folder = path(QStringLiteral("folder"));
    QDir().mkdir(folder);

    const struct
    {
        QString file;
        const char *message;
    } cases[] = {
        {zip + QStringLiteral("#a.vb"), "the image is inside an archive; nothing is written into an archive (extract it first)"},
        {zip, "the file is an archive; nothing is written into an archive (extract the image first)"},
        {big, "the image is 16 MiB; the largest image the library saves is 4 MiB"},
        {reserved, "Invalid VB ROM image. (the reserved bytes at header offsets 20 to 23 are 0x00 0x01 0x00 0x00; the "
                   "library loads only images where they are all zero)"},
        {folder, "it is a folder"},
    };
    for (const QStringList &command : {QStringList{QStringLiteral("set"), QStringLiteral("--title"), QStringLiteral("X")},
                                       QStringList{QStringLiteral("pad"), QStringLiteral("--size"), QStringLiteral("4M")},
                                       QStringList{QStringLiteral("trim")}}) {
        for (const auto &c : cases) {
            const CliResult result = runTamaro(QStringList(command) << c.file);
            if (command.first() == u"trim" && c.file == big) {
                // trim reads images up to 16 MiB; one that is not mirrored is left alone.
                EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
                EXPECT_TRUE(result.err.isEmpty() && result.out.isEmpty());
                continue;
            }
            EXPECT_EQ(result.exitCode, 1) << command.first().toStdString();
            EXPECT_EQ(result.errText(), QStringLiteral("tamaro: %1: %2\n").arg(c.file, QLatin1String(c.message)));
        }
    }
    EXPECT_EQ(read(zip), archive);
    EXPECT_EQ(read(big), large);
}

// Members' names are shown as names given on the command line are: escaped
// when they hold a line break or bytes that are not UTF-8.
TEST_F(CliArchivesTest, MemberNamesAreEscapedAsFileNamesAre)
{
    const QString zip = write(QStringLiteral("odd.zip"),
                              makeArchive(TestArchive::Zip, {{"a\nb.vb", makeImage(1024)}, {"\xFF.vb", makeImage(1024)}}));
    const CliResult result = runTamaro({QStringLiteral("checksum"), zip});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList lines = result.outText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << result.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(u'\\'));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  ") + zip + QStringLiteral("#a\\nb.vb"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  ") + zip + QStringLiteral("#\\xff.vb"))) << lines[1].toStdString();
}

// Under LC_ALL=C (cron, CI, containers) a member's name stored as UTF-8 is
// shown as its bytes, and given back it names that member.
TEST_F(CliArchivesTest, MemberNamesDoNotDependOnTheLocale)
{
    QByteArray zip;
    {
        const TestLocale utf8("C.UTF-8");
        ASSERT_TRUE(utf8.ok());
        zip = makeArchive(TestArchive::Zip, {{"caf\xC3\xA9.vb", makeImage(1024)}});
    }
    const QString file = write(QStringLiteral("u8.zip"), zip);
    const QString member = file + QStringLiteral("#caf\u00E9.vb");
    const bool localeSet = qEnvironmentVariableIsSet("LC_ALL");
    const QByteArray locale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "C");
    const CliResult all = runTamaro({QStringLiteral("checksum"), file});
    const CliResult one = runTamaro({QStringLiteral("checksum"), member});
    if (localeSet)
        qputenv("LC_ALL", locale);
    else
        qunsetenv("LC_ALL");
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_TRUE(all.outText().endsWith(QStringLiteral("  ") + member + u'\n')) << all.out.toStdString();
    EXPECT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_EQ(one.out, all.out);
}
