#include "CollectionScan.h"

#include "ArchiveReader.h"
#include "DatSet.h"
#include "DefaultDat.h"
#include "FileNameText.h"
#include "FolderWalk.h"
#include "HeaderDocument.h"
#include "ImageSource.h"
#include "NonImageFiles.h"
#include "RomLibrary.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#else
#include <QFileInfo>
#endif
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// How often rows read reach the object's thread.
constexpr int DeliveryInterval = 50;
// How much nicer than the window the readers run.
[[maybe_unused]] constexpr int WorkerNice = 5;

// Worker threads yield to the window's: it wakes for each event at once, even
// while every core reads images. On Linux the nice value is the thread's own,
// and the threads it starts take it over.
void yieldToTheWindow()
{
#ifdef Q_OS_LINUX
    const id_t thread = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, nice + WorkerNice);
#endif
}

// What lies at path, its links not followed.
enum class PathKind { Missing, Folder, LinkToFolder, Other };

PathKind pathKind(const QByteArray &path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
    if (S_ISDIR(info.st_mode))
        return PathKind::Folder;
    struct stat target;
    if (S_ISLNK(info.st_mode) && ::stat(path.constData(), &target) == 0 && S_ISDIR(target.st_mode))
        return PathKind::LinkToFolder;
    return PathKind::Other;
#else
    const QFileInfo info(QFile::decodeName(path));
    if (!info.exists() && !info.isSymLink())
        return PathKind::Missing;
    if (info.isDir())
        return info.isSymLink() ? PathKind::LinkToFolder : PathKind::Folder;
    return PathKind::Other;
#endif
}

QString relativeName(const QByteArray &root, const QByteArray &path)
{
    if (!root.isEmpty()) {
        const QByteArray prefix = root.endsWith('/') ? root : root + '/';
        if (path.startsWith(prefix) && path.size() > prefix.size())
            return FileNameText::shown(QByteArrayView(path).sliced(prefix.size()));
    }
    return FileNameText::shown(path);
}

} // namespace

// One read: a folder, or the paths of a reread. A walker thread turns the
// inputs into files; reader threads read them; deliver() hands the rows on in
// the order walked. The threads are joined once they have returned (so a
// thread's own data, freed as it ends, is gone with it), on the scan's
// thread; a job cancelled waits for its threads to finish their image.
struct CollectionScan::Job
{
    struct Pending
    {
        QByteArray path;
        // A folder that cannot be listed: its problem.
        QString problem;
        // A reread of a path that no longer exists.
        bool gone = false;
    };

    bool reread = false;
    QByteArray root;
    QByteArrayList inputs;
    std::shared_ptr<const DatSet> dats;
    QString libraryPath;
    std::function<void()> gate;
    std::atomic<bool> cancelled{false};

    std::mutex mutex;
    std::condition_variable wake;
    // Guarded by mutex:
    std::vector<Pending> pending;
    std::size_t nextToRead = 0;
    bool walkDone = false;
    int running = 0; // threads not yet returned
    std::map<std::size_t, QList<CollectionRow>> results;
    std::size_t delivered = 0;
    // The walker and the readers; only the scan's thread touches the list.
    std::vector<std::thread> threads;

    // Stops the walker and the readers before their next file.
    void cancel()
    {
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        wake.notify_all();
    }
    void walk();
    void read();
    QList<CollectionRow> readPath(const Pending &pending, HeaderDocument &document);
};

void CollectionScan::Job::walk()
{
    yieldToTheWindow();
    const auto push = [this](Pending item) {
        {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(item));
        }
        wake.notify_one();
    };
    for (const QByteArray &input : std::as_const(inputs)) {
        if (cancelled)
            break;
        const PathKind kind = pathKind(input);
        if (reread && kind == PathKind::Missing) {
            push({input, {}, true});
            continue;
        }
        // A link to a folder is never followed, as the walk does not follow one.
        if (reread && kind == PathKind::LinkToFolder)
            continue;
        // A file that is plainly not an image has no row, as the walk passes it over.
        if (reread && kind != PathKind::Folder) {
            push({input, {}, NonImageFiles::matches(input)});
            continue;
        }
        FolderWalk folder(input);
        while (!cancelled) {
            std::optional<FolderWalk::Entry> entry = folder.next();
            if (!entry)
                break;
            push({entry->path, entry->problem, false});
        }
    }
    std::lock_guard lock(mutex);
    walkDone = true;
    --running;
    wake.notify_all();
}

