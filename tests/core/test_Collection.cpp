#include "ArchiveTestSupport.h"
#include "CollectionTestSupport.h"
#include "CollectionExport.h"
#include "CollectionModel.h"
#include "CollectionScan.h"
#include "CollectionWatch.h"
#include "DatSet.h"
#include "RomDigests.h"
#include "RomHeader.h"
#include "RomImageBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Failures show texts as text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using collection_test::datGame;
using collection_test::image;

// Holds the scan's readers (CollectionScan::setReadGate): each file a reader
// takes waits at the gate for a pass. The test hands passes out, sees how
// many readers wait, and opens the gate for good.
class ReadGate
{
public:
    void allow(int files)
    {
        std::lock_guard lock(m_mutex);
        m_passes += files;
        m_wake.notify_all();
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_wake.notify_all();
    }
    // Readers waiting at the gate, each with a file.
    int waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    // Files let through so far.
    int passed() const
    {
        std::lock_guard lock(m_mutex);
        return m_passed;
    }
    // On a reader's thread.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_wake.wait(lock, [this] { return m_open || m_passes > 0; });
        --m_waiting;
        if (!m_open)
            --m_passes;
        ++m_passed;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_passes = 0, m_waiting = 0, m_passed = 0;
    bool m_open = false;
};

class CollectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_core_collection";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        scan.setLibraryPath(QStringLiteral(TAMARO_LIBRARY_PATH));
        QObject::connect(&scan, &CollectionScan::rowsRead, &model, &CollectionModel::addRows);
        QObject::connect(&scan, &CollectionScan::fileReread, &model, &CollectionModel::replaceFile);
    }

    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(dir.path().toStdString(), error);
    }

    QByteArray root() const { return QFile::encodeName(dir.path()); }
    QByteArray path(const QByteArray &name) const { return root() + '/' + name; }
    QByteArray write(const QByteArray &name, const QByteArray &bytes)
    {
        const QByteArray target = path(name);
        QDir().mkpath(QFile::decodeName(target.left(target.lastIndexOf('/'))));
        QFile file(QFile::decodeName(target));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return target;
    }

    // Reads the folder into the model and waits for the end of the read.
    void readFolder(const QByteArray &folder)
    {
        QSignalSpy finished(&scan, &CollectionScan::finished);
        scan.start(folder);
        ASSERT_TRUE(finished.wait(30000));
        ASSERT_EQ(finished.first().first().toBool(), false);
    }

    // Waits until nothing is under way in the scan (reads stopped included):
    // all it will ever give for what it was asked has been given.
    void waitUntilIdle()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return scan.isIdle(); }, 30000));
    }

    // Rereads paths and waits for each to reach the model.
    void reread(const QByteArrayList &paths)
    {
        QSignalSpy reread(&scan, &CollectionScan::fileReread);
        scan.reread(paths);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reread.size() >= paths.size(); }, 30000));
    }

    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }
    QStringList column(int column) const
    {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts.append(cell(r, column));
        return texts;
    }
    int rowOf(const QString &name) const { return int(column(CollectionModel::FileColumn).indexOf(name)); }

    // The fixture of the DAT tests: a DAT of five games and a folder holding
    // loose and zipped images of four of them, one a bad dump, one mirrored,
    // one with another serial, and files the DAT does not know or that fail.
    void makeCollection()
    {
        alpha = image(2048, "ALPHA", "VAAJ", 1, 2);
        gamma = image(2048, "GAMMA", "VGGJ", 3);
        small = image(1024, "SMALL", "VSSJ", 4);
        member = image(1024, "MEMBER", "VMMJ", 5);
        absent = image(1024, "ABSENT", "VXXJ", 6);
        const QByteArray dat = "<?xml version=\"1.0\"?>\n<datafile>\n" + datGame("Alpha", alpha, "VAAJ")
                               + datGame("Gamma", gamma, "VGGJ") + datGame("Small", small, "VSSJ")
                               + datGame("Member", member, "VZZJ") + datGame("Absent", absent, "VXXJ")
                               + "</datafile>\n";
        datPath = QFile::decodeName(write("dat/set.dat", dat));
        collection = root() + "/roms";

        write("roms/a.vb", alpha);
        write("roms/Gamma.vb", image(2048, "NOT GAMMA", "VGGJ", 9)); // named as an entry, other bytes
        write("roms/small2.vb", small + small);                    // two copies of an entry
        write("roms/broken.vb", "short");
        write("roms/set.zip", makeArchive(TestArchive::Zip, {{"m1.vb", member},
                                                              {"m2.vb", image(1024, "OTHER", "VOOJ", 7)},
                                                              {"readme.txt", "Read me first"}}));
        // Files sets ship beside their images, and an export: none is a row.
        write("roms/readme.txt", "Read me first");
        write("roms/cover.jpg", "\xFF\xD8\xFF");
        write("roms/sub/table.csv", "File,Title\r\n");
        write("roms/damaged.zip", "PK\x03\x04 not really an archive");
        write("roms/sub/d.vb", image(4096, "\xB1\xB2 D", "VDDJ", 8));
        ::symlink(".", (root() + "/roms/sub/loop").constData());

        const CollectionScan::Dats dats = CollectionScan::loadDats({datPath});
        ASSERT_TRUE(dats.problems.isEmpty()) << dats.problems.join(u'\n').toStdString();
        scan.setDatSet(dats.set);
        model.setDatSet(dats.set);
    }

    QTemporaryDir dir;
    CollectionScan scan;
    CollectionModel model;
    QByteArray alpha, gamma, small, member, absent;
    QString datPath;
    QByteArray collection;
};

