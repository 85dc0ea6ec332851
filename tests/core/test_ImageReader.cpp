#include "ArchiveTestSupport.h"
#include "ImageReader.h"
#include "ImageSource.h"
#include "RomImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

class ImageReaderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(m_dir.path().toStdString(), error);
    }

    QByteArray root() const { return QFile::encodeName(m_dir.path()); }
    QByteArray write(const QByteArray &name, const QByteArray &bytes)
    {
        const QByteArray path = root() + '/' + name;
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        QFile file(QFile::decodeName(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }
    // Files f00.vb, f01.vb... of size bytes, their names in walk order.
    QByteArrayList writeFiles(int count, int size)
    {
        QByteArrayList paths;
        for (int i = 0; i < count; ++i)
            paths << write("f" + QByteArray::number(i).rightJustified(2, '0') + ".vb", makeTestImage(size, "F"));
        return paths;
    }

private:
    QTemporaryDir m_dir;
};

// The first file's work waits until several later files' works have ended:
// the items still come in the order of the walk.
TEST_F(ImageReaderTest, OrderIsKeptWhenLaterFilesFinishFirst)
{
    const QByteArrayList files = writeFiles(12, 1024);
    std::mutex mutex;
    std::condition_variable laterDone;
    QByteArrayList finishOrder;
    const ImageReader::Work work = [&](ImageReader::Entry &entry) {
        std::unique_lock lock(mutex);
        if (entry.item.fileName == files[0]) // bounded, so a fault fails instead of hanging
            laterDone.wait_for(lock, 10s, [&] { return finishOrder.size() >= 4; });
        finishOrder << entry.item.fileName;
        laterDone.notify_all();
    };
    ImageReader reader({root()}, work, ImageReader::Options(3));
    QByteArrayList given;
    while (std::optional<ImageReader::Entry> entry = reader.next())
        given << entry->item.fileName;
    EXPECT_EQ(given, files);
    ASSERT_EQ(finishOrder.size(), files.size());
    EXPECT_GE(finishOrder.indexOf(files[0]), 4); // the later files did finish first
    EXPECT_TRUE(reader.walkEnded());
    EXPECT_EQ(reader.filesDone(), files.size());
    EXPECT_EQ(reader.filesTotal(), files.size());
}

// A read stopped at its next block gives no image; cancelled while it holds a
// large file, the reader takes no other, and ends.
TEST_F(ImageReaderTest, CancelDuringALargeFileEndsWithinIt)
{
    const QByteArray large = write("a-large.vb", makeTestImage(RomImage::ReadCapacity, "LARGE"));
    writeFiles(20, 1024);

    std::atomic<bool> stop = true;
    const ImageSource::Item stopped = ImageSource::readFile(large, &stop);
    EXPECT_EQ(stopped.status, LoadReadFailed);
    EXPECT_TRUE(stopped.bytes.isEmpty());
    stop = false;
    EXPECT_EQ(ImageSource::readFile(large, &stop).bytes.size(), RomImage::ReadCapacity);

    std::atomic<int> taken = 0, worked = 0;
    ImageReader *cancelling = nullptr;
    ImageReader::Options options(1);
    options.beforeFile = [&] {
        if (taken++ == 0)
            cancelling->cancel(); // the large file is taken: its read has not begun
    };
    ImageReader reader({root()}, ImageReader::Work([&](ImageReader::Entry &) { ++worked; }), [&] {
        cancelling = &reader;
        return options;
    }());
    EXPECT_FALSE(reader.next());
    ASSERT_TRUE(reader.isCancelled());
    for (int i = 0; i < 1000 && !reader.walkEnded(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(reader.walkEnded());
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(worked, 0);
}

// A slow consumer: the images alive at once (read, worked on, waiting or
// being taken) and their bytes stay within the bounds whatever the number of
// files.
TEST_F(ImageReaderTest, ReadAheadStaysWithinItsBounds)
{
    constexpr int Size = 64 * 1024;
    const QByteArrayList files = writeFiles(60, Size);
    write("z.zip", makeArchive(TestArchive::Zip, {{"1.vb", makeTestImage(Size, "A")}, {"2.vb", makeTestImage(Size, "B")},
                                                  {"3.vb", makeTestImage(Size, "C")}, {"4.vb", makeTestImage(Size, "D")},
                                                  {"5.vb", makeTestImage(Size, "E")}}));

    struct Alive
    {
        std::mutex mutex;
        int images = 0, most = 0;
        qint64 bytes = 0, mostBytes = 0;
    };
    // Lives as long as the entry it is the result of, holding its image.
    struct Token
    {
        Token(Alive &alive, qint64 bytes)
            : alive(alive)
            , bytes(bytes)
        {
            std::lock_guard lock(alive.mutex);
            alive.most = std::max(alive.most, ++alive.images);
            alive.mostBytes = std::max(alive.mostBytes, alive.bytes += bytes);
        }
        ~Token()
        {
            std::lock_guard lock(alive.mutex);
            --alive.images;
            alive.bytes -= bytes;
        }
        Alive &alive;
        qint64 bytes;
    };
    const struct
    {
        int threads, imagesAhead;
        qint64 bytesAhead;
    } bounds[] = {{1, 2, 8 * Size}, {3, 4, 8 * Size}, {3, 16, 2 * Size}};
    for (const auto &bound : bounds) {
        Alive alive;
        ImageReader::Options options(bound.threads);
        options.imagesAhead = bound.imagesAhead;
        options.bytesAhead = bound.bytesAhead;
        ImageReader reader({root()}, ImageReader::Work([&alive](ImageReader::Entry &entry) {
            entry.result = std::make_shared<Token>(alive, entry.item.bytes.size());
        }), options);
        qsizetype count = 0;
        while (std::optional<ImageReader::Entry> entry = reader.next()) {
            ++count;
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(count, files.size() + 5);
        // Waiting: the bound; in a worker's hands: one each; the one taken;
        // and the next one the consumer waits for, which always passes.
        const int most = bound.imagesAhead + bound.threads + 2;
        EXPECT_LE(alive.most, most) << bound.threads << " threads";
        EXPECT_LE(alive.mostBytes, std::min<qint64>(bound.bytesAhead + (bound.threads + 2) * Size, qint64(most) * Size))
            << bound.threads << " threads";
        EXPECT_GE(alive.most, 2); // it did read ahead
    }
}

// Rereads go before the walk's files and apart from them: a file changed
// gives its new bytes while the walk is held, a file gone gives no entries, a
// folder one reread for each file under it, a link to a folder none.
TEST_F(ImageReaderTest, ARereadIsReadWhileAWalkRuns)
{
    const QByteArrayList files = writeFiles(30, 1024);
    write("sub/x.vb", makeTestImage(2048, "X"));
    write("sub/y.zip", makeArchive(TestArchive::Zip, {{"m.vb", makeTestImage(1024, "M")}}));
    ASSERT_EQ(::symlink((root() + "/sub").constData(), (root() + "/link").constData()), 0);

    ImageReader::Options options(1);
    options.imagesAhead = 1;
    options.unitsAhead = 2;
    ImageReader reader({root()}, ImageReader::Work(), options);
    // Nothing taken: the walk stops at its bound, early in the folder.
    ASSERT_TRUE(reader.next());
    write("f05.vb", makeTestImage(4096, "NEW"));
    reader.reread({files[5], root() + "/gone.vb", root() + "/link", root() + "/sub"});

    QList<ImageReader::Reread> rereads;
    for (int i = 0; i < 1000 && rereads.size() < 4; ++i) {
        if (std::optional<ImageReader::Reread> reread = reader.takeReread())
            rereads << std::move(*reread);
        else
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(rereads.size(), 4);
    EXPECT_FALSE(reader.walkEnded());
    EXPECT_EQ(rereads[0].path, files[5]);
    ASSERT_EQ(rereads[0].entries.size(), 1u);
    EXPECT_EQ(rereads[0].entries[0].item.bytes.size(), 4096);
    EXPECT_EQ(rereads[1].path, root() + "/gone.vb");
    EXPECT_TRUE(rereads[1].entries.empty());
    EXPECT_EQ(rereads[2].path, root() + "/sub/x.vb");
    EXPECT_EQ(rereads[3].path, root() + "/sub/y.zip");
    ASSERT_EQ(rereads[3].entries.size(), 1u);
    EXPECT_EQ(rereads[3].entries[0].item.fileName, root() + "/sub/y.zip#m.vb");
    EXPECT_FALSE(reader.rereadPending());

    // The walk goes on, whole and in order; the link to the folder is not followed.
    QByteArrayList given{files[0]};
    while (std::optional<ImageReader::Entry> entry = reader.next())
        given << entry->item.fileName;
    EXPECT_EQ(given, files + QByteArrayList({root() + "/sub/x.vb", root() + "/sub/y.zip#m.vb"}));
}

} // namespace