void CollectionScan::Job::read()
{
    yieldToTheWindow();
    // Each reader binds the library and holds one image of its own.
    RomLibrary library(libraryPath);
    HeaderDocument document(library);
    for (;;) {
        Pending item;
        std::size_t index = 0;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return cancelled || nextToRead < pending.size() || walkDone; });
            if (cancelled || nextToRead == pending.size())
                break;
            index = nextToRead++;
            item = pending[index];
        }
        if (gate)
            gate();
        QList<CollectionRow> rows = readPath(item, document);
        std::lock_guard lock(mutex);
        results.emplace(index, std::move(rows));
    }
    document.release();
    std::lock_guard lock(mutex);
    --running;
}

QList<CollectionRow> CollectionScan::Job::readPath(const Pending &item, HeaderDocument &document)
{
    if (!item.problem.isEmpty()) {
        return {CollectionRow::problemRow(item.path, relativeName(root, item.path), item.problem,
                                          QStringLiteral("FolderUnreadable"))};
    }
    // A file gone since the walk listed it (or a reread's that is gone) has no rows.
    if (item.gone || pathKind(item.path) == PathKind::Missing)
        return {};
    const DatSet *set = dats.get();
    if (!ArchiveReader::kindOf(item.path))
        return {CollectionRow::read(ImageSource::readFile(item.path), relativeName(root, item.path), document, set)};
    QList<CollectionRow> rows;
    ImageSource source({item.path});
    while (!cancelled) {
        std::optional<ImageSource::Item> member = source.next();
        if (!member)
            break;
        rows.append(CollectionRow::read(*member, relativeName(root, member->fileName), document, set));
    }
    return rows;
}

CollectionScan::Dats CollectionScan::loadDats(const QStringList &paths)
{
    Dats dats;
    QStringList chosen = paths;
    if (chosen.isEmpty()) {
        dats.defaultPath = DefaultDat::find();
        if (dats.defaultPath.isEmpty())
            return dats;
        chosen = {dats.defaultPath};
    }
    auto set = std::make_shared<DatSet>();
    for (const QString &path : std::as_const(chosen)) {
        QString problem;
        std::optional<DatFile> dat = DatFile::read(path, &problem);
        if (!dat) {
            dats.problems.append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), problem));
            continue;
        }
        set->add(std::move(*dat), path);
    }
    if (!set->isEmpty())
        dats.set = std::move(set);
    return dats;
}

CollectionScan::CollectionScan(QObject *parent)
    : QObject(parent)
    , m_libraryPath(RomLibrary::defaultPath())
    , m_readers(std::max(1, QThread::idealThreadCount()))
{
    m_timer.setInterval(DeliveryInterval);
    connect(&m_timer, &QTimer::timeout, this, &CollectionScan::deliver);
}

CollectionScan::~CollectionScan()
{
    m_timer.stop();
    QList<std::shared_ptr<Job>> jobs = m_rereads + m_retired;
    if (m_folderJob)
        jobs.append(m_folderJob);
    for (const std::shared_ptr<Job> &job : std::as_const(jobs))
        job->cancel();
    for (const std::shared_ptr<Job> &job : std::as_const(jobs))
        join(*job);
}

void CollectionScan::join(Job &job)
{
    for (std::thread &thread : job.threads) {
        if (thread.joinable())
            thread.join();
    }
    job.threads.clear();
}

void CollectionScan::setLibraryPath(const QString &path)
{
    m_libraryPath = path;
}

void CollectionScan::setDatSet(std::shared_ptr<const DatSet> dats)
{
    if (dats == m_dats)
        return;
    m_dats = std::move(dats);
    // Rows read against the old set point into it, and the model lets it go
    // with its rows: what is still being read against it is never given.
    for (const std::shared_ptr<Job> &job : std::as_const(m_rereads))
        retire(job);
    m_rereads.clear();
    if (m_folderJob) {
        retire(m_folderJob);
        m_folderJob.reset();
    }
}

void CollectionScan::retire(const std::shared_ptr<Job> &job)
{
    job->cancel();
    m_retired.append(job);
}

void CollectionScan::setReaderCount(int count)
{
    m_readers = std::max(1, count);
}

void CollectionScan::setReadGate(std::function<void()> gate)
{
    m_readGate = std::move(gate);
}

void CollectionScan::start(const QByteArray &folder)
{
    if (m_folderJob)
        retire(m_folderJob);
    // Rereads of the folder before would give rows named after it.
    for (const std::shared_ptr<Job> &job : std::as_const(m_rereads))
        retire(job);
    m_rereads.clear();
    m_touched.clear();
    m_folder = folder;
    auto job = std::make_shared<Job>();
    job->root = folder;
    job->inputs = {folder};
    m_folderJob = job;
    m_lastDone = -1;
    m_lastTotal = -2;
    startJob(job, m_readers);
}

