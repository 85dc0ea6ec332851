// The output layer in process: messages, JSON and the progress line.
#include "Output.h"

#include "ArchiveTestSupport.h"
#include "CliTestSupport.h"
#include "RomLibrary.h"
#include "TamaroTool.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

struct Streams
{
    Streams() { out.open(QIODevice::WriteOnly), err.open(QIODevice::WriteOnly); }
    QBuffer out;
    QBuffer err;
};

} // namespace

// The progress line's time is the test's own: no test waits on the clock.
struct FakeClock
{
    qint64 now = 0;
    Progress::Clock clock() { return [this] { return now; }; }
};

const auto named = [](const char *path) { return [path] { return QString::fromUtf8(path); }; };

TEST(CliOutput, ProgressShowsOnATerminalOnlyAndIsClearedBeforeMessagesAndAtTheEnd)
{
    Streams streams;
    FakeClock time;
    Output output(streams.out, streams.err, true, time.clock(), 80);
    output.progress().start();
    time.now = Progress::DelayMs;
    output.progress().step(1, 2, named("long-name.vb"));
    time.now += Progress::IntervalMs;
    output.progress().step(2, 2, named("b.vb"));
    output.problem(QStringLiteral("b.vb"), QStringLiteral("Invalid VB ROM image."));
    output.finish();
    EXPECT_EQ(streams.err.data(), QByteArray("\r[1/2] long-name.vb")
                                             + "\r[2/2] b.vb" + QByteArray(8, ' ')
                                             + "\r" + QByteArray(18, ' ') + "\r"
                                             "tamaro: b.vb: Invalid VB ROM image.\n");
    EXPECT_TRUE(streams.out.data().isEmpty());
}

TEST(CliOutput, NoProgressWhenNotATerminalOrForAShortBatch)
{
    for (const bool terminal : {false, true}) {
        Streams streams;
        FakeClock time;
        Output output(streams.out, streams.err, terminal, time.clock(), 80);
        output.progress().start();
        // Not a terminal: never; a terminal: not before the delay.
        time.now = terminal ? Progress::DelayMs - 1 : 10 * Progress::DelayMs;
        output.progress().step(1, 1, named("a.vb"));
        output.finish();
        EXPECT_TRUE(streams.err.data().isEmpty()) << terminal;
    }
}

// A thousand files in a second draw the line ten times, asking each drawn
// file's name only; a total not known yet is left out, one smaller than the
// count (files added since the count) gives way to it.
TEST(CliOutput, ProgressIsDrawnAtMostTenTimesASecond)
{
    Streams streams;
    FakeClock time;
    Output output(streams.out, streams.err, true, time.clock(), 80);
    output.progress().start();
    int asked = 0;
    for (int file = 1; file <= 1000; ++file) {
        time.now = Progress::DelayMs + file - 1;
        output.progress().step(file, file < 500 ? -1 : 700, [&] { return QStringLiteral("f%1.vb").arg(++asked); });
    }
    EXPECT_EQ(asked, 10);
    const QByteArrayList drawn = streams.err.data().split('\r');
    ASSERT_EQ(drawn.size(), 11); // before the first carriage return, nothing
    EXPECT_EQ(drawn[1], "[1] f1.vb");
    EXPECT_EQ(drawn[5], "[401] f5.vb");
    EXPECT_EQ(drawn[6], "[501/700] f6.vb");
    EXPECT_EQ(drawn[10], "[901/901] f10.vb");
}

// The line stays within the terminal's width, a wide character counted as two
// columns, so the carriage return always finds its start.
TEST(CliOutput, ProgressFitsTheTerminalsWidth)
{
    const struct
    {
        const char *path;
        QByteArray drawn;
    } cases[] = {
        {"short.vb", "[1/1] short.vb"},
        {"abcdefghijklmnopqrstuvwxyz.vb", "[1/1] abcdefghijk..."},
        // Half-width katakana take one column each, full-width ones two.
        {"\uFF8F\uFF98\uFF75\uFF78\uFF97\uFF6F\uFF7C\uFF6D.vb", "[1/1] \uFF8F\uFF98\uFF75\uFF78\uFF97\uFF6F\uFF7C\uFF6D.vb"},
        {"\u30DE\u30EA\u30AA\u30AF\u30E9\u30C3\u30B7\u30E5.vb", "[1/1] \u30DE\u30EA\u30AA\u30AF\u30E9..."},
    };
    for (const auto &c : cases) {
        Streams streams;
        FakeClock time;
        Output output(streams.out, streams.err, true, time.clock(), 21);
        output.progress().start();
        time.now = Progress::DelayMs;
        output.progress().step(1, 1, named(c.path));
        EXPECT_EQ(streams.err.data(), "\r" + c.drawn) << c.path;
        EXPECT_LE(Progress::columnsOf(QString::fromUtf8(c.drawn)), 20) << c.path;
    }
}

