// The romaji reading of 100,000 random 20-byte titles per iteration; items per second
// is titles per second.
#include "TitleToRomaji.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <random>
#include <vector>

namespace {

constexpr int titleCount = 100000;
constexpr int titleLength = 20;

// Titles of the header's printable characters: ASCII and half-width katakana.
const std::vector<QByteArray> &sampleTitles()
{
    static const std::vector<QByteArray> titles = [] {
        std::mt19937 random(20240229);
        std::uniform_int_distribution<int> pick(0, (0x7E - 0x20 + 1) + (0xDF - 0xA1 + 1) - 1);
        std::vector<QByteArray> t;
        t.reserve(titleCount);
        for (int i = 0; i < titleCount; ++i) {
            QByteArray title(titleLength, Qt::Uninitialized);
            for (char &ch : title) {
                const int n = pick(random);
                ch = char(n <= 0x7E - 0x20 ? 0x20 + n : 0xA1 + n - (0x7E - 0x20 + 1));
            }
            t.push_back(title);
        }
        return t;
    }();
    return titles;
}

void BM_TitleToRomaji(benchmark::State &state)
{
    const std::vector<QByteArray> &titles = sampleTitles();
    for (auto _ : state) {
        for (const QByteArray &title : titles) {
            QByteArray romaji = TitleToRomaji(title);
            benchmark::DoNotOptimize(romaji.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * titleCount);
}

} // namespace

BENCHMARK(BM_TitleToRomaji)->Unit(benchmark::kMillisecond);