TEST_F(CollectionTest, AFolderOfLooseAndZippedImagesFillsTheTable)
{
    makeCollection();
    QSignalSpy progress(&scan, &CollectionScan::progress);
    readFolder(collection);

    // Walk order: bytes of names, an archive's members at its place, the
    // subfolder's files at its place; the loop is not followed. The DAT's
    // entries no image matches follow by ROM name (a bad dump's entry is not
    // matched).
    EXPECT_EQ(column(CollectionModel::FileColumn),
              QStringList({u"Gamma.vb"_s, u"a.vb"_s, u"broken.vb"_s, u"damaged.zip"_s, u"set.zip#m1.vb"_s, u"set.zip#m2.vb"_s,
                           u"small2.vb"_s, u"sub/d.vb"_s, u"Absent.vb"_s, u"Gamma.vb"_s}));
    EXPECT_EQ(model.readRowCount(), 8);
    EXPECT_EQ(model.missingRowCount(), 2);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), (QList<QVariant>{qint64(7), qint64(7)}));

    const int a = rowOf(u"a.vb"_s);
    EXPECT_EQ(cell(a, CollectionModel::TitleColumn), u"ALPHA"_s);
    EXPECT_EQ(cell(a, CollectionModel::MakerColumn), u"01"_s);
    EXPECT_FALSE(cell(a, CollectionModel::MakerNameColumn).isEmpty());
    EXPECT_EQ(cell(a, CollectionModel::GameCodeColumn), u"VAAJ"_s);
    EXPECT_EQ(cell(a, CollectionModel::VersionColumn), u"1.2"_s);
    EXPECT_EQ(cell(a, CollectionModel::SizeColumn), u"2 KiB"_s);
    const RomDigests digests = RomDigests::compute(alpha);
    EXPECT_EQ(cell(a, CollectionModel::Crc32Column), QString::fromLatin1(digests.crc32));
    EXPECT_EQ(cell(a, CollectionModel::Sha1Column), QString::fromLatin1(digests.sha1));
    EXPECT_EQ(cell(a, CollectionModel::DatColumn), u"Alpha"_s);
    EXPECT_EQ(cell(a, CollectionModel::ProblemColumn), u""_s);
    EXPECT_EQ(model.index(a, 0).data(CollectionModel::FileNameRole).toByteArray(), collection + "/a.vb");

    // The title as header text: half-width katakana for bytes 0xB1 and 0xB2.
    EXPECT_EQ(cell(rowOf(u"sub/d.vb"_s), CollectionModel::TitleColumn), u"\uFF71\uFF72 D"_s);
    EXPECT_EQ(cell(rowOf(u"sub/d.vb"_s), CollectionModel::RomajiColumn), u"Ai D"_s);

    // Failures are rows with their message; nothing else in them.
    const int broken = rowOf(u"broken.vb"_s);
    EXPECT_FALSE(cell(broken, CollectionModel::ProblemColumn).isEmpty());
    EXPECT_EQ(cell(broken, CollectionModel::TitleColumn), u""_s);
    EXPECT_EQ(model.index(broken, 0).data(CollectionModel::KindRole).toInt(), int(CollectionRow::Kind::Problem));
    EXPECT_FALSE(cell(rowOf(u"damaged.zip"_s), CollectionModel::ProblemColumn).isEmpty());

    // Members are read-only; loose files are not.
    EXPECT_TRUE(model.index(rowOf(u"set.zip#m1.vb"_s), 0).data(CollectionModel::ReadOnlyRole).toBool());
    EXPECT_EQ(model.index(rowOf(u"set.zip#m1.vb"_s), 0).data(CollectionModel::FilePathRole).toByteArray(),
              collection + "/set.zip");
    EXPECT_FALSE(model.index(a, 0).data(CollectionModel::ReadOnlyRole).toBool());

    // The lint names: a title of half-width katakana is fine; a game code that
    // is no region's is not checked; a size that is no power of two is.
    EXPECT_EQ(cell(rowOf(u"sub/d.vb"_s), CollectionModel::LintColumn), u""_s);
    write("roms/odd.vb", image(3072, "ODD", "VODJ", 2));
    reread({collection + "/odd.vb"});
    EXPECT_EQ(cell(rowOf(u"odd.vb"_s), CollectionModel::LintColumn), u"size-not-power-of-two"_s);
}

