// Replace against QString::replace on the same 1 Mi code-unit text with many matches.
// Each pair runs in the same program; compare their times per iteration.
#include "Replace.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

constexpr qsizetype textLength = 1024 * 1024;

// Paths as the recent-files list holds them, one after another: several ampersands
// and repeated words in every line.
const QString &sampleText()
{
    static const QString text = [] {
        const QString line = QStringLiteral("/home/user/roms/Tom & Jerry & Friends (Japan) && more/game&1.vb\n");
        QString t;
        t.reserve(textLength + line.size());
        while (t.size() < textLength)
            t += line;
        t.truncate(textLength);
        return t;
    }();
    return text;
}

struct Pattern {
    const char *oldText;
    const char *newText;
};

// 0: "&" doubled (longer result), 1: "&&" halved (shorter), 2: equal lengths, 3: a long word removed.
constexpr Pattern patterns[] = {{"&", "&&"}, {"&&", "&"}, {"Jerry", "Terry"}, {"Friends", ""}};

void BM_Replace(benchmark::State &state)
{
    const Pattern &p = patterns[state.range(0)];
    const QString oldText = QString::fromLatin1(p.oldText);
    const QString newText = QString::fromLatin1(p.newText);
    const QString &text = sampleText();
    for (auto _ : state) {
        QString result = Replace(text, oldText, newText, 1, 0x7FFFFFFF, 0);
        benchmark::DoNotOptimize(result.constData());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}

void BM_QStringReplace(benchmark::State &state)
{
    const Pattern &p = patterns[state.range(0)];
    const QString oldText = QString::fromLatin1(p.oldText);
    const QString newText = QString::fromLatin1(p.newText);
    const QString &text = sampleText();
    for (auto _ : state) {
        QString result = text;
        result.replace(oldText, newText);
        benchmark::DoNotOptimize(result.constData());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}

} // namespace

BENCHMARK(BM_Replace)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QStringReplace)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
