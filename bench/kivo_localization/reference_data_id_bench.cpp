/*
 * Times translating one reference identifier to German, with loading the language and the first,
 * more expensive call kept outside the timed loop.
 */
#include "kivo_localization/l10n.h"
#include "tulm_api/identifiers/reference_data_id.h"

#include <benchmark/benchmark.h>

namespace {

using namespace movra;

void BM_ReferenceDataIdTranslation(benchmark::State& state)
{
    L10n::load(u"de");
    const ReferenceDataId id(QStringLiteral("9008e7c6-e8bb-41b9-8dac-0cd0da5847cc"));
    id.translation(); // builds the message map
    for (auto _ : state) {
        benchmark::DoNotOptimize(id.translation());
    }
}
BENCHMARK(BM_ReferenceDataIdTranslation);

} // namespace