TEST_F(CollectionTest, TheDatColumnGivesEachVerdictAndTheMissingEntries)
{
    makeCollection();
    readFolder(collection);

    const QList<std::pair<QString, QString>> verdicts = {
        {u"a.vb"_s, u"Alpha"_s},
        {u"Gamma.vb"_s, u"Gamma (bad dump)"_s},
        {u"small2.vb"_s, u"Small (mirrored, 2 copies)"_s},
        {u"set.zip#m1.vb"_s, u"Member (serial mismatch)"_s},
        {u"set.zip#m2.vb"_s, u"unknown"_s},
        {u"broken.vb"_s, u""_s},
        {u"Absent.vb"_s, u"Absent (missing)"_s},
    };
    // The bad dump's entry has no image: it is missing too.
    EXPECT_EQ(column(CollectionModel::DatColumn).filter(u"(missing)"_s),
              QStringList({u"Absent (missing)"_s, u"Gamma (missing)"_s}));
    for (const auto &[name, verdict] : verdicts)
        EXPECT_EQ(cell(rowOf(name), CollectionModel::DatColumn), verdict) << name.toStdString();

    const int missing = rowOf(u"Absent.vb"_s);
    EXPECT_TRUE(model.index(missing, 0).data(CollectionModel::MissingRole).toBool());
    EXPECT_FALSE(model.index(rowOf(u"a.vb"_s), 0).data(CollectionModel::MissingRole).toBool());
    EXPECT_EQ(cell(missing, CollectionModel::GameCodeColumn), u"VXXJ"_s);
    EXPECT_EQ(cell(missing, CollectionModel::SizeColumn), u"1 KiB"_s);
    EXPECT_EQ(model.index(missing, 0).data(CollectionModel::DatStatusRole).toInt(),
              int(CollectionRow::DatStatus::Missing));

    // Hidden by the toggle, shown again.
    model.setMissingShown(false);
    EXPECT_EQ(model.rowCount(), 8);
    model.setMissingShown(true);
    EXPECT_EQ(model.rowCount(), 10);

    // The image arrives: the entry is no longer missing. It goes: it is again.
    write("roms/absent.vb", absent);
    reread({collection + "/absent.vb"});
    EXPECT_EQ(model.missingRowCount(), 1);
    EXPECT_EQ(cell(rowOf(u"absent.vb"_s), CollectionModel::DatColumn), u"Absent"_s);
    QFile::remove(QFile::decodeName(collection + "/a.vb"));
    reread({collection + "/a.vb"});
    EXPECT_EQ(rowOf(u"a.vb"_s), -1);
    EXPECT_EQ(column(CollectionModel::DatColumn).filter(u"(missing)"_s), QStringList({u"Alpha (missing)"_s, u"Gamma (missing)"_s}));
}

TEST_F(CollectionTest, AnImageHoldsEveryEntryOfItsRomInEveryDat)
{
    makeCollection();
    // A second DAT listing Alpha under another name, and Small twice: a game
    // and a clone sharing its ROM (the folder holds two copies of it).
    const QByteArray second = "<?xml version=\"1.0\"?>\n<datafile>\n" + datGame("Alpha (Japan)", alpha, "VAAJ")
                              + datGame("Small (Japan)", small, "VSSJ") + datGame("Small (Clone)", small, "VSSJ")
                              + "</datafile>\n";
    const CollectionScan::Dats dats =
        CollectionScan::loadDats({datPath, QFile::decodeName(write("dat/second.dat", second))});
    ASSERT_TRUE(dats.problems.isEmpty()) << dats.problems.join(u'\n').toStdString();
    scan.setDatSet(dats.set);
    model.setDatSet(dats.set);
    readFolder(collection);

    // The missing rows, by their ROM names.
    const auto missing = [this] {
        QStringList names;
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.index(r, 0).data(CollectionModel::MissingRole).toBool())
                names.append(cell(r, CollectionModel::FileColumn));
        }
        names.sort();
        return names;
    };
    EXPECT_EQ(missing(), QStringList({u"Absent.vb"_s, u"Gamma.vb"_s}));
    EXPECT_EQ(model.missingRowCount(), 2);
    // Alpha's image gone: its entry is missing from both DATs.
    QFile::remove(QFile::decodeName(collection + "/a.vb"));
    reread({collection + "/a.vb"});
    EXPECT_EQ(missing(), QStringList({u"Absent.vb"_s, u"Alpha (Japan).vb"_s, u"Alpha.vb"_s, u"Gamma.vb"_s}));
}

