// The checksum and the tile bit order computed the slow, literal way, one read
// or one bit at a time, to hold the library's fast versions against. Shared by
// the tests, the fuzz targets and the benchmarks.
#ifndef REFERENCEALGORITHMS_H
#define REFERENCEALGORITHMS_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tamaro_test {

// The fuzz targets' instrumentation of these 0x80000-read loops would only slow
// them down: they are not what is being explored, and the library's own reads
// stay checked.
#if defined(__clang__) && __clang_major__ >= 13
#  define TAMARO_TEST_NO_COVERAGE __attribute__((no_sanitize("coverage", "address", "undefined")))
#else
#  define TAMARO_TEST_NO_COVERAGE
#endif

// The checksum total, read by read: every block of 0x80000 bytes costs exactly
// 0x80000 reads, a short last block being read round and round from its own
// start; with the low 8 bits of flag zero, a read inside the 32-byte header
// window [length - 544, length - 513] adds nothing. Eight accumulators take the
// block sums, each into the first one still holding 0; the total is their sum.
TAMARO_TEST_NO_COVERAGE inline uint32_t referenceChecksum(const uint8_t *data, int64_t length, int32_t flag)
{
    constexpr int64_t blockReads = 0x80000;
    uint32_t accumulators[8] = {};
    if (!data || length <= 0)
        return 0;
    const bool headerCounts = (flag & 0xFF) != 0;
    const int64_t headerFirst = length - 544;
    const int64_t headerLast = length - 513;
    for (int64_t start = 0; start < length; start += blockReads) {
        const int64_t r = std::min(blockReads, length - start);
        uint32_t sum = 0;
        // The k-th read takes offset start + (k mod r): round after round
        // through the block, the last round cut short at 0x80000 reads.
        for (int64_t reads = 0; reads < blockReads;) {
            const int64_t round = std::min(r, blockReads - reads);
            for (int64_t k = 0; k < round; ++k) {
                const int64_t offset = start + k;
                if (headerCounts || offset < headerFirst || offset > headerLast)
                    sum += data[offset];
            }
            reads += round;
        }
        for (uint32_t &accumulator : accumulators) {
            if (accumulator == 0) {
                accumulator = sum;
                break;
            }
        }
    }
    uint32_t total = 0;
    for (const uint32_t accumulator : accumulators)
        total += accumulator;
    return total;
}

// The total as the export writes it: 8 upper-case hex digits.
inline std::string checksumText(uint32_t total)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(total));
    return text;
}

// One byte in tile bit order, bit by bit: old bit 7 goes to bit 4, 6 to 5,
// 5 to 6, 4 to 7, 3 to 0, 2 to 1, 1 to 2 and 0 to 3.
inline uint8_t referenceFlip(uint8_t value)
{
    static constexpr int newBit[8] = {3, 2, 1, 0, 7, 6, 5, 4}; // indexed by old bit
    unsigned result = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (value & (1u << bit))
            result |= 1u << newBit[bit];
    }
    return static_cast<uint8_t>(result);
}

} // namespace tamaro_test

#endif
