// The four file digests of a 4 MiB image in one call, next to what a user
// would otherwise run in the same process: MD5 then SHA-1, each with OpenSSL,
// and each digest alone. Compare RomDigests with Md5ThenSha1.
#include "RomDigests.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>

namespace {

constexpr qsizetype ImageSize = 4 * 1024 * 1024;

const QByteArray &image()
{
    // Built once and shared by every benchmark, so making it is never timed; a linear congruential
    // generator seeded with 1 gives the same bytes on each run.
    static const QByteArray bytes = [] {
        QByteArray b(ImageSize, Qt::Uninitialized);
        uint32_t state = 1;
        for (char &c : b) {
            state = state * 1103515245u + 12345u;
            // The top byte of the state, since the low bits of such a generator repeat with short
            // periods.
            c = char(state >> 24);
        }
        return b;
    }();
    return bytes;
}

void digest(const EVP_MD *type, const QByteArray &bytes)
{
    // A fresh context on each call, so creating and freeing it fall inside the timed loop.
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, type, nullptr);
    EVP_DigestUpdate(context, bytes.constData(), size_t(bytes.size()));
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, out, &length);
    EVP_MD_CTX_free(context);
    // Keeps the compiler from dropping the digest as unused.
    benchmark::DoNotOptimize(out);
}

void RomDigestsAllFour(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RomDigests::compute(image()));
    // Bytes processed counts the image once per iteration, though Md5ThenSha1 reads it twice.
    state.SetBytesProcessed(state.iterations() * ImageSize);
}
// UseRealTime times by the wall clock, so time spent on any thread counts, not only the benchmark
// thread's processor time.
BENCHMARK(RomDigestsAllFour)->UseRealTime();

void Md5ThenSha1(benchmark::State &state)
{
    for (auto _ : state) {
        digest(EVP_md5(), image());
        digest(EVP_sha1(), image());
    }
    state.SetBytesProcessed(state.iterations() * ImageSize);
}
BENCHMARK(Md5ThenSha1)->UseRealTime();

void Md5(benchmark::State &state)
{
    for (auto _ : state)
        digest(EVP_md5(), image());
    state.SetBytesProcessed(state.iterations() * ImageSize);
}
BENCHMARK(Md5)->UseRealTime();

void Sha1(benchmark::State &state)
{
    for (auto _ : state)
        digest(EVP_sha1(), image());
    state.SetBytesProcessed(state.iterations() * ImageSize);
}
BENCHMARK(Sha1)->UseRealTime();

void Sha256(benchmark::State &state)
{
    for (auto _ : state)
        digest(EVP_sha256(), image());
    state.SetBytesProcessed(state.iterations() * ImageSize);
}
BENCHMARK(Sha256)->UseRealTime();

void Crc32(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef *>(image().constData()), uInt(ImageSize)));
    state.SetBytesProcessed(state.iterations() * ImageSize);
}
BENCHMARK(Crc32)->UseRealTime();

} // namespace