// Rows read against a DAT set point into it: once another set is chosen, no
// row read against the old one reaches the model.
TEST_F(CollectionTest, ReadsUnderWayAreDroppedWhenTheDatSetChanges)
{
    makeCollection();
    readFolder(collection);
    const int rowCount = model.rowCount();
    QSignalSpy reread(&scan, &CollectionScan::fileReread);
    QSignalSpy finished(&scan, &CollectionScan::finished);
    scan.start(collection);
    scan.reread({collection + "/a.vb", collection + "/set.zip"});
    // Nothing is given before the event loop runs: all of that is read against the old set.
    const std::shared_ptr<const DatSet> other = CollectionScan::loadDats({datPath}).set;
    scan.setDatSet(other);
    model.setDatSet(other);
    readFolder(collection);
    // Every read has ended, those stopped too: none of theirs can come later.
    waitUntilIdle();
    EXPECT_EQ(reread.size(), 0);
    EXPECT_EQ(finished.size(), 1); // the read started after the change
    EXPECT_EQ(model.rowCount(), rowCount);
    EXPECT_EQ(cell(rowOf(u"a.vb"_s), CollectionModel::DatColumn), u"Alpha"_s);
}

TEST_F(CollectionTest, AFileReplacedOrRemovedUpdatesItsRows)
{
    write("a.vb", image(1024, "FIRST", "VAAJ", 1));
    write("set.zip", makeArchive(TestArchive::Zip, {{"m1.vb", image(1024, "ONE", "VM1J", 2)},
                                                    {"m2.vb", image(1024, "TWO", "VM2J", 3)}}));
    write("z.vb", image(1024, "LAST", "VZZJ", 4));
    readFolder(root());
    ASSERT_EQ(column(CollectionModel::TitleColumn), QStringList({u"FIRST"_s, u"ONE"_s, u"TWO"_s, u"LAST"_s}));

    // Changed in place: the same row, the new title.
    write("a.vb", image(1024, "CHANGED", "VAAJ", 1));
    reread({path("a.vb")});
    EXPECT_EQ(column(CollectionModel::TitleColumn), QStringList({u"CHANGED"_s, u"ONE"_s, u"TWO"_s, u"LAST"_s}));

    // An archive that loses a member: its rows are replaced at their place.
    write("set.zip", makeArchive(TestArchive::Zip, {{"m2.vb", image(1024, "TWO", "VM2J", 3)}}));
    reread({path("set.zip")});
    EXPECT_EQ(column(CollectionModel::TitleColumn), QStringList({u"CHANGED"_s, u"TWO"_s, u"LAST"_s}));

    // A file that became unreadable keeps a row with its message.
    write("z.vb", "tiny");
    reread({path("z.vb")});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(cell(2, CollectionModel::ProblemColumn).isEmpty());

    // A new folder reread gives its files; a folder removed takes its rows.
    write("new/b.vb", image(1024, "NEW", "VBBJ", 5));
    reread({path("new")});
    EXPECT_EQ(rowOf(u"new/b.vb"_s), 3);
    model.removeFile(path("new"));
    EXPECT_EQ(rowOf(u"new/b.vb"_s), -1);
    QFile::remove(QFile::decodeName(path("set.zip")));
    reread({path("set.zip")});
    EXPECT_EQ(column(CollectionModel::FileColumn), QStringList({u"a.vb"_s, u"z.vb"_s}));
}

TEST_F(CollectionTest, FilesChangedOrRemovedDuringTheReadKeepTheirNewestRows)
{
    for (int i = 0; i < 300; ++i)
        write("img" + QByteArray::number(i).rightJustified(3, '0') + ".vb", image(1024, "OLD", "VOOJ", 1));
    // Changes reported as the watch reports them, before the read could give
    // any row (rows come at the earliest one delivery after the start),
    // whether a reader has read the file by then or not.
    QSignalSpy finished(&scan, &CollectionScan::finished);
    QSignalSpy rereads(&scan, &CollectionScan::fileReread);
    scan.setReaderCount(1);
    scan.start(root());
    ASSERT_TRUE(QFile::remove(QFile::decodeName(path("img299.vb"))));
    ASSERT_TRUE(QFile::rename(QFile::decodeName(path("img000.vb")), QFile::decodeName(path("renamed.vb"))));
    write("img150.vb", image(1024, "NEW", "VNNJ", 2));
    scan.forget({path("img299.vb"), path("img000.vb")});
    model.removeFile(path("img299.vb"));
    model.removeFile(path("img000.vb"));
    scan.reread({path("renamed.vb"), path("img150.vb")});
    ASSERT_TRUE(finished.wait(30000));
    // Both rereads' rows have come and nothing is under way: nothing older follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rereads.size() == 2 && scan.isIdle(); }, 30000));
    EXPECT_GE(rowOf(u"renamed.vb"_s), 0);

    const QStringList files = column(CollectionModel::FileColumn);
    EXPECT_EQ(files.size(), 299);
    EXPECT_EQ(files.count(u"img150.vb"_s), 1);
    EXPECT_FALSE(files.contains(u"img299.vb"_s));
    EXPECT_FALSE(files.contains(u"img000.vb"_s));
    EXPECT_EQ(cell(rowOf(u"img150.vb"_s), CollectionModel::TitleColumn), u"NEW"_s);
    EXPECT_TRUE(column(CollectionModel::ProblemColumn).join(QString()).isEmpty());

    // A new folder's read drops the rereads of the one before, whose rows it would name as its own.
    write("other/x.vb", image(1024, "OTHER", "VXXJ", 3));
    QSignalSpy rereadRows(&scan, &CollectionScan::fileReread);
    scan.reread({path("img001.vb")});
    readFolder(root() + "/other");
    waitUntilIdle();
    EXPECT_EQ(rereadRows.size(), 0);
}