void CollectionScan::reread(const QByteArrayList &paths)
{
    if (paths.isEmpty())
        return;
    if (m_folderJob) {
        for (const QByteArray &path : paths)
            m_touched.insert(path);
    }
    auto job = std::make_shared<Job>();
    job->reread = true;
    job->root = m_folder;
    job->inputs = paths;
    m_rereads.append(job);
    startJob(job, 1);
}

void CollectionScan::forget(const QByteArrayList &paths)
{
    if (!m_folderJob)
        return;
    for (const QByteArray &path : paths)
        m_touched.insert(path);
}

bool CollectionScan::touched(const QByteArray &path) const
{
    if (m_touched.isEmpty())
        return false;
    // The path itself, then each folder it lies in below the collection's.
    for (qsizetype end = path.size(); end > m_folder.size(); end = path.lastIndexOf('/', end - 1)) {
        if (m_touched.contains(path.first(end)))
            return true;
    }
    return false;
}

void CollectionScan::startJob(const std::shared_ptr<Job> &job, int readers)
{
    job->dats = m_dats;
    job->libraryPath = m_libraryPath;
    job->gate = m_readGate;
    job->running = 1 + readers;
    job->threads.reserve(std::size_t(1 + readers));
    job->threads.emplace_back([job] { job->walk(); });
    for (int i = 0; i < readers; ++i)
        job->threads.emplace_back([job] { job->read(); });
    if (!m_timer.isActive())
        m_timer.start();
}

void CollectionScan::cancel()
{
    if (m_folderJob)
        m_folderJob->cancel();
}

bool CollectionScan::isRunning() const
{
    return m_folderJob != nullptr;
}

bool CollectionScan::isIdle() const
{
    return !m_folderJob && m_rereads.isEmpty() && m_retired.isEmpty();
}

QString CollectionScan::shownName(const QByteArray &path) const
{
    return relativeName(m_folder, path);
}

void CollectionScan::deliver()
{
    // What is ready, in order, taken under the job's lock and given out of it.
    struct Taken
    {
        std::vector<std::pair<QByteArray, QList<CollectionRow>>> files;
        std::size_t done = 0;
        qint64 total = -1;
        bool ended = false;
    };
    const auto take = [](Job &job) {
        Taken taken;
        std::lock_guard lock(job.mutex);
        for (auto it = job.results.begin(); it != job.results.end() && it->first == job.delivered;
             it = job.results.erase(it), ++job.delivered) {
            taken.files.emplace_back(job.pending[it->first].path, std::move(it->second));
        }
        taken.done = job.delivered;
        taken.total = job.walkDone ? qint64(job.pending.size()) : -1;
        taken.ended = job.running == 0;
        return taken;
    };

    for (qsizetype i = 0; i < m_rereads.size();) {
        const std::shared_ptr<Job> job = m_rereads[i];
        Taken taken = take(*job);
        for (auto &[path, rows] : taken.files)
            emit fileReread(path, rows);
        if (taken.ended && job->delivered == job->pending.size()) {
            join(*job);
            m_rereads.removeAt(i);
        } else {
            ++i;
        }
    }

    for (qsizetype i = 0; i < m_retired.size();) {
        const std::shared_ptr<Job> job = m_retired[i];
        std::unique_lock lock(job->mutex);
        const bool ended = job->running == 0;
        lock.unlock();
        if (ended) {
            join(*job);
            m_retired.removeAt(i);
        } else {
            ++i;
        }
    }

    if (const std::shared_ptr<Job> job = m_folderJob) {
        Taken taken = take(*job);
        const bool cancelled = job->cancelled;
        if (!cancelled) {
            QList<CollectionRow> rows;
            for (auto &[path, fileRows] : taken.files) {
                // A reread or a removal since has the newer word.
                if (!touched(path))
                    rows.append(std::move(fileRows));
            }
            if (!rows.isEmpty())
                emit rowsRead(rows);
            if (qint64(taken.done) != m_lastDone || taken.total != m_lastTotal) {
                m_lastDone = qint64(taken.done);
                m_lastTotal = taken.total;
                emit progress(m_lastDone, m_lastTotal);
            }
        }
        if (taken.ended && m_folderJob == job) {
            join(*job);
            m_folderJob.reset();
            m_touched.clear();
            emit finished(cancelled);
        }
    }

    if (isIdle() && m_timer.isActive()) {
        m_timer.stop();
        emit idle();
    }
}
