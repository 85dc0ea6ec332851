// Reads the images of an ImageSource on worker threads and hands them out in
// the order of the walk; reads single files again on request; stops within
// one file when cancelled.
//
// The workers walk the folders, read each file or archive (one worker per
// file, an archive's members in order) and run the caller's work on each
// item: inflating archives and hashing images, the slow parts of reading a
// collection, then use every core. The calling thread takes the items back in
// walk order (next(), or takeReady() from an event loop) and does what must
// happen in order.
//
// Memory stays bounded whatever the number of files: at most unitsAhead files
// are walked ahead of the one handed out, and the items read but not yet taken
// are at most imagesAhead, holding at most bytesAhead bytes of images (the
// work may move an image's bytes out once it has what it needs). The file the
// caller waits for may always give its next item, so one image larger than
// the bound still passes.
//
// cancel() stops the walk: no file is taken after it, a file being read stops
// at its next block (an archive before its next member), and next() gives
// nothing more. Rereads (reread()) are apart from the walk: they go first,
// are not stopped by cancel(), and come out through takeReread() as each
// file is read. The destructor stops everything and waits for the workers,
// each at most one block.
#ifndef IMAGEREADER_H
#define IMAGEREADER_H

#include "ImageSource.h"

#include <QByteArray>
#include <QByteArrayList>

#include <any>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ImageReader
{
public:
    struct Entry
    {
        ImageSource::Item item;
        // What the work made of the item; empty when there is no work.
        std::any result;
        // The file the item came from: a loose file, an archive, or a folder
        // that could not be listed.
        QByteArray filePath;
        // The index of the path given that the item came from.
        qsizetype pathIndex = 0;
        // The number of the file it came from (ImageSource::fileNumber());
        // 0 for a reread.
        qsizetype fileNumber = 0;
    };
    // Runs on a worker for each item read, an image or a problem, and may
    // set entry.result and move entry.item.bytes out. Several run at once:
    // each worker has its own (made by MakeWork on the worker's thread), and
    // they must not change anything shared.
    using Work = std::function<void(Entry &entry)>;
    using MakeWork = std::function<Work()>;

    struct Options
    {
        Options() = default;
        explicit Options(int threads) : threads(threads) {}

        // Worker threads; at least one. 0: the processor's threads.
        int threads = 0;
        // Files walked ahead of the one handed out; 0: twice the threads and one.
        int unitsAhead = 0;
        // Items read and not yet taken; 0: four for each thread.
        int imagesAhead = 0;
        // Bytes of images those hold at most.
        qint64 bytesAhead = qint64(64) << 20;
        // Whether each path is a folder to walk, whatever it is (ImageSource).
        bool folders = false;
        // Called on each worker's thread as it starts (a nicer priority).
        std::function<void()> workerStarted;
        // Called on a worker's thread before each file it reads, once it has
        // taken the file; while it blocks, it holds that worker.
        std::function<void()> beforeFile;
    };

    // One file read again: its entries, or none when it is gone or plainly
    // not an image (NonImageFiles).
    struct Reread
    {
        QByteArray path;
        std::vector<Entry> entries;
    };

    // Starts reading paths as ImageSource takes them (none: only rereads).
    ImageReader(const QByteArrayList &paths, MakeWork makeWork, const Options &options);
    // A work without a state of its own, the same on every worker.
    ImageReader(const QByteArrayList &paths, Work work, const Options &options);
    ~ImageReader();
    ImageReader(const ImageReader &) = delete;
    ImageReader &operator=(const ImageReader &) = delete;

    // The next item of the walk with its work done, waiting for it; nothing
    // at the end of the walk or once cancelled.
    std::optional<Entry> next();
    // The items ready in order now, without waiting.
    std::vector<Entry> takeReady();
    // Whether the walk has ended and every item of it has been taken, or it
    // was cancelled and no worker reads a file of it any more.
    bool walkEnded() const;
    // Files of the walk whose items have all been taken.
    qsizetype filesDone() const;
    // The files of the walk, once it has reached its end; -1 before.
    qsizetype filesTotal() const;
    // How many files of folders and archives were passed over as not images:
    // all of them once the walk has ended.
    qsizetype skipped() const;

    // Stops the walk, as above; the rereads go on.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    // Stops the walk and the rereads: the workers end as soon as they can.
    void stop();
    // Whether every worker has ended (after stop()).
    bool isStopped() const;

    // Reads paths again, apart from the walk and before its files: a file
    // gives one Reread, a path where nothing is any more gives one with no
    // entries, a folder one for each file under it (walked as FolderWalk
    // walks), a link to a folder none.
    void reread(const QByteArrayList &paths);
    // The next reread done, or nothing when none is ready.
    std::optional<Reread> takeReread();
    // Whether a reread asked for has not been taken yet.
    bool rereadPending() const;

private:
    // The items of one file of the walk, in order, as its worker gives them.
    struct Slot
    {
        std::deque<Entry> entries;
        bool done = false;
    };

    void run(const MakeWork &makeWork);
    // With the lock held: waits for something to do. Returns false when the
    // worker is to end.
    bool waitForTask(std::unique_lock<std::mutex> &lock);
    // Walks one step and reads it (the lock is held on entry and on return).
    void walkAndRead(std::unique_lock<std::mutex> &lock, const Work &work);
    void rereadPath(const QByteArray &path, const Work &work);
    // Reads one file of a reread into its entries.
    std::vector<Entry> readWhole(const ImageSource::Unit &unit, const Work &work);
    // Whether an entry of bytes may join slot now.
    bool roomFor(const Slot &slot, qint64 bytes) const;
    // With the lock held: the next entry ready, popping the slots done.
    std::optional<Entry> popReady();

    Options m_options;
    ImageSource m_source;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex:
    std::deque<std::shared_ptr<Slot>> m_slots;
    bool m_walking = false;
    bool m_walkDone = false;
    int m_walkReaders = 0; // workers walking or reading a file of the walk
    qsizetype m_heldImages = 0;
    qint64 m_heldBytes = 0;
    qsizetype m_filesDone = 0;
    qsizetype m_filesTotal = -1;
    qsizetype m_skipped = 0;
    QByteArrayList m_rereadPaths;
    int m_rereadsRunning = 0;
    std::deque<Reread> m_rereads;
    int m_running = 0;

    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_threads;
};

#endif