TEST_F(CollectionTest, SortRoleGivesNumbersForSizeAndVersion)
{
    write("big.vb", image(4096, "BIG", "VBGJ", 1, 10));
    write("small.vb", image(1024, "SMALL", "VSMJ", 2, 9));
    write("tiny.vb", "x");
    readFolder(root());
    const auto sortValue = [this](const QString &name, int column) {
        return model.index(rowOf(name), column).data(CollectionModel::SortRole);
    };
    EXPECT_EQ(sortValue(u"big.vb"_s, CollectionModel::SizeColumn), QVariant(qint64(4096)));
    EXPECT_EQ(sortValue(u"small.vb"_s, CollectionModel::SizeColumn), QVariant(qint64(1024)));
    EXPECT_EQ(sortValue(u"tiny.vb"_s, CollectionModel::SizeColumn), QVariant(qint64(-1)));
    // Numbers, so version 10 sorts after 9 (as text "1.10" would not).
    EXPECT_EQ(sortValue(u"big.vb"_s, CollectionModel::VersionColumn), QVariant(10));
    EXPECT_EQ(sortValue(u"small.vb"_s, CollectionModel::VersionColumn), QVariant(9));
    EXPECT_EQ(sortValue(u"big.vb"_s, CollectionModel::TitleColumn), QVariant(u"BIG"_s));
    EXPECT_EQ(model.headerData(CollectionModel::Sha1Column, Qt::Horizontal).toString(), u"SHA-1"_s);
}

TEST_F(CollectionTest, CancelEndsALongReadPromptly)
{
    // Hard links make a large folder quickly: 400 images of 1 MiB.
    const QByteArray first = write("img000.vb", image(1 << 20, "LONG", "VLLJ", 1));
    for (int i = 1; i < 400; ++i)
        ASSERT_EQ(::link(first.constData(), path(QByteArray("img") + QByteArray::number(i).rightJustified(3, '0') + ".vb").constData()), 0);

    // The readers are held at a gate: three files pass, then each reader
    // waits there with the next file it took.
    const auto gate = std::make_shared<ReadGate>();
    const auto opened = qScopeGuard([gate] { gate->open(); }); // never leaves a reader waiting
    gate->allow(3);
    scan.setReadGate([gate] { gate->pass(); });
    QSignalSpy finished(&scan, &CollectionScan::finished);
    scan.setReaderCount(2);
    scan.start(root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 3 && gate->waiting() == 2; }, 30000));
    scan.cancel();
    gate->open();
    // A bound that only a hang breaks: the readers stop within one image.
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_FALSE(scan.isRunning());
    // Each reader read the file it held and took no other; what was read
    // after the cancel is not given.
    EXPECT_EQ(gate->passed(), 5);
    EXPECT_EQ(model.rowCount(), 3);
    // Nothing more arrives after the end.
    waitUntilIdle();
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(CollectionTest, AFolderThatIsGoneIsOneRow)
{
    readFolder(path("nowhere"));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data(CollectionModel::KindRole).toInt(), int(CollectionRow::Kind::Problem));
    EXPECT_TRUE(cell(0, CollectionModel::ProblemColumn).startsWith(u"Cannot list the folder"_s))
        << cell(0, CollectionModel::ProblemColumn).toStdString();
}

TEST_F(CollectionTest, DatsThatFailGiveOneLineEachAndTheOthersAreRead)
{
    const QString good = QFile::decodeName(write("good.dat", "<?xml version=\"1.0\"?>\n<datafile>\n"
                                                             + datGame("One", image(1024, "ONE", "VONJ", 1), "VONJ")
                                                             + "</datafile>\n"));
    const QString bad = QFile::decodeName(write("bad.dat", "<datafile><game name=\"x\"><rom size=\"-1\""));
    const CollectionScan::Dats dats = CollectionScan::loadDats({bad, good, dir.filePath(u"absent.dat"_s)});
    ASSERT_TRUE(dats.set);
    EXPECT_EQ(dats.set->size(), 1);
    ASSERT_EQ(dats.problems.size(), 2);
    EXPECT_TRUE(dats.problems[0].startsWith(bad + u": "_s)) << dats.problems[0].toStdString();
    EXPECT_TRUE(dats.defaultPath.isEmpty());

    // With none chosen, MAME's list where it is installed.
    write("share/games/mame/hash/vboy.xml", "<softwarelist name=\"vboy\"></softwarelist>\n");
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", root() + "/share");
    const CollectionScan::Dats mame = CollectionScan::loadDats({});
    qputenv("XDG_DATA_DIRS", saved);
    EXPECT_EQ(mame.defaultPath, dir.filePath(u"share/games/mame/hash/vboy.xml"_s));
    EXPECT_TRUE(mame.problems.isEmpty());
}

} // namespace

