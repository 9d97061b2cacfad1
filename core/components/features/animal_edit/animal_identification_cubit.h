#pragma once

#include "core/bloc/state_holder.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "core/repositories/reference_data/domain/reference_entities.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// The operations on the rows of an identification list, shared by both kinds of patient.
namespace identification_rows {
QList<IdentificationFeature> updated(QList<IdentificationFeature> rows, const IdentificationFeature& feature);
QList<IdentificationFeature> without(QList<IdentificationFeature> rows, const IdentificationFeature& feature);
} // namespace identification_rows

// The identification rows, kept the same way by both kinds of patient.
template<class State>
class IdentificationRowsCubit : public Cubit<State>
{
public:
    using Cubit<State>::Cubit;
    using Rows = QList<IdentificationFeature>;

    // An empty list keeps the rows.
    void setIdentificationFeatures(const Rows& features)
    {
        if (!features.isEmpty()) {
            changeRows([&](const Rows&) { return features; });
        }
    }
    void addIdentificationFeature(const IdentificationFeature& feature)
    {
        changeRows([&](const Rows& rows) { return rows + Rows{feature}; });
    }
    void updateIdentificationFeature(const IdentificationFeature& feature)
    {
        changeRows([&](const Rows& rows) { return identification_rows::updated(rows, feature); });
    }
    void deleteIdentificationFeature(const IdentificationFeature& feature)
    {
        changeRows([&](const Rows& rows) { return identification_rows::without(rows, feature); });
    }

private:
    template<class Change>
    void changeRows(Change change)
    {
        State next = this->state();
        next.identificationFeatures = change(next.identificationFeatures);
        this->emitState(std::move(next));
    }
};

struct AnimalIdentificationState
{
    QList<AnimalCoatOfHairReference> animalCoatOfHairList;
    QList<IdentificationFeatureType> identificationFeatureTypeList;
    std::optional<QString> hairColor;
    std::optional<AnimalCoatOfHairReference> animalCoatOfHair;
    QList<IdentificationFeature> identificationFeatures; // all rows, those without a number too

    bool operator==(const AnimalIdentificationState&) const = default;
};

// Coat type, colour and identification rows of a single animal.
class AnimalIdentificationCubit : public IdentificationRowsCubit<AnimalIdentificationState>
{
public:
    AnimalIdentificationCubit(QList<AnimalCoatOfHairReference> coatTypes, QList<IdentificationFeatureType> types,
                              QObject* parent = nullptr);

    // The one empty row every single-animal form starts with; made once per run.
    static const QList<IdentificationFeature>& defaultFeatures();

    void setHairColor(const std::optional<QString>& color);
    // Nothing clears the coat type: the × of the field takes the choice back, and the save must
    // carry that to the backend.
    void setAnimalCoatOfHair(const std::optional<AnimalCoatOfHairReference>& reference);
    void setIdentificationFeatureTypeList(const QList<IdentificationFeatureType>& types);
    void setAnimalCoatOfHairList(const QList<AnimalCoatOfHairReference>& coatTypes);
};

struct AnimalIdentificationPopulationState
{
    QList<IdentificationFeatureType> identificationFeatureTypeList;
    QList<IdentificationFeature> identificationFeatures;

    bool operator==(const AnimalIdentificationPopulationState&) const = default;
};

// The identification rows of a population, with the types it reads itself (livestock types).
class AnimalIdentificationPopulationCubit : public IdentificationRowsCubit<AnimalIdentificationPopulationState>
{
public:
    explicit AnimalIdentificationPopulationCubit(std::shared_ptr<const IdentificationFeatureTypeRepository> repository,
                                                 QObject* parent = nullptr);

    // Reads the types (a failure leaves none, silently), then takes over the rows that
    // `currentFeatures` gives at that moment, when given.
    QCoro::Task<> initialize(std::function<QList<IdentificationFeature>()> currentFeatures = {});

private:
    QCoro::Task<> readTypes(LoadRun run, std::function<QList<IdentificationFeature>()> currentFeatures);
    std::shared_ptr<const IdentificationFeatureTypeRepository> m_repository;
};

} // namespace movra
