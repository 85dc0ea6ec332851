#include "CollectionExport.h"

#include "CollectionModel.h"
#include "DatMatchReport.h"
#include "DatSet.h"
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
    QByteArray bytes = text.toUtf8();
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
    case CollectionRow::DatStatus::NotChecked: break;
    }
    return {};
}

QJsonObject rowJson(const CollectionRow &row, const DatSet &dats)
{
    const QString path = QFile::decodeName(row.fileName);
    switch (row.kind) {
    case CollectionRow::Kind::Missing:
        return {{QStringLiteral("missing"), DatMatchReport::entryJson(*row.datEntry)}};
    case CollectionRow::Kind::Problem:
        return {{QStringLiteral("path"), path},
                {QStringLiteral("error"), QJsonObject{{QStringLiteral("status"), row.problemStatus},
                                                      {QStringLiteral("message"), row.problem}}}};
    case CollectionRow::Kind::Image: break;
    }
    QJsonObject object = ImageReportJson::json(row.report, dats);
    object.insert(QStringLiteral("path"), path);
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

QByteArray CollectionExport::csv(const QList<CollectionRow> &rows)
{
    QByteArray text;
    for (int column = 0; column < CollectionModel::ColumnCount; ++column)
        text += (column > 0 ? "," : "") + csvField(CollectionModel::columnTitle(column));
    text += "\r\n";
    for (const CollectionRow &row : rows) {
        for (int column = 0; column < CollectionModel::ColumnCount; ++column) {
            QString cell = CollectionModel::cellText(row, column);
            if (column == CollectionModel::SizeColumn) {
                if (row.kind == CollectionRow::Kind::Image)
                    cell = QString::number(row.report.size);
                else if (row.kind == CollectionRow::Kind::Missing && row.datEntry->size >= 0)
                    cell = QString::number(row.datEntry->size);
            }
            text += (column > 0 ? "," : "") + csvField(cell);
        }
        text += "\r\n";
    }
    return text;
}

QByteArray CollectionExport::json(const QList<CollectionRow> &rows, const DatSet *dats)
{
    const DatSet none;
    QJsonArray array;
    for (const CollectionRow &row : rows)
        array.append(rowJson(row, dats ? *dats : none));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

bool CollectionExport::write(const QString &path, Format format, const QList<CollectionRow> &rows,
                             const DatSet *dats, QString *error)
{
    const QByteArray bytes = format == Format::Json ? json(rows, dats) : csv(rows);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}
