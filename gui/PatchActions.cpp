/*
 * Runs the two patch commands against the session. apply reads and parses a patch file, weighs it
 * against the shown image (empty IPS, its own CRC32, the expected source and the promised target,
 * the size limit) and hands the result to the session as unsaved edits. create diffs the session's
 * original bytes against the shown image and writes the patch to a chosen file. Both report
 * through tell and ask, and both start their dialogs in m_folder once a patch file has been
 * chosen.
 */
#include "PatchActions.h"

#include "FileIdentity.h"
#include "FileProblem.h"
#include "HeaderSession.h"
#include "ImageSource.h"
#include "OutputFile.h"
#include "Patch.h"
#include "PatchFile.h"
#include "PatchNumbers.h"
#include "WindowDialogs.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString applyTitle = QStringLiteral("Apply Patch");
const QString createTitle = QStringLiteral("Create Patch");
const QString patchFilter = QStringLiteral("Patches (*.bps *.ips *.ups);;All Files (*.*)");
// The first is the format a new patch takes unless the user chooses another.
const QString formatFilter = QStringLiteral("BPS Patch (*.bps);;IPS Patch (*.ips);;UPS Patch (*.ups)");

QString crcText(quint32 crc)
{
    return QString::fromLatin1(PatchNumbers::hex(crc));
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

PatchActions::PatchActions(HeaderSession &session)
    : m_session(session)
{
}

void PatchActions::tell(const QString &text, const QString &title, bool warning)
{
    m_session.message(text, title, warning ? QMessageBox::Warning : QMessageBox::Information);
}

bool PatchActions::ask(const QString &text, const QString &title)
{
    return m_session.question(text, title, QMessageBox::Warning);
}

QString PatchActions::startFolder() const
{
    // Before any patch has been chosen or written, the dialogs start where the recent-files
    // settings point; after that, in the folder of the last patch file.
    return m_folder.isEmpty() ? m_session.recentFiles().dialogFolder() : m_folder;
}

std::optional<QByteArray> PatchActions::shownImage()
{
    // With no image open both commands do nothing and show no box.
    if (!m_session.isOpen())
        return std::nullopt;
    std::optional<QByteArray> image = m_session.document().imageWith(m_session.fields());
    // A field character with no header byte leaves no image to build; the session's status message
    // says so and the command stops.
    if (!image)
        m_session.showMessage(HeaderDocument::editMessage(HeaderDocument::EditStatus::CharacterWithoutByte));
    return image;
}

void PatchActions::apply()
{
    const std::optional<QByteArray> source = shownImage();
    if (!source)
        return;
    const QString path = m_session.dialogs().openFileName(m_session.dialogParent(), patchFilter, startFolder(), QString());
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, even when that file then fails to read
    // or apply.
    m_folder = QFileInfo(path).absolutePath();
    const QString name = fileName(path);

    QString problem;
    const std::optional<QByteArray> bytes = PatchFile::read(QFile::encodeName(path), &problem, PatchFile::Accept::RegularFile);
    // A read failure leaves problem set and skips parsing, so one box reports whichever of the two
    // steps failed.
    const std::optional<Patch> patch = bytes ? Patch::read(*bytes, &problem) : std::nullopt;
    if (!patch) {
        tell(name + QStringLiteral(": ") + problem, applyTitle);
        return;
    }
    const PatchInfo &info = patch->info();
    // An IPS patch with no records and no target size is reported as a note, not applied.
    if (info.format == PatchInfo::Format::Ips && info.records == 0 && !info.targetSize) {
        tell(name + QStringLiteral(" holds no records: it changes nothing."), applyTitle, false);
        return;
    }
    if (!info.patchCrc32Matches
        && !ask(name + QStringLiteral(" is damaged: the CRC32 it ends with is not that of its bytes.\rApply it anyway?"),
                applyTitle))
        return;
    const quint32 crc = PatchNumbers::crc32(*source);
    // An image that fails the source check but passes the target check is reported as already
    // patched; only otherwise is the user asked to go on.
    if (!info.isSource(source->size(), crc)) {
        if (info.isTarget(source->size(), crc)) {
            tell(QStringLiteral("The image is already the one ") + name + QStringLiteral(" makes."), applyTitle, false);
            return;
        }
        if (!ask(QStringLiteral("%1 expects an image of %2 bytes with CRC32 %3.\r"
                                "This image is %4 bytes with CRC32 %5.\r"
                                "Apply it anyway?")
                     .arg(name)
                     .arg(*info.sourceSize)
                     .arg(crcText(*info.sourceCrc32))
                     .arg(source->size())
                     .arg(crcText(crc)),
                 applyTitle))
            return;
    }
    // Applying can still fail after the checks have passed or been waved through; problem then
    // tells why.
    const std::optional<QByteArray> target = patch->apply(*source, &problem);
    if (!target) {
        tell(name + QStringLiteral(": ") + problem, applyTitle);
        return;
    }
    // A patch that states no target CRC32 skips this check.
    if (info.targetCrc32) {
        const quint32 targetCrc = PatchNumbers::crc32(*target);
        if (targetCrc != *info.targetCrc32
            && !ask(QStringLiteral("The patched image's CRC32 is %1, not the %2 %3 promises.\rKeep it anyway?")
                        .arg(crcText(targetCrc), crcText(*info.targetCrc32), name),
                    applyTitle))
            return;
    }
    // The size limit is checked after the CRC question, so an oversized result is refused even
    // when the user chose to keep it.
    if (target->size() > RomImage::RomCapacity) {
        tell(QStringLiteral("The patched image is %1; the largest image Tamaro Header edits is %2.")
                 .arg(ImageSource::sizeText(target->size()), ImageSource::sizeText(RomImage::RomCapacity)),
             applyTitle);
        return;
    }
    // A false answer from takePatchedImage is reported as an image too short to hold a header.
    if (!m_session.takePatchedImage(*target))
        tell(QStringLiteral("The patched image is %1 bytes, too short to hold a header.").arg(target->size()), applyTitle);
}

void PatchActions::create()
{
    const std::optional<QByteArray> target = shownImage();
    if (!target)
        return;
    const QByteArrayView source = m_session.originalImage();
    // The patch runs from the bytes as opened or last saved to the shown bytes; equal bytes leave
    // nothing to write.
    if (source == *target) {
        tell(QStringLiteral("The image has no changes since it was opened or saved: there is nothing to make a patch of."),
             createTitle, false);
        return;
    }

    const QString suggested = QFileInfo(m_session.path()).completeBaseName() + QStringLiteral(".bps");
    QString filter;
    QString path = m_session.dialogs().saveFileName(m_session.dialogParent(), formatFilter, startFolder(), suggested, &filter);
    if (path.isEmpty())
        return;
    // A known typed extension wins over the filter, so "hack.ips" is IPS whatever filter is
    // chosen. Otherwise the first three letters of the chosen filter name the format ("UPS Patch
    // (*.ups)" gives "UPS"), BPS when that names none, and the path gets that format's name in
    // lower case as its extension.
    std::optional<PatchInfo::Format> format = Patch::formatNamed(QFileInfo(path).suffix());
    if (!format) {
        format = Patch::formatNamed(filter.left(3));
        if (!format)
            format = PatchInfo::Format::Bps;
        path += QLatin1Char('.') + PatchInfo::formatName(*format).toLower();
    }
    m_folder = QFileInfo(path).absolutePath();
    const QString name = fileName(path);
    const QByteArray nativePath = QFile::encodeName(path);

    // File identities are compared rather than path texts. The check is skipped when the image is
    // an archive member, and also when the image's file gives no identity.
    if (!m_session.isArchiveMember()) {
        const std::optional<FileIdentity> image = FileIdentity::of(QFile::encodeName(m_session.path()));
        if (image && FileIdentity::of(nativePath) == image) {
            tell(name + QStringLiteral(" is the ROM image itself; the patch goes to another file."), createTitle);
            return;
        }
    }
    // What cannot take the patch (a FIFO, a device, a folder) is told before
    // any question about replacing it.
    const QString refused = FileProblem::saveReason(nativePath, 0);
    if (!refused.isEmpty()) {
        tell(name + QStringLiteral(" could not be written: ") + refused + QLatin1Char('.'), createTitle);
        return;
    }
    // The user is asked about replacing a file only once it is known the file can take the patch;
    // No leaves the file untouched.
    if (QFileInfo::exists(path)
        && !ask(path + QStringLiteral(" already exists.\rDo you wish to replace it?"), createTitle))
        return;

    QString problem;
    // The patch is built only after every question, so nothing is computed for a command the user
    // cancels.
    const std::optional<QByteArray> patch = Patch::make(*format, source, *target, &problem);
    if (!patch) {
        tell(QStringLiteral("No %1 patch was written: %2.").arg(PatchInfo::formatName(*format), problem), createTitle);
        return;
    }
    // An empty string from OutputFile::write means the patch was written.
    problem = OutputFile::write(nativePath, *patch);
    if (!problem.isEmpty())
        tell(name + QStringLiteral(" could not be written: ") + problem + QLatin1Char('.'), createTitle);
}
