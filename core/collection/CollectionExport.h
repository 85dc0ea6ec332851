// Writes the rows of a collection to a file: CSV as the table shows them, or
// JSON with the fields `tamaro info --json --hash` gives for each image.
//
// CSV (RFC 4180, UTF-8 with a byte-order mark so spreadsheets read kana as
// kana, lines ended by CR LF): a line of the column titles
// (CollectionModel::columnTitle()) in the table's order, then one line per row
// with each cell's text as the table shows it, except Size, which is the count
// of bytes. A control character (a title may hold any byte) is written as its
// Unicode picture (U+2400 to U+241F, U+2421 for DEL), so no NUL or line break
// reaches a cell. A cell starting with "=", "+", "-" or "@", which spreadsheets
// would run as a formula, starts with "'" before it, as spreadsheets take text.
// A field holding a comma, a double quote or a line break is quoted, its
// double quotes doubled.
//
// JSON: one array, an object per row, in the rows' order, each with
// "schema": 2 as `tamaro info --json` gives it.
// - An image: ImageReportJson's fields with "path" (the image's path, or
//   "ARCHIVE#MEMBER", as `tamaro info` names what it reads under a folder),
//   "lint" (the warnings' names) and, when a DAT set was used, "dat_status"
//   ("ok", "mirrored", "trimmed", "serial mismatch", "bad dump" or "unknown")
//   and for a bad dump "claimed" ({"game", "rom"} of the entry its name is).
// - A file that failed: "path" and "error": {"status", "reason", "message"},
//   as `tamaro info --json` gives one.
// - A DAT entry no image matches: "missing": {"game", "rom"}.
// A path whose bytes are not UTF-8 is given escaped as FileNameText shows it,
// with "path_escaped": true, as `tamaro info --json` gives it.
//
// The file is written whole or not at all (QSaveFile).
#ifndef COLLECTIONEXPORT_H
#define COLLECTIONEXPORT_H

#include "CollectionRow.h"

#include <QByteArray>
#include <QList>
#include <QString>

class DatSet;

class CollectionExport
{
public:
    enum class Format { Csv, Json };

    // The format a file name asks for: JSON for ".json" (any case), else CSV.
    static Format formatFor(const QString &path);

    // The version of the JSON objects' fields, as `tamaro info --json` gives it.
    static constexpr int JsonSchema = 2;

    // columns: the CollectionModel columns in the order the table shows them;
    // empty for every column in the model's order.
    static QByteArray csv(const QList<CollectionRow> &rows, const QList<int> &columns = {});
    // A cell's text as the CSV writes it, before quoting: control characters
    // as pictures, a leading formula sign after "'".
    static QString csvCellText(const QString &text);
    // dats: the set the rows were read against (for each match's DAT path); null for none.
    static QByteArray json(const QList<CollectionRow> &rows, const DatSet *dats);

    // Writes rows to path in format (CSV in the columns' order). On failure
    // writes nothing and sets *error (when not null) to one line: "cannot
    // write FILE: REASON".
    static bool write(const QString &path, Format format, const QList<CollectionRow> &rows, const DatSet *dats,
                      QString *error, const QList<int> &columns = {});
};

#endif
