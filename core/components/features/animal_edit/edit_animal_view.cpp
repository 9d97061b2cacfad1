/*
 * Shows the cubit's state as an error box, a progress overlay or a form dialog, and sends the
 * user's edits back to the cubit. A change of the animal kind or of the loading flag replaces the
 * whole content through rebuild(); other changes go to updateSections(), which sets new values in
 * the existing sections. The section pointers link the two: builders in buildDialog() set them and
 * rebuild() clears them. The primary button runs save(), which validates the form, creates or
 * updates the patient through the cubit and closes the route on success.
 */
#include "core/components/features/animal_edit/edit_animal_view.h"

#include "core/bloc/safe_post_frame_callback.h"
#include "core/bloc/state_binding.h"
#include "core/components/forms/form_grid.h"
#include "core/components/features/animal_edit/animal_identification_form.h"
#include "core/components/features/animal_edit/animal_kind_form.h"
#include "core/components/features/animal_edit/animal_weight_form.h"
#include "core/components/features/animal_edit/edit_animal_dialog.h"
#include "core/components/features/animal_edit/single_animal_form.h"
#include "core/components/person_display/person_display.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/choice/movra_segmented_control.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kEditGlyph = 0xE095;
constexpr IconGlyph kCreateGlyph = 0xE07A;

// Fills the species form both when buildDialog() makes it and when updateSections() refreshes it.
// The values start from defaults on each call, so a field left out here would be reset in the form
// by a refresh.
AnimalSpeciesFormValues speciesValues(const EditAnimalState& s)
{
    AnimalSpeciesFormValues v;
    v.isPopulation = s.isPopulation();
    v.speciesReference = s.speciesReference;
    v.breedReference = s.breedReference;
    v.breedType = s.breedType;
    v.genderReference = s.genderReference;
    v.birthday = s.birthday;
    v.isFoodAnimal = s.isFoodAnimal;
    v.isBirthdayEstimated = s.isBirthdayEstimated;
    v.animalSpecies = s.animalSpecies;
    v.pimsSpecies = s.pimsSpecies;
    v.pimsBreed = s.pimsBreed;
    return v;
}

// Decides whether updateSections() refreshes the species form. One setValues() call carries all
// the values, so a single difference is enough. A field that can change while the dialog is open
// must be compared here as well as copied in speciesValues(), or the form keeps showing its old
// value.
bool speciesSectionChanged(const EditAnimalState& a, const EditAnimalState& b)
{
    return a.isLoading != b.isLoading || a.speciesReference != b.speciesReference ||
           a.breedReference != b.breedReference || a.breedType != b.breedType ||
           a.genderReference != b.genderReference || a.birthday != b.birthday || a.stablingDate != b.stablingDate ||
           a.isFoodAnimal != b.isFoodAnimal || a.isBirthdayEstimated != b.isBirthdayEstimated;
}

// The kind travels through the segmented control as a plain int in a QVariant. The option values,
// the selected value and setType() must all use this form, because the callback casts toInt() back
// to AnimalType.
QVariant typeValue(AnimalType type)
{
    return QVariant(static_cast<int>(type));
}

} // namespace

// --- Small sections -------------------------------------------------------------------------

