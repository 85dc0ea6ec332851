#include "CollectionSession.h"

#include "CollectionModel.h"
#include "CollectionWatch.h"
#include "DatSet.h"
#include "ImageSource.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <memory>

CollectionSession::CollectionSession(QObject *parent)
    : QObject(parent)
{
    m_model = new CollectionModel(this);
    m_scan = new CollectionScan(this);
    m_watch = new CollectionWatch(this);

    connect(m_scan, &CollectionScan::rowsRead, m_model, &CollectionModel::addRows);
    connect(m_scan, &CollectionScan::fileReread, m_model, &CollectionModel::replaceFile);
    connect(m_scan, &CollectionScan::progress, this, &CollectionSession::progress);
    connect(m_scan, &CollectionScan::finished, this, &CollectionSession::scanFinished);
    connect(&m_datsRead, &QFutureWatcher<CollectionScan::Dats>::finished, this, &CollectionSession::takeDats);
    // Files changed outside are read again; those gone lose their rows.
    const auto reread = [this](const QByteArrayList &paths) { m_scan->reread(paths); };
    connect(m_watch, &CollectionWatch::filesAdded, this, reread);
    connect(m_watch, &CollectionWatch::filesChanged, this, reread);
    connect(m_watch, &CollectionWatch::filesRemoved, this, [this](const QByteArrayList &paths) {
        m_scan->forget(paths);
        for (const QByteArray &path : paths)
            m_model->removeFile(path);
    });
    connect(m_watch, &CollectionWatch::folderRemoved, this, [this](const QString &message) {
        // The rows stay as they were read.
        m_notice = message;
        emit noticeChanged();
    });
}

CollectionSession::~CollectionSession()
{
    // The readers end before the model they fill goes.
    delete m_scan;
    m_scan = nullptr;
}

void CollectionSession::setLibraryPath(const QString &path)
{
    m_scan->setLibraryPath(path);
}

void CollectionSession::setReaderCount(int count)
{
    if (count > 0)
        m_scan->setReaderCount(count);
}

void CollectionSession::setDefaultDat(std::function<QString()> find)
{
    m_defaultDat = std::move(find);
}

bool CollectionSession::isReading() const
{
    return m_readingDats || m_scan->isRunning();
}

void CollectionSession::read(const QString &folder, const QStringList &datPaths)
{
    m_folder = folder;
    // MAME's list stands in when nothing is chosen.
    QStringList paths = datPaths;
    m_defaultDatInUse.clear();
    if (paths.isEmpty() && m_defaultDat) {
        m_defaultDatInUse = m_defaultDat();
        if (!m_defaultDatInUse.isEmpty())
            paths << m_defaultDatInUse;
    }
    // In use as asked; those that cannot be read drop out once read.
    m_datsInUse = paths;
    m_datsAsked = paths;

    // The read under way stops: its rows would be matched against the DATs
    // left. The table empties until the DATs are read.
    m_scan->setDatSet(nullptr);
    if (m_scan->isRunning())
        m_scan->cancel();
    m_model->setDatSet(nullptr);
    m_cancelled = false;
    m_notice.clear();
    // The watch lists the folder on this thread, which for thousands of files
    // takes tens of milliseconds: in a turn of the event loop of its own, not
    // in the one that opens the window.
    QTimer::singleShot(0, this, [this, local = ImageSource::localPath(m_folder)] {
        if (ImageSource::localPath(m_folder) == local)
            m_watch->watch(local);
    });

    // Nothing chosen and no list installed: no DAT (loadDats would look for
    // MAME's list itself).
    m_readingDats = true;
    auto promise = std::make_shared<QPromise<CollectionScan::Dats>>();
    promise->start();
    m_datsRead.setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, paths] {
        promise->addResult(paths.isEmpty() ? CollectionScan::Dats() : CollectionScan::loadDats(paths));
        promise->finish();
    });
}

void CollectionSession::takeDats()
{
    // Only the last DATs asked for, once: an earlier reading, or one cancelled, is dropped.
    if (!m_readingDats || !m_datsRead.isFinished() || m_datsRead.future().resultCount() == 0)
        return;
    m_readingDats = false;
    const CollectionScan::Dats dats = m_datsRead.result();
    m_datsInUse.clear();
    if (dats.set) {
        for (qsizetype i = 0; i < dats.set->size(); ++i)
            m_datsInUse << dats.set->path(i);
    }
    m_model->setDatSet(dats.set);
    m_scan->setDatSet(dats.set);
    m_scan->start(ImageSource::localPath(m_folder));

    QStringList failed;
    if (!dats.problems.isEmpty()) {
        failed = m_datsAsked;
        for (const QString &path : std::as_const(m_datsInUse))
            failed.removeAll(path);
    }
    emit datsRead(failed, dats.problems);
}

void CollectionSession::scanFinished(bool cancelled)
{
    // A read stopped for new DATs: the next one starts once they are read.
    if (m_readingDats)
        return;
    m_cancelled = cancelled;
    emit finished(cancelled);
}

void CollectionSession::cancel()
{
    // While the DATs are read, the folder's read never starts.
    if (m_readingDats) {
        m_readingDats = false;
        scanFinished(true);
        return;
    }
    m_scan->cancel();
}

void CollectionSession::fileSaved(const QString &path)
{
    if (m_folder.isEmpty())
        return;
    QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!file.startsWith(m_folder + QLatin1Char('/'))) {
        // The same file through another spelling of the folder (a link on the
        // way): its row is named as the folder was opened.
        const QString folder = QFileInfo(m_folder).canonicalFilePath();
        const QString canonical = QFileInfo(file).canonicalFilePath();
        if (folder.isEmpty() || !canonical.startsWith(folder + QLatin1Char('/')))
            return;
        file = m_folder + canonical.mid(folder.size());
    }
    // A hidden file, or one in a hidden folder, is not part of the collection.
    if (file.mid(m_folder.size()).contains(QLatin1String("/.")))
        return;
    m_scan->reread({ImageSource::localPath(file)});
}