namespace {

TEST_F(CollectionTest, TheWatchReportsFilesAddedChangedAndRemoved)
{
    write("a.vb", image(1024, "A", "VAAJ", 1));
    write("b.vb", image(1024, "B", "VBBJ", 2));
    write("sub/c.vb", image(1024, "C", "VCCJ", 3));
    CollectionWatch watch;
    watch.watch(root());
    QSignalSpy added(&watch, &CollectionWatch::filesAdded);
    QSignalSpy removed(&watch, &CollectionWatch::filesRemoved);
    QSignalSpy changed(&watch, &CollectionWatch::filesChanged);
    QSignalSpy gone(&watch, &CollectionWatch::folderRemoved);

    write("new.vb", image(1024, "NEW", "VNNJ", 4));
    write(".hidden.vb", image(1024, "HIDDEN", "VHHJ", 5));
    write("table.csv", "File,Title\r\n"); // an export into the folder is no image
    ASSERT_TRUE(added.wait(5000));
    EXPECT_EQ(added.takeFirst().first().value<QByteArrayList>(), QByteArrayList({path("new.vb")}));

    write("sub/c.vb", image(2048, "C", "VCCJ", 3));
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(changed.takeFirst().first().value<QByteArrayList>(), QByteArrayList({path("sub/c.vb")}));

    ASSERT_TRUE(QFile::remove(QFile::decodeName(path("b.vb"))));
    ASSERT_TRUE(removed.wait(5000));
    EXPECT_EQ(removed.takeFirst().first().value<QByteArrayList>(), QByteArrayList({path("b.vb")}));

    // A new subfolder is reported as itself, and watched from then on.
    write("more/d.vb", image(1024, "D", "VDDJ", 6));
    ASSERT_TRUE(added.wait(5000));
    EXPECT_EQ(added.takeFirst().first().value<QByteArrayList>(), QByteArrayList({path("more")}));
    write("more/e.vb", image(1024, "E", "VEEJ", 7));
    ASSERT_TRUE(added.wait(5000));
    EXPECT_EQ(added.takeFirst().first().value<QByteArrayList>(), QByteArrayList({path("more/e.vb")}));
    EXPECT_TRUE(changed.isEmpty());

    // A subfolder swapped for another of the same name goes and comes as a whole, and the new one is watched.
    QTemporaryDir outside;
    const QString swapped = outside.filePath(u"new"_s);
    ASSERT_TRUE(QDir().mkpath(swapped));
    QFile f(swapped + u"/f.vb"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(image(1024, "F", "VFFJ", 8)) > 0);
    f.close();
    ASSERT_TRUE(QDir().rename(QFile::decodeName(path("more")), outside.filePath(u"old"_s)));
    ASSERT_TRUE(QDir().rename(swapped, QFile::decodeName(path("more"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !added.isEmpty() && !removed.isEmpty(); }, 5000));
    EXPECT_EQ(added.takeFirst().first().value<QByteArrayList>(), QByteArrayList({path("more")}));
    EXPECT_EQ(removed.takeFirst().first().value<QByteArrayList>(), QByteArrayList({path("more")}));
    write("more/g.vb", image(1024, "G", "VGGJ", 9));
    ASSERT_TRUE(added.wait(5000));
    EXPECT_EQ(added.takeFirst().first().value<QByteArrayList>(), QByteArrayList({path("more/g.vb")}));

    // The folder itself goes: one message, and the watch ends.
    std::error_code error;
    std::filesystem::remove_all(dir.path().toStdString(), error);
    ASSERT_TRUE(gone.wait(5000));
    EXPECT_EQ(gone.size(), 1);
    EXPECT_TRUE(gone.first().first().toString().contains(u"the folder is gone"_s));
    EXPECT_TRUE(watch.folder().isEmpty());
}

} // namespace

namespace {

// The fields of CSV text (RFC 4180: quoted fields, doubled quotes, CR LF),
// after its UTF-8 byte-order mark.
QList<QStringList> parseCsv(QByteArray text)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QList<QStringList> lines;
    QStringList fields;
    QByteArray field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.append(QString::fromUtf8(field));
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            fields.append(QString::fromUtf8(field));
            field.clear();
            lines.append(fields);
            fields.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return lines;
}

TEST_F(CollectionTest, ExportWritesTheTableAsCsvAndJson)
{
    makeCollection();
    write("roms/quoted.vb", image(1024, "A,\"B\"", "VQQJ", 9));
    readFolder(collection);
    QList<CollectionRow> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows.append(model.row(r));

    // CSV: the titles, then each row's cells as shown; Size in bytes.
    const QString csvPath = dir.filePath(u"out/table.csv"_s);
    QDir().mkpath(dir.filePath(u"out"_s));
    QString error;
    ASSERT_EQ(CollectionExport::formatFor(csvPath), CollectionExport::Format::Csv);
    ASSERT_TRUE(CollectionExport::write(csvPath, CollectionExport::Format::Csv, rows, model.datSet().get(), &error))
        << error.toStdString();
    QFile csvFile(csvPath);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QList<QStringList> lines = parseCsv(csvFile.readAll());
    ASSERT_EQ(lines.size(), model.rowCount() + 1);
    QStringList titles;
    for (int c = 0; c < CollectionModel::ColumnCount; ++c)
        titles.append(model.headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(lines[0], titles);
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < CollectionModel::ColumnCount; ++c) {
            if (c != CollectionModel::SizeColumn) {
                EXPECT_EQ(lines[r + 1][c], cell(r, c)) << r << ',' << c;
            }
        }
    }
    EXPECT_EQ(lines[rowOf(u"quoted.vb"_s) + 1][CollectionModel::TitleColumn], u"A,\"B\""_s);
    EXPECT_EQ(lines[rowOf(u"a.vb"_s) + 1][CollectionModel::SizeColumn], u"2048"_s);

