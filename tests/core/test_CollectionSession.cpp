#include "CollectionModel.h"
#include "CollectionSession.h"
#include "CollectionTestSupport.h"
#include "CollectionWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

using collection_test::datGame;
using collection_test::image;

// A session as a window holds one, without the window: what it reads, how it
// follows a file changed, and a DAT chosen after the first read.
class CollectionSessionTest : public ::testing::Test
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
        session.setLibraryPath(QStringLiteral(TAMARO_LIBRARY_PATH));
        session.setReaderCount(2);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(dir.path().toStdString(), error);
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Reads the folder with the DATs and waits for the end of the read.
    void read(const QStringList &dats)
    {
        QSignalSpy finished(&session, &CollectionSession::finished);
        session.read(path(u"roms"_s), dats);
        EXPECT_TRUE(session.isReading());
        ASSERT_TRUE(finished.wait(30000));
        EXPECT_EQ(finished.first().first().toBool(), false);
        EXPECT_FALSE(session.isReading());
    }
    QStringList column(int column) const
    {
        QStringList texts;
        for (int r = 0; r < session.model().rowCount(); ++r)
            texts << session.model().index(r, column).data().toString();
        return texts;
    }

    QTemporaryDir dir;
    CollectionSession session;
};

TEST_F(CollectionSessionTest, ReadsAFolderFollowsItsFilesAndTakesADatLater)
{
    const QByteArray alpha = image(1024, "ALPHA", "VAAJ", 1);
    const QByteArray beta = image(1024, "BETA", "VBBJ", 2);
    write(u"roms/a.vb"_s, alpha);
    write(u"roms/b.vb"_s, beta);
    write(u"roms/sub/c.vb"_s, image(2048, "GAMMA", "VCCJ", 3));

    // No DAT: the rows as read, nothing missing.
    read({});
    EXPECT_EQ(column(CollectionModel::FileColumn), QStringList({u"a.vb"_s, u"b.vb"_s, u"sub/c.vb"_s}));
    EXPECT_EQ(column(CollectionModel::TitleColumn), QStringList({u"ALPHA"_s, u"BETA"_s, u"GAMMA"_s}));
    EXPECT_TRUE(session.datsInUse().isEmpty());

    // A file saved by the program, named through a link to the folder: its row is read again.
    write(u"roms/b.vb"_s, image(1024, "SAVED", "VBBJ", 2));
    ASSERT_TRUE(QFile::link(path(u"roms"_s), path(u"other"_s)));
    session.fileSaved(path(u"other/b.vb"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return column(CollectionModel::TitleColumn).contains(u"SAVED"_s); }, 30000));
    EXPECT_EQ(column(CollectionModel::FileColumn), QStringList({u"a.vb"_s, u"b.vb"_s, u"sub/c.vb"_s}));

    // Changed outside: the watch sees it and the row follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.watch().isIdle(); }, 30000));
    write(u"roms/b.vb"_s, beta);
    ASSERT_TRUE(QTest::qWaitFor([&] { return column(CollectionModel::TitleColumn).contains(u"BETA"_s); }, 30000));
    EXPECT_EQ(column(CollectionModel::TitleColumn), QStringList({u"ALPHA"_s, u"BETA"_s, u"GAMMA"_s}));

    // A DAT chosen later, and one that cannot be read: the rows are marked
    // against the one read, its entry no image matches is missing, and the
    // other is told as failed.
    write(u"set.dat"_s, "<?xml version=\"1.0\"?>\n<datafile>\n" + datGame("Alpha", alpha, "VAAJ")
                            + datGame("Absent", image(1024, "ABSENT", "VXXJ", 9), "VXXJ") + "</datafile>\n");
    write(u"bad.dat"_s, "<datafile><game");
    QSignalSpy datsRead(&session, &CollectionSession::datsRead);
    read({path(u"set.dat"_s), path(u"bad.dat"_s)});
    ASSERT_EQ(datsRead.size(), 1);
    EXPECT_EQ(datsRead[0][0].toStringList(), QStringList({path(u"bad.dat"_s)}));
    EXPECT_EQ(datsRead[0][1].toStringList().size(), 1);
    EXPECT_EQ(session.datsInUse(), QStringList({path(u"set.dat"_s)}));
    EXPECT_EQ(column(CollectionModel::FileColumn),
              QStringList({u"a.vb"_s, u"b.vb"_s, u"sub/c.vb"_s, u"Absent.vb"_s}));
    EXPECT_EQ(column(CollectionModel::DatColumn), QStringList({u"Alpha"_s, u"unknown"_s, u"unknown"_s, u"Absent (missing)"_s}));
    EXPECT_EQ(session.model().missingRowCount(), 1);

    // Cancelled while its DATs are read, the folder's read never starts.
    QSignalSpy finished(&session, &CollectionSession::finished);
    session.read(path(u"roms"_s), {path(u"set.dat"_s)});
    session.cancel();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_TRUE(session.wasCancelled());
    EXPECT_FALSE(session.isReading());
    QTest::qWait(200);
    EXPECT_EQ(session.model().rowCount(), 0);
}

} // namespace
