/*
 * Runs a pool of worker threads that share one mutex and one condition variable, m_changed, which
 * every change of shared state notifies. In run() a worker serves queued reread paths first;
 * otherwise it becomes the single walker. As walker it takes the next step from ImageSource,
 * appends a Slot to m_slots to fix that file's place in walk order, and then reads the file
 * outside the lock, adding entries to its slot while roomFor allows. The caller drains the slots
 * front to back through popReady (from next() or takeReady()), which frees room and wakes the
 * workers. cancel() and stop() set atomic flags that the reading loops poll.
 */
#include "ImageReader.h"

#include "NonImageFiles.h"
#include "PathKind.h"

#include <QThread>

#include <algorithm>

ImageReader::ImageReader(const QByteArrayList &paths, MakeWork makeWork, const Options &options)
    : m_options(options)
    , m_source(paths, options.folders)
{
    // Defaults follow the thread count: with 4 threads, unitsAhead becomes 9 and imagesAhead
    // becomes 16.
    if (m_options.threads <= 0)
        m_options.threads = std::max(1, QThread::idealThreadCount());
    if (m_options.unitsAhead <= 0)
        m_options.unitsAhead = 2 * m_options.threads + 1;
    if (m_options.imagesAhead <= 0)
        m_options.imagesAhead = 4 * m_options.threads;
    // Set before any thread starts, so isStopped() stays false until each worker has decremented
    // it.
    m_running = m_options.threads;
    m_threads.reserve(std::size_t(m_options.threads));
    for (int i = 0; i < m_options.threads; ++i)
        m_threads.emplace_back([this, makeWork] { run(makeWork); });
}

ImageReader::ImageReader(const QByteArrayList &paths, Work work, const Options &options)
    : ImageReader(paths, MakeWork([work = std::move(work)] { return work; }), options)
{
}

ImageReader::~ImageReader()
{
    // Without stop() the workers would wait in waitForTask forever once the walk is done, and join
    // would never return.
    stop();
    for (std::thread &thread : m_threads)
        thread.join();
}

void ImageReader::run(const MakeWork &makeWork)
{
    if (m_options.workerStarted)
        m_options.workerStarted();
    // The work is made on the worker's own thread; when there is no makeWork, the empty Work
    // leaves entries without a result.
    Work work = makeWork ? makeWork() : Work();
    std::unique_lock lock(m_mutex);
    while (waitForTask(lock)) {
        // Rereads are served before any walk step.
        if (!m_rereadPaths.isEmpty()) {
            const QByteArray path = m_rereadPaths.takeFirst();
            // Counts reads in progress so that rereadPending() stays true between taking a path
            // and queuing its results.
            ++m_rereadsRunning;
            lock.unlock();
            rereadPath(path, work);
            lock.lock();
            --m_rereadsRunning;
            m_changed.notify_all();
            continue;
        }
        walkAndRead(lock, work);
    }
    // The work's own state goes on its thread, before the worker counts as ended.
    lock.unlock();
    work = Work();
    lock.lock();
    --m_running;
    m_changed.notify_all();
}

bool ImageReader::waitForTask(std::unique_lock<std::mutex> &lock)
{
    m_changed.wait(lock, [this] {
        // A worker walks only when no other worker walks, the walk has neither ended nor been
        // cancelled, and fewer than unitsAhead slots are queued. With unitsAhead 9, the tenth file
        // waits until the caller has finished the front slot.
        return m_stopping || !m_rereadPaths.isEmpty()
               || (!m_cancelled && !m_walkDone && !m_walking && m_slots.size() < std::size_t(m_options.unitsAhead));
    });
    return !m_stopping;
}

bool ImageReader::roomFor(const Slot &slot, qint64 bytes) const
{
    // The file handed out next always moves on, one item at a time.
    if (!m_slots.empty() && m_slots.front().get() == &slot && slot.entries.empty())
        return true;
    // With imagesAhead 16 and 16 entries held, even an entry of zero bytes waits here.
    return m_heldImages < m_options.imagesAhead && m_heldBytes + bytes <= m_options.bytesAhead;
}

