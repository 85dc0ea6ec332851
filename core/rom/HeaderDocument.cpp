/*
 * Keeps one ROM image and the header the editor works on. m_stored is the image's header as last
 * loaded, replaced or saved, and edits arrive as text Fields that toHeader turns back into bytes.
 * Loading and saving go through RomLibrary; apply writes edited fields into the image, and
 * patchImage swaps in a whole new image and marks the bytes edited. isModified compares edits with
 * m_stored, with the fields last passed to setShownFields and with that mark.
 */
#include "HeaderDocument.h"

#include "HeaderCharset.h"
#include "RomLibrary.h"

#include <QFile>

#include <algorithm>
#include <cstring>

HeaderDocument::HeaderDocument(RomLibrary &library)
    : m_library(library)
{
}

TamaroLoadStatus HeaderDocument::load(const QString &path)
{
    return loadFrom(QFile::encodeName(path), path);
}

TamaroLoadStatus HeaderDocument::load(const QByteArray &nativePath)
{
    return loadFrom(nativePath, QFile::decodeName(nativePath));
}

TamaroLoadStatus HeaderDocument::loadFrom(const QByteArray &nativePath, const QString &path)
{
    allocate();
    // A library that cannot be used throws before a byte is read.
    const TamaroLoadStatus status = m_library.LoadVbRom(nativePath, m_image);
    // Every outcome clears the shown fields and the bytes-edited mark; a failed load also drops
    // the path and the stored header, and fields() then returns empty fields.
    m_loaded = status == LoadOk;
    m_shown.reset();
    m_bytesEdited = false;
    if (!m_loaded) {
        m_path.clear();
        m_stored = RomHeader();
        return status;
    }
    m_path = path;
    m_stored = RomHeader::read(m_image);
    return status;
}

bool HeaderDocument::loadBytes(const QString &path, QByteArrayView bytes)
{
    // Closed first, so a refused buffer leaves no document loaded rather than the previous one.
    close();
    if (!RomHeader::fits(int32_t(std::min<qsizetype>(bytes.size(), RomImage::ReadCapacity)))
        || !m_image.reserve(int32_t(std::min<qsizetype>(bytes.size(), RomImage::ReadCapacity + 1))))
        return false;
    std::memcpy(m_image.bytes.get(), bytes.data(), std::size_t(bytes.size()));
    m_image.length = int32_t(bytes.size());
    m_loaded = true;
    m_path = path;
    m_stored = RomHeader::read(m_image);
    return true;
}

void HeaderDocument::close()
{
    m_loaded = false;
    m_path.clear();
    m_stored = RomHeader();
    m_shown.reset();
    m_bytesEdited = false;
}

void HeaderDocument::allocate()
{
    m_image.allocate();
}

void HeaderDocument::release()
{
    close();
    m_image.release();
}

namespace {

HeaderDocument::Fields fieldsOf(const RomHeader &header)
{
    // Each byte field becomes one character per byte, so edited text maps back through
    // HeaderCharset.
    return {HeaderCharset::bytesToText(header.Title), HeaderCharset::bytesToText(header.ManufacturerId),
            HeaderCharset::bytesToText(header.RomId), header.Version};
}

} // namespace

HeaderDocument::Fields HeaderDocument::fields() const
{
    if (!m_loaded)
        return {};
    return fieldsOf(m_stored);
}

HeaderDocument::Fields HeaderDocument::imageFields() const
{
    if (!m_loaded)
        return {};
    // Read fresh from the image, so after apply() this can differ from fields(), which shows
    // m_stored.
    return fieldsOf(RomHeader::read(m_image));
}

std::optional<RomHeader> HeaderDocument::toHeader(const Fields &edited) const
{
    const auto title = HeaderCharset::textToBytes(edited.title);
    const auto manufacturer = HeaderCharset::textToBytes(edited.manufacturerId);
    const auto romId = HeaderCharset::textToBytes(edited.romId);
    if (!title || !manufacturer || !romId || edited.version < 0 || edited.version > 255)
        return std::nullopt;
    RomHeader header;
    header.Title = *title;
    header.ManufacturerId = *manufacturer;
    header.RomId = *romId;
    header.Version = uint8_t(edited.version);
    return header;
}

bool HeaderDocument::isModified(const Fields &edited) const
{
    if (!m_loaded)
        return false;
    // Order matters: a patched image counts as modified even when its header equals m_stored,
    // which patchImage has just set to it. Fields that cannot become bytes count as modified too,
    // since they match neither header.
    if (m_bytesEdited)
        return true;
    const auto header = toHeader(edited);
    if (!header)
        return true;
    return !(*header == m_stored) && !(m_shown && *header == *m_shown);
}

void HeaderDocument::setShownFields(const Fields &shown)
{
    m_shown = toHeader(shown);
}

HeaderDocument::EditStatus HeaderDocument::apply(const Fields &edited)
{
    const auto header = toHeader(edited);
    // Tested before the image, so a bad character is reported even with nothing loaded.
    if (!header)
        return EditStatus::CharacterWithoutByte;
    if (!m_loaded || !header->write(m_image))
        return EditStatus::NoImage;
    return EditStatus::Ok;
}

