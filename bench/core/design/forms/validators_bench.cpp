// What a form pays when it validates: the address pattern (also on hostile input), the
// strength estimate of the new-password field and the strict date check.
#include "core/design/validation/movra_form_validator.h"
#include "core/design/validation/validators.h"

#include "kivo_localization/l10n.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace movra;

namespace {

void BM_EmailValidatorTypical(benchmark::State& state)
{
    // The validator and the QVariant are built once before the loop, so an iteration pays only for
    // isValid() and for reading the text out of the variant.
    const EmailValidator v(QStringLiteral("m"), ValidationState::error);
    const QVariant value(QStringLiteral("Max.Mustermann@tierarzt-praxis.example.com"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.isValid(value));
    }
}
BENCHMARK(BM_EmailValidatorTypical);

// A long label that almost matches: the pattern must not take exponential time.
void BM_EmailValidatorHostile(benchmark::State& state)
{
    const EmailValidator v(QStringLiteral("m"), ValidationState::error);
    // The argument is the length of the run of letters: 10 gives "a@aaaaaaaaaa-!", 14 characters,
    // whose odd ending comes only after the whole run.
    const QVariant value(QStringLiteral("a@") + QString(int(state.range(0)), QLatin1Char('a')) + QStringLiteral("-!"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.isValid(value));
    }
    // N is the label length, not the length of the whole value. Complexity() fits the times for
    // 10, 100, 1,000 and 10,000 letters to a growth curve.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EmailValidatorHostile)->RangeMultiplier(10)->Range(10, 10000)->Complexity();

void BM_NewPasswordField(benchmark::State& state)
{
    const MovraFormValidator field({PasswordValidator::success(QStringLiteral("s")),
                                    PasswordValidator::warning(QStringLiteral("w")),
                                    std::make_shared<LengthValidator>(8, QStringLiteral("e"), ValidationState::error)});
    // 17 characters with both letter cases, digits and a symbol, so longer than the 8 given to
    // LengthValidator.
    const QVariant value(QStringLiteral("Sommer2024!Praxis"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(field(value));
    }
}
BENCHMARK(BM_NewPasswordField);

void BM_DateValidatorStrict(benchmark::State& state)
{
    const DateValidator v(DateTimeFormat(u"dd.MM.yyyy"), QStringLiteral("m"), ValidationState::error);
    // A leap day: it exists in 2024 but not in 2023, so day and month alone cannot decide whether
    // it is valid.
    const QVariant value(QStringLiteral("29.02.2024"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.isValid(value));
    }
}
BENCHMARK(BM_DateValidatorStrict);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    L10n::load(u"en");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
