// The identification checksum of an image held in memory.
//
// The checksum is defined by reads: every 512 KiB block of the image costs
// exactly 0x80000 reads, a short last block being read round and round from its
// own start. Reading byte by byte would make a 768-byte image as dear as a
// 512 KiB one, so the sum is counted instead: in a block of r bytes, byte k is
// read 0x80000 / r times, plus once more when k < 0x80000 % r. Each byte is
// then touched once, and the header bytes that are left out are taken back off
// with the same counts.
#include "ByteString.h"
#include "NoThrow.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#  define TAMARO_CHECKSUM_SSE2 1
#  include <emmintrin.h>
#endif

namespace {

// The sum of the size bytes at bytes, as unsigned values.
uint64_t sumBytes(const uint8_t *bytes, std::size_t size)
{
    std::size_t i = 0;
    uint64_t total = 0;
#ifdef TAMARO_CHECKSUM_SSE2
    // psadbw against zero adds each 8 bytes into a 64-bit lane. Two
    // accumulators keep the additions from waiting on one another.
    const __m128i zero = _mm_setzero_si128();
    __m128i even = zero;
    __m128i odd = zero;
    const auto load = [bytes](std::size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
    };
    for (; i + 64 <= size; i += 64) {
        even = _mm_add_epi64(even, _mm_sad_epu8(load(i), zero));
        odd = _mm_add_epi64(odd, _mm_sad_epu8(load(i + 16), zero));
        even = _mm_add_epi64(even, _mm_sad_epu8(load(i + 32), zero));
        odd = _mm_add_epi64(odd, _mm_sad_epu8(load(i + 48), zero));
    }
    for (; i + 16 <= size; i += 16)
        even = _mm_add_epi64(even, _mm_sad_epu8(load(i), zero));
    alignas(16) uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), _mm_add_epi64(even, odd));
    total = lanes[0] + lanes[1];
#else
    // A 32-bit accumulator cannot overflow within 2^24 bytes; the compiler
    // vectorises this inner loop.
    constexpr std::size_t chunk = std::size_t(1) << 24;
    while (i < size) {
        const std::size_t end = i + std::min(chunk, size - i);
        uint32_t part = 0;
        for (; i < end; ++i)
            part += bytes[i];
        total += part;
    }
#endif
    for (; i < size; ++i)
        total += bytes[i];
    return total;
}

constexpr int64_t blockReads = 0x80000;     // reads per block, and the size of a full block
constexpr int64_t headerFromEnd = TAMARO_HEADER_FROM_END;
constexpr int64_t headerSize = TAMARO_HEADER_SIZE;
constexpr int countedBlocks = 8;            // only the first eight non-zero block sums count

// The block sum of the r bytes at block (0 < r <= blockReads). The image
// offsets [skipFirst, skipLast], given relative to the block and possibly
// reaching outside it, add nothing; an empty range (skipFirst > skipLast)
// leaves nothing out.
uint64_t blockSum(const uint8_t *block, int64_t r, int64_t skipFirst, int64_t skipLast)
{
    const uint64_t rounds = static_cast<uint64_t>(blockReads / r);
    const int64_t extra = blockReads % r;   // the first `extra` bytes are read once more

    const uint64_t head = sumBytes(block, static_cast<std::size_t>(extra));
    const uint64_t rest = sumBytes(block + extra, static_cast<std::size_t>(r - extra));
    uint64_t sum = rounds * (head + rest) + head;

    const int64_t first = std::max<int64_t>(skipFirst, 0);
    const int64_t last = std::min<int64_t>(skipLast, r - 1);
    for (int64_t k = first; k <= last; ++k)
        sum -= block[k] * (rounds + (k < extra ? 1 : 0));
    return sum;
}

// The checksum as a number: at most 8 * 0x80000 * 255, so it fits in 32 bits.
uint32_t checksumTotal(const uint8_t *data, int32_t length, int32_t flag)
{
    if (!data || length <= 0)
        return 0;

    const int64_t size = length;
    const bool leaveOutHeader = (flag & 0xFF) == 0;
    // The header window in image offsets; it may start before offset 0 in an
    // image shorter than a header, where those offsets are simply never read.
    const int64_t headerFirst = size - headerFromEnd;
    const int64_t headerLast = headerFirst + headerSize - 1;

    uint64_t total = 0;
    int counted = 0;
    // Once eight block sums have counted, later blocks cannot change the total.
    for (int64_t start = 0; start < size && counted < countedBlocks; start += blockReads) {
        const int64_t r = std::min(blockReads, size - start);
        const uint64_t sum = leaveOutHeader
            ? blockSum(data + start, r, headerFirst - start, headerLast - start)
            : blockSum(data + start, r, 1, 0); // an empty range: nothing left out
        if (sum != 0) {
            total += sum;
            ++counted;
        }
    }
    return static_cast<uint32_t>(total);
}

} // namespace

extern "C" TAMARO_API TamaroByteString TAMARO_CALL GetVbRomChecksum(const uint8_t *data, int32_t length, int32_t flag)
{
    return tamaro::noThrow(TamaroByteString(nullptr), [&] {
        static const char digits[] = "0123456789ABCDEF";
        uint32_t total = checksumTotal(data, length, flag);
        char text[8];
        for (int i = 7; i >= 0; --i) {
            text[i] = digits[total & 0xF];
            total >>= 4;
        }
        return tamaro::makeByteString(text, sizeof text);
    });
}
