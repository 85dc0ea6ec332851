/*
 * Presents collection rows as a flat Qt table: the rows read (images and problems) in arrival
 * order, followed by one row per DAT entry that no read row matches. Every added, replaced or
 * removed row passes through count(), which keeps per-file row counts, the number of problem rows
 * and per-entry match counts in step. updateMissing() then compares m_missing with those counts
 * and changes only the runs of missing rows that differ, so a view keeps its place. setDatSet()
 * and clear() reset the model and rebuild the missing rows afterwards.
 */
#include "CollectionModel.h"

#include "DatSet.h"
#include "ImageSource.h"

#include <algorithm>

CollectionModel::CollectionModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

CollectionModel::~CollectionModel() = default;

// An unknown column, ColumnCount included, gives an empty title.
QString CollectionModel::columnTitle(int column)
{
    switch (column) {
    case FileColumn: return QStringLiteral("File");
    case TitleColumn: return QStringLiteral("Title");
    case RomajiColumn: return QStringLiteral("Romaji");
    case MakerColumn: return QStringLiteral("Maker");
    case MakerNameColumn: return QStringLiteral("Maker Name");
    case GameCodeColumn: return QStringLiteral("Game Code");
    case VersionColumn: return QStringLiteral("Version");
    case SizeColumn: return QStringLiteral("Size");
    case Crc32Column: return QStringLiteral("CRC32");
    case Sha1Column: return QStringLiteral("SHA-1");
    case DatColumn: return QStringLiteral("DAT");
    case LintColumn: return QStringLiteral("Lint");
    case ProblemColumn: return QStringLiteral("Problem");
    default: return {};
    }
}

// Which cells a row fills depends on its kind. Every kind fills File and DAT, a problem row also
// fills Problem, and a missing row fills only the columns its DAT entry can supply. An image row
// takes the rest from its report.
QString CollectionModel::cellText(const CollectionRow &row, int column)
{
    if (column == FileColumn)
        return row.name;
    if (column == DatColumn)
        return row.datText();
    if (row.kind == CollectionRow::Kind::Problem)
        return column == ProblemColumn ? row.problemText() : QString();
    if (row.kind == CollectionRow::Kind::Missing) {
        // A missing row always has a datEntry, because missingRow() sets it.
        const DatFile::Entry &entry = *row.datEntry;
        switch (column) {
        case GameCodeColumn: return entry.gameCodes.join(QStringLiteral(", "));
        // A negative size means the entry gives none, so the cell stays empty instead of showing a
        // formatted -1.
        case SizeColumn: return entry.size >= 0 ? ImageSource::sizeText(entry.size) : QString();
        case Crc32Column: return QString::fromLatin1(entry.crc32);
        case Sha1Column: return QString::fromLatin1(entry.sha1);
        default: return {};
        }
    }
    const ImageReport &report = row.report;
    switch (column) {
    case TitleColumn: return report.title;
    case RomajiColumn: return report.titleRomaji;
    case MakerColumn: return report.maker;
    case MakerNameColumn: return report.makerName.value_or(QString());
    case GameCodeColumn: return report.romId;
    case VersionColumn: return report.versionText;
    case SizeColumn: return ImageSource::sizeText(report.size);
    case Crc32Column: return report.digests ? QString::fromLatin1(report.digests->crc32) : QString();
    case Sha1Column: return report.digests ? QString::fromLatin1(report.digests->sha1) : QString();
    case LintColumn: return row.lintText();
    default: return {};
    }
}

int CollectionModel::rowCount(const QModelIndex &parent) const
{
    // Read rows and missing rows share one index range: with 3 read rows and 2 missing entries the
    // count is 5, and rows 3 and 4 are missing rows.
    return parent.isValid() ? 0 : int(m_rows.size() + m_missing.size());
}

int CollectionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Returns a copy. An index out of range gives a default row, and a missing row is built from its
// entry pointer on each call.
CollectionRow CollectionModel::row(int index) const
{
    if (index < 0 || index >= rowCount())
        return {};
    if (index < m_rows.size())
        return m_rows[index];
    return CollectionRow::missingRow(*m_missing[index - m_rows.size()]);
}

QVariant CollectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const int r = index.row();
    const int column = index.column();
    // Whether a row is a missing one follows only from its position, since missing rows always
    // come after every read row.
    const bool missing = r >= m_rows.size();
    // A read row is used where it lies; a missing row is made for the call.
    const auto text = [&] { return missing ? cellText(row(r), column) : cellText(m_rows[r], column); };
    switch (role) {
    case Qt::DisplayRole: return text();
    // Size and Version sort as numbers, which keeps sizes in byte order even though their display
    // text mixes units. Problem rows sort as -1, below every image.
    case SortRole: {
        if (column == SizeColumn) {
            if (missing)
                return m_missing[r - m_rows.size()]->size;
            const CollectionRow &read = m_rows[r];
            return read.kind == CollectionRow::Kind::Image ? qint64(read.report.size) : qint64(-1);
        }
        if (column == VersionColumn) {
            // Only image rows carry a version, so missing and problem rows sort as -1.
            return !missing && m_rows[r].kind == CollectionRow::Kind::Image ? m_rows[r].report.version : -1;
        }
        return text();
    }
    case KindRole:
        return int(missing ? CollectionRow::Kind::Missing : m_rows[r].kind);
    case MissingRole: return missing;
    case FileNameRole: return missing ? QByteArray() : m_rows[r].fileName;
    case FilePathRole: return missing ? QByteArray() : m_rows[r].filePath();
    case ReadOnlyRole: return !missing && m_rows[r].isMember();
    case DatStatusRole:
        return int(missing ? CollectionRow::DatStatus::Missing : m_rows[r].datStatus);
    default: return {};
    }
}

QVariant CollectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Searches only the read rows, so a missing row never matches. When fileNames repeat, the lowest
// index wins.
int CollectionModel::findFileName(const QByteArray &fileName) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].fileName == fileName)
            return int(i);
    }
    return -1;
}

CollectionModel::Counts CollectionModel::counts() const
{
    Counts counts;
    counts.problems = m_problemRows;
    counts.images = int(m_rows.size()) - m_problemRows;
    // The missing count covers every entry of the set against m_present, so it does not depend on
    // m_missingShown or on m_missing.
    for (const DatFile::Entry *entry : m_entryOrder)
        counts.missing += m_present.contains(entry) ? 0 : 1;
    return counts;
}

void CollectionModel::setDatSet(std::shared_ptr<const DatSet> dats)
{
    // The old rows' datEntry pointers and the m_present keys point into the previous set. For that
    // reason everything is cleared inside one model reset before the new set is taken.
    beginResetModel();
    m_rows.clear();
    m_missing.clear();
    m_files.clear();
    m_present.clear();
    m_problemRows = 0;
    m_dats = std::move(dats);
    // Entries in the order a walk gives files: by ROM name, then game.
    m_entryOrder.clear();
    for (qsizetype d = 0; m_dats && d < m_dats->size(); ++d) {
        for (const DatFile::Entry &entry : m_dats->dat(d).entries())
            m_entryOrder.append(&entry);
    }
    // A stable sort keeps the set's own order among entries with equal ROM and game names.
    std::stable_sort(m_entryOrder.begin(), m_entryOrder.end(), [](const DatFile::Entry *a, const DatFile::Entry *b) {
        if (const int rom = a->rom.compare(b->rom); rom != 0)
            return rom < 0;
        return a->game < b->game;
    });
    endResetModel();
    // Runs after the reset ends, so that the missing rows arrive through their own insert signals.
    updateMissing();
}

void CollectionModel::setMissingShown(bool shown)
{
    if (m_missingShown == shown)
        return;
    m_missingShown = shown;
    updateMissing();
}

