// The items of an ImageSource, read and worked on by several threads at once
// but handed out in the order ImageSource gives them.
//
// Each unit of the source (one loose file, or one archive) is read by one
// worker thread, which also runs the caller's work on each image it reads:
// inflating archives and hashing images, the slow parts of reading a
// collection, then use every core. The calling thread walks the folders,
// takes the items back in order and does what must happen in order (output,
// tallies). A few units are read ahead, each holding at most a few items, so
// memory does not grow with the number of files; the work may take an
// image's bytes once it has what it needs from them.
#ifndef PARALLELIMAGESOURCE_H
#define PARALLELIMAGESOURCE_H

#include "ImageSource.h"

#include <QByteArrayList>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

template <typename Result>
class ParallelImageSource
{
public:
    // Runs on a worker thread for each image read (item.ok()), never for a
    // problem; it may move item.bytes out. Several run at once: it must not
    // change anything shared.
    using Work = std::function<Result(ImageSource::Item &item)>;

    struct Entry
    {
        ImageSource::Item item;
        // The work's result for an image; a default Result for a problem.
        Result result{};
        // The index of the path given that the item came from.
        qsizetype pathIndex = 0;
        // The number of the file it came from (ImageSource::fileNumber()).
        qsizetype fileNumber = 0;
    };

    ParallelImageSource(const QByteArrayList &paths, Work work, int threads = QThread::idealThreadCount())
        : m_source(paths)
        , m_work(std::move(work))
        , m_threads(qMax(1, threads))
    {
        m_pool.setMaxThreadCount(m_threads);
    }

    ~ParallelImageSource()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_pool.waitForDone();
    }

    ParallelImageSource(const ParallelImageSource &) = delete;
    ParallelImageSource &operator=(const ParallelImageSource &) = delete;

    // How many files of folders and archives were passed over as not images:
    // all of them once next() has given nothing.
    qsizetype skipped() const { return m_source.skipped() + m_skippedMembers; }

    // The next item with its work done, or nothing at the end.
    std::optional<Entry> next()
    {
        for (;;) {
            readAhead();
            if (m_slots.empty())
                return std::nullopt;
            const std::shared_ptr<Slot> front = m_slots.front();
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !front->entries.empty() || front->done; });
            if (!front->entries.empty()) {
                Entry entry = std::move(front->entries.front());
                front->entries.pop_front();
                lock.unlock();
                m_changed.notify_all(); // its worker may wait for room
                return entry;
            }
            lock.unlock();
            m_slots.pop_front();
        }
    }

private:
    // The items of one step, in order, as its worker gives them.
    struct Slot
    {
        std::deque<Entry> entries;
        bool done = false;
    };

    // Units read ahead of the one handed out, and items each may hold.
    int slotsAhead() const { return 2 * m_threads + 1; }
    static constexpr std::size_t EntriesPerSlot = 4;

    void readAhead()
    {
        while (!m_sourceDone && m_slots.size() < std::size_t(slotsAhead())) {
            std::optional<ImageSource::Step> step = m_source.nextStep();
            if (!step) {
                m_sourceDone = true;
                return;
            }
            auto slot = std::make_shared<Slot>();
            const qsizetype pathIndex = m_source.pathIndex();
            const qsizetype fileNumber = m_source.fileNumber();
            m_slots.push_back(slot);
            if (step->item) {
                Entry entry{std::move(*step->item), Result{}, pathIndex, fileNumber};
                if (entry.item.ok())
                    entry.result = m_work(entry.item);
                slot->entries.push_back(std::move(entry));
                slot->done = true;
                continue;
            }
            m_pool.start([this, slot, pathIndex, fileNumber, unit = std::move(step->unit)] {
                read(*slot, unit, pathIndex, fileNumber);
            });
        }
    }

    // On a worker: reads one unit into its slot, waiting for room in it.
    void read(Slot &slot, const ImageSource::Unit &unit, qsizetype pathIndex, qsizetype fileNumber)
    {
        qsizetype skipped = 0;
        ImageSource::readUnit(unit, [&](ImageSource::Item &&item) {
            Entry entry{std::move(item), Result{}, pathIndex, fileNumber};
            if (entry.item.ok())
                entry.result = m_work(entry.item);
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return slot.entries.size() < EntriesPerSlot || m_stopping; });
            if (m_stopping)
                return false;
            slot.entries.push_back(std::move(entry));
            lock.unlock();
            m_changed.notify_all();
            return true;
        }, &skipped);
        m_skippedMembers += skipped;
        {
            std::lock_guard lock(m_mutex);
            slot.done = true;
        }
        m_changed.notify_all();
    }

    ImageSource m_source;
    Work m_work;
    int m_threads;
    bool m_sourceDone = false;
    // The steps read ahead, in order; only the calling thread changes the list.
    std::deque<std::shared_ptr<Slot>> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::atomic<qsizetype> m_skippedMembers = 0;
    // Last, so it is destroyed (and waited for) first.
    QThreadPool m_pool;
};

#endif