// The line counts files, whatever the arguments: a folder's, an archive as
// one; the total is there once the files have been counted (on a thread of its
// own), and never less than the count.
TEST_F(CliTest, ProgressCountsTheFilesNotTheArguments)
{
    const QByteArray image = makeImage(1024);
    QDir(dir.path()).mkpath(QStringLiteral("roms"));
    write(QStringLiteral("roms/a.vb"), image);
    write(QStringLiteral("roms/b.zip"), makeArchive(TestArchive::Zip, {{"m1.vb", image}, {"m2.vb", image}}));
    write(QStringLiteral("roms/c.vb"), image);
    const QString loose = write(QStringLiteral("loose.vb"), image);
    const QString dat = write(QStringLiteral("set.dat"), "clrmamepro ( name \"Test\" )\n"
                                                         "game ( name \"Other\" rom ( name \"o.vb\" size 2048 crc 01234567 ) )\n");
    const QString folder = path(QStringLiteral("roms"));
    const QStringList files{folder + QStringLiteral("/a.vb"), folder + QStringLiteral("/b.zip#m1.vb"),
                            folder + QStringLiteral("/b.zip#m2.vb"), folder + QStringLiteral("/c.vb"), loose};
    const QList<int> numbers{1, 2, 2, 3, 4};

    for (const QStringList &arguments : {QStringList{QStringLiteral("checksum"), folder, loose},
                                         QStringList{QStringLiteral("verify"), QStringLiteral("--dat"), dat, folder, loose}}) {
        Streams streams;
        // Every file is past the delay and the interval.
        qint64 now = 0;
        Output output(streams.out, streams.err, true, [&now] { return now += Progress::DelayMs; }, 400);
        RomLibrary library(QStringLiteral(TAMARO_LIBRARY_PATH));
        TamaroTool().run(QStringList{QStringLiteral("tamaro")} + arguments, library, output);

        const QString err = QString::fromUtf8(streams.err.data());
        static const QRegularExpression drawn(QStringLiteral("\\r\\[(\\d+)(?:/(\\d+))?\\] ([^\\r]*?) *(?=\\r)"));
        qsizetype at = 0;
        for (QRegularExpressionMatchIterator it = drawn.globalMatch(err); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            ASSERT_LT(at, files.size()) << err.toStdString();
            EXPECT_EQ(match.captured(1).toInt(), numbers[at]) << match.captured(0).toStdString();
            if (match.hasCaptured(2)) {
                EXPECT_EQ(match.captured(2).toInt(), 4) << match.captured(0).toStdString();
            }
            EXPECT_EQ(match.captured(3), files[at]);
            ++at;
        }
        EXPECT_EQ(at, files.size()) << arguments.first().toStdString() << ": " << err.toStdString();
    }
}

TEST(CliOutput, MessagesAreOneLineAndJsonIsOneArrayWithTheSchema)
{
    Streams streams;
    Output output(streams.out, streams.err, false);
    output.setJson(true);
    output.problem(QStringLiteral("a.vb"), QStringLiteral("first\rsecond\nthird"));
    output.addObject({{QStringLiteral("path"), QStringLiteral("b.vb")}});
    output.addError(QStringLiteral("a.vb"), QStringLiteral("LoadTooSmall"), QStringLiteral("too small"));
    EXPECT_TRUE(streams.out.data().isEmpty());
    output.finish();
    EXPECT_EQ(streams.err.data(), QByteArray("tamaro: a.vb: first second third\n"));
    const QJsonArray array = QJsonDocument::fromJson(streams.out.data()).array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0][u"schema"].toInt(), 2);
    EXPECT_EQ(array[1][u"schema"].toInt(), 2);
    EXPECT_EQ(array[1][u"error"][u"status"].toString(), QStringLiteral("LoadTooSmall"));
    EXPECT_EQ(array[1][u"error"][u"message"].toString(), QStringLiteral("too small"));
}