AnimalCreationTypeSwitch::AnimalCreationTypeSwitch(AnimalType type, std::function<void(AnimalType)> onChanged,
                                                   QWidget* parent)
    : QWidget(parent)
{
    MovraFormFieldOptions options;
    for (AnimalType option : {AnimalType::single, AnimalType::liveStock}) {
        MovraFormFieldOption entry;
        entry.label = animal_type::name(option);
        entry.value = typeValue(option);
        options.append(entry);
    }
    // Stays empty when the caller gives no handler, as buildDialog() does for an existing patient.
    // Wrapping an empty handler would make the control call an empty std::function, which throws
    // std::bad_function_call.
    std::function<void(const QVariant&)> callback;
    if (onChanged) {
        callback = [onChanged = std::move(onChanged)](const QVariant& value) {
            onChanged(static_cast<AnimalType>(value.toInt()));
        };
    }
    m_control = new MovraSegmentedControlFormField(options, typeValue(type), callback, this);
    m_control->setObjectName(QStringLiteral("animalCreationTypeSwitch"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_control);
}

void AnimalCreationTypeSwitch::setType(AnimalType type)
{
    m_control->setValue(typeValue(type));
}

AnimalPopulationForm::AnimalPopulationForm(const QString& name, std::function<void(const QString&)> onChanged,
                                           QWidget* parent)
    : QWidget(parent)
{
    MovraTextFormFieldConfig config;
    config.label = L10n::current().animal_population_name();
    config.value = name;
    config.onChanged = std::move(onChanged);
    // Makes the population name mandatory: create() and update() run validateForm() on the dialog
    // and stop before calling the cubit when it fails.
    config.validator = MovraFormValidator::required(L10n::current().common_field_validation_error_message());
    m_name = followingTextField(std::move(config), this);
    m_name->setObjectName(QStringLiteral("animalPopulationNameInput"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_name);
}

void AnimalPopulationForm::setName(const QString& name)
{
    m_name->setTextValue(name);
}

AnimalMedicalHintsForm::AnimalMedicalHintsForm(const QString& notes, std::function<void(const QString&)> onChanged,
                                               QWidget* parent)
    : QWidget(parent)
{
    m_notes = MovraTextFormField::multiline(displaySizeOf(parent), notes,
                                            L10n::current().create_animal_view_anchor_title_medical_hints(),
                                            std::move(onChanged), true, this);
    m_notes->setObjectName(QStringLiteral("animalMedicalNotesInput"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_notes);
}

void AnimalMedicalHintsForm::setNotes(const QString& notes)
{
    m_notes->setTextValue(notes);
}

// --- The view -------------------------------------------------------------------------------

EditAnimalView::EditAnimalView(EditAnimalCubit& cubit,
                               std::shared_ptr<const IdentificationFeatureTypeRepository> featureTypes, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_featureTypes(std::move(featureTypes))
{
    setObjectName(QStringLiteral("editAnimalView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the kind and the loading flag replace the content. Typing a name changes neither, so
    // the input being typed into survives; switching to a population changes animalType and gives
    // a new dialog. An error set on its own is not shown until one of the two changes.
    buildFrom<EditAnimalState>(
        m_cubit, this, [this](const EditAnimalState&) { rebuild(); },
        [](const EditAnimalState& previous, const EditAnimalState& current) {
            return previous.animalType != current.animalType || previous.isLoading != current.isLoading;
        });
    // The exact opposite of the condition above, so that one change is handled by rebuild() or by
    // updateSections(), never by both. If one condition changes, the other has to follow: with an
    // overlap fresh sections would be set twice, with a gap a change would not reach the screen.
    m_cubit.subscribe(this, [this](const EditAnimalState& previous, const EditAnimalState& current) {
        if (previous.animalType == current.animalType && previous.isLoading == current.isLoading) {
            updateSections(previous, current);
        }
    });
}

// Replaces the shown content with one made from the cubit's current state. The new sections start
// from what the state holds, so an edit survives this only if the cubit has kept it.
void EditAnimalView::rebuild()
{
    if (m_current) {
        // Often replaced from a callback of one of its own inputs: it goes later, and the focus
        // leaves it while it is still whole.
        if (QWidget* focused = QApplication::focusWidget(); focused && m_current->isAncestorOf(focused)) {
            setFocus(Qt::OtherFocusReason);
        }
        layout()->removeWidget(m_current);
        // deleteLater() leaves the old widget alive until the event loop runs, so it is hidden now
        // to keep it from showing next to its replacement.
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
    }
    // These pointed into the old content. They must be null before buildDialog() runs, since its
    // builders set only the ones for the current kind: for a population m_singleName and m_weights
    // stay null, and updateSections() tests a pointer before using it. m_anchor stays null for the
    // error box and the overlay, which stops create() and update().
    m_anchor = nullptr;
    m_switch = nullptr;
    m_singleName = nullptr;
    m_populationName = nullptr;
    m_species = nullptr;
    m_weights = nullptr;
    m_averageWeight = nullptr;
    m_identification = nullptr;
    m_populationIdentification = nullptr;
    m_medicalHints = nullptr;
    const EditAnimalState& s = m_cubit.state();
    // Tested before isLoading, so that a patient that could not be read gives the error box even
    // if the loading flag is still set.
    if (s.error) {
        const QPointer<EditAnimalView> self(this);
        m_current = new MovraMessageBox(L10n::current().common_error(), errorBoxContent(*s.error).description,
                                        MessageBoxStyle::error,
                                        MovraBottomButtonBarAction(dialog_texts::close(),
                                                                   [self] {
                                                                       if (self) {
                                                                           self->close();
                                                                       }
                                                                   }),
                                        std::nullopt, std::nullopt, this);
        m_current->setObjectName(QStringLiteral("editAnimalErrorBox"));
    } else if (s.isLoading) {
        auto* overlay = new QWidget(this);
        auto* overlayLayout = new QVBoxLayout(overlay);
        overlayLayout->setContentsMargins(0, 0, 0, 0);
        overlayLayout->addWidget(new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), overlay));
        m_current = overlay;
        m_current->setObjectName(QStringLiteral("editAnimalProgress"));
    } else {
        m_current = buildDialog();
    }
    layout()->addWidget(m_current);
}

// Builds the form for the current kind as one group of six sections: kind, name, general data,
// weight, identification and medical notes. Name, weight and identification use a different form
// per kind. The section builders read cubit->state() when they are called, so they start from the
// values of that moment.
QWidget* EditAnimalView::buildDialog()
{
    const EditAnimalState& s = m_cubit.state();
    const auto& texts = L10n::current();
    const QPointer<EditAnimalView> self(this);
    EditAnimalCubit* cubit = &m_cubit;
    const bool population = s.isPopulation();

    MovraAnchorDialogOptions options;
    options.title = s.isEditing ? texts.tooltip_edit_patient() : texts.create_animal_view_title();
    options.icon = s.isEditing ? kEditGlyph : kCreateGlyph;
    options.hasDataChanged = [self] { return self && self->m_cubit.hasDataChanged(); };
    options.primaryAction = MovraBottomButtonBarAction(
        s.isEditing ? texts.internal_lab_profile_edit_view_primary_action_edit() : texts.common_save(), [self] {
            if (self) {
                self->save();
            }
        });
    if (s.patientOwner) {
        auto* owner = new QWidget;
        auto* ownerLayout = new QVBoxLayout(owner);
        ownerLayout->setContentsMargins(0, 0, 0, 0);
        ownerLayout->addWidget(
            new MovraText(texts.medical_case_combo_box_add_owner_patient_button(), TextLevel::bodySmall, owner));
        ownerLayout->addWidget(new PatientOwnerDetails(s.patientOwner, std::nullopt, owner));
        owner->setObjectName(QStringLiteral("editAnimalOwnerSection"));
        options.sidebarSection = owner;
    }

    MovraDialogOptionGroup<MovraDialogOption> group;
    group.options.append(
        {QString(),
         [self, cubit](QWidget* parent) -> QWidget* {
             std::function<void(AnimalType)> onChanged;
             // Only a new patient gets a handler, so the kind of an existing one cannot be
             // switched from here. A switch changes animalType, and with that rebuild() replaces
             // the whole dialog, this control included.
             if (!cubit->state().isEditing) {
                 onChanged = [cubit](AnimalType type) {
                     type == AnimalType::single ? cubit->switchToSingleAnimal() : cubit->switchToPopulation();
                 };
             }
             auto* typeSwitch = new AnimalCreationTypeSwitch(cubit->state().animalType, onChanged, parent);
             self->m_switch = typeSwitch;
             return typeSwitch;
         },
         {}});
    const QString nameTitle = texts.animal_population_name();
    if (population) {
        group.options.append({nameTitle,
                              [self, cubit](QWidget* parent) -> QWidget* {
                                  auto* form = new AnimalPopulationForm(
                                      cubit->state().name, [cubit](const QString& t) { cubit->updateName(t); }, parent);
                                  self->m_populationName = form;
                                  return form;
                              },
                              {}});
    } else {
        group.options.append(
            {nameTitle,
             [self, cubit](QWidget* parent) -> QWidget* {
                 SingleAnimalForm::Callbacks callbacks;
                 // An emptied field reaches the cubit as an optional that holds an empty string,
                 // not as nullopt, because the text converts straight to the optional.
                 callbacks.onNameChanged = [cubit](const QString& t) { cubit->updateName(t); };
                 callbacks.onOfficialNameChanged = [cubit](const QString& t) { cubit->updateAnimalOfficialName(t); };
                 callbacks.onLineageNameChanged = [cubit](const QString& t) { cubit->updateAnimalLineageName(t); };
                 const EditAnimalState& st = cubit->state();
                 auto* form = new SingleAnimalForm(st.name, st.officialName, st.lineageName, callbacks, parent);
                 self->m_singleName = form;
                 return form;
             },
             {}});
    }
    group.options.append(
        {texts.create_animal_view_anchor_title_single_animal_general_data_title(),
         [self, cubit](QWidget* parent) -> QWidget* {
             AnimalSpeciesForm::Callbacks callbacks;
             callbacks.onSpeciesChanged = [cubit](const std::optional<AnimalSpeciesReference>& r) {
                 // Sets the food animal flag back with a new species, so that a yes given for the
                 // old one does not carry over. It comes after the species update, so false stays
                 // whatever that update does to the flag.
                 cubit->updateSpeciesReference(r);
                 cubit->updateIsFoodAnimal(false);
             };
             callbacks.onBreedChanged = [cubit](const std::optional<AnimalBreedReference>& r) {
                 cubit->updateBreedReference(r);
             };
             callbacks.onBreedTypeChanged = [cubit](AnimalBreedType t) { cubit->updateBreedType(t); };
             callbacks.onFoodAnimalChanged = [cubit](bool f) { cubit->updateIsFoodAnimal(f); };
             callbacks.onBirthdayEstimatedChanged = [cubit](bool f) { cubit->updateAnimalIsBirthdayEstimated(f); };
             callbacks.onBirthdayChanged = [cubit](const QString& t) { cubit->updateAnimalBirthday(t); };
             callbacks.onGenderChanged = [cubit](const std::optional<AnimalGenderReference>& r) {
                 cubit->updateGenderReference(r);
             };
             auto* form = new AnimalSpeciesForm(speciesValues(cubit->state()), callbacks, parent);
             self->m_species = form;
             return form;
         },
         {}});
    const QString weightTitle = texts.animal_weight_input_label();
    if (population) {
        group.options.append({weightTitle,
                              [self, cubit](QWidget* parent) -> QWidget* {
                                  auto* form = new AnimalWeightPopulationForm(
                                      cubit->state().averageWeight,
                                      [cubit](std::optional<double> w) { cubit->updateLiveStockAverageWeight(w); },
                                      parent);
                                  self->m_averageWeight = form;
                                  return form;
                              },
                              {}});
    } else {
        group.options.append(
            {weightTitle,
             [self, cubit](QWidget* parent) -> QWidget* {
                 auto* form = new AnimalWeightForm(
                     cubit->state().weights,
                     [cubit](const QList<AnimalWeightField>& rows) { cubit->updateAnimalWeights(rows); },
                     cubit->state().shouldAddWeight, {}, parent);
                 self->m_weights = form;
                 return form;
             },
             {}});
    }
    const QString identificationTitle = texts.create_animal_view_anchor_title_identification();
    if (population) {
        // The population form gets the repository itself, because identificationFeatureTypeList in
        // the state holds the types for single animals. The builder captures its own shared_ptr,
        // so the repository lives at least as long as the builder.
        auto featureTypes = m_featureTypes;
        group.options.append({identificationTitle,
                              [self, cubit, featureTypes](QWidget* parent) -> QWidget* {
                                  auto* form = new AnimalIdentificationPopulationForm(
                                      featureTypes, cubit->state().identificationFeatures,
                                      [cubit](const QList<IdentificationFeature>& features) {
                                          cubit->updateIdentificationFeatures(features);
                                      },
                                      parent);
                                  self->m_populationIdentification = form;
                                  return form;
                              },
                              {}});
    } else {
        group.options.append(
            {identificationTitle,
             [self, cubit](QWidget* parent) -> QWidget* {
                 const EditAnimalState& st = cubit->state();
                 AnimalIdentificationForm::Values values{st.identificationFeatureTypeList, st.animalCoatOfHairList,
                                                         st.identificationFeatures, st.coatOfHairReference,
                                                         st.hairColor};
                 AnimalIdentificationForm::Callbacks callbacks;
                 callbacks.onFeaturesChanged = [cubit](const QList<IdentificationFeature>& f) {
                     cubit->updateIdentificationFeatures(f);
                 };
                 callbacks.onCoatOfHairChanged = [cubit](const std::optional<AnimalCoatOfHairReference>& r) {
                     cubit->updateAnimalCoatOfHairType(r);
                 };
                 callbacks.onHairColorChanged = [cubit](const std::optional<QString>& t) {
                     cubit->updateAnimalHairColor(t);
                 };
                 auto* form = new AnimalIdentificationForm(values, callbacks, parent);
                 self->m_identification = form;
                 return form;
             },
             {}});
    }
    group.options.append({texts.customer_details_view_patient_label_medical_notes(),
                          [self, cubit](QWidget* parent) -> QWidget* {
                              auto* form = new AnimalMedicalHintsForm(
                                  cubit->state().medicalNotes,
                                  [cubit](const QString& t) { cubit->updateMedicalNotes(t); }, parent);
                              self->m_medicalHints = form;
                              return form;
                          },
                          {}});
    options.groups.append(group);
    auto* dialog = new MovraAnchorDialog(std::move(options), this);
    dialog->setObjectName(QStringLiteral("editAnimalDialog"));
    m_anchor = dialog;
    return dialog;
}

// Sets changed values only in the sections they belong to, so that an edit in one leaves the
// inputs of the others alone. An edit makes a round trip: a changed medical note goes to
// updateMedicalNotes(), the cubit emits, and the new text arrives here for setNotes().
void EditAnimalView::updateSections(const EditAnimalState& previous, const EditAnimalState& current)
{
    if (m_switch && previous.animalType != current.animalType) {
        m_switch->setType(current.animalType);
    }
    if (m_singleName && (previous.name != current.name || previous.officialName != current.officialName ||
                         previous.lineageName != current.lineageName)) {
        m_singleName->setValues(current.name, current.officialName, current.lineageName);
    }
    if (m_populationName && previous.name != current.name) {
        m_populationName->setName(current.name);
    }
    if (m_species && speciesSectionChanged(previous, current)) {
        m_species->setValues(speciesValues(current));
    }
    // Compared as optionals: nullopt and an empty list are different, so the form is also
    // refreshed when the rows go from not set to set but empty.
    if (m_weights && previous.weights != current.weights) {
        m_weights->setWeights(current.weights);
    }
    if (m_averageWeight && previous.averageWeight != current.averageWeight) {
        m_averageWeight->setAverageWeight(current.averageWeight);
    }
    if (m_populationIdentification && previous.identificationFeatures != current.identificationFeatures) {
        m_populationIdentification->setIdentificationFeatures(current.identificationFeatures);
    }
    if (m_medicalHints && previous.medicalNotes != current.medicalNotes) {
        m_medicalHints->setNotes(current.medicalNotes);
    }
}

// The primary button's action. The kind is read here, before the save starts, and is passed on by
// value, so the id made at the end carries that kind even if the state changes meanwhile.
void EditAnimalView::save()
{
    if (m_cubit.state().isEditing) {
        update();
    } else {
        create(m_cubit.state().animalType);
    }
}

void EditAnimalView::create(AnimalType type)
{
    // m_saving comes first, so a second press during a save neither validates nor creates a second
    // patient. A failed validation returns before the flag is set, so the user can correct the
    // input and save again.
    if (m_saving || !m_anchor || !validateForm(m_anchor)) {
        return;
    }
    m_saving = true;
    const QPointer<EditAnimalView> self(this);
    m_cubit.createPatient().then([self, type](const Result<PatientId>& result) {
        if (!self) {
            return;
        }
        // The callback runs later than this lambda, which has result only by reference, so it
        // captures a copy. The view can be destroyed before the callback as well as before the
        // answer, hence a check of self in both places.
        safePostFrameCallback(self, [self, type, result] {
            if (!self) {
                return;
            }
            // Cleared before the outcome is looked at, so that after a failure the dialog stays
            // open with its edits and can be saved again.
            self->m_saving = false;
            if (result.isFailure()) {
                showMovraErrorMessageBox(self, *result.failure());
                return;
            }
            // Reached only on success, so data() holds an id. The flag beside it is true for a
            // population and false for a single animal; resultVariant() packs the list for
            // EditAnimalDialog::show() to unpack.
            self->m_created.append(TypedAnimalId(result.data().value(), type == AnimalType::liveStock));
            self->close(EditAnimalDialog::resultVariant(self->m_created));
        });
    });
}

// Works like create() but closes without an id, so show() yields nullopt. The name hides
// QWidget::update(): a plain update() call in this class saves the patient, and a repaint needs
// QWidget::update() spelled out.
void EditAnimalView::update()
{
    if (m_saving || !m_anchor || !validateForm(m_anchor)) {
        return;
    }
    m_saving = true;
    const QPointer<EditAnimalView> self(this);
    m_cubit.updatePatient().then([self](const Result<PatientId>& result) {
        if (!self) {
            return;
        }
        safePostFrameCallback(self, [self, result] {
            if (!self) {
                return;
            }
            self->m_saving = false;
            if (result.isFailure()) {
                showMovraErrorMessageBox(self, *result.failure());
                return;
            }
            self->close();
        });
    });
}

// Ends the dialog by popping its route, which hands result to whoever waits on the push. A view
// that is not inside a DialogRoute has nothing to pop, and the call does nothing.
void EditAnimalView::close(const QVariant& result)
{
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop(result);
    }
}

} // namespace movra
