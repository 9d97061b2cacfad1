#include "core/common/helpers/compare_lexical.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Names like the customer and reference lists hold: mixed case, some accents.
QStringList makeNames(int count, bool latin1Only)
{
    static const char16_t letters[] =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\u00e4\u00f6\u00fc\u00e9\u00e8\u00e7\u00df \u0153";
    const int alphabet = latin1Only ? int(std::size(letters)) - 3 : int(std::size(letters)) - 1;
    // The fixed seed gives the same names in every run, so timings stay comparable.
    QRandomGenerator random(42);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name;
        const int length = 4 + int(random.bounded(12));
        for (int j = 0; j < length; ++j) {
            name.append(QChar(letters[random.bounded(alphabet)]));
        }
        names.append(name);
    }
    return names;
}

void sortNames(benchmark::State& state, bool latin1Only)
{
    const QStringList names = makeNames(10000, latin1Only);
    for (auto _ : state) {
        // A fresh copy each time, or later iterations would sort a sorted list. begin() detaches
        // it, so that copying is timed too.
        QStringList copy = names;
        std::sort(copy.begin(), copy.end(),
                  [](const QString& l, const QString& r) { return movra::compareLexical(l, r) < 0; });
        benchmark::DoNotOptimize(copy.constData());
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}

void BM_SortTenThousandLatin1Names(benchmark::State& state)
{
    sortNames(state, true);
}
void BM_SortTenThousandNamesWithOe(benchmark::State& state)
{
    sortNames(state, false);
}

} // namespace

BENCHMARK(BM_SortTenThousandLatin1Names)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTenThousandNamesWithOe)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
