// Tile bit order: the bits of each half of a byte are reversed, the halves stay
// in place (bit 7 <-> 4, 6 <-> 5, 3 <-> 0, 2 <-> 1).
//
// Every bit moves inside its own byte, so the same masks and shifts work on a
// byte, a 64-bit word or a 128-bit register alike.
#include "Tamaro.h"

#include "NoThrow.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#  define TAMARO_TILES_SSE2 1
#  include <emmintrin.h>
// With GCC and Clang the AVX2 loop is compiled in as well and chosen at run
// time, so the library still runs on any x86-64 processor.
#  if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#    define TAMARO_TILES_AVX2 1
#    include <immintrin.h>
#  endif
#endif

namespace {

constexpr uint64_t outerBits = 0x1111111111111111ull; // bits 0 and 4 of every byte
constexpr uint64_t innerBits = 0x2222222222222222ull; // bits 1 and 5 of every byte

template<typename Word>
constexpr Word flipWord(Word x)
{
    const auto outer = static_cast<Word>(outerBits);
    const auto inner = static_cast<Word>(innerBits);
    return static_cast<Word>(((x & outer) << 3) | ((x >> 3) & outer) | ((x & inner) << 1) | ((x >> 1) & inner));
}

static_assert(flipWord<uint8_t>(0x80) == 0x10 && flipWord<uint8_t>(0x12) == 0x84);

#ifdef TAMARO_TILES_AVX2
bool hasAvx2()
{
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
}

// Flips whole groups of 32 bytes by looking each half-byte up in a 16-entry
// table; returns how many bytes it did (a multiple of 32, at most size).
__attribute__((target("avx2"))) std::size_t flipAvx2(uint8_t *buffer, std::size_t size)
{
    // The bits of each half-byte value in reverse order, in the low and in the high half.
    const __m256i reversedLow = _mm256_setr_epi8(
        0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF,
        0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF);
    const __m256i reversedHigh = _mm256_slli_epi16(reversedLow, 4);
    const __m256i lowHalf = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        auto *at = reinterpret_cast<__m256i *>(buffer + i);
        const __m256i x = _mm256_loadu_si256(at);
        const __m256i low = _mm256_and_si256(x, lowHalf);
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(x, 4), lowHalf);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_shuffle_epi8(reversedLow, low),
                                                _mm256_shuffle_epi8(reversedHigh, high)));
    }
    return i;
}
#endif

void flipTiles(uint8_t *buffer, int32_t length)
{
    if (!buffer || length <= 0)
        return;
    const auto size = static_cast<std::size_t>(length);
    std::size_t i = 0;
#ifdef TAMARO_TILES_AVX2
    if (hasAvx2())
        i = flipAvx2(buffer, size);
#endif
#ifdef TAMARO_TILES_SSE2
    const __m128i outer = _mm_set1_epi8(0x11);
    const __m128i inner = _mm_set1_epi8(0x22);
    for (; i + 16 <= size; i += 16) {
        auto *at = reinterpret_cast<__m128i *>(buffer + i);
        const __m128i x = _mm_loadu_si128(at);
        const __m128i y = _mm_or_si128(
            _mm_or_si128(_mm_slli_epi64(_mm_and_si128(x, outer), 3), _mm_and_si128(_mm_srli_epi64(x, 3), outer)),
            _mm_or_si128(_mm_slli_epi64(_mm_and_si128(x, inner), 1), _mm_and_si128(_mm_srli_epi64(x, 1), inner)));
        _mm_storeu_si128(at, y);
    }
#endif
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, buffer + i, sizeof word);
        word = flipWord(word);
        std::memcpy(buffer + i, &word, sizeof word);
    }
    for (; i < size; ++i)
        buffer[i] = flipWord(buffer[i]);
}

} // namespace

extern "C" TAMARO_API void TAMARO_CALL FlipVbRomTiles(uint8_t *buffer, int32_t length)
{
    tamaro::noThrow([&] { flipTiles(buffer, length); });
}
