// The rows of a collection as a table: one column per field a collector
// checks, a row per image (or file that failed), then a row per DAT entry no
// image matches.
//
// Rows are kept in the order they arrive (CollectionScan gives a folder's
// files in walk order: sorted by name, a subfolder's files at its place); a
// view sorts them through a proxy with SortRole. The DAT's missing entries
// follow the images, ordered by ROM name (then game) as a walk orders files,
// so a folder named after its DAT takes them out a run at a time as it is
// read. They are recomputed whenever rows are added, replaced or removed: an
// entry leaves the table once an image matches it and comes back when that
// image goes.
//
// Text only: the model returns no colours or fonts (it is Qt Core). A view
// greys the rows MissingRole marks, and draws the Title column (header text,
// one character per header byte through HeaderCharset) in its katakana font.
#ifndef COLLECTIONMODEL_H
#define COLLECTIONMODEL_H

#include "CollectionRow.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <memory>

class DatSet;

class CollectionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        FileColumn,      // "File": the name relative to the folder, "ARCHIVE#MEMBER" for a member
        TitleColumn,     // "Title": the header's title as header text
        RomajiColumn,    // "Romaji"
        MakerColumn,     // "Maker": the maker code
        MakerNameColumn, // "Maker Name"
        GameCodeColumn,  // "Game Code": the ROM ID (a missing row: the entry's game codes)
        VersionColumn,   // "Version": "1.N"
        SizeColumn,      // "Size": "512 KiB", "1000 bytes"
        Crc32Column,     // "CRC32"
        Sha1Column,      // "SHA-1"
        DatColumn,       // "DAT": CollectionRow::datText()
        LintColumn,      // "Lint": the warnings' names, ", " between them
        ProblemColumn,   // "Problem": why a file could not be read
        ColumnCount
    };

    enum Role {
        // What to sort by: the size in bytes and the version byte as numbers
        // (-1 where a row has none), the display text for the other columns.
        SortRole = Qt::UserRole + 1,
        // CollectionRow::Kind as an int.
        KindRole,
        // true for a DAT entry no image matches (the view greys the row).
        MissingRole,
        // CollectionRow::fileName (QByteArray): the image's path or "ARCHIVE#MEMBER".
        FileNameRole,
        // CollectionRow::filePath() (QByteArray): the file on disk.
        FilePathRole,
        // true for an archive member: opened read-only.
        ReadOnlyRole,
        // CollectionRow::DatStatus as an int.
        DatStatusRole,
    };

    explicit CollectionModel(QObject *parent = nullptr);
    ~CollectionModel() override;

    // The column titles above, as the header and the CSV export give them.
    static QString columnTitle(int column);
    // A cell's text as the table shows it.
    static QString cellText(const CollectionRow &row, int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row at index: an image or problem row as read, or a missing row.
    CollectionRow row(int index) const;
    // Image and problem rows (they come first), and missing rows after them.
    int readRowCount() const { return int(m_rows.size()); }
    int missingRowCount() const { return int(m_missing.size()); }

    // What the collection holds, whatever the table shows: the images read,
    // the files that could not be read, and the DAT set's entries no image
    // matches (also while missing rows are hidden; 0 without a set).
    struct Counts
    {
        int images = 0;
        int problems = 0;
        int missing = 0;
    };
    Counts counts() const;
    // The first row whose fileName is fileName, or -1.
    int findFileName(const QByteArray &fileName) const;

    // The DAT set the rows are (to be) read against, for its missing entries;
    // null for none. Clears the rows: they were matched against another set.
    void setDatSet(std::shared_ptr<const DatSet> dats);
    const std::shared_ptr<const DatSet> &datSet() const { return m_dats; }
    // Whether missing rows are shown (they are by default).
    void setMissingShown(bool shown);
    bool missingShown() const { return m_missingShown; }

    // Appends rows read, with one insertion for the batch. Rows of a file that
    // already has rows replace that file's rows instead (replaceFile()).
    void addRows(const QList<CollectionRow> &rows);
    // The rows of the file at filePath (a loose file, or an archive's members)
    // become rows, in the place of the first of the old ones (appended when
    // there were none); no rows removes the file (or folder) as removeFile() does.
    void replaceFile(const QByteArray &filePath, const QList<CollectionRow> &rows);
    // Removes the rows of filePath, and of every file under it when it is a folder.
    void removeFile(const QByteArray &filePath);
    // Removes every row; the DAT set stays.
    void clear();

private:
    // Inserts rows at position (no file of theirs has rows).
    void insertAt(qsizetype position, const QList<CollectionRow> &rows);
    // Removes the rows whose indices (ascending) are given, run by run.
    void removeIndices(const QList<qsizetype> &indices);
    void count(const CollectionRow &row, int delta);
    // Brings the missing rows in line with the DAT set and the rows matched.
    void updateMissing();

    QList<CollectionRow> m_rows;
    // Every entry of the DAT set, in the order missing rows are shown.
    QList<const DatFile::Entry *> m_entryOrder;
    // The DAT entries shown as missing, in that order, after m_rows.
    QList<const DatFile::Entry *> m_missing;
    // The files that have rows (filePath()), and how many rows each.
    QHash<QByteArray, int> m_files;
    // How many rows match each entry (or another entry of its ROM).
    QHash<const DatFile::Entry *, int> m_present;
    // How many of m_rows are problems.
    int m_problemRows = 0;
    std::shared_ptr<const DatSet> m_dats;
    bool m_missingShown = true;
};

#endif
