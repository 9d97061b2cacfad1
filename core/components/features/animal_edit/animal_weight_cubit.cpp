/*
 * Holds one animal's weight rows as a list addressed by index and, separately, a population's
 * average weight as text. Each row change edits a copy of the list and emits it.
 */
#include "core/components/features/animal_edit/animal_weight_cubit.h"

namespace movra {

// Starts with one blank, undated row; addAnimalWeight() is what adds dated ones.
AnimalWeightCubit::AnimalWeightCubit(std::function<QDate()> today, QObject* parent)
    : Cubit<AnimalWeightState>(AnimalWeightState{{AnimalWeightField::empty()}}, parent)
    , m_today(today ? std::move(today) : [] { return QDate::currentDate(); })
{
}

void AnimalWeightCubit::setWeights(const std::optional<QList<AnimalWeightField>>& rows)
{
    if (!rows || rows->isEmpty()) {
        return;
    }
    emitState(AnimalWeightState{*rows});
}

void AnimalWeightCubit::addAnimalWeight()
{
    AnimalWeightState next = state();
    // The day is asked for at each call, so it is not fixed when the cubit is created.
    next.weights.append(AnimalWeightField::emptyOn(m_today()));
    emitState(std::move(next));
}

void AnimalWeightCubit::updateAnimalWeight(int index, const AnimalWeightField& row)
{
    if (index < 0 || index >= state().weights.size()) {
        return;
    }
    AnimalWeightState next = state();
    next.weights[index] = row;
    emitState(std::move(next));
}

void AnimalWeightCubit::deleteAnimalWeight(int index)
{
    if (index < 0 || index >= state().weights.size()) {
        return;
    }
    AnimalWeightState next = state();
    // Later rows move up: after deleting row 1 of 0, 1 and 2, the former row 2 has index 1.
    // Deleting the only row leaves an empty list.
    next.weights.removeAt(index);
    emitState(std::move(next));
}

AnimalWeightPopulationCubit::AnimalWeightPopulationCubit(QObject* parent)
    : Cubit<AnimalWeightPopulationState>(AnimalWeightPopulationState{}, parent)
{
}

void AnimalWeightPopulationCubit::updateAverageWeight(const QString& text)
{
    emitState(AnimalWeightPopulationState{text});
}

} // namespace movra
