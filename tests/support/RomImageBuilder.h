// Builds the ROM images the tests work on: an image of a given length, its
// bytes one fill value or a pattern, and its 32-byte header, which starts 544
// bytes before the end, written field by field.
//
// Standard C++ and the library's header only, so that the library's tests,
// which do not link Qt, build their images the same way; code built with Qt
// also takes the image as a QByteArray.
#ifndef ROMIMAGEBUILDER_H
#define ROMIMAGEBUILDER_H

#include "Tamaro.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#ifdef QT_CORE_LIB
#include <QByteArray>
#endif

namespace tamaro_test {

// Where the header starts in an image of length bytes.
constexpr std::ptrdiff_t headerOffset(std::ptrdiff_t length)
{
    return length - TAMARO_HEADER_FROM_END;
}

class RomImageBuilder
{
public:
    static constexpr std::size_t TitleWidth = TAMARO_HEADER_RESERVED - TAMARO_HEADER_TITLE;
    static constexpr std::size_t ReservedWidth = TAMARO_HEADER_MANUFACTURER_ID - TAMARO_HEADER_RESERVED;
    static constexpr std::size_t MakerWidth = TAMARO_HEADER_ROM_ID - TAMARO_HEADER_MANUFACTURER_ID;
    static constexpr std::size_t RomIdWidth = TAMARO_HEADER_VERSION - TAMARO_HEADER_ROM_ID;

    // length bytes, each of them fill.
    explicit RomImageBuilder(std::size_t length, std::uint8_t fill = 0)
        : m_bytes(length, fill)
    {
    }

    // Every byte of the image from its offset: byteAt(offset).
    template <typename Pattern>
    RomImageBuilder &pattern(Pattern byteAt)
    {
        for (std::size_t i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = static_cast<std::uint8_t>(byteAt(i));
        return *this;
    }

    // The four fields, as header bytes padded with spaces to their widths (and
    // cut at them), and the five reserved bytes zero.
    RomImageBuilder &fields(std::string_view titleBytes, std::string_view makerBytes, std::string_view romIdBytes,
                            std::uint8_t versionByte)
    {
        return title(titleBytes).reserved().maker(makerBytes).romId(romIdBytes).version(versionByte);
    }

    RomImageBuilder &title(std::string_view bytes) { return field(TAMARO_HEADER_TITLE, TitleWidth, bytes); }
    RomImageBuilder &maker(std::string_view bytes) { return field(TAMARO_HEADER_MANUFACTURER_ID, MakerWidth, bytes); }
    RomImageBuilder &romId(std::string_view bytes) { return field(TAMARO_HEADER_ROM_ID, RomIdWidth, bytes); }
    RomImageBuilder &version(std::uint8_t value) { return headerByte(TAMARO_HEADER_VERSION, value); }

    // The reserved bytes: the four the loader checks, each firstFour, and the fifth.
    RomImageBuilder &reserved(std::uint8_t firstFour = 0, std::uint8_t fifth = 0)
    {
        for (std::size_t i = 0; i + 1 < ReservedWidth; ++i)
            headerByte(TAMARO_HEADER_RESERVED + i, firstFour);
        return headerByte(TAMARO_HEADER_RESERVED + ReservedWidth - 1, fifth);
    }

    // Bytes as they are, from header offset at on: the whole header when at is 0.
    RomImageBuilder &headerBytes(std::string_view bytes, std::size_t at = 0)
    {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            headerByte(at + i, static_cast<std::uint8_t>(bytes[i]));
        return *this;
    }

    // One header byte. In an image shorter than 544 bytes, header bytes that
    // would lie before its start are left out.
    RomImageBuilder &headerByte(std::size_t at, std::uint8_t value)
    {
        const std::ptrdiff_t offset = headerOffset(std::ptrdiff_t(m_bytes.size())) + std::ptrdiff_t(at);
        if (offset >= 0 && offset < std::ptrdiff_t(m_bytes.size()))
            m_bytes[std::size_t(offset)] = value;
        return *this;
    }

    std::vector<std::uint8_t> bytes() const { return m_bytes; }
    std::string text() const { return std::string(m_bytes.begin(), m_bytes.end()); }
#ifdef QT_CORE_LIB
    QByteArray toByteArray() const
    {
        return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), qsizetype(m_bytes.size()));
    }
#endif

private:
    RomImageBuilder &field(std::size_t at, std::size_t width, std::string_view bytes)
    {
        for (std::size_t i = 0; i < width; ++i)
            headerByte(at + i, i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : ' ');
        return *this;
    }

    std::vector<std::uint8_t> m_bytes;
};

} // namespace tamaro_test

#endif