void CollectionModel::addRows(const QList<CollectionRow> &rows)
{
    // Rows of one file arrive together; a file that has rows already is
    // replaced, the others are appended at once.
    QList<CollectionRow> fresh;
    fresh.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size();) {
        const QByteArray path = rows[i].filePath();
        qsizetype end = i + 1;
        while (end < rows.size() && rows[end].filePath() == path)
            ++end;
        if (m_files.contains(path))
            replaceFile(path, rows.mid(i, end - i));
        else
            fresh.append(rows.mid(i, end - i));
        i = end;
    }
    if (fresh.isEmpty())
        return;
    // All new groups go in with one insertion at the end, and the missing rows are recomputed once
    // for the whole batch.
    insertAt(m_rows.size(), fresh);
    updateMissing();
}

void CollectionModel::replaceFile(const QByteArray &filePath, const QList<CollectionRow> &rows)
{
    // An empty list takes the removeFile() path, which also drops rows of files under filePath
    // when it is a folder.
    if (rows.isEmpty()) {
        removeFile(filePath);
        return;
    }
    QList<qsizetype> old;
    if (m_files.contains(filePath)) {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].filePath() == filePath)
                old.append(i);
        }
    }
    const qsizetype place = old.isEmpty() ? m_rows.size() : old.first();
    // The same number of rows in one run: changed in place, so a view keeps its selection.
    if (!old.isEmpty() && old.size() == rows.size() && old.last() - old.first() + 1 == old.size()) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Uncounting the old row before counting the new one keeps m_files, m_present and
            // m_problemRows exact.
            count(m_rows[place + i], -1);
            m_rows[place + i] = rows[i];
            count(rows[i], +1);
        }
        emit dataChanged(index(int(place), 0), index(int(place + rows.size() - 1), ColumnCount - 1));
    } else {
        removeIndices(old);
        // Clamped to the end of m_rows as it stands after the removal.
        insertAt(std::min(place, m_rows.size()), rows);
    }
    updateMissing();
}

void CollectionModel::removeFile(const QByteArray &filePath)
{
    // The trailing slash limits prefix matches to folder contents, so /c/games matches
    // /c/games/a.vb but not /c/games2/a.vb.
    const QByteArray folder = filePath.endsWith('/') ? filePath : filePath + '/';
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QByteArray path = m_rows[i].filePath();
        if (path == filePath || path.startsWith(folder))
            indices.append(i);
    }
    if (indices.isEmpty())
        return;
    removeIndices(indices);
    updateMissing();
}

void CollectionModel::clear()
{
    // Unlike setDatSet(), clear() keeps m_dats and m_entryOrder. updateMissing() then shows every
    // entry as missing if missing rows are shown.
    beginResetModel();
    m_rows.clear();
    m_missing.clear();
    m_files.clear();
    m_present.clear();
    m_problemRows = 0;
    endResetModel();
    updateMissing();
}

void CollectionModel::insertAt(qsizetype position, const QList<CollectionRow> &rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(position), int(position + rows.size() - 1));
    // Default rows are inserted first and then assigned, so each assigned row is counted while the
    // insertion is open.
    m_rows.insert(position, rows.size(), CollectionRow());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_rows[position + i] = rows[i];
        count(rows[i], +1);
    }
    endInsertRows();
}

void CollectionModel::removeIndices(const QList<qsizetype> &indices)
{
    // From the last run back, so the indices before it stay valid.
    qsizetype end = indices.size();
    // Indices must be ascending. For [2,3,7], row 7 is removed first and then rows 2–3, each run
    // with its own remove signals.
    while (end > 0) {
        qsizetype start = end - 1;
        while (start > 0 && indices[start - 1] == indices[start] - 1)
            --start;
        const qsizetype first = indices[start];
        const qsizetype n = end - start;
        beginRemoveRows({}, int(first), int(first + n - 1));
        for (qsizetype i = first; i < first + n; ++i)
            count(m_rows[i], -1);
        m_rows.remove(first, n);
        endRemoveRows();
        end = start;
    }
}

