/*
 * Makes, measures and frees the byte strings the library hands to callers. On Windows they are
 * BSTRs; elsewhere one malloc block holds a 32-bit length, the data and a NUL, and callers hold a
 * pointer just past the length, so the length and free functions step back prefixSize bytes to
 * reach the block.
 */
#include "ByteString.h"

#include "NoThrow.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tamaro {

#ifdef _WIN32

TamaroByteString makeByteString(const void *data, std::size_t size)
{
    // SysAllocStringByteLen takes a UINT length, so a larger size would be cut short.
    if (size > std::numeric_limits<UINT>::max())
        return nullptr;
    return SysAllocStringByteLen(static_cast<const char *>(data), static_cast<UINT>(size));
}

#else

// Layout: [uint32 length][data bytes][NUL]; callers hold a pointer to the data.
constexpr std::size_t prefixSize = sizeof(uint32_t);

TamaroByteString makeByteString(const void *data, std::size_t size)
{
    // Keeps the block size within 32 bits: with a 4-byte prefix and a NUL, 0xFFFFFFFA is the
    // largest size taken.
    if (size > std::numeric_limits<uint32_t>::max() - prefixSize - 1)
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(prefixSize + size + 1));
    if (!block)
        return nullptr;
    const auto length = static_cast<uint32_t>(size);
    std::memcpy(block, &length, prefixSize);
    if (data)
        std::memcpy(block + prefixSize, data, size);
    else
        std::memset(block + prefixSize, 0, size);
    // The NUL lets the data also be read as a C string.
    block[prefixSize + size] = 0;
    return reinterpret_cast<char *>(block + prefixSize);
}

#endif

} // namespace tamaro

extern "C" {

TAMARO_API uint32_t TAMARO_CALL VbRomStringLength(TamaroByteString string)
{
    return tamaro::noThrow(uint32_t(0), [&]() -> uint32_t {
#ifdef _WIN32
        return string ? SysStringByteLen(string) : 0;
#else
        if (!string)
            return 0;
        uint32_t length;
        std::memcpy(&length, string - tamaro::prefixSize, sizeof length);
        return length;
#endif
    });
}

TAMARO_API void TAMARO_CALL FreeVbRomString(TamaroByteString string)
{
    tamaro::noThrow([&] {
#ifdef _WIN32
        SysFreeString(string);
#else
        if (string)
            std::free(string - tamaro::prefixSize);
#endif
    });
}

} // extern "C"
