// Loading and saving image files: the library's file entry points.
#include "ByteString.h"
#include "NoThrow.h"
#include "RomFileReader.h"
#include "RomFileWriter.h"

#include <cstdint>
#include <limits>

namespace {

using tamaro::RomFileReader;

// The header starts 544 bytes before the end of the image; its reserved bytes
// start 20 bytes into it, and the loader requires the first four to be zero
// (the fifth, 520 bytes before the end, is not looked at).
constexpr std::uint64_t headerFromEnd = TAMARO_HEADER_FROM_END;
constexpr std::uint64_t reservedFromEnd = headerFromEnd - TAMARO_HEADER_RESERVED;
static_assert(reservedFromEnd == 524, "the reserved bytes start 524 bytes before the end");

bool reservedBytesClear(const std::uint8_t *image, std::uint64_t length)
{
    const std::uint8_t *reserved = image + (length - reservedFromEnd);
    return (reserved[0] | reserved[1] | reserved[2] | reserved[3]) == 0;
}

// Opens path and sorts out the files that cannot be images by their length.
// LoadOk leaves the reader open on a file of more than 544 bytes.
TamaroLoadStatus openImage(RomFileReader &reader, const char *path)
{
    if (!path)
        return LoadOpenFailed;
    const TamaroLoadStatus status = reader.open(path);
    if (status != LoadOk)
        return status;
    if (reader.size() == 0)
        return LoadEmpty;
    if (reader.size() <= headerFromEnd)
        return LoadTooSmall;
    return LoadOk;
}

TamaroLoadStatus loadInto(const char *path, uint8_t *buffer, int32_t *length)
{
    RomFileReader reader;
    const TamaroLoadStatus status = openImage(reader, path);
    if (status != LoadOk)
        return status;
    // The buffer has no stated size: nothing longer than the program's image
    // buffer is ever written into it.
    const std::uint64_t size = reader.size();
    if (size > TAMARO_ROM_CAPACITY)
        return LoadReadFailed;
    if (!reader.readAll(buffer, size))
        return LoadReadFailed;
    if (!reservedBytesClear(buffer, size))
        return LoadBadReserved;
    *length = static_cast<int32_t>(size);
    return LoadOk;
}

TamaroByteString loadString(const char *path, TamaroLoadStatus *status)
{
    RomFileReader reader;
    *status = openImage(reader, path);
    if (*status != LoadOk)
        return nullptr;
    // A length the caller's signed 32-bit counts cannot hold is refused.
    const std::uint64_t size = reader.size();
    if (size > static_cast<std::uint64_t>(std::numeric_limits<int32_t>::max())) {
        *status = LoadReadFailed;
        return nullptr;
    }
    // The file is read straight into the string that is returned. Nothing
    // from here on throws, so the string cannot be lost to an exception.
    TamaroByteString image = tamaro::makeByteString(nullptr, static_cast<std::size_t>(size));
    if (!image) {
        *status = LoadReadFailed;
        return nullptr;
    }
    auto *bytes = reinterpret_cast<std::uint8_t *>(image);
    if (!reader.readAll(bytes, size))
        *status = LoadReadFailed;
    else if (!reservedBytesClear(bytes, size))
        *status = LoadBadReserved;
    if (*status != LoadOk) {
        FreeVbRomString(image);
        return nullptr;
    }
    return image;
}

} // namespace

extern "C" {

TAMARO_API TamaroLoadStatus TAMARO_CALL LoadVbRom(const char *path, uint8_t *buffer, int32_t *length)
{
    if (length)
        *length = 0;
    auto fail = [&](TamaroLoadStatus status) {
        if (buffer)
            buffer[0] = 0;
        if (length)
            *length = 1;
        return status;
    };
    if (!buffer || !length)
        return fail(LoadOpenFailed);
    const TamaroLoadStatus status = tamaro::noThrow(TamaroLoadStatus(LoadOpenFailed), [&] {
        return loadInto(path, buffer, length);
    });
    return status == LoadOk ? status : fail(status);
}

TAMARO_API TamaroByteString TAMARO_CALL LoadVbRom2(const char *path, TamaroLoadStatus *status)
{
    if (!status)
        return nullptr;
    TamaroLoadStatus result = LoadOpenFailed;
    bool finished = false;
    TamaroByteString image = tamaro::noThrow(TamaroByteString(nullptr), [&] {
        TamaroByteString loaded = loadString(path, &result);
        finished = true;
        return loaded;
    });
    *status = finished ? result : TamaroLoadStatus(LoadOpenFailed);
    return image;
}

TAMARO_API TamaroSaveStatus TAMARO_CALL SaveVbRom(const char *path, const uint8_t *buffer, int32_t length)
{
    if (!path)
        return SaveOpenFailed;
    // Nothing to write from: no file is opened, created or changed.
    if (length < 0 || (!buffer && length > 0))
        return SaveWriteFailed;
    return tamaro::noThrow(TamaroSaveStatus(SaveOpenFailed), [&] {
        return tamaro::RomFileWriter::save(path, buffer, static_cast<std::uint64_t>(length));
    });
}

} // extern "C"
