// Loading and saving image files: the library's file entry points.
#include "ByteString.h"
#include "NoThrow.h"
#include "RomFileReader.h"
#include "RomFileWriter.h"

#include <cerrno>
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
// A refusal for what the file holds rather than for a system call: errno is 0.
TamaroLoadStatus refused(TamaroLoadStatus status)
{
    errno = 0;
    return status;
}

TamaroLoadStatus openImage(RomFileReader &reader, const char *path)
{
    if (!path) {
        errno = EINVAL;
        return LoadOpenFailed;
    }
    const TamaroLoadStatus status = reader.open(path);
    if (status != LoadOk)
        return status;
    if (reader.size() == 0)
        return refused(LoadEmpty);
    if (reader.size() <= headerFromEnd)
        return refused(LoadTooSmall);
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
    if (size > TAMARO_ROM_CAPACITY) {
        errno = EFBIG;
        return LoadReadFailed;
    }
    if (!reader.readAll(buffer, size))
        return LoadReadFailed;
    if (!reservedBytesClear(buffer, size))
        return refused(LoadBadReserved);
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
        errno = EFBIG;
        *status = LoadReadFailed;
        return nullptr;
    }
    // The file is read straight into the string that is returned. Nothing
    // from here on throws, so the string cannot be lost to an exception.
    TamaroByteString image = tamaro::makeByteString(nullptr, static_cast<std::size_t>(size));
    if (!image) {
        errno = ENOMEM;
        *status = LoadReadFailed;
        return nullptr;
    }
    auto *bytes = reinterpret_cast<std::uint8_t *>(image);
    if (!reader.readAll(bytes, size))
        *status = LoadReadFailed;
    else if (!reservedBytesClear(bytes, size))
        *status = refused(LoadBadReserved);
    if (*status != LoadOk) {
        const int reason = errno;
        FreeVbRomString(image);
        errno = reason;
        return nullptr;
    }
    return image;
}

// What body returns, as tamaro::noThrow gives it; when something was thrown
// (memory that cannot be had), errno says ENOMEM.
template<typename Result, typename Body>
Result noThrowFileCall(Result failure, Body &&body)
{
    bool finished = false;
    const Result result = tamaro::noThrow(failure, [&] {
        const Result value = body();
        finished = true;
        return value;
    });
    if (!finished)
        errno = ENOMEM;
    return result;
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
    if (!buffer || !length) {
        errno = EINVAL;
        return fail(LoadOpenFailed);
    }
    const TamaroLoadStatus status = noThrowFileCall(TamaroLoadStatus(LoadOpenFailed), [&] {
        return loadInto(path, buffer, length);
    });
    return status == LoadOk ? status : fail(status);
}

TAMARO_API TamaroByteString TAMARO_CALL LoadVbRom2(const char *path, TamaroLoadStatus *status)
{
    if (!status) {
        errno = EINVAL;
        return nullptr;
    }
    TamaroLoadStatus result = LoadOpenFailed;
    bool finished = false;
    TamaroByteString image = noThrowFileCall(TamaroByteString(nullptr), [&] {
        TamaroByteString loaded = loadString(path, &result);
        finished = true;
        return loaded;
    });
    *status = finished ? result : TamaroLoadStatus(LoadOpenFailed);
    return image;
}

TAMARO_API TamaroSaveStatus TAMARO_CALL SaveVbRom(const char *path, const uint8_t *buffer, int32_t length)
{
    if (!path) {
        errno = EINVAL;
        return SaveOpenFailed;
    }
    // Nothing to write from: no file is opened, created or changed.
    if (length < 0 || (!buffer && length > 0)) {
        errno = EINVAL;
        return SaveWriteFailed;
    }
    return noThrowFileCall(TamaroSaveStatus(SaveOpenFailed), [&] {
        return tamaro::RomFileWriter::save(path, buffer, static_cast<std::uint64_t>(length));
    });
}

} // extern "C"
