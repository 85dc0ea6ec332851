#include "CollectionScan.h"

#include "DatSet.h"
#include "DefaultDat.h"
#include "FileNameText.h"
#include "HeaderDocument.h"
#include "ImageReader.h"
#include "PathKind.h"
#include "RomLibrary.h"

#include <QDir>
#include <QThread>

#include <cerrno>
#include <optional>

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

QString relativeName(const QByteArray &root, const QByteArray &path)
{
    if (!root.isEmpty()) {
        const QByteArray prefix = root.endsWith('/') ? root : root + '/';
        if (path.startsWith(prefix) && path.size() > prefix.size())
            return FileNameText::shown(QByteArrayView(path).sliced(prefix.size()));
    }
    return FileNameText::shown(path);
}

// What a reader's worker holds: the library it binds and one image.
struct RowReader
{
    explicit RowReader(const QString &libraryPath)
        : library(libraryPath)
        , document(library)
    {
    }
    ~RowReader() { document.release(); }

    RomLibrary library;
    HeaderDocument document;
};

// The row of an item read, or none for a file gone since the walk listed it.
using RowResult = std::optional<CollectionRow>;

RowResult rowOf(const ImageReader::Entry &entry, const QByteArray &root, HeaderDocument &document, const DatSet *dats)
{
    const ImageSource::Item &item = entry.item;
    if (item.problemStatus == QLatin1String("FolderUnreadable"))
        return CollectionRow::problemRow(item.fileName, relativeName(root, item.fileName), item.problem,
                                         item.problemStatus);
    if (!item.ok() && PathKind::of(entry.filePath) == PathKind::Missing)
        return std::nullopt;
    return CollectionRow::read(item, relativeName(root, item.fileName), document, dats);
}

QList<CollectionRow> rowsOf(const std::vector<ImageReader::Entry> &entries)
{
    QList<CollectionRow> rows;
    for (const ImageReader::Entry &entry : entries) {
        if (const RowResult &row = *std::any_cast<RowResult>(&entry.result))
            rows.append(*row);
    }
    return rows;
}

} // namespace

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
    // All stop at once; each is then waited for.
    if (m_reader)
        m_reader->stop();
    for (const std::unique_ptr<ImageReader> &reader : m_retired)
        reader->stop();
    m_reader.reset();
    m_retired.clear();
}

std::unique_ptr<ImageReader> CollectionScan::makeReader(const QByteArrayList &paths, int threads, bool folders)
{
    ImageReader::Options options;
    options.threads = threads;
    options.folders = folders;
    options.workerStarted = yieldToTheWindow;
    options.beforeFile = m_readGate;
    // Each worker binds the library and holds one image of its own.
    ImageReader::MakeWork makeWork = [root = m_folder, dats = m_dats, libraryPath = m_libraryPath] {
        auto reader = std::make_shared<RowReader>(libraryPath);
        return ImageReader::Work([reader, root, dats](ImageReader::Entry &entry) {
            entry.result = rowOf(entry, root, reader->document, dats.get());
            entry.item.bytes = QByteArray(); // the row holds what it needs
        });
    };
    if (!m_timer.isActive())
        m_timer.start();
    return std::make_unique<ImageReader>(paths, std::move(makeWork), options);
}

void CollectionScan::retire()
{
    m_walkRunning = false;
    if (!m_reader)
        return;
    m_reader->stop();
    m_retired.push_back(std::move(m_reader));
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
    retire();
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
    // The read before stops, and so do the rereads of that folder: they
    // would give rows named after it.
    retire();
    m_touched.clear();
    m_folder = folder;
    m_filePath.clear();
    m_fileNumber = 0;
    m_fileRows.clear();
    m_lastDone = -1;
    m_lastTotal = -2;
    m_walkRunning = true;
    m_reader = makeReader({folder}, m_readers, true);
}

void CollectionScan::reread(const QByteArrayList &paths)
{
    if (paths.isEmpty())
        return;
    if (m_walkRunning) {
        for (const QByteArray &path : paths)
            m_touched.insert(path);
    }
    // Without a folder's reader, one of a single thread that only rereads.
    if (!m_reader)
        m_reader = makeReader({}, 1, false);
    else if (!m_timer.isActive())
        m_timer.start();
    m_reader->reread(paths);
}

void CollectionScan::forget(const QByteArrayList &paths)
{
    if (!m_walkRunning)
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

void CollectionScan::cancel()
{
    if (m_walkRunning)
        m_reader->cancel();
}

bool CollectionScan::isRunning() const
{
    return m_walkRunning;
}

bool CollectionScan::isIdle() const
{
    return !m_walkRunning && (!m_reader || !m_reader->rereadPending()) && m_retired.empty();
}

QString CollectionScan::shownName(const QByteArray &path) const
{
    return relativeName(m_folder, path);
}

void CollectionScan::flushFile(QList<CollectionRow> &rows)
{
    // A reread or a removal since has the newer word.
    if (!m_fileRows.isEmpty() && !touched(m_filePath))
        rows.append(std::move(m_fileRows));
    m_fileRows.clear();
}

void CollectionScan::deliver()
{
    if (m_reader) {
        while (std::optional<ImageReader::Reread> reread = m_reader->takeReread())
            emit fileReread(reread->path, rowsOf(reread->entries));
    }

    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if ((*it)->isStopped())
            it = m_retired.erase(it);
        else
            ++it;
    }

    if (m_walkRunning) {
        const std::vector<ImageReader::Entry> entries = m_reader->takeReady();
        const bool ended = m_reader->walkEnded();
        const bool cancelled = m_reader->isCancelled();
        if (!cancelled) {
            QList<CollectionRow> rows;
            for (const ImageReader::Entry &entry : entries) {
                if (entry.fileNumber != m_fileNumber) {
                    flushFile(rows);
                    m_fileNumber = entry.fileNumber;
                    m_filePath = entry.filePath;
                }
                if (const RowResult &row = *std::any_cast<RowResult>(&entry.result))
                    m_fileRows.append(*row);
            }
            // The file held back is whole once the reader counts it done.
            if (ended || m_fileNumber <= m_reader->filesDone())
                flushFile(rows);
            if (!rows.isEmpty())
                emit rowsRead(rows);
            const qint64 done = m_reader->filesDone();
            const qint64 total = m_reader->filesTotal();
            if (done != m_lastDone || total != m_lastTotal) {
                m_lastDone = done;
                m_lastTotal = total;
                emit progress(m_lastDone, m_lastTotal);
            }
        }
        if (ended) {
            m_walkRunning = false;
            m_touched.clear();
            m_fileRows.clear();
            emit finished(cancelled);
        }
    }

    if (isIdle() && m_timer.isActive()) {
        m_timer.stop();
        emit idle();
    }
}
