/*
 * Times the text lookups and formatters one by one: messages by key, names of reference values, a
 * named accessor, the index build, an age and a rounded number. The lookups share the globally
 * loaded language, so each benchmark that depends on it loads German before its timed loop and can
 * also run alone under a filter.
 */
#include "kivo_localization/formatter/intl_formatter.h"
#include "kivo_localization/formatter/number_formatter.h"
#include "kivo_localization/l10n.h"
#include "kivo_localization/l10n_map.h"
#include "kivo_localization/reference_data_names.h"
#include "kivo_localization/src/l10n_map_index.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

using namespace movra;

// The result of find is dropped; the call matters only for its side effect.
void loadGerman()
{
    L10n::load(u"de");
    L10nMap::find(u"error_Standard"); // the one-time build is measured on its own
}

void BM_MessagePresentKey(benchmark::State& state)
{
    loadGerman();
    const QString key = QStringLiteral("error_StandardNotFound");
    for (auto _ : state) {
        benchmark::DoNotOptimize(L10n::message(key));
    }
}
BENCHMARK(BM_MessagePresentKey);

void BM_MessageAbsentKey(benchmark::State& state)
{
    loadGerman();
    const QString key = QStringLiteral("error_common_error");
    for (auto _ : state) {
        benchmark::DoNotOptimize(L10n::message(key));
    }
}
BENCHMARK(BM_MessageAbsentKey);

void BM_MessageReferenceKey(benchmark::State& state)
{
    loadGerman();
    const QString key = QStringLiteral("reference_data_9008e7c6_e8bb_41b9_8dac_0cd0da5847cc");
    for (auto _ : state) {
        benchmark::DoNotOptimize(L10n::message(key));
    }
}
BENCHMARK(BM_MessageReferenceKey);

// The name of a reference value: key from the identifier, lookup, accessor.
void BM_ReferenceDataTranslation(benchmark::State& state)
{
    loadGerman();
    // The same identifier as in BM_MessageReferenceKey, here with hyphens and no prefix, so the
    // gap between the two figures shows what going through nameOf adds.
    const QString id = QStringLiteral("9008e7c6-e8bb-41b9-8dac-0cd0da5847cc");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReferenceDataNames::nameOf(id));
    }
}
BENCHMARK(BM_ReferenceDataTranslation);

void BM_ReferenceDataTranslationUnknownId(benchmark::State& state)
{
    loadGerman();
    // Differs from the identifier above only in its first eight digits, so length and shape stay
    // equal.
    const QString id = QStringLiteral("ffffffff-e8bb-41b9-8dac-0cd0da5847cc");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReferenceDataNames::nameOf(id));
    }
}
BENCHMARK(BM_ReferenceDataTranslationUnknownId);

void BM_NamedText(benchmark::State& state)
{
    loadGerman();
    for (auto _ : state) {
        benchmark::DoNotOptimize(L10n::current().common_date_format());
    }
}
BENCHMARK(BM_NamedText);

void BM_BuildMapIndex(benchmark::State& state)
{
    // Calls the builder directly, so every iteration pays for a full build.
    for (auto _ : state) {
        benchmark::DoNotOptimize(l10n_detail::buildMapIndex());
    }
}
BENCHMARK(BM_BuildMapIndex)->Unit(benchmark::kMicrosecond);

void BM_FormatAgeShort(benchmark::State& state)
{
    loadGerman();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime birthday = now.addDays(-400);
    // Always returns the captured instant, so the age stays at 400 days however long the run
    // takes, and reading the system clock is not timed.
    const IntlFormatter::Clock clock = [now] { return now; };
    for (auto _ : state) {
        benchmark::DoNotOptimize(IntlFormatter::formatAge(birthday, false, clock));
    }
}
BENCHMARK(BM_FormatAgeShort);

void BM_RoundedString(benchmark::State& state)
{
    for (auto _ : state) {
        // 9.125 is 73/8 and thus exact in binary, so the input carries no representation error.
        benchmark::DoNotOptimize(NumberFormatterExtension::roundedString(9.125));
    }
}
BENCHMARK(BM_RoundedString);

} // namespace

BENCHMARK_MAIN();
