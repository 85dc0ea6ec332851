/*
 * Tests RenamePlan's checks on single names, a plan of renames run inside one temporary folder,
 * and the naming of archives after their images, plus DefaultDat's list of places to look. The
 * fixture writes small files into its own QTemporaryDir and returns their paths in the encoded
 * form that RenamePlan::add takes. A plan is filled with add, run once with apply, then read back
 * through items, whose verdicts and problems follow the order of the adds.
 */
#include "DefaultDat.h"
#include "RenamePlan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RenamePlanTest : public testing::Test
{
protected:
    // Writes bytes to a new file in the test's folder and returns its path through
    // QFile::encodeName. The open is checked with EXPECT rather than ASSERT because gtest's ASSERT
    // macros only work in functions returning void.
    QByteArray file(const char *name, const QByteArray &bytes = "image")
    {
        const QString path = folder.filePath(QString::fromUtf8(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return QFile::encodeName(path);
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(RenamePlanTest, RefusesNamesTheFileSystemWouldNotTakeOrThatLeaveTheFolder)
{
    const struct
    {
        QString name;
        // fromUtf8 turns the empty text into an empty QString, which is what nameProblem must
        // return for an accepted name; the 256 ASCII letters make 256 bytes, one past the limit.
        const char *problem; // empty: taken
    } cases[] = {
        {QStringLiteral("Game (USA).vb"), ""},
        {QStringLiteral("ゲーム.vb"), ""},
        {QString(), "\"\" is not a file name"},
        {QStringLiteral(".."), "\"..\" is not a file name"},
        {QStringLiteral(".hidden.vb"), "the name starts with \".\", which hides the file from folder walks"},
        {QStringLiteral("..vb"), "the name starts with \".\", which hides the file from folder walks"},
        {QStringLiteral("Game v1.0.vb"), ""},
        {QStringLiteral("../up.vb"), "the name holds a path separator"},
        {QStringLiteral("sub/game.vb"), "the name holds a path separator"},
        {QStringLiteral("a\\b.vb"), "the name holds a path separator"},
        {QStringLiteral("line\nbreak.vb"), "the name holds a control character"},
        {QString(256, u'a'), "the name is longer than 255 bytes"},
        {QString(100, QChar(0x30B2)), "the name is longer than 255 bytes"}, // 300 bytes in UTF-8
    };
    for (const auto &c : cases)
        EXPECT_EQ(RenamePlan::nameProblem(c.name), QString::fromUtf8(c.problem)) << c.name.toStdString();
}

TEST_F(RenamePlanTest, RenamesInTheFileFolderAndNeverOverAnotherFile)
{
    const QByteArray a = file("a.vb", "a");
    const QByteArray b = file("b.vb", "b");
    const QByteArray c = file("c.vb", "c");
    const QByteArray d = file("d.vb", "d");
    const QByteArray e = file("e.vb", "e");
    file("Taken.vb", "taken");

    RenamePlan plan;
    plan.add(a, QStringLiteral("Alpha.vb"));
    plan.add(b, QStringLiteral("Same.vb"));
    plan.add(c, QStringLiteral("Same.vb")); // collides with b: neither is renamed
    plan.add(d, QStringLiteral("Taken.vb"));
    plan.add(e, QStringLiteral("e.vb"));
    // A file that appears after the check is not replaced either.
    plan.add(file("f.vb", "f"), QStringLiteral("Late.vb"));
    // Late.vb is created after its add but before apply; the item is still refused, and with a
    // different wording from item 3's, as checked below.
    file("Late.vb", "late");

    EXPECT_FALSE(plan.apply());
    using V = RenamePlan::Verdict;
    // One verdict per add, in add order: a is renamed, b and c share a target so both are refused,
    // d targets an existing file, e already has its name, and f meets the Late.vb written after
    // its add.
    const V expected[] = {V::Rename, V::Refused, V::Refused, V::Refused, V::AlreadyNamed, V::Refused};
    ASSERT_EQ(plan.items().size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(plan.items()[i].verdict, expected[i]) << i << " " << plan.items()[i].problem.toStdString();
    EXPECT_EQ(plan.items()[1].problem, QStringLiteral("more than one file would be named \"Same.vb\""));
    EXPECT_EQ(plan.items()[3].problem, QStringLiteral("a file named \"Taken.vb\" exists"));
    EXPECT_EQ(plan.items()[5].problem, QStringLiteral("a file with that name exists"));

    // QDir::Name sorts case-sensitively, so the capitalised names come first. Only a.vb is gone,
    // replaced by Alpha.vb; every refused file keeps its old name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Alpha.vb"), QStringLiteral("Late.vb"), QStringLiteral("Taken.vb"),
                           QStringLiteral("b.vb"), QStringLiteral("c.vb"), QStringLiteral("d.vb"),
                           QStringLiteral("e.vb"), QStringLiteral("f.vb")}));
    // Late.vb still holding "late" shows that f.vb was not renamed over it.
    QFile late(folder.filePath(QStringLiteral("Late.vb")));
    ASSERT_TRUE(late.open(QIODevice::ReadOnly));
    EXPECT_EQ(late.readAll(), QByteArray("late"));
}

// Worked: image "Game (USA).vb" with archive "x.vb.gz" gives "Game (USA).vb.gz": the image's last
// extension is dropped, the archive's whole suffix after its first dot is appended with its case
// kept, and the archive's folder is not carried over.
TEST(RenamePlan, NamesAnArchiveAfterItsImageKeepingItsExtension)
{
    EXPECT_EQ(RenamePlan::archiveName(QStringLiteral("Game (USA).vb"), "dir/x.zip"), QStringLiteral("Game (USA).zip"));
    EXPECT_EQ(RenamePlan::archiveName(QStringLiteral("Game (USA).vb"), "x.7Z"), QStringLiteral("Game (USA).7Z"));
    EXPECT_EQ(RenamePlan::archiveName(QStringLiteral("Game (USA).vb"), "x.vb.gz"), QStringLiteral("Game (USA).vb.gz"));
    EXPECT_EQ(RenamePlan::archiveName(QStringLiteral("vue-vpbe-0.u1"), "x.zip"), QStringLiteral("vue-vpbe-0.zip"));
}

// One candidate per absolute folder in the colon-separated list, with empty and relative entries
// skipped; an empty list is expected to give /usr/local/share, and /usr/share is listed only once,
// as the fixed last candidate.
TEST(DefaultDat, LooksUnderEachDataFolderThenWhereDebianInstalls)
{
    const QString debian = QStringLiteral("/usr/share/games/mame/hash/vboy.xml");
    EXPECT_EQ(DefaultDat::candidates(QString()),
              (QStringList{QStringLiteral("/usr/local/share/games/mame/hash/vboy.xml"), debian}));
    EXPECT_EQ(DefaultDat::candidates(QStringLiteral("/opt/share/::relative:/usr/share")),
              (QStringList{QStringLiteral("/opt/share/games/mame/hash/vboy.xml"), debian}));
}
