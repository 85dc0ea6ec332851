/*
 * Builds the CSV and JSON exports of collection rows and writes them. csv() takes each cell's text
 * from CollectionModel, except Size, which is replaced by a byte count. Each cell then passes
 * through csvCellText and csvField. json() turns each row into an object with rowJson, whose shape
 * depends on the row's kind, and reuses ImageReportJson and DatMatchReport so the fields match the
 * command-line reports. write() picks one of the two builders by format and saves the bytes
 * through QSaveFile.
 */
#include "CollectionExport.h"

#include "CollectionModel.h"
#include "DatMatchReport.h"
#include "DatSet.h"
#include "FileNameText.h"
#include "ImageReportJson.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QByteArray csvField(const QString &text)
{
    QByteArray bytes = CollectionExport::csvCellText(text).toUtf8();
    // Quoting doubles each inner quote and wraps the field. For example, a"b becomes "a""b", and
    // 1,2 becomes "1,2".
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r'))
        bytes = '"' + bytes.replace('"', "\"\"") + '"';
    return bytes;
}

QString datStatusName(CollectionRow::DatStatus status)
{
    switch (status) {
    case CollectionRow::DatStatus::Ok: return QStringLiteral("ok");
    case CollectionRow::DatStatus::Mirrored: return QStringLiteral("mirrored");
    case CollectionRow::DatStatus::Trimmed: return QStringLiteral("trimmed");
    case CollectionRow::DatStatus::SerialMismatch: return QStringLiteral("serial mismatch");
    case CollectionRow::DatStatus::BadDump: return QStringLiteral("bad dump");
    case CollectionRow::DatStatus::Unknown: return QStringLiteral("unknown");
    case CollectionRow::DatStatus::Missing: return QStringLiteral("missing");
    // NotChecked has no name and yields an empty string; rowJson leaves "dat_status" out for it.
    case CollectionRow::DatStatus::NotChecked: break;
    }
    return {};
}

// "path", and "path_escaped" for a name that is not text, as `tamaro info --json` gives them.
void insertPath(QJsonObject &object, const QByteArray &fileName)
{
    if (FileNameText::isText(fileName)) {
        object.insert(QStringLiteral("path"), QString::fromUtf8(fileName));
    } else {
        object.insert(QStringLiteral("path"), FileNameText::shown(fileName));
        object.insert(QStringLiteral("path_escaped"), true);
    }
}

QJsonObject rowJson(const CollectionRow &row, const DatSet &dats)
{
    QJsonObject object{{QStringLiteral("schema"), CollectionExport::JsonSchema}};
    switch (row.kind) {
    // A missing row carries only the schema and the entry; it has no path or lint.
    case CollectionRow::Kind::Missing:
        object.insert(QStringLiteral("missing"), DatMatchReport::entryJson(*row.datEntry));
        return object;
    case CollectionRow::Kind::Problem: {
        QJsonObject error{{QStringLiteral("status"), row.problemStatus}, {QStringLiteral("message"), row.problemMessage}};
        // The library's own failure has no other reason than its message.
        if (row.problemStatus != QStringLiteral("LibraryError"))
            error.insert(QStringLiteral("reason"), row.problem);
        insertPath(object, row.fileName);
        object.insert(QStringLiteral("error"), error);
        return object;
    }
    case CollectionRow::Kind::Image: break;
    }
    const QJsonObject report = ImageReportJson::json(row.report, dats);
    // The report's fields are copied first, so the path, lint and DAT fields inserted after them
    // replace any key of the same name.
    for (auto field = report.begin(); field != report.end(); ++field)
        object.insert(field.key(), field.value());
    insertPath(object, row.fileName);
    object.insert(QStringLiteral("lint"), QJsonArray::fromStringList(row.lint));
    if (row.datStatus != CollectionRow::DatStatus::NotChecked)
        object.insert(QStringLiteral("dat_status"), datStatusName(row.datStatus));
    if (row.datStatus == CollectionRow::DatStatus::BadDump && row.datEntry)
        object.insert(QStringLiteral("claimed"), DatMatchReport::entryJson(*row.datEntry));
    return object;
}

} // namespace

CollectionExport::Format CollectionExport::formatFor(const QString &path)
{
    return path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive) ? Format::Json : Format::Csv;
}

QString CollectionExport::csvCellText(const QString &text)
{
    QString cell = text;
    for (QChar &ch : cell) {
        // Each code below 0x20 maps to its control picture by offset. For example, a tab (0x09)
        // becomes U+2409 and a NUL becomes U+2400.
        if (ch.unicode() < 0x20)
            ch = QChar(char16_t(0x2400 + ch.unicode()));
        else if (ch.unicode() == 0x7F)
            ch = QChar(char16_t(0x2421));
    }
    // For example, "=1+1" becomes "'=1+1" and "-5" becomes "'-5". This check runs after the
    // control pictures are in place, so it sees the final first character.
    if (cell.startsWith(u'=') || cell.startsWith(u'+') || cell.startsWith(u'-') || cell.startsWith(u'@'))
        cell.prepend(u'\'');
    return cell;
}

QByteArray CollectionExport::csv(const QList<CollectionRow> &rows, const QList<int> &columns)
{
    QList<int> order = columns;
    if (order.isEmpty()) {
        for (int column = 0; column < CollectionModel::ColumnCount; ++column)
            order << column;
    }
    // The byte-order mark: spreadsheets take a CSV without one in the system's code page.
    QByteArray text = "\xEF\xBB\xBF";
    for (qsizetype i = 0; i < order.size(); ++i)
        text += (i > 0 ? "," : "") + csvField(CollectionModel::columnTitle(order[i]));
    text += "\r\n";
    for (const CollectionRow &row : rows) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            const int column = order[i];
            QString cell = CollectionModel::cellText(row, column);
            // For an image, Size becomes its byte count rather than the displayed text, and
            // likewise for a missing entry whose DAT gives a size. A negative entry size keeps the
            // displayed text.
            if (column == CollectionModel::SizeColumn) {
                if (row.kind == CollectionRow::Kind::Image)
                    cell = QString::number(row.report.size);
                else if (row.kind == CollectionRow::Kind::Missing && row.datEntry->size >= 0)
                    cell = QString::number(row.datEntry->size);
            }
            text += (i > 0 ? "," : "") + csvField(cell);
        }
        text += "\r\n";
    }
    return text;
}

QByteArray CollectionExport::json(const QList<CollectionRow> &rows, const DatSet *dats)
{
    // An empty set stands in when dats is null, so rowJson always has a set to read match paths
    // from.
    const DatSet none;
    QJsonArray array;
    for (const CollectionRow &row : rows)
        array.append(rowJson(row, dats ? *dats : none));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

bool CollectionExport::write(const QString &path, Format format, const QList<CollectionRow> &rows,
                             const DatSet *dats, QString *error, const QList<int> &columns)
{
    const QByteArray bytes = format == Format::Json ? json(rows, dats) : csv(rows, columns);
    QSaveFile file(path);
    // All bytes must be written and committed. An uncommitted QSaveFile discards its temporary
    // file, so a failed write leaves any existing file untouched.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}