void ImageReader::walkAndRead(std::unique_lock<std::mutex> &lock, const Work &work)
{
    // One worker walks at a time; it reads the file it walked to.
    m_walking = true;
    ++m_walkReaders;
    lock.unlock();
    std::optional<ImageSource::Step> step = m_source.nextStep();
    // Read right after nextStep and before m_walking is cleared, so no other worker can have
    // advanced the source.
    const qsizetype pathIndex = m_source.pathIndex();
    const qsizetype fileNumber = m_source.fileNumber();
    lock.lock();
    m_walking = false;
    // The end of the walk: the last file number becomes the total, and the source's skipped count
    // is added here once.
    if (!step) {
        m_walkDone = true;
        m_filesTotal = fileNumber;
        m_skipped += m_source.skipped();
        --m_walkReaders;
        m_changed.notify_all();
        return;
    }
    // The slot is queued under the lock before the file is read, so walk order holds even when a
    // later file finishes first.
    auto slot = std::make_shared<Slot>();
    m_slots.push_back(slot);
    lock.unlock();
    m_changed.notify_all(); // another worker may walk on

    const QByteArray filePath = step->item ? step->item->fileName : step->unit.path;
    const auto give = [&](ImageSource::Item &&item) {
        // The work runs before the lock is taken, so the work of several workers runs at the same
        // time.
        Entry entry{std::move(item), {}, filePath, pathIndex, fileNumber};
        if (work)
            work(entry);
        const qint64 bytes = entry.item.bytes.size();
        std::unique_lock hold(m_mutex);
        // Blocks until there is room or the walk is cancelled; returning false tells readUnit to
        // stop reading the archive.
        m_changed.wait(hold, [&] { return m_cancelled || roomFor(*slot, bytes); });
        if (m_cancelled)
            return false;
        slot->entries.push_back(std::move(entry));
        ++m_heldImages;
        m_heldBytes += bytes;
        hold.unlock();
        m_changed.notify_all();
        return true;
    };
    qsizetype skipped = 0;
    if (step->item) {
        give(std::move(*step->item));
    } else if (!m_cancelled) {
        if (m_options.beforeFile)
            m_options.beforeFile();
        if (!m_cancelled)
            ImageSource::readUnit(step->unit, give, &skipped, &m_cancelled);
    }

    lock.lock();
    m_skipped += skipped;
    // Marked done even after a cancel, so popReady can pop the slot.
    slot->done = true;
    --m_walkReaders;
    m_changed.notify_all();
}

std::vector<ImageReader::Entry> ImageReader::readWhole(const ImageSource::Unit &unit, const Work &work)
{
    std::vector<Entry> entries;
    if (m_options.beforeFile)
        m_options.beforeFile();
    // Gathers every entry of one file with no bound on memory; it polls only m_stopping, so
    // cancel() leaves rereads running.
    ImageSource::readUnit(unit, [&](ImageSource::Item &&item) {
        Entry entry{std::move(item), {}, unit.path, 0, 0};
        if (work)
            work(entry);
        entries.push_back(std::move(entry));
        return !m_stopping;
    }, nullptr, &m_stopping);
    return entries;
}

void ImageReader::rereadPath(const QByteArray &path, const Work &work)
{
    const auto give = [this](Reread reread) {
        // Results that arrive once stopping are dropped.
        if (m_stopping)
            return;
        std::lock_guard lock(m_mutex);
        m_rereads.push_back(std::move(reread));
    };
    const PathKind::Kind kind = PathKind::of(path);
    // A link to a folder is never followed, as the walk does not follow one.
    if (kind == PathKind::LinkToFolder)
        return;
    // Nothing there, or a file plainly not an image: no entries, as the walk
    // passes such a file over.
    if (kind == PathKind::Missing || (kind != PathKind::Folder && NonImageFiles::matches(path))) {
        give({path, {}});
        return;
    }
    // A file, or each file under a folder, as the walk would take it.
    ImageSource source({path});
    while (!m_stopping) {
        std::optional<ImageSource::Step> step = source.nextStep();
        if (!step)
            break;
        if (step->item) {
            Entry entry{std::move(*step->item), {}, {}, 0, 0};
            entry.filePath = entry.item.fileName;
            if (work)
                work(entry);
            Reread reread{entry.filePath, {}};
            reread.entries.push_back(std::move(entry));
            give(std::move(reread));
            continue;
        }
        // Each file under a folder is read whole and queued as its own Reread, so takeReread() can
        // give results as each file finishes.
        give({step->unit.path, readWhole(step->unit, work)});
    }
}

