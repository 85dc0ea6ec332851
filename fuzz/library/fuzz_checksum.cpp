// Random images for GetVbRomChecksum, held against the literal read-by-read
// reference, and random bytes for FlipVbRomTiles, held against the bit-by-bit
// reference. Any difference aborts.
//
// Input: byte 0-3 choose the image length, byte 4 the flag, byte 5 blocks made
// all zero, byte 6 whether the last block is zero outside the header window;
// the rest is a pattern repeated over the whole image, so a short input can
// stand for an image of several MiB.
#include "ReferenceAlgorithms.h"
#include "Tamaro.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t blockSize = 0x80000;
constexpr int64_t largestImage = 0x4A0000; // ten blocks

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// Mostly images of one or two blocks, which the reference reads quickly; now
// and then up to ten blocks, where only the first eight non-zero sums count.
int32_t chooseLength(uint32_t pick)
{
    switch (pick >> 28) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
        return static_cast<int32_t>(1 + pick % 2048);            // one short block, header inside
    case 8: case 9: case 10: case 11: case 12: case 13:
        return static_cast<int32_t>(1 + pick % (2 * blockSize)); // up to two blocks
    case 14:
        return static_cast<int32_t>(blockSize * (1 + pick % 9) + (pick >> 8) % 1100); // near a block edge
    default:
        return static_cast<int32_t>(1 + pick % largestImage);
    }
}

// Room for length bytes that end where the heap block ends, so that a read
// past the end is caught; the bytes in front of them are poisoned, so that a
// read before the start is caught too. One block serves every run.
uint8_t *imageOfLength(int32_t length)
{
    static std::vector<uint8_t> storage(largestImage);
    ASAN_UNPOISON_MEMORY_REGION(storage.data(), storage.size());
    uint8_t *image = storage.data() + storage.size() - length;
    ASAN_POISON_MEMORY_REGION(storage.data(), storage.size() - length);
    return image;
}

int32_t chooseFlag(uint8_t pick)
{
    switch (pick & 3) {
    case 0: return static_cast<int32_t>(uint32_t(pick >> 2) << 8); // low 8 bits zero: header left out
    case 1: return -1;
    case 2: return pick;                                         // low 8 bits nonzero: header counts
    default: return static_cast<int32_t>(0x80000000u | (uint32_t(pick) << 8));
    }
}

void checkChecksum(const uint8_t *input, size_t size)
{
    uint32_t pick;
    std::memcpy(&pick, input, sizeof pick);
    const int32_t length = chooseLength(pick);
    const int32_t flag = chooseFlag(input[4]);
    const uint8_t zeroBlocks = input[5];
    const bool onlyHeaderInLastBlock = input[6] & 1;
    const uint8_t *pattern = input + 7;
    const size_t patternSize = size - 7;

    uint8_t *image = imageOfLength(length);
    if (patternSize == 0) {
        std::memset(image, 0, static_cast<size_t>(length));
    } else {
        // The pattern once, then the filled part copied after itself.
        size_t filled = std::min<size_t>(patternSize, static_cast<size_t>(length));
        std::memcpy(image, pattern, filled);
        while (filled < static_cast<size_t>(length)) {
            const size_t more = std::min(filled, static_cast<size_t>(length) - filled);
            std::memcpy(image + filled, image, more);
            filled += more;
        }
    }
    for (int block = 0; block < 8; ++block) {
        const int64_t start = block * blockSize;
        if ((zeroBlocks >> block & 1) && start < length)
            std::memset(image + start, 0, static_cast<size_t>(std::min<int64_t>(blockSize, length - start)));
    }
    if (onlyHeaderInLastBlock) {
        // Zero outside the header window [length - 544, length - 513].
        const int64_t lastStart = (length - 1) / blockSize * blockSize;
        const int64_t headerFirst = std::max(lastStart, int64_t(length) - 544);
        const int64_t headerEnd = std::max(lastStart, int64_t(length) - 512);
        std::memset(image + lastStart, 0, static_cast<size_t>(headerFirst - lastStart));
        std::memset(image + headerEnd, 0, static_cast<size_t>(length - headerEnd));
    }

    TamaroByteString result = GetVbRomChecksum(image, length, flag);
    if (!result || VbRomStringLength(result) != 8)
        fail("GetVbRomChecksum", "not an 8-byte string");
    const std::string fast(result, 8);
    FreeVbRomString(result);
    const std::string literal = tamaro_test::checksumText(tamaro_test::referenceChecksum(image, length, flag));
    if (fast != literal)
        fail("GetVbRomChecksum", "length " + std::to_string(length) + " flag " + std::to_string(flag) + ": " + fast
                                     + " instead of " + literal);
}

void checkTiles(const uint8_t *input, size_t size)
{
    std::vector<uint8_t> bytes(input, input + size);
    FlipVbRomTiles(bytes.data(), static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != tamaro_test::referenceFlip(input[i]))
            fail("FlipVbRomTiles", "byte " + std::to_string(i));
    }
    FlipVbRomTiles(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (size > 0 && std::memcmp(bytes.data(), input, size) != 0)
        fail("FlipVbRomTiles", "twice does not restore the bytes");
    FlipVbRomTiles(bytes.data(), -static_cast<int32_t>(bytes.size()));
    if (size > 0 && std::memcmp(bytes.data(), input, size) != 0)
        fail("FlipVbRomTiles", "a negative length changed bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkTiles(data, size);
    if (size >= 7)
        checkChecksum(data, size);
    return 0;
}
