#pragma once

// Qt before anything that pulls in <coroutine> or <concepts> (moc).
#include <QObject>
#include <QWidget>

#include "core/design/form_field/movra_form_field_option.h"
#include "core/components/features/animal_edit/animal_weight_cubit.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraCheckboxFormField;
class MovraInputHighlightList;
class MovraTextFormField;

// One weight row: weight, day of weighing and the estimated flag.
class AnimalWeightInput : public QWidget
{
    Q_OBJECT
public:
    AnimalWeightInput(const AnimalWeightField& row, std::function<void(const AnimalWeightField&)> onChanged,
                      QWidget* parent = nullptr);

    void setRow(const AnimalWeightField& row);
    MovraTextFormField* weightField() const { return m_weight; }
    MovraTextFormField* dateField() const { return m_date; }
    MovraCheckboxFormField* estimatedField() const { return m_estimated; }

private:
    void applyValidators();
    MovraFormFieldOptions estimatedOptions() const;

    AnimalWeightField m_row;
    std::function<void(const AnimalWeightField&)> m_onChanged;
    MovraTextFormField* m_weight = nullptr;
    MovraTextFormField* m_date = nullptr;
    MovraCheckboxFormField* m_estimated = nullptr;
};

// The weight rows of a single animal. Owns the rows (empty ones included) in its own state
// holder and hands the whole list to `onChanged` after every change.
class AnimalWeightForm : public QWidget
{
    Q_OBJECT
public:
    AnimalWeightForm(const std::optional<QList<AnimalWeightField>>& weights,
                     std::function<void(const QList<AnimalWeightField>&)> onChanged, bool shouldAddWeight,
                     std::function<QDate()> today = {}, QWidget* parent = nullptr);
    ~AnimalWeightForm() override;

    // The dialog's rows; nothing or an empty list keeps the rows shown.
    void setWeights(const std::optional<QList<AnimalWeightField>>& weights);

    AnimalWeightCubit* cubit() const { return m_cubit; }
    MovraInputHighlightList* list() const { return m_list; }
    QList<AnimalWeightInput*> rows() const;

private:
    void render();

    AnimalWeightCubit* m_cubit;
    std::function<void(const QList<AnimalWeightField>&)> m_onChanged;
    MovraInputHighlightList* m_list = nullptr;
    QList<QPointer<AnimalWeightInput>> m_rows;
};

// The average weight per animal of a population; hands the read weight (nothing for an empty or
// unreadable text) to `onChanged`.
class AnimalWeightPopulationForm : public QWidget
{
    Q_OBJECT
public:
    AnimalWeightPopulationForm(std::optional<double> averageWeight,
                               std::function<void(std::optional<double>)> onChanged, QWidget* parent = nullptr);
    ~AnimalWeightPopulationForm() override;

    void setAverageWeight(std::optional<double> averageWeight);
    MovraTextFormField* weightField() const { return m_field; }

private:
    AnimalWeightPopulationCubit* m_cubit;
    MovraTextFormField* m_field = nullptr;
    std::optional<double> m_given;
};

} // namespace movra