std::optional<ImageReader::Entry> ImageReader::popReady()
{
    while (!m_slots.empty()) {
        // Only the front slot may give entries, which keeps walk order.
        Slot &front = *m_slots.front();
        if (!front.entries.empty()) {
            Entry entry = std::move(front.entries.front());
            front.entries.pop_front();
            --m_heldImages;
            m_heldBytes -= entry.item.bytes.size();
            return entry;
        }
        // The front file is still being read: later slots may hold entries already, but they must
        // wait.
        if (!front.done)
            return std::nullopt;
        // A finished, drained slot is popped and counted, which exposes the next file.
        m_slots.pop_front();
        ++m_filesDone;
    }
    return std::nullopt;
}

std::optional<ImageReader::Entry> ImageReader::next()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_cancelled)
            return std::nullopt;
        // A slot popped without an entry still frees room for a walker, so it also triggers the
        // notify below.
        const qsizetype filesBefore = m_filesDone;
        std::optional<Entry> entry = popReady();
        if (entry || m_filesDone != filesBefore) {
            lock.unlock();
            m_changed.notify_all(); // room for the workers
            if (entry)
                return entry;
            lock.lock();
            continue;
        }
        // The end comes only once the walk is done and every slot is drained.
        if (m_walkDone && m_slots.empty())
            return std::nullopt;
        m_changed.wait(lock);
    }
}

std::vector<ImageReader::Entry> ImageReader::takeReady()
{
    std::vector<Entry> entries;
    std::unique_lock lock(m_mutex);
    const qsizetype filesBefore = m_filesDone;
    while (!m_cancelled) {
        std::optional<Entry> entry = popReady();
        if (!entry)
            break;
        entries.push_back(std::move(*entry));
    }
    const bool moved = !entries.empty() || m_filesDone != filesBefore;
    lock.unlock();
    if (moved)
        m_changed.notify_all();
    return entries;
}

bool ImageReader::walkEnded() const
{
    std::lock_guard lock(m_mutex);
    // After a cancel, items left in slots are never given, so the walk counts as ended once no
    // worker walks or reads a file of it.
    if (m_cancelled)
        return m_walkReaders == 0;
    return m_walkDone && m_slots.empty();
}

qsizetype ImageReader::filesDone() const
{
    std::lock_guard lock(m_mutex);
    return m_filesDone;
}

qsizetype ImageReader::filesTotal() const
{
    std::lock_guard lock(m_mutex);
    return m_filesTotal;
}

qsizetype ImageReader::skipped() const
{
    std::lock_guard lock(m_mutex);
    return m_skipped;
}

void ImageReader::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        // m_stopping is left unset, so workers keep serving rereads.
        m_cancelled = true;
    }
    m_changed.notify_all();
}

void ImageReader::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_stopping = true;
    }
    m_changed.notify_all();
}

bool ImageReader::isStopped() const
{
    std::lock_guard lock(m_mutex);
    return m_running == 0;
}

void ImageReader::reread(const QByteArrayList &paths)
{
    // An empty list is ignored, so it wakes no worker.
    if (paths.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_rereadPaths += paths;
    }
    m_changed.notify_all();
}

std::optional<ImageReader::Reread> ImageReader::takeReread()
{
    std::lock_guard lock(m_mutex);
    if (m_rereads.empty())
        return std::nullopt;
    Reread reread = std::move(m_rereads.front());
    m_rereads.pop_front();
    return reread;
}

bool ImageReader::rereadPending() const
{
    std::lock_guard lock(m_mutex);
    // A reread is pending while it is queued, being read, or read but not yet taken.
    return !m_rereadPaths.isEmpty() || m_rereadsRunning > 0 || !m_rereads.empty();
}
