/*
 * Keeps a group of input fields in step with one cubit. User input runs from a field's handler to
 * the cubit and then to the matching dialog callback, while the cubit's new state returns through
 * render(), which fills the fields again. The params and options methods build each setup from the
 * current state, so the constructor and render() share them. Because render() also gives combo
 * boxes and check boxes new handlers, those handlers copy the callbacks they need before they
 * change the cubit.
 */
#include "core/components/features/animal_edit/animal_kind_form.h"

#include "core/common/wall_clock.h"
#include "core/components/forms/form_grid.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/validation/validators.h"
#include "kivo_localization/formatter/intl_formatter.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/identifiers/unique_id.h"

#include <QPointer>
#include <QVBoxLayout>

namespace movra {

namespace {

// Radio options and the field's selection both get their value here, so they match as plain ints.
QVariant breedTypeValue(const std::optional<AnimalBreedType>& type)
{
    if (!type || *type == AnimalBreedType::unspecified) {
        return QVariant(); // selects nothing, so the required check fails
    }
    return QVariant(static_cast<int>(*type));
}

// A breed or gender of the species, as its combo box offers it.
template<class Reference>
MovraComboBoxOption<QString> referenceOption(const Reference& reference)
{
    return MovraComboBoxOption<QString>{reference.name(), reference.id().value()};
}

// The breed or gender among `references` that the chosen option names; none without a choice.
template<class Reference>
std::optional<Reference> chosenReference(const std::optional<MovraComboBoxOption<QString>>& option,
                                         const QList<Reference>& references)
{
    // An option whose identifier is not in the list gives no reference, just as no option does.
    if (option) {
        for (const Reference& reference : references) {
            if (reference.id().value() == option->value) {
                return reference;
            }
        }
    }
    return std::nullopt;
}

MovraFormValidator requiredValidator()
{
    return MovraFormValidator::required(L10n::current().common_field_validation_error_message());
}

MovraFormFieldOptions breedTypeOptions()
{
    MovraFormFieldOptions options;
    for (AnimalBreedType type : animal_breed_type::selectableEntries()) {
        MovraFormFieldOption option;
        option.label = animal_breed_type::translationKey(type);
        option.value = breedTypeValue(type);
        options.append(option);
    }
    return options;
}

// The date pattern is also the one used by the field's display formatter and by birthdayHint(), so
// the three must change together.
MovraFormValidator birthdayValidator()
{
    const DateTimeFormat format = DateTimeFormats::dateFormat();
    ValidatorList further;
    further.append(std::make_shared<RequiredValidator>(L10n::current().common_field_validation_error_message()));
    further.append(std::make_shared<PastDateValidator>(format, std::make_shared<SystemClock>(),
                                                       L10n::current().common_past_date_field_error_message(),
                                                       ValidationState::error));
    return MovraFormValidator::date(format, DateValidator::defaultMessage(format), further);
}

} // namespace

// The cubit is created in the initializer list because the params and options methods read its
// state while the fields are being built.
AnimalSpeciesForm::AnimalSpeciesForm(AnimalSpeciesFormValues values, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_isPopulation(values.isPopulation)
    , m_callbacks(std::move(callbacks))
    , m_cubit(new AnimalSpeciesFormCubit(values.toState(), this))
{
    setObjectName(QStringLiteral("animalSpeciesForm"));
    const auto& texts = L10n::current();
    m_species = new MovraSimpleComboBox<QString>(speciesParams());
    m_species->setObjectName(QStringLiteral("animalSpeciesInput"));
    const QString foodLabel = texts.label_food_animal();
    // A population's box stays closed until a species is chosen; render() repeats this condition.
    m_foodAnimal = new MovraCheckboxFormField(foodAnimalOptions(), foodLabel,
                                              !m_isPopulation || m_cubit->state().species.has_value());
    m_foodAnimal->setObjectName(QStringLiteral("animalFoodAnimalInput"));
    m_breed = new MovraSimpleComboBox<QString>(breedParams());
    m_breed->setObjectName(QStringLiteral("animalBreedInput"));
    m_breedType = new MovraRadioButtonFormField(
        breedTypeOptions(),
        [this](const QVariant& value) {
            // An invalid QVariant means no selection; it is stored as `unspecified`, which
            // breedTypeValue() turns back into no selection.
            const auto type = value.isValid() ? static_cast<AnimalBreedType>(value.toInt())
                                              : AnimalBreedType::unspecified;
            m_cubit->updateBreedType(type);
            if (m_callbacks.onBreedTypeChanged) {
                m_callbacks.onBreedTypeChanged(type);
            }
        },
        texts.create_animal_view_breed_type_field_label(), requiredValidator().validators(),
        breedTypeValue(m_cubit->state().breedType));
    m_breedType->setObjectName(QStringLiteral("animalBreedTypeInput"));

    QList<FormCell> cells{FormCell{m_species, 12, 6, 6}, FormCell{m_foodAnimal, 12, 6, 6}, FormCell{m_breed, 12, 6, 6},
                          FormCell{m_breedType, 12, 6, 6}};
    // For a population these three fields stay null, and their accessors return null, so code that
    // uses them must check first, as render() does through m_isPopulation.
    if (!m_isPopulation) {
        m_birthday = MovraTextFormField::date(
            m_cubit->state().singleAnimalBirthday, texts.create_animal_view_birthday_field_label(),
            [this](const QString& text) {
                // The cubit gets the text exactly as typed, even half-typed, because render()
                // writes it back into this same field.
                m_cubit->updateSingleAnimalBirthday(text);
                if (m_callbacks.onBirthdayChanged) {
                    m_callbacks.onBirthdayChanged(text);
                }
            },
            dateDisplayFormatter(DateTimeFormats::dateFormat()), birthdayValidator(), birthdayHint());
        m_birthday->setObjectName(QStringLiteral("animalBirthdayInput"));
        m_estimated = new MovraCheckboxFormField(estimatedOptions(), texts.estimated_age_label());
        m_estimated->setObjectName(QStringLiteral("animalBirthdayEstimatedInput"));
        m_gender = new MovraSimpleComboBox<QString>(genderParams());
        m_gender->setObjectName(QStringLiteral("animalGenderInput"));
        cells << FormCell{m_birthday, 12, 6, 6} << FormCell{m_estimated, 12, 6, 6} << FormCell{m_gender, 12, 6, 6};
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(formGrid(cells));
    // Subscribed last, since render() uses the fields without null checks. The first display needs
    // no render(), as the fields were created from the initial state.
    m_cubit->subscribe(this, [this](const AnimalSpeciesFormState&, const AnimalSpeciesFormState&) { render(); });
}

AnimalSpeciesForm::~AnimalSpeciesForm()
{
    // Closes the cubit while the form's members still exist; as a child object it is deleted only
    // later, in the base class destructor.
    m_cubit->close();
}

bool AnimalSpeciesForm::isFoodAnimalChangeable() const
{
    const auto& species = m_cubit->state().species;
    return species && species->isFoodProducingVisible;
}

MovraSimpleComboBoxParams<QString> AnimalSpeciesForm::speciesParams() const
{
    const AnimalSpeciesFormState& s = m_cubit->state();
    MovraSimpleComboBoxParams<QString> p;
    p.label = L10n::current().create_animal_view_anchor_title_single_animal_species();
    for (const AnimalSpecies& species : s.animalSpecies) {
        p.options.append({species.reference.name(), species.reference.id().value()});
    }
    // A chosen species wins over the name from the practice's system. That name is offered for
    // single animals only, and it shows again when the species is cleared, because the cubit keeps
    // it.
    if (s.species) {
        p.selectedOption = MovraComboBoxOption<QString>{s.species->reference.name(), s.species->reference.id().value()};
    } else if (!m_isPopulation && s.pimsSpeciesName && !s.pimsSpeciesName->isEmpty()) {
        // The name the practice's own system gave, until a species is chosen.
        p.selectedOption = MovraComboBoxOption<QString>{*s.pimsSpeciesName, UniqueId::nilUuid()};
    }
    p.validator = requiredValidator();
    const QPointer<const AnimalSpeciesForm> self(this);
    p.onChanged = [self](const std::optional<MovraComboBoxOption<QString>>& option) {
        if (!self) {
            return;
        }
        std::optional<AnimalSpecies> chosen;
        if (option) {
            // The option carries only a name and an identifier, so the full species with its breed
            // and gender lists is looked up in the state. Without a match `chosen` stays empty,
            // which clears the species.
            for (const AnimalSpecies& species : self->m_cubit->state().animalSpecies) {
                if (species.reference.id().value() == option->value) {
                    chosen = species;
                    break;
                }
            }
        }
        // Copied before the cubit changes: the new state can run render(), which replaces this
        // handler, and a callback may delete the form. After selectSpecies() only local values are
        // used, not `self`.
        const Callbacks callbacks = self->m_callbacks;
        const bool isPopulation = self->m_isPopulation;
        self->m_cubit->selectSpecies(chosen);
        if (callbacks.onSpeciesChanged) {
            callbacks.onSpeciesChanged(chosen ? std::optional<AnimalSpeciesReference>(chosen->reference)
                                              : std::nullopt);
        }
        // selectSpecies() has cleared breed and gender in the state, so the dialog is told the
        // same, after the species itself. A population has no gender field and gets no gender
        // call.
        if (callbacks.onBreedChanged) {
            callbacks.onBreedChanged(std::nullopt);
        }
        if (!isPopulation && callbacks.onGenderChanged) {
            callbacks.onGenderChanged(std::nullopt);
        }
    };
    return p;
}

// breedParams() and genderParams() differ in the member pointers they pass: `references` picks the
// list inside the species, `update` the cubit's setter and `callback` the dialog's function.
template<class Reference>
MovraSimpleComboBoxParams<QString> AnimalSpeciesForm::speciesReferenceParams(
    const QString& label, QList<Reference> AnimalSpecies::*references, const std::optional<Reference>& selected,
    void (AnimalSpeciesFormCubit::*update)(const std::optional<Reference>&),
    std::function<void(const std::optional<Reference>&)> Callbacks::*callback) const
{
    const AnimalSpeciesFormState& s = m_cubit->state();
    MovraSimpleComboBoxParams<QString> p;
    p.label = label;
    if (s.species) {
        for (const Reference& reference : (*s.species).*references) {
            p.options.append(referenceOption(reference));
        }
    }
    // The selection is shown even if the species' list lacks it or the box is closed.
    if (selected) {
        p.selectedOption = referenceOption(*selected);
    }
    p.validator = requiredValidator();
    p.isEnabled = s.species.has_value();
    const QPointer<const AnimalSpeciesForm> self(this);
    p.onChanged = [self, references, update, callback](const std::optional<MovraComboBoxOption<QString>>& option) {
        if (!self) {
            return;
        }
        // `species` refers into the cubit's state, so the choice is copied out of it before the
        // update replaces that state.
        const std::optional<AnimalSpecies>& species = self->m_cubit->state().species;
        const std::optional<Reference> chosen = species ? chosenReference(option, (*species).*references)
                                                        : std::nullopt;
        // Copied ahead of the update for the same reason as in the species handler.
        const auto onChanged = self->m_callbacks.*callback;
        (self->m_cubit->*update)(chosen);
        if (onChanged) {
            onChanged(chosen);
        }
    };
    return p;
}

MovraSimpleComboBoxParams<QString> AnimalSpeciesForm::breedParams() const
{
    const AnimalSpeciesFormState& s = m_cubit->state();
    MovraSimpleComboBoxParams<QString> p =
        speciesReferenceParams(L10n::current().create_animal_view_breed_field_label(), &AnimalSpecies::breedReferences,
                               s.breed, &AnimalSpeciesFormCubit::updateBreed, &Callbacks::onBreedChanged);
    // A breed the practice software named but the list does not know is shown as it was named.
    if (!s.breed && !m_isPopulation && s.pimsBreedName && !s.pimsBreedName->isEmpty()) {
        p.selectedOption = MovraComboBoxOption<QString>{*s.pimsBreedName, UniqueId::nilUuid()};
    }
    return p;
}

MovraSimpleComboBoxParams<QString> AnimalSpeciesForm::genderParams() const
{
    return speciesReferenceParams(L10n::current().create_animal_view_gender_field_label(),
                                  &AnimalSpecies::genderReferences, m_cubit->state().gender,
                                  &AnimalSpeciesFormCubit::updateGender, &Callbacks::onGenderChanged);
}

MovraFormFieldOptions AnimalSpeciesForm::foodAnimalOptions() const
{
    MovraFormFieldOption option;
    option.label = L10n::current().common_estimated_label();
    option.value = m_cubit->state().isFoodAnimal;
    // The handler is attached only while the chosen species allows a change; render() rebuilds the
    // options after each new species and so adds or drops it.
    if (isFoodAnimalChangeable()) {
        option.onChanged = OptionCallback([this](bool value) {
            // Read before the cubit changes, because render() replaces the options and with them
            // this handler and its captured `this`.
            const auto onFoodAnimalChanged = m_callbacks.onFoodAnimalChanged;
            m_cubit->updateIsFoodAnimal(value);
            if (onFoodAnimalChanged) {
                onFoodAnimalChanged(value);
            }
        });
    }
    return {option};
}

MovraFormFieldOptions AnimalSpeciesForm::estimatedOptions() const
{
    MovraFormFieldOption option;
    option.label = L10n::current().common_estimated_label();
    // isBirthdayKnown carries the estimate flag: toState() fills it from isBirthdayEstimated, and
    // true ticks the box.
    option.value = m_cubit->state().isBirthdayKnown;
    option.onChanged = OptionCallback([this](bool value) {
        const auto onEstimatedChanged = m_callbacks.onBirthdayEstimatedChanged;
        m_cubit->updateIsBirthdayKnown(value);
        if (onEstimatedChanged) {
            onEstimatedChanged(value);
        }
    });
    return {option};
}

std::optional<QString> AnimalSpeciesForm::birthdayHint() const
{
    // A text that is absent, empty or not yet a readable date gives no hint, so the age disappears
    // during typing and returns once the text parses.
    const auto& text = m_cubit->state().singleAnimalBirthday;
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    const auto day = IntlFormatter::parseDate(*text, DateTimeFormats::dateFormat());
    if (!day || !day->isValid()) {
        return std::nullopt;
    }
    return IntlFormatter::formatAge(QDateTime(*day, QTime(0, 0)), true);
}

// Writes the whole state to the fields without comparing it with the old one. After a species is
// chosen, this one pass fills and opens the breed box, drops the old breed and unticks the
// food-animal box.
void AnimalSpeciesForm::render()
{
    const AnimalSpeciesFormState& s = m_cubit->state();
    m_species->update(speciesParams());
    m_foodAnimal->setOptions(foodAnimalOptions());
    m_foodAnimal->setGroupEnabled(!m_isPopulation || s.species.has_value());
    m_breed->update(breedParams());
    m_breedType->setValue(breedTypeValue(s.breedType));
    if (!m_isPopulation) {
        m_birthday->setTextValue(s.singleAnimalBirthday);
        m_birthday->setHelperText(birthdayHint());
        m_estimated->setOptions(estimatedOptions());
        m_gender->update(genderParams());
    }
}

// Replaces the whole state, so input that is missing from `values` is lost. values.isPopulation is
// not read here, as the constructor has already fixed the set of fields.
void AnimalSpeciesForm::setValues(const AnimalSpeciesFormValues& values)
{
    m_cubit->restart(values.toState());
}

} // namespace movra
