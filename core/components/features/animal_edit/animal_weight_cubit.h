#pragma once

#include "core/bloc/state_holder.h"
#include "core/components/features/animal_edit/animal_weight_field.h"

#include <QDate>
#include <QList>

#include <functional>
#include <optional>

namespace movra {

struct AnimalWeightState
{
    QList<AnimalWeightField> weights;
    bool operator==(const AnimalWeightState&) const = default;
};

// The rows of the weight section of a single animal, empty ones included.
class AnimalWeightCubit : public Cubit<AnimalWeightState>
{
public:
    // `today` dates an added row; the local date when empty.
    explicit AnimalWeightCubit(std::function<QDate()> today = {}, QObject* parent = nullptr);

    // Takes the rows when there are any; nothing or an empty list keeps the current rows.
    void setWeights(const std::optional<QList<AnimalWeightField>>& rows);
    void addAnimalWeight();
    void updateAnimalWeight(int index, const AnimalWeightField& row);
    void deleteAnimalWeight(int index);

private:
    std::function<QDate()> m_today;
};

struct AnimalWeightPopulationState
{
    std::optional<QString> averageWeight;
    bool operator==(const AnimalWeightPopulationState&) const = default;
};

// The typed average weight of a population.
class AnimalWeightPopulationCubit : public Cubit<AnimalWeightPopulationState>
{
public:
    explicit AnimalWeightPopulationCubit(QObject* parent = nullptr);
    void updateAverageWeight(const QString& text);
};

} // namespace movra
