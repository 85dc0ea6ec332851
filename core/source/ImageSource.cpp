/*
 * Turns a list of paths into units (a loose file or an archive, possibly with one member asked
 * for) and reads them into Items. takeStep goes through the paths in order: "-" is read from
 * standard input, a folder (or any path when folders is set) is expanded through FolderWalk, an
 * archive#member name that is not itself a file splits into an archive unit, and anything else
 * becomes a file or archive unit. next() reads units itself and keeps an open ArchiveReader in
 * m_archive between calls, so members come one per call. readUnit reads one unit into a callback
 * with a private ImageSource. Failures become Items that carry a status and problem text instead
 * of ending the walk.
 */
#include "ImageSource.h"

#include "ArchiveReader.h"
#include "FolderWalk.h"
#include "HeaderDocument.h"
#include "NonImageFiles.h"
#include "PipedImage.h"
#include "RomHeader.h"
#include "RomImage.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

ImageSource::Item problemItem(const QByteArray &fileName, const QString &problem, const QString &status)
{
    ImageSource::Item item;
    item.fileName = fileName;
    item.name = QFile::decodeName(fileName);
    // Every problem item is a read failure, told apart by its problem text and status string.
    item.status = LoadReadFailed;
    item.problem = problem;
    item.problemStatus = status;
    return item;
}

// The library's verdict on a length alone: empty, too short for a header, or fine.
TamaroLoadStatus lengthStatus(qint64 length)
{
    if (length == 0)
        return LoadEmpty;
    // The length is clamped to ReadCapacity before the cast to int32_t, so a huge length cannot
    // wrap to a small or negative one.
    if (!RomHeader::fits(int32_t(std::min<qint64>(length, RomImage::ReadCapacity))))
        return LoadTooSmall;
    return LoadOk;
}

QString tooLarge()
{
    return QStringLiteral("the file is longer than %1 bytes").arg(RomImage::ReadCapacity);
}