bool HeaderDocument::replaceImage(QByteArrayView bytes)
{
    // An image larger than RomImage::RomCapacity, or one that RomHeader::fits turns down, is
    // refused before anything is copied.
    if (!m_loaded || bytes.size() > RomImage::RomCapacity || !RomHeader::fits(int32_t(bytes.size())))
        return false;
    // The bytes may be a part of the image itself.
    std::memmove(m_image.bytes.get(), bytes.data(), std::size_t(bytes.size()));
    m_image.length = int32_t(bytes.size());
    // The new image's header becomes the baseline; m_bytesEdited stays as it was, and patchImage
    // then sets it.
    m_stored = RomHeader::read(m_image);
    m_shown.reset();
    return true;
}

bool HeaderDocument::patchImage(QByteArrayView bytes)
{
    if (!replaceImage(bytes))
        return false;
    m_bytesEdited = true;
    return true;
}

std::optional<QByteArray> HeaderDocument::imageWith(const Fields &edited) const
{
    const auto header = toHeader(edited);
    if (!m_loaded || !header)
        return std::nullopt;
    RomImage copy;
    copy.reserve(m_image.length);
    std::memcpy(copy.bytes.get(), m_image.bytes.get(), std::size_t(m_image.length));
    copy.length = m_image.length;
    // Writes into the copy only; the document's image and state stay as they are.
    header->write(copy);
    return copy.view().toByteArray();
}

TamaroSaveStatus HeaderDocument::save(const QString &path)
{
    return saveTo(QFile::encodeName(path), path);
}

TamaroSaveStatus HeaderDocument::save(const QByteArray &nativePath)
{
    return saveTo(nativePath, QFile::decodeName(nativePath));
}

TamaroSaveStatus HeaderDocument::saveTo(const QByteArray &nativePath, const QString &path)
{
    const TamaroSaveStatus status = m_library.SaveVbRom(nativePath, m_image);
    // Only a successful save moves the baseline; after a failure the path and the bytes-edited
    // mark stay, so the edits still count as modified.
    if (status == SaveOk) {
        m_path = path;
        m_stored = RomHeader::read(m_image);
        m_shown.reset();
        m_bytesEdited = false;
    }
    return status;
}

QByteArray HeaderDocument::checksum(Checksum which)
{
    // The enum's value is passed through as the library's checksum selector.
    return m_library.GetVbRomChecksum(m_image, static_cast<int32_t>(which));
}

QString HeaderDocument::versionText(int version)
{
    // 5 gives "1.5".
    return QStringLiteral("1.") + QString::number(version);
}

std::optional<int> HeaderDocument::parseVersion(QStringView text)
{
    // "1.5" and "5" both give 5, and "1.05" gives 5 too; "+5", "1. 5" and "1.256" give nothing.
    if (text.startsWith(u"1."))
        text = text.mid(2);
    // Digits only: no sign, no spaces, no other base.
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        value = value * 10 + (ch.unicode() - u'0');
    }
    // Three digits reach 999, so this bound is what holds the version to a byte.
    if (value > 255)
        return std::nullopt;
    return value;
}

HeaderDocument::Message HeaderDocument::loadMessage(TamaroLoadStatus status)
{
    switch (status) {
    case LoadOk:
        return {};
    // An empty or missing file is only reported: the load never creates a
    // file, so whatever lies at the path belongs to the user.
    case LoadOpenFailed:
    case LoadEmpty:
        return {{QStringLiteral("File does not exist.")}, QStringLiteral("Invalid filename")};
    case LoadTooSmall:
        return {{QStringLiteral("File too small to be a VB ROM image.")}, QStringLiteral("Invalid VB ROM")};
    case LoadBadReserved:
        return {{QStringLiteral("Invalid VB ROM image.")}, QStringLiteral("Invalid VB ROM")};
    case LoadReadFailed:
    // Any other status reads as a read error.
    default:
        return {{QStringLiteral("Unable to read file.")}, QStringLiteral("Read error")};
    }
}

HeaderDocument::Message HeaderDocument::saveMessage(TamaroSaveStatus status)
{
    switch (status) {
    case SaveOk:
        return {};
    case SaveOpenFailed:
        return {{QStringLiteral("Unable to save file.")}, QStringLiteral("Save error")};
    case SaveWriteFailed:
    default:
        return {{QStringLiteral("Unable to write to file.")}, QStringLiteral("Write error")};
    }
}

HeaderDocument::Message HeaderDocument::editMessage(EditStatus status)
{
    switch (status) {
    case EditStatus::Ok:
        return {};
    case EditStatus::CharacterWithoutByte:
        return {{QStringLiteral("The header holds a character that cannot be stored in a ROM image."),
                 QStringLiteral("Please change it and save again.")},
                QStringLiteral("Save error")};
    case EditStatus::NoImage:
    default:
        return {{QStringLiteral("There is no ROM image to save.")}, QStringLiteral("Save error")};
    }
}

HeaderDocument::Message HeaderDocument::libraryErrorMessage(const RomLibraryError &error)
{
    // The library's own what() text becomes the second line, decoded as UTF-8.
    return {{QStringLiteral("Tamaro Header could not use its library:"), QString::fromUtf8(error.what()), QString(),
             QStringLiteral("The command was not carried out.")},
            QStringLiteral("Library error")};
}