// Every row entering or leaving m_rows passes through here with +1 or -1. A key is dropped when
// its count reaches zero, so contains() means at least one row.
void CollectionModel::count(const CollectionRow &row, int delta)
{
    const QByteArray path = row.filePath();
    if (const int files = m_files.value(path) + delta; files > 0)
        m_files.insert(path, files);
    else
        m_files.remove(path);
    if (row.kind == CollectionRow::Kind::Problem)
        m_problemRows += delta;
    // Rows without a matched entry, such as BadDump, Unknown, unchecked rows and problems, leave
    // m_present untouched.
    if (!row.matchesEntry())
        return;
    const auto tally = [this, delta](const DatFile::Entry *entry) {
        if (const int present = m_present.value(entry) + delta; present > 0)
            m_present.insert(entry, present);
        else
            m_present.remove(entry);
    };
    tally(row.datEntry);
    // The other entries of the ROM the image matched are present as well.
    if (row.report.datMatch) {
        for (const DatFile::Entry *other : row.report.datMatch->others)
            tally(other);
    }
}

void CollectionModel::updateMissing()
{
    // Missing rows need a DAT set. If none are wanted and none are shown, there is nothing to
    // change.
    const bool shown = m_missingShown && m_dats;
    if (!shown && m_missing.isEmpty())
        return;
    // m_missing stays a subsequence of m_entryOrder in the same order, which is what allows a
    // single pass to compare the two. Model row numbers are offset by base.
    const qsizetype base = m_rows.size();
    // Walks the entries in order beside the rows shown now, removing the ones
    // matched since and inserting the ones no longer matched, a run at a time.
    qsizetype at = 0; // the next shown entry to compare with
    qsizetype removeFrom = -1, removeCount = 0;
    QList<const DatFile::Entry *> inserts;
    const auto flush = [&] {
        if (removeCount > 0) {
            beginRemoveRows({}, int(base + removeFrom), int(base + removeFrom + removeCount - 1));
            m_missing.remove(removeFrom, removeCount);
            endRemoveRows();
            at = removeFrom;
            removeFrom = -1;
            removeCount = 0;
        }
        if (!inserts.isEmpty()) {
            beginInsertRows({}, int(base + at), int(base + at + inserts.size() - 1));
            m_missing.insert(at, inserts.size(), nullptr);
            std::copy(inserts.cbegin(), inserts.cend(), m_missing.begin() + at);
            endInsertRows();
            at += inserts.size();
            inserts.clear();
        }
    };
    static const QList<const DatFile::Entry *> none;
    // Example: m_missing is [A, C], the order is A, B, C, A is now matched and B is not. A is
    // queued for removal at 0. B flushes that removal, leaving at at 0, and queues itself for
    // insertion. C flushes the insert of B at 0, which moves at to 1, then steps to 2. The result
    // is [B, C].
    for (const DatFile::Entry *entry : shown ? m_entryOrder : none) {
        // was holds when the entry is the next shown one past the removals still pending. now
        // holds when no row matches it.
        const bool was = at + removeCount < m_missing.size() && m_missing[at + removeCount] == entry;
        const bool now = !m_present.contains(entry);
        if (was && !now) {
            // Removal runs and insertion runs are kept apart, so switching from one kind to the
            // other flushes the pending run first.
            if (!inserts.isEmpty())
                flush();
            if (removeCount == 0)
                removeFrom = at;
            ++removeCount;
        } else if (!was && now) {
            if (removeCount > 0)
                flush();
            inserts.append(entry);
        } else {
            // An unchanged entry ends any pending run. If it is shown, at steps past it.
            flush();
            if (was)
                ++at;
        }
    }
    flush();
    // Entries of a set no longer shown.
    if (at < m_missing.size()) {
        beginRemoveRows({}, int(base + at), int(base + m_missing.size() - 1));
        m_missing.remove(at, m_missing.size() - at);
        endRemoveRows();
    }
}