bool isRegularFile(const QByteArray &path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

ImageSource::ImageSource(const QByteArrayList &paths, bool folders)
    : m_paths(paths)
    , m_folders(folders)
{
}

ImageSource::~ImageSource() = default;

QByteArray ImageSource::localPath(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArrayList ImageSource::localPaths(const QStringList &paths)
{
    QByteArrayList local;
    local.reserve(paths.size());
    for (const QString &path : paths)
        local.append(localPath(path));
    return local;
}

std::optional<ImageSource::Item> ImageSource::next()
{
    for (;;) {
        if (m_archive) {
            // openArchive gives an item only on failure; otherwise the open archive is drained
            // here, and nextMember gives nothing only after it has closed the archive, so the loop
            // moves on.
            if (std::optional<Item> item = nextMember())
                return item;
            continue;
        }
        std::optional<Step> step = nextStep();
        if (!step)
            return std::nullopt;
        if (step->item)
            return step->item;
        if (!step->unit.archive)
            return readFile(step->unit.path);
        if (std::optional<Item> item = openArchive(step->unit.path, step->unit.member))
            return item;
    }
}

std::optional<ImageSource::Step> ImageSource::nextStep()
{
    std::optional<Step> step = takeStep();
    // m_steps counts only the steps actually given.
    if (step)
        ++m_steps;
    return step;
}

std::optional<ImageSource::Step> ImageSource::takeStep()
{
    for (;;) {
        if (m_walk) {
            std::optional<FolderWalk::Entry> entry = m_walk->next();
            if (!entry) {
                // The walk's skipped files are added once, when the walk ends.
                m_skipped += m_walk->skipped();
                m_walk.reset();
                continue;
            }
            if (!entry->problem.isEmpty())
                return Step{problemItem(entry->path, entry->problem, QStringLiteral("FolderUnreadable")), {}};
            return Step{std::nullopt, unitFor(entry->path)};
        }
        if (m_next == m_paths.size())
            return std::nullopt;
        const QByteArray path = m_paths[m_next++];
        // Checked before stat, so this path always means standard input and never a file named
        // "-".
        if (path == "-")
            return Step{readStandardInput(), {}};
        struct stat info;
        // With m_folders set, every path is walked even when stat fails, and FolderWalk then
        // reports its listing problem.
        if (m_folders || (stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))) {
            m_walk = std::make_unique<FolderWalk>(path);
            continue;
        }
        Unit unit;
        // splitMember splits only names that do not exist as given.
        if (splitMember(path, &unit.path, &unit.member)) {
            unit.archive = true;
            return Step{std::nullopt, unit};
        }
        return Step{std::nullopt, unitFor(path)};
    }
}

ImageSource::Unit ImageSource::unitFor(const QByteArray &path)
{
    Unit unit;
    unit.path = path;
    // Only a regular file whose name ArchiveReader recognises is opened as an archive; anything
    // else is read as a plain file.
    unit.archive = ArchiveReader::kindOf(path) && isRegularFile(path);
    return unit;
}

void ImageSource::readUnit(const Unit &unit, const std::function<bool(Item &&item)> &each, qsizetype *skipped,
                           const std::atomic<bool> *stop)
{
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    if (!unit.archive) {
        Item item = readFile(unit.path, stop);
        // A read cut short by a stop is dropped instead of given.
        if (!stopped())
            each(std::move(item));
        return;
    }
    // A private source keeps the archive state local to this call, so several workers can read
    // archives at once.
    ImageSource source({});
    if (std::optional<Item> item = source.openArchive(unit.path, unit.member)) {
        each(std::move(*item));
        return;
    }
    while (source.m_archive && !stopped()) {
        // Stops when the callback declines an item or a stop is seen; a member loop that ends
        // resets m_archive, which ends this loop.
        if (std::optional<Item> item = source.nextMember(); item && (stopped() || !each(std::move(*item))))
            break;
    }
    if (skipped)
        *skipped += source.m_skipped;
}

std::optional<ImageSource::Item> ImageSource::openArchive(const QByteArray &path, const QByteArray &member)
{
    auto reader = std::make_unique<ArchiveReader>();
    QString problem;
    // The dereference relies on kindOf: the paths that reach here come from unitFor or
    // splitMember, which both checked it.
    if (!reader->openFile(path, *ArchiveReader::kindOf(path), &problem))
        return problemItem(path, problem, QStringLiteral("NotAnArchive"));
    // The member asked for is read whatever its name; the others are not read at all.
    if (member.isEmpty())
        reader->setFilter([](QByteArrayView name) { return !NonImageFiles::matches(name); });
    else
        reader->setFilter([member](QByteArrayView name) { return name == member; });
    // Kept for nextMember, which reads the members on later calls.
    m_archive = std::move(reader);
    m_archivePath = path;
    m_wantedMember = member;
    return std::nullopt;
}

std::optional<ImageSource::Item> ImageSource::nextMember()
{
    for (;;) {
        std::optional<ArchiveReader::Member> member = m_archive->next();
        if (!member) {
            const bool gave = m_archive->gaveMember();
            m_archive.reset();
            // A member still wanted here was never found.
            if (!m_wantedMember.isEmpty()) {
                const QByteArray wanted = m_wantedMember;
                m_wantedMember.clear();
                return problemItem(m_archivePath + '#' + wanted, QStringLiteral("the archive holds no such member"),
                                   QStringLiteral("MemberMissing"));
            }
            if (!gave)
                return problemItem(m_archivePath, QStringLiteral("the archive holds no files"),
                                   QStringLiteral("ArchiveEmpty"));
            return std::nullopt;
        }
        if (member->passedOver) {
            // Passed-over members count as skipped only when the whole archive is read; the bool
            // adds 0 or 1.
            m_skipped += m_wantedMember.isEmpty();
            continue;
        }
        // A problem of the archive itself (its name is empty) ends it.
        if (member->name.isEmpty() && !member->problem.isEmpty())
            return problemItem(m_archivePath, member->problem, member->status);
        if (!m_wantedMember.isEmpty()) {
            if (member->name != m_wantedMember)
                continue;
            m_wantedMember.clear();
            // Closing the archive after the one member asked for makes the following call go on to
            // the next step.
            m_archive.reset(); // the one member asked for is found
        }

        Item item;
        item.fileName = m_archivePath + '#' + member->name;
        item.name = QFile::decodeName(item.fileName);
        item.archive = m_archivePath;
        item.member = member->name;
        if (!member->problem.isEmpty()) {
            item.status = LoadReadFailed;
            item.problem = member->problem;
            item.problemStatus = member->status;
            return item;
        }
        item.status = lengthStatus(member->bytes.size());
        if (item.status == LoadEmpty) {
            item.problem = QStringLiteral("the member is empty");
            item.problemStatus = QStringLiteral("LoadEmpty");
        } else if (item.status == LoadTooSmall) {
            // The window's text, a message of one line.
            item.problem = HeaderDocument::loadMessage(LoadTooSmall).lines.constFirst();
            item.problemStatus = QStringLiteral("LoadTooSmall");
        } else {
            // Bytes are kept only for a length the library accepts.
            item.bytes = std::move(member->bytes);
        }
        return item;
    }
}

ImageSource::Item ImageSource::readFile(const QByteArray &path, const std::atomic<bool> *stop)
{
    // A block small enough that a stop asked for is seen soon, large enough
    // that a whole image takes few calls.
    constexpr qsizetype Block = qsizetype(1) << 20;
    Item item;
    item.fileName = path;
    item.name = QFile::decodeName(path);
    struct stat info;
    if (stat(path.constData(), &info) != 0) {
        // As the library: missing in a folder that exists is "empty"; the rest cannot be opened.
        item.error = errno;
        const qsizetype slash = path.lastIndexOf('/');
        // The folder part of the path: "a.rom" gives ".", "/a.rom" gives "/", and "x/y/a.rom"
        // gives "x/y".
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
        struct stat folderInfo;
        const bool inFolder = stat(folder.constData(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode);
        item.status = item.error == ENOENT && inFolder ? LoadEmpty : LoadOpenFailed;
        return item;
    }
    // A folder, device or pipe is never opened.
    if (!S_ISREG(info.st_mode)) {
        item.status = LoadOpenFailed;
        return item;
    }
    // Never waits on what is not a regular file, should one replace it now.
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        item.error = errno;
        item.status = LoadOpenFailed;
        return item;
    }
    struct stat opened;
    // The opened descriptor is checked again, in case the path was replaced between stat and open.
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd);
        item.status = LoadOpenFailed;
        return item;
    }
    // Checked before allocating, so no buffer is ever larger than ReadCapacity.
    if (opened.st_size > RomImage::ReadCapacity) {
        close(fd);
        item.status = LoadReadFailed;
        item.problem = tooLarge();
        item.problemStatus = QStringLiteral("TooLarge");
        return item;
    }
    item.status = lengthStatus(opened.st_size);
    if (item.status != LoadOk) {
        close(fd);
        return item;
    }
    QByteArray bytes(qsizetype(opened.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The stop flag is checked before each block; a read cut short ends as LoadReadFailed
        // below.
        if (stop && stop->load(std::memory_order_relaxed))
            break;
        // At most Block bytes per call, so a 3 MiB file takes at least three reads.
        const ssize_t got = read(fd, bytes.data() + done, size_t(std::min(Block, bytes.size() - done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A return of 0 means the file ended before its stat size, which leaves error at 0.
            item.error = got < 0 ? errno : 0;
            break; // an error, or the file shrank while it was read
        }
        done += got;
    }
    close(fd);
    if (done != bytes.size()) {
        item.status = LoadReadFailed;
        return item;
    }
    item.bytes = std::move(bytes);
    return item;
}

ImageSource::Item ImageSource::readStandardInput()
{
    Item item;
    item.fileName = "-";
    item.name = QStringLiteral("-");
    // One byte past the capacity is asked for, so input longer than the capacity is told apart
    // from input exactly at it.
    QByteArray bytes = PipedImage::readStandardInput(qint64(RomImage::ReadCapacity) + 1);
    if (bytes.size() > RomImage::ReadCapacity) {
        item.status = LoadReadFailed;
        item.problem = QStringLiteral("standard input is longer than %1 bytes").arg(RomImage::ReadCapacity);
        item.problemStatus = QStringLiteral("TooLarge");
        return item;
    }
    item.status = lengthStatus(bytes.size());
    if (item.status == LoadEmpty) {
        // No file by the name "-" is meant.
        item.problem = QStringLiteral("standard input is empty");
        item.problemStatus = QStringLiteral("LoadEmpty");
    }
    if (item.status == LoadOk)
        item.bytes = std::move(bytes);
    return item;
}

bool ImageSource::namesOneImage(const QByteArray &path)
{
    struct stat info;
    if (stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return false;
    // True also for a path that does not exist, since such a path is neither a folder nor an
    // archive.
    return !(ArchiveReader::kindOf(path) && isRegularFile(path));
}

bool ImageSource::splitMember(const QByteArray &path, QByteArray *archive, QByteArray *member)
{
    struct stat info;
    // lstat, so even a dangling link counts as a real name and is not split.
    if (lstat(path.constData(), &info) == 0)
        return false; // a real file's name is never split
    // Tries each '#' from the left, skipping one at position 0; the first prefix that is an
    // archive wins, so "a.zip#b#c", where a.zip is a regular file that kindOf recognises, gives
    // the member "b#c".
    for (qsizetype hash = path.indexOf('#'); hash > 0; hash = path.indexOf('#', hash + 1)) {
        const QByteArray before = path.left(hash);
        // Requires at least one byte after the '#', so the member name is never empty.
        if (hash + 1 < path.size() && ArchiveReader::kindOf(before) && isRegularFile(before)) {
            *archive = before;
            *member = path.mid(hash + 1);
            return true;
        }
    }
    return false;
}

QString ImageSource::refusalToWrite(const QByteArray &path, bool sizeChecked)
{
    QByteArray archive, member;
    if (splitMember(path, &archive, &member))
        return QStringLiteral("the image is inside an archive; nothing is written into an archive (extract it first)");
    if (ArchiveReader::kindOf(path) && isRegularFile(path))
        return QStringLiteral("the file is an archive; nothing is written into an archive (extract the image first)");
    struct stat info;
    // Only an existing regular file larger than RomCapacity is refused for size, and only when
    // sizeChecked is set.
    if (sizeChecked && stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > RomImage::RomCapacity)
        return largerThanSaved(info.st_size);
    return {};
}

QString ImageSource::largerThanSaved(qint64 size)
{
    return QStringLiteral("the image is %1; the largest image the library saves is %2")
        .arg(sizeText(size), sizeText(RomImage::RomCapacity));
}

QString ImageSource::sizeText(qint64 bytes)
{
    constexpr qint64 KiB = 1024;
    constexpr qint64 MiB = 1024 * KiB;
    // Whole units only: 2097152 gives "2 MiB", 3072 gives "3 KiB", 1536 gives "1536 bytes", and 0
    // gives "0 bytes".
    if (bytes > 0 && bytes % MiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / MiB);
    if (bytes > 0 && bytes % KiB == 0)
        return QStringLiteral("%1 KiB").arg(bytes / KiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}
