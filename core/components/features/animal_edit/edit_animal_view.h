#pragma once

// Qt before anything that pulls in <coroutine> or <concepts> (moc).
#include <QObject>
#include <QWidget>

#include "core/components/features/animal_edit/animal_identification_form.h"
#include "core/components/features/animal_edit/animal_kind_form.h"
#include "core/components/features/animal_edit/animal_weight_form.h"
#include "core/components/features/animal_edit/edit_animal_cubit.h"
#include "core/components/features/animal_edit/single_animal_form.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/text_fields/movra_text_form_field.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class MovraSegmentedControlFormField;

// The kind of the new patient; without a callback the kind cannot be changed.
class AnimalCreationTypeSwitch : public QWidget
{
    Q_OBJECT
public:
    AnimalCreationTypeSwitch(AnimalType type, std::function<void(AnimalType)> onChanged, QWidget* parent = nullptr);
    void setType(AnimalType type);
    MovraSegmentedControlFormField* control() const { return m_control; }

private:
    MovraSegmentedControlFormField* m_control;
};

// The name of a population (required).
class AnimalPopulationForm : public QWidget
{
    Q_OBJECT
public:
    AnimalPopulationForm(const QString& name, std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    void setName(const QString& name);
    MovraTextFormField* nameField() const { return m_name; }

private:
    MovraTextFormField* m_name;
};

// The important information about a patient (optional, several lines).
class AnimalMedicalHintsForm : public QWidget
{
    Q_OBJECT
public:
    AnimalMedicalHintsForm(const QString& notes, std::function<void(const QString&)> onChanged,
                           QWidget* parent = nullptr);
    void setNotes(const QString& notes);
    MovraTextFormField* notesField() const { return m_notes; }

private:
    MovraTextFormField* m_notes;
};

// The screen of the animal dialog: the progress overlay while loading or saving, the error box
// when the patient cannot be read, else the anchor dialog with one section per part of the
// patient. Validates before saving, shows a failed save over the open dialog, and closes the
// dialog route with the created patient after a create.
class EditAnimalView : public QWidget
{
    Q_OBJECT
public:
    // `featureTypes` serves the population's identification types.
    EditAnimalView(EditAnimalCubit& cubit, std::shared_ptr<const IdentificationFeatureTypeRepository> featureTypes,
                   QWidget* parent = nullptr);

    // What is shown now: the overlay, the error box or the anchor dialog.
    QWidget* current() const { return m_current; }
    MovraAnchorDialog* anchorDialog() const { return m_anchor; }
    // The identifiers created so far (the dialog's result).
    const QList<TypedAnimalId>& createdIds() const { return m_created; }

    // Runs the bottom action: create in create mode, update in edit mode.
    void save();

    AnimalCreationTypeSwitch* creationTypeSwitch() const { return m_switch; }
    SingleAnimalForm* singleAnimalForm() const { return m_singleName; }
    AnimalPopulationForm* populationForm() const { return m_populationName; }
    AnimalSpeciesForm* speciesForm() const { return m_species; }
    AnimalWeightForm* weightForm() const { return m_weights; }
    AnimalWeightPopulationForm* weightPopulationForm() const { return m_averageWeight; }
    AnimalIdentificationForm* identificationForm() const { return m_identification; }
    AnimalIdentificationPopulationForm* identificationPopulationForm() const { return m_populationIdentification; }
    AnimalMedicalHintsForm* medicalHintsForm() const { return m_medicalHints; }

private:
    void rebuild();
    QWidget* buildDialog();
    void updateSections(const EditAnimalState& previous, const EditAnimalState& current);
    void create(AnimalType type);
    void update();
    void close(const QVariant& result = {});

    EditAnimalCubit& m_cubit;
    std::shared_ptr<const IdentificationFeatureTypeRepository> m_featureTypes;
    QWidget* m_current = nullptr;
    QPointer<MovraAnchorDialog> m_anchor;
    QList<TypedAnimalId> m_created;
    bool m_saving = false; // one save at a time, also between the answer and its frame
    QPointer<AnimalCreationTypeSwitch> m_switch;
    QPointer<SingleAnimalForm> m_singleName;
    QPointer<AnimalPopulationForm> m_populationName;
    QPointer<AnimalSpeciesForm> m_species;
    QPointer<AnimalWeightForm> m_weights;
    QPointer<AnimalWeightPopulationForm> m_averageWeight;
    QPointer<AnimalIdentificationForm> m_identification;
    QPointer<AnimalIdentificationPopulationForm> m_populationIdentification;
    QPointer<AnimalMedicalHintsForm> m_medicalHints;
};

} // namespace movra