    // JSON: an object per row, in order; images with the report's fields.
    const QString jsonPath = dir.filePath(u"out/table.JSON"_s);
    ASSERT_EQ(CollectionExport::formatFor(jsonPath), CollectionExport::Format::Json);
    ASSERT_TRUE(CollectionExport::write(jsonPath, CollectionExport::Format::Json, rows, model.datSet().get(), &error));
    QFile jsonFile(jsonPath);
    ASSERT_TRUE(jsonFile.open(QIODevice::ReadOnly));
    const QJsonArray array = QJsonDocument::fromJson(jsonFile.readAll()).array();
    ASSERT_EQ(array.size(), model.rowCount());
    const QJsonObject alphaObject = array[rowOf(u"a.vb"_s)].toObject();
    EXPECT_EQ(alphaObject[u"path"].toString(), QFile::decodeName(collection + "/a.vb"));
    EXPECT_EQ(alphaObject[u"title"].toString(), u"ALPHA"_s);
    EXPECT_EQ(alphaObject[u"sha1"].toString(), QString::fromLatin1(RomDigests::compute(alpha).sha1));
    EXPECT_EQ(alphaObject[u"dat_status"].toString(), u"ok"_s);
    EXPECT_EQ(alphaObject[u"dat_match"][u"game"].toString(), u"Alpha"_s);
    EXPECT_EQ(array[rowOf(u"Gamma.vb"_s)][u"claimed"][u"game"].toString(), u"Gamma"_s);
    EXPECT_EQ(array[rowOf(u"broken.vb"_s)][u"error"][u"status"].toString(), u"LoadTooSmall"_s);
    EXPECT_EQ(array[rowOf(u"Absent.vb"_s)][u"missing"][u"game"].toString(), u"Absent"_s);

    // A file that cannot be written: one line, and nothing left behind.
    const QString nowhere = dir.filePath(u"no/such/folder/table.csv"_s);
    EXPECT_FALSE(CollectionExport::write(nowhere, CollectionExport::Format::Csv, rows, nullptr, &error));
    EXPECT_TRUE(error.startsWith(u"cannot write "_s)) << error.toStdString();
    EXPECT_FALSE(error.contains(u'\n'));
}

// The foot of the window counts the collection, not the rows shown.
TEST_F(CollectionTest, CountsDescribeTheCollectionWhateverIsShown)
{
    makeCollection();
    readFolder(collection);
    const auto expectCounts = [this] {
        const CollectionModel::Counts counts = model.counts();
        EXPECT_EQ(counts.images, 6);
        EXPECT_EQ(counts.problems, 2); // broken.vb, damaged.zip
        EXPECT_EQ(counts.missing, 2);  // Absent, and Gamma, whose file is a bad dump
    };
    expectCounts();
    model.setMissingShown(false);
    EXPECT_EQ(model.missingRowCount(), 0);
    expectCounts();
    // A file that fails no longer: one problem fewer.
    write("roms/broken.vb", image(1024, "FIXED", "VFXJ", 10));
    reread({collection + "/broken.vb"});
    EXPECT_EQ(model.counts().problems, 1);
    EXPECT_EQ(model.counts().images, 7);
}

