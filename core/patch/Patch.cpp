/*
 * Puts the IPS, UPS and BPS readers behind one type. read() picks the reader by the patch's magic
 * and keeps it in a variant, and info() and apply() forward to whichever reader it holds. make()
 * checks both images' sizes and then picks a writer by format.
 */
#include "Patch.h"

#include "BpsWriter.h"
#include "IpsWriter.h"
#include "PatchNumbers.h"
#include "UpsWriter.h"

std::optional<Patch> Patch::read(QByteArrayView bytes, QString *error)
{
    // This is checked before any magic test, so an oversized file is refused whatever it starts
    // with.
    if (bytes.size() > PatchNumbers::MaxPatchSize) {
        // Only so much of a larger file is read: its whole size is not known.
        *error = QStringLiteral("the patch is more than %1 bytes, the most a patch of a 16 MiB image takes")
                     .arg(PatchNumbers::MaxPatchSize);
        return std::nullopt;
    }
    // A reader that refuses the patch sets *error itself, and control then falls to the nullopt at
    // the end.
    if (bytes.startsWith(IpsReader::Magic)) {
        if (std::optional<IpsReader> reader = IpsReader::read(bytes, error))
            return Patch(std::move(*reader));
    } else if (bytes.startsWith(UpsReader::Magic)) {
        if (std::optional<UpsReader> reader = UpsReader::read(bytes, error))
            return Patch(std::move(*reader));
    } else if (bytes.startsWith(BpsReader::Magic)) {
        if (std::optional<BpsReader> reader = BpsReader::read(bytes, error))
            return Patch(std::move(*reader));
    } else {
        *error = bytes.isEmpty() ? QStringLiteral("not a patch: the file is empty")
                                 : QStringLiteral("not a patch: it starts with none of \"PATCH\" (IPS), \"UPS1\" or \"BPS1\"");
    }
    return std::nullopt;
}

const PatchInfo &Patch::info() const
{
    // Every reader type has an info() that returns its PatchInfo, so one generic lambda serves all
    // three.
    return std::visit([](const auto &reader) -> const PatchInfo & { return reader.info(); }, m_reader);
}

std::optional<QByteArray> Patch::apply(QByteArrayView source, QString *error) const
{
    if (source.size() > PatchNumbers::MaxImageSize) {
        *error = QStringLiteral("the image is %1 bytes, more than the 16 MiB of the largest image").arg(source.size());
        return std::nullopt;
    }
    // The IPS and UPS readers are called without *error; only the BPS reader can set it.
    if (const auto *ips = std::get_if<IpsReader>(&m_reader))
        return ips->apply(source);
    if (const auto *ups = std::get_if<UpsReader>(&m_reader))
        return ups->apply(source);
    return std::get<BpsReader>(m_reader).apply(source, error);
}

std::optional<QByteArray> Patch::make(PatchInfo::Format format, QByteArrayView source, QByteArrayView target,
                                      QString *error)
{
    // Both images are checked against the same 16 MiB limit that the readers enforce.
    for (const QByteArrayView image : {source, target}) {
        if (image.size() > PatchNumbers::MaxImageSize) {
            *error = QStringLiteral("an image of %1 bytes is more than the 16 MiB of the largest image").arg(image.size());
            return std::nullopt;
        }
    }
    switch (format) {
    case PatchInfo::Format::Ips: return IpsWriter::write(source, target, error);
    case PatchInfo::Format::Ups: return UpsWriter::write(source, target);
    case PatchInfo::Format::Bps: break;
    }
    // Reached for Bps and for any value of format that the switch does not name; the metadata is
    // left empty.
    return BpsWriter::write(source, target);
}

std::optional<PatchInfo::Format> Patch::formatNamed(QStringView name)
{
    // Names are matched case-insensitively, so "BPS" and "Bps" both give Bps; any other name, the
    // empty one included, gives nothing.
    if (name.compare(u"ips", Qt::CaseInsensitive) == 0)
        return PatchInfo::Format::Ips;
    if (name.compare(u"ups", Qt::CaseInsensitive) == 0)
        return PatchInfo::Format::Ups;
    if (name.compare(u"bps", Qt::CaseInsensitive) == 0)
        return PatchInfo::Format::Bps;
    return std::nullopt;
}
