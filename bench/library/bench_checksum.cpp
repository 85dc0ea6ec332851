// GetVbRomChecksum on a 4 MiB image against the literal read-by-read
// reference and against a plain byte sum of the same bytes (the floor: the
// checksum cannot do less than read every byte once); the cost of a short
// image against a full block; FlipVbRomTiles against a memcpy of 4 MiB.
//
// Targets: the library at least 10x faster than the reference and within 1.5x
// the byte sum; a 768-byte image far cheaper than a 512 KiB one; the tile flip
// within 2x the memcpy.
#include "ReferenceAlgorithms.h"
#include "Tamaro.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t fourMebibytes = 0x400000;

const std::vector<uint8_t> &image()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(fourMebibytes);
        std::mt19937 random(4);
        for (uint8_t &byte : b)
            byte = static_cast<uint8_t>(random());
        return b;
    }();
    return bytes;
}

// Arguments: image length, flag.
void BM_LibraryChecksum(benchmark::State &state)
{
    const auto length = static_cast<int32_t>(state.range(0));
    const auto flag = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        TamaroByteString text = GetVbRomChecksum(image().data(), length, flag);
        benchmark::DoNotOptimize(text[0]);
        FreeVbRomString(text);
    }
    state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_LibraryChecksum)
    ->ArgNames({"length", "flag"})
    ->Args({fourMebibytes, -1})
    ->Args({fourMebibytes, 0})
    ->Args({0x80000, -1})
    ->Args({0x300, -1});

void BM_ReferenceChecksum(benchmark::State &state)
{
    const auto length = static_cast<int32_t>(state.range(0));
    const auto flag = static_cast<int32_t>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(tamaro_test::referenceChecksum(image().data(), length, flag));
    state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_ReferenceChecksum)
    ->ArgNames({"length", "flag"})
    ->Args({fourMebibytes, -1})
    ->Args({fourMebibytes, 0})
    ->Args({0x300, -1});

// The floor: every byte of the 4 MiB added once, in the plain loop the
// compiler vectorises (4 MiB of 255s still fits in 32 bits).
void BM_ByteSum(benchmark::State &state)
{
    const uint8_t *bytes = image().data();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < fourMebibytes; ++i)
            sum += bytes[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(fourMebibytes));
}
BENCHMARK(BM_ByteSum);

void BM_FlipTiles(benchmark::State &state)
{
    std::vector<uint8_t> buffer = image();
    for (auto _ : state) {
        FlipVbRomTiles(buffer.data(), fourMebibytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(fourMebibytes));
}
BENCHMARK(BM_FlipTiles);

void BM_Memcpy(benchmark::State &state)
{
    std::vector<uint8_t> target(fourMebibytes);
    for (auto _ : state) {
        std::memcpy(target.data(), image().data(), fourMebibytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(fourMebibytes));
}
BENCHMARK(BM_Memcpy);

} // namespace

BENCHMARK_MAIN();