// MAME's lists name a game by a short name; its description is the title people know.
TEST_F(CollectionTest, TheDatColumnNamesGamesByTheirDescription)
{
    const QByteArray tetris = image(1024, "TETRIS", "VPBE", 11);
    const QByteArray pinball = image(2048, "PINBALL", "VGPJ", 12);
    const auto software = [](const QByteArray &name, const QByteArray &description, const QByteArray &bytes) {
        const RomDigests d = RomDigests::compute(bytes);
        return "<software name=\"" + name + "\"><description>" + description
               + "</description><part name=\"cart\" interface=\"vboy_cart\"><dataarea name=\"rom\" size=\""
               + QByteArray::number(bytes.size()) + "\"><rom name=\"" + name + ".u1\" size=\""
               + QByteArray::number(bytes.size()) + "\" crc=\"" + d.crc32 + "\" sha1=\"" + d.sha1
               + "\"/></dataarea></part></software>\n";
    };
    const QString list = QFile::decodeName(write("vboy.xml", "<?xml version=\"1.0\"?>\n<softwarelist name=\"vboy\">\n"
                                                                 + software("3dtetris", "3-D Tetris (USA)", tetris)
                                                                 + software("galactic", "Galactic Pinball (Japan, USA)", pinball)
                                                                 + "</softwarelist>\n"));
    write("roms/tetris.vb", tetris);
    const CollectionScan::Dats dats = CollectionScan::loadDats({list});
    ASSERT_TRUE(dats.problems.isEmpty()) << dats.problems.join(u'\n').toStdString();
    scan.setDatSet(dats.set);
    model.setDatSet(dats.set);
    readFolder(collection = root() + "/roms");
    EXPECT_EQ(column(CollectionModel::DatColumn),
              QStringList({u"3-D Tetris (USA)"_s, u"Galactic Pinball (Japan, USA) (missing)"_s}));
}

TEST_F(CollectionTest, CsvCellsReachSpreadsheetsAsText)
{
    // Views, not C strings: a cell may hold a NUL.
    const struct
    {
        std::u16string_view cell, written;
    } cases[] = {
        {u"ALPHA", u"ALPHA"},
        {u"=1+2", u"'=1+2"},
        {u"=HYPERLINK(\"http://x\",\"y\")", u"'=HYPERLINK(\"http://x\",\"y\")"},
        {u"+1", u"'+1"},
        {u"-1", u"'-1"},
        {u"@SUM(A1)", u"'@SUM(A1)"},
        {u"a=b", u"a=b"},
        // Control characters as their pictures: no NUL, no line break in a cell.
        {std::u16string_view(u"A\u0000B\u0001", 4), u"A\u2400B\u2401"},
        {u"\t=1", u"\u2409=1"},
        {u"x\r\ny\u007F", u"x\u240D\u240Ay\u2421"},
        {u"\uFF8F\uFF98\uFF75", u"\uFF8F\uFF98\uFF75"},
    };
    for (const auto &c : cases) {
        const QString cell = QString::fromUtf16(c.cell.data(), qsizetype(c.cell.size()));
        EXPECT_EQ(CollectionExport::csvCellText(cell), QString::fromUtf16(c.written.data(), qsizetype(c.written.size())))
            << cell.toStdString();
    }

    // The columns in the order given, after the byte-order mark.
    makeCollection();
    readFolder(collection);
    const QList<CollectionRow> rows{model.row(rowOf(u"a.vb"_s))};
    EXPECT_EQ(CollectionExport::csv(rows, {CollectionModel::TitleColumn, CollectionModel::FileColumn}),
              QByteArray("\xEF\xBB\xBFTitle,File\r\nALPHA,a.vb\r\n"));
}

// Failures and names in JSON as `tamaro info --json` gives them.
TEST_F(CollectionTest, JsonGivesFailuresAndNamesAsTamaroInfoDoes)
{
    write("roms/empty.vb", QByteArray());
    {
        // Named by bytes that are no UTF-8 (the fixture's write names files by text).
        const QByteArray bytes = image(1024, "BAD", "VBAJ", 13);
        std::ofstream out(path("roms/bad\xff.vb").constData(), std::ios::binary);
        out.write(bytes.constData(), bytes.size());
    }
    readFolder(root() + "/roms");
    QList<CollectionRow> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows.append(model.row(r));
    EXPECT_EQ(column(CollectionModel::FileColumn), QStringList({u"bad\\xff.vb"_s, u"empty.vb"_s}));
    const QJsonArray array = QJsonDocument::fromJson(CollectionExport::json(rows, nullptr)).array();
    ASSERT_EQ(array.size(), 2);

    const QJsonObject bad = array[0].toObject();
    EXPECT_EQ(bad[u"schema"].toInt(), 2);
    EXPECT_EQ(bad[u"path"].toString(), QFile::decodeName(root()) + u"/roms/bad\\xff.vb"_s);
    EXPECT_TRUE(bad[u"path_escaped"].toBool());
    EXPECT_EQ(bad[u"title"].toString(), u"BAD"_s);

    const QJsonObject empty = array[1].toObject();
    EXPECT_EQ(empty[u"schema"].toInt(), 2);
    EXPECT_FALSE(empty.contains(u"path_escaped"));
    EXPECT_EQ(empty[u"error"][u"status"].toString(), u"LoadEmpty"_s);
    EXPECT_EQ(empty[u"error"][u"reason"].toString(), u"the file is empty"_s);
    EXPECT_FALSE(empty[u"error"][u"message"].toString().isEmpty());
    EXPECT_NE(empty[u"error"][u"message"].toString(), empty[u"error"][u"reason"].toString());
}

} // namespace
