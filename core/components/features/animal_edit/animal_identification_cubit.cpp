/*
 * Holds the identification rows of a single animal or a population and emits a new state for each
 * change. Every setter copies the current state, alters one field and emits the copy, so
 * subscribers can compare the previous state with the next. The population variant also loads its
 * own feature types and takes over the caller's rows once that read has ended.
 */
#include "core/components/features/animal_edit/animal_identification_cubit.h"

#include <algorithm>

namespace movra {

namespace identification_rows {
QList<IdentificationFeature> updated(QList<IdentificationFeature> rows, const IdentificationFeature& feature)
{
    // Rows are matched by id alone and keep their position; an unknown id leaves the list as it
    // was.
    for (IdentificationFeature& row : rows) {
        if (row.id == feature.id) {
            row = feature;
        }
    }
    return rows;
}

QList<IdentificationFeature> without(QList<IdentificationFeature> rows, const IdentificationFeature& feature)
{
    rows.removeIf([&](const IdentificationFeature& row) { return row.id == feature.id; });
    return rows;
}
} // namespace identification_rows

// The initial state is filled by position, so these values must follow the field order of the
// struct. Coat type and hair colour start unset.
AnimalIdentificationCubit::AnimalIdentificationCubit(QList<AnimalCoatOfHairReference> coatTypes,
                                                     QList<IdentificationFeatureType> types, QObject* parent)
    : IdentificationRowsCubit<AnimalIdentificationState>(AnimalIdentificationState{std::move(coatTypes),
                                                                                   std::move(types), std::nullopt,
                                                                                   std::nullopt, defaultFeatures()},
                                                         parent)
{
}

const QList<IdentificationFeature>& AnimalIdentificationCubit::defaultFeatures()
{
    static const QList<IdentificationFeature> rows{IdentificationFeature::empty()};
    return rows;
}

void AnimalIdentificationCubit::setHairColor(const std::optional<QString>& color)
{
    AnimalIdentificationState next = state();
    next.hairColor = color;
    emitState(std::move(next));
}

void AnimalIdentificationCubit::setAnimalCoatOfHair(const std::optional<AnimalCoatOfHairReference>& reference)
{
    AnimalIdentificationState next = state();
    next.animalCoatOfHair = reference;
    emitState(std::move(next));
}

// The rows stay untouched, even where their type is not in the new list.
void AnimalIdentificationCubit::setIdentificationFeatureTypeList(const QList<IdentificationFeatureType>& types)
{
    AnimalIdentificationState next = state();
    next.identificationFeatureTypeList = types;
    emitState(std::move(next));
}

void AnimalIdentificationCubit::setAnimalCoatOfHairList(const QList<AnimalCoatOfHairReference>& coatTypes)
{
    AnimalIdentificationState next = state();
    next.animalCoatOfHairList = coatTypes;
    emitState(std::move(next));
}

AnimalIdentificationPopulationCubit::AnimalIdentificationPopulationCubit(
    std::shared_ptr<const IdentificationFeatureTypeRepository> repository, QObject* parent)
    : IdentificationRowsCubit<AnimalIdentificationPopulationState>(
          AnimalIdentificationPopulationState{{}, {IdentificationFeature::empty()}}, parent)
    , m_repository(std::move(repository))
{
}

QCoro::Task<> AnimalIdentificationPopulationCubit::initialize(
    std::function<QList<IdentificationFeature>()> currentFeatures)
{
    return loadInSteps([this, currentFeatures = std::move(currentFeatures)](const LoadRun& run) {
        return readTypes(run, currentFeatures);
    });
}

// Both parameters are taken by value: the coroutine needs its own copies once it has suspended.
QCoro::Task<> AnimalIdentificationPopulationCubit::readTypes(
    LoadRun run, std::function<QList<IdentificationFeature>()> currentFeatures)
{
    QList<IdentificationFeatureType> types;
    // Without a repository, `types` stays empty, as after a failed read, and the rows are still
    // taken over.
    if (m_repository) {
        auto result = co_await run.read([&] { return m_repository->readAll(); });
        if (result.isSuccess()) {
            QList<IdentificationFeatureType> sorted = result.data();
            // The sort is stable, so types that compare equal keep the repository's order; the
            // filter below preserves it.
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return a.reference.compareLexicalTo(b.reference) < 0;
            });
            for (const IdentificationFeatureType& type : sorted) {
                if (type.availableForLiveStock) {
                    types.append(type);
                }
            }
        }
    }
    // The state is copied after the read, so rows edited meanwhile are not overwritten by this
    // emission.
    AnimalIdentificationPopulationState next = state();
    next.identificationFeatureTypeList = types;
    emitState(std::move(next));
    if (currentFeatures) {
        setIdentificationFeatures(currentFeatures());
    }
}

} // namespace movra
