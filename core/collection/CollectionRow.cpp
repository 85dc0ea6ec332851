/*
 * Builds CollectionRow values for images, failed files and missing DAT entries, and derives their
 * display text. read() runs its checks in order: a failed item, then bytes the document will not
 * load, then a library error while building the report. Each of these ends in a problem row. Only
 * after all three pass do lint and the DAT verdict run. The verdict and entry it sets decide
 * through matchesEntry() whether the model counts the entry as present.
 */
#include "CollectionRow.h"

#include "DatSet.h"
#include "DatVerification.h"
#include "FileProblem.h"
#include "HeaderDocument.h"
#include "RomLibrary.h"
#include "RomLint.h"

#include <QFile>

namespace {

// The file's own name, as a DAT names it: a member's name in its archive, else
// the last part of its path.
QString ownName(const ImageSource::Item &item)
{
    const QByteArray &path = item.inArchive() ? item.member : item.fileName;
    // For "games/a.vb" this gives "a.vb". With no slash, lastIndexOf returns -1, so the whole path
    // is kept.
    return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
}

CollectionRow::DatStatus verdict(const DatVerification::Result &result)
{
    // An Ok result is split by how the image matched. Unknown, and any status not listed here,
    // gives Unknown.
    switch (result.status) {
    case DatVerification::Status::Ok:
        if (result.match->how == DatMatch::How::Copies)
            return CollectionRow::DatStatus::Mirrored;
        return result.match->how == DatMatch::How::Trimmed ? CollectionRow::DatStatus::Trimmed
                                                           : CollectionRow::DatStatus::Ok;
    case DatVerification::Status::SerialMismatch: return CollectionRow::DatStatus::SerialMismatch;
    case DatVerification::Status::BadDump: return CollectionRow::DatStatus::BadDump;
    case DatVerification::Status::Unknown: break;
    }
    return CollectionRow::DatStatus::Unknown;
}

} // namespace

bool CollectionRow::matchesEntry() const
{
    // Only verdicts that name a matched entry count. A BadDump entry is only claimed by file name,
    // so it stays missing, and a Missing row never counts.
    switch (datStatus) {
    case DatStatus::Ok:
    case DatStatus::Mirrored:
    case DatStatus::Trimmed:
    case DatStatus::SerialMismatch: return datEntry != nullptr;
    default: return false;
    }
}

QString CollectionRow::datText() const
{
    // The game as people name it: MAME's lists give a short name ("3dtetris")
    // and the title as the description.
    const QString game = !datEntry                        ? QString()
                         : datEntry->description.isEmpty() ? datEntry->game
                                                           : datEntry->description;
    // Without a match the copy count defaults to 1.
    const qint64 copies = report.datMatch ? report.datMatch->copies : 1;
    switch (datStatus) {
    case DatStatus::NotChecked: return {};
    case DatStatus::Ok: return game;
    case DatStatus::Mirrored: return QStringLiteral("%1 (mirrored, %2 copies)").arg(game).arg(copies);
    case DatStatus::Trimmed: return QStringLiteral("%1 (trimmed, the entry is %2 copies)").arg(game).arg(copies);
    case DatStatus::SerialMismatch: return QStringLiteral("%1 (serial mismatch)").arg(game);
    case DatStatus::BadDump: return QStringLiteral("%1 (bad dump)").arg(game);
    case DatStatus::Unknown: return QStringLiteral("unknown");
    case DatStatus::Missing: return QStringLiteral("%1 (missing)").arg(game);
    }
    return {};
}

QString CollectionRow::problemText() const
{
    // Trims the text, capitalises it and adds a final full stop: "the file is empty" becomes "The
    // file is empty.". Empty text stays empty.
    QString text = problem.trimmed();
    if (text.isEmpty())
        return text;
    text[0] = text[0].toUpper();
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

CollectionRow CollectionRow::read(const ImageSource::Item &item, const QString &shownName, HeaderDocument &document,
                                  const DatSet *dats)
{
    CollectionRow row;
    row.fileName = item.fileName;
    row.name = shownName;
    row.archive = item.archive;
    row.member = item.member;
    if (!item.ok()) {
        row.kind = Kind::Problem;
        // The item's own problem text wins. Without it, the reason and the status name are derived
        // from the load status.
        row.problem = item.problem.isEmpty() ? FileProblem::loadReason(item.fileName, item.status, item.error)
                                             : item.problem;
        row.problemStatus = item.problem.isEmpty() ? FileProblem::statusName(item.status) : item.problemStatus;
        row.problemMessage = HeaderDocument::loadMessage(item.status).lines.join(QLatin1Char(' '));
        return row;
    }
    // A document that refuses the bytes is reported with the too-small status.
    if (!document.loadBytes(QFile::decodeName(item.fileName), item.bytes)) {
        row.kind = Kind::Problem;
        row.problem = HeaderDocument::loadMessage(LoadTooSmall).lines.join(QLatin1Char(' '));
        row.problemStatus = FileProblem::statusName(LoadTooSmall);
        row.problemMessage = row.problem;
        return row;
    }
    // A null or empty set leaves the report unmatched and datStatus at NotChecked.
    const bool checked = dats && !dats->isEmpty();
    try {
        row.report = ImageReport::of(document, {true, checked ? dats : nullptr});
    } catch (const RomLibraryError &error) {
        row.kind = Kind::Problem;
        // As `tamaro` gives it: the library's own text is the message, and no other reason is known.
        row.problemMessage = QString::fromUtf8(error.what());
        row.problem = row.problemMessage;
        row.problemStatus = QStringLiteral("LibraryError");
        return row;
    }
    const QList<LintWarning> warnings = RomLint::check(item.bytes);
    row.lint.reserve(warnings.size());
    for (const LintWarning &warning : warnings)
        row.lint.append(warning.name);
    if (checked) {
        const DatVerification::Result result = DatVerification::judge(*dats, row.report.datMatch, ownName(item));
        row.datStatus = verdict(result);
        // Takes the matched entry, or else the entry the file name claims. It may stay null for
        // Unknown.
        row.datEntry = result.match ? result.match->entry : result.claimed;
    }
    return row;
}

CollectionRow CollectionRow::problemRow(const QByteArray &path, const QString &shownName, const QString &problem,
                                        const QString &problemStatus)
{
    CollectionRow row;
    row.kind = Kind::Problem;
    row.fileName = path;
    row.name = shownName;
    row.problem = problem;
    row.problemStatus = problemStatus;
    // As an ImageSource item that failed so gives it.
    row.problemMessage = HeaderDocument::loadMessage(LoadReadFailed).lines.join(QLatin1Char(' '));
    return row;
}

CollectionRow CollectionRow::missingRow(const DatFile::Entry &entry)
{
    CollectionRow row;
    row.kind = Kind::Missing;
    // fileName and archive stay empty, so filePath() is empty. datEntry points into the DAT set,
    // which has to outlive the row.
    row.name = entry.rom;
    row.datStatus = DatStatus::Missing;
    row.datEntry = &entry;
    return row;
}
