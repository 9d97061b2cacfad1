#pragma once

// Qt before anything that pulls in <coroutine> or <concepts> (moc).
#include <QObject>
#include <QWidget>

#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/design/form_field/movra_form_field_option.h"
#include "core/components/features/animal_edit/animal_kind_form_cubit.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraCheckboxFormField;
class MovraRadioButtonFormField;
class MovraTextFormField;

// Species, food-animal flag, breed and breed type of a patient; for a single animal also date of
// birth (with the estimated flag) and sex. Holds no data of record: the dialog passes its values
// and hears of every change; choosing a species clears breed, sex and the food-animal flag.
class AnimalSpeciesForm : public QWidget
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void(const std::optional<AnimalSpeciesReference>&)> onSpeciesChanged;
        std::function<void(const std::optional<AnimalBreedReference>&)> onBreedChanged;
        std::function<void(AnimalBreedType)> onBreedTypeChanged;
        std::function<void(bool)> onFoodAnimalChanged;
        std::function<void(bool)> onBirthdayEstimatedChanged;
        std::function<void(const QString&)> onBirthdayChanged;
        std::function<void(const std::optional<AnimalGenderReference>&)> onGenderChanged;
    };

    AnimalSpeciesForm(AnimalSpeciesFormValues values, Callbacks callbacks, QWidget* parent = nullptr);
    ~AnimalSpeciesForm() override;

    // The dialog's new values: the section starts again from them.
    void setValues(const AnimalSpeciesFormValues& values);

    AnimalSpeciesFormCubit* cubit() const { return m_cubit; }
    MovraSimpleComboBox<QString>* speciesField() const { return m_species; }
    MovraSimpleComboBox<QString>* breedField() const { return m_breed; }
    MovraSimpleComboBox<QString>* genderField() const { return m_gender; }
    MovraCheckboxFormField* foodAnimalField() const { return m_foodAnimal; }
    MovraRadioButtonFormField* breedTypeField() const { return m_breedType; }
    MovraTextFormField* birthdayField() const { return m_birthday; }
    MovraCheckboxFormField* estimatedField() const { return m_estimated; }

private:
    void render();
    bool isFoodAnimalChangeable() const;
    MovraSimpleComboBoxParams<QString> speciesParams() const;
    MovraSimpleComboBoxParams<QString> breedParams() const;
    MovraSimpleComboBoxParams<QString> genderParams() const;
    // The chosen species' breeds or genders: required, and open only once a species is chosen.
    template<class Reference>
    MovraSimpleComboBoxParams<QString> speciesReferenceParams(
        const QString& label, QList<Reference> AnimalSpecies::*references, const std::optional<Reference>& selected,
        void (AnimalSpeciesFormCubit::*update)(const std::optional<Reference>&),
        std::function<void(const std::optional<Reference>&)> Callbacks::*callback) const;
    MovraFormFieldOptions foodAnimalOptions() const;
    MovraFormFieldOptions estimatedOptions() const;
    std::optional<QString> birthdayHint() const;

    bool m_isPopulation;
    Callbacks m_callbacks;
    AnimalSpeciesFormCubit* m_cubit;
    MovraSimpleComboBox<QString>* m_species = nullptr;
    MovraCheckboxFormField* m_foodAnimal = nullptr;
    MovraSimpleComboBox<QString>* m_breed = nullptr;
    MovraRadioButtonFormField* m_breedType = nullptr;
    MovraTextFormField* m_birthday = nullptr;
    MovraCheckboxFormField* m_estimated = nullptr;
    MovraSimpleComboBox<QString>* m_gender = nullptr;
};

} // namespace movra
