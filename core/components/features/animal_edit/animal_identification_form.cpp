/*
 * Builds the forms for identification rows, for a single animal together with its coat type and
 * hair colour. An edit does not change a row widget's own data: it goes through a callback to the
 * form's cubit, and the new state comes back through the subscription to update the fields. The
 * cubit therefore holds the current values, while each form also remembers what its owner last
 * handed in, to tell new values from repeated ones. Changes are then reported to the owner through
 * callbacks.
 */
#include "core/components/features/animal_edit/animal_identification_form.h"

#include "core/components/forms/form_grid.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"

#include <QPointer>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr double kOverlayHeight = 300;

// Gives the host its layout and returns the host, so a caller can add to that layout in the same
// expression. It must run before any use of `layout()`.
QWidget* column(QWidget* host)
{
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    return host;
}

// The rows of either kind of patient, edited through its state holder.
template<class RowsCubit>
IdentificationFeatureInputList* featureListOf(RowsCubit* cubit)
{
    // The list gets the types and rows as they are now; later states reach it only through
    // `setData`. The callbacks work for both cubits because they share the row operations.
    IdentificationFeatureInputList::Callbacks list;
    list.onAdd = [cubit] { cubit->addIdentificationFeature(IdentificationFeature::empty()); };
    list.onUpdate = [cubit](const IdentificationFeature& f) { cubit->updateIdentificationFeature(f); };
    list.onDelete = [cubit](const IdentificationFeature& f) { cubit->deleteIdentificationFeature(f); };
    return new IdentificationFeatureInputList(cubit->state().identificationFeatureTypeList,
                                              cubit->state().identificationFeatures, list);
}

} // namespace

// --- One row --------------------------------------------------------------------------------

IdentificationFeatureInput::IdentificationFeatureInput(const IdentificationFeature& feature,
                                                       const QList<IdentificationFeatureType>& types,
                                                       std::function<void(const IdentificationFeature&)> onChanged,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_feature(feature)
    , m_types(types)
    , m_onChanged(std::move(onChanged))
{
    m_type = new MovraSimpleComboBox<QString>(typeParams());
    m_type->setObjectName(QStringLiteral("identificationFeatureTypeInput"));
    MovraTextFormFieldConfig config;
    config.label = L10n::current().identification_feature_list_add();
    config.value = feature.number;
    // Only a changed copy is sent out. `m_feature` keeps the old number until the new state
    // returns through `setFeature`, which is how that method recognises the change.
    config.onChanged = [this](const QString& text) {
        if (m_onChanged) {
            m_onChanged(m_feature.copyWith(std::nullopt, std::nullopt, text));
        }
    };
    m_number = followingTextField(std::move(config));
    m_number->setObjectName(QStringLiteral("identificationFeatureNumberInput"));
    column(this)->layout()->addWidget(formGrid({FormCell{m_type, 12, 6, 6}, FormCell{m_number, 12, 6, 6}}));
}

// Builds the whole configuration from `m_feature` and `m_types`, so it has to be built again
// whenever the feature changes.
MovraSimpleComboBoxParams<QString> IdentificationFeatureInput::typeParams() const
{
    MovraSimpleComboBoxParams<QString> p;
    p.label = L10n::current().identification_feature_type_dialog_title();
    for (const IdentificationFeatureType& type : m_types) {
        p.options.append({type.reference.name(), type.reference.id().value()});
    }
    // A type is selected only if the offered types contain it; with an empty list, as before a
    // population's types arrive, the field shows no choice. The label comes from the row's own
    // reference.
    for (const IdentificationFeatureType& type : m_types) {
        if (type.reference == m_feature.typeReference) {
            p.selectedOption =
                MovraComboBoxOption<QString>{m_feature.typeReference.name(), type.reference.id().value()};
            break;
        }
    }
    // The type becomes mandatory only with a number: an entirely empty row passes, while one with
    // the number "123" and no type does not.
    if (!m_feature.number.isEmpty()) {
        p.validator = MovraFormValidator::required(L10n::current().common_field_validation_error_message());
    }
    p.overlayHeight = kOverlayHeight;
    // The callback may outlive this row, since a change can lead to the rows being rebuilt, so it
    // checks a guarded pointer instead of relying on `this`.
    const QPointer<const IdentificationFeatureInput> self(this);
    p.onChanged = [self](const std::optional<MovraComboBoxOption<QString>>& option) {
        if (!self || !option || !self->m_onChanged) {
            return; // a cleared selection keeps the type
        }
        // The option carries only an id, so the full reference is looked up again. An id that is
        // not among the types changes nothing.
        for (const IdentificationFeatureType& type : self->m_types) {
            if (type.reference.id().value() == option->value) {
                self->m_onChanged(self->m_feature.copyWith(std::nullopt, type.reference));
                return;
            }
        }
    };
    return p;
}

void IdentificationFeatureInput::setFeature(const IdentificationFeature& feature)
{
    if (feature == m_feature) {
        return;
    }
    // The feature is stored first because `typeParams` reads it. The type field is renewed even
    // when only the number changed, since its validator depends on whether there is a number.
    m_feature = feature;
    m_type->update(typeParams());
    m_number->setTextValue(feature.number);
}

// --- The list -------------------------------------------------------------------------------

IdentificationFeatureInputList::IdentificationFeatureInputList(QList<IdentificationFeatureType> types,
                                                               QList<IdentificationFeature> rows, Callbacks callbacks,
                                                               QWidget* parent)
    : QWidget(parent)
    , m_types(std::move(types))
    , m_rows(std::move(rows))
    , m_callbacks(std::move(callbacks))
{
    column(this);
    rebuild();
}

QStringList IdentificationFeatureInputList::idsOf(const QList<IdentificationFeature>& rows)
{
    QStringList ids;
    for (const IdentificationFeature& row : rows) {
        ids.append(row.id);
    }
    return ids;
}

// Returns the inputs that still exist and are not hidden. Visibility is tested relative to this
// list, so the result does not depend on the window being shown.
QList<IdentificationFeatureInput*> IdentificationFeatureInputList::inputs() const
{
    QList<IdentificationFeatureInput*> result;
    for (const auto& input : m_inputs) {
        if (input && input->isVisibleTo(this)) {
            result.append(input);
        }
    }
    return result;
}

void IdentificationFeatureInputList::rebuild()
{
    // Old inputs are hidden before their pointers are dropped, because after `clear()` this class
    // can no longer reach them.
    for (auto& input : m_inputs) {
        if (input) {
            input->hide();
        }
    }
    m_inputs.clear();
    auto build = [this](QWidget* parent, int index) -> QWidget* {
        // `value` gives a default feature for an index past the end, which the temporarily raised
        // count below can ask for; `at` would not allow that.
        const IdentificationFeature feature = m_rows.value(index);
        auto* input = new IdentificationFeatureInput(feature, m_types, m_callbacks.onUpdate);
        m_inputs.append(input);
        std::function<void()> onDelete;
        // A single row gets no delete action. Going from one row to two changes the ids and so
        // rebuilds the list, which gives the first row its action too.
        if (m_rows.size() != 1 && m_callbacks.onDelete) {
            // The feature is a snapshot from the time of building. That is enough for deleting,
            // which compares only the id, even if the number has been edited since.
            onDelete = [onDelete = m_callbacks.onDelete, feature] { onDelete(feature); };
        }
        return new MovraInputHighlightListItem(std::nullopt, onDelete, L10n::current().tooltip_delete_identification(),
                                               input, parent);
    };
    if (!m_list) {
        m_list = new MovraInputHighlightList(static_cast<int>(m_rows.size()), build,
                                             L10n::current().identification_feature_list_add(), m_callbacks.onAdd,
                                             false, this);
        m_list->setObjectName(QStringLiteral("identificationFeatureList"));
        layout()->addWidget(m_list);
        return;
    }
    // The list renews its rows only when their number changes; force it for another set of rows.
    const int count = static_cast<int>(m_rows.size());
    // With two rows before and after, the count goes from 2 to 3 and back to 2; with a different
    // number of rows, the single call below is enough.
    if (m_list->itemCount() == count) {
        m_list->setItemCount(count + 1);
    }
    m_list->setItemCount(count);
}

void IdentificationFeatureInputList::setData(const QList<IdentificationFeatureType>& types,
                                             const QList<IdentificationFeature>& rows)
{
    // Compared before the members are overwritten. Typing a number keeps the ids, so the existing
    // field is updated in place and not replaced under the user's cursor; an added, removed or
    // reordered row changes the id sequence and forces a rebuild.
    const bool renew = types != m_types || idsOf(rows) != idsOf(m_rows);
    // Both members must be current before `rebuild`, which creates the inputs from them.
    m_types = types;
    m_rows = rows;
    if (renew) {
        rebuild();
        return;
    }
    for (int i = 0; i < m_inputs.size() && i < m_rows.size(); ++i) {
        if (m_inputs[i]) {
            m_inputs[i]->setFeature(m_rows[i]);
        }
    }
}

// --- Single animal --------------------------------------------------------------------------

AnimalIdentificationForm::AnimalIdentificationForm(Values values, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_values(std::move(values))
    , m_callbacks(std::move(callbacks))
    , m_cubit(
          new AnimalIdentificationCubit(m_values.animalCoatOfHairList, m_values.identificationFeatureTypeList, this))
{
    setObjectName(QStringLiteral("animalIdentificationForm"));
    // What the form takes over while it is created is not reported.
    m_cubit->setIdentificationFeatures(m_values.identificationFeatures);
    // Read from `m_values`, as the constructor's parameter has already been moved from.
    m_cubit->setAnimalCoatOfHair(m_values.coatOfHair);
    m_cubit->setHairColor(m_values.hairColor);

    const AnimalIdentificationState& s = m_cubit->state();
    m_features = featureListOf(m_cubit);

    m_coat = new MovraSimpleComboBox<QString>(coatParams());
    m_coat->setObjectName(QStringLiteral("animalCoatOfHairInput"));
    MovraTextFormFieldConfig config;
    config.label = L10n::current().create_animal_view_identification_color_label();
    config.value = s.hairColor.value_or(QString());
    config.onChanged = [this](const QString& text) { m_cubit->setHairColor(text); };
    m_color = followingTextField(std::move(config));
    m_color->setObjectName(QStringLiteral("animalHairColorInput"));

    column(this)->layout()->addWidget(m_features);
    layout()->addWidget(formGrid({FormCell{m_coat, 12, 6, 6}, FormCell{m_color, 12, 6, 6}}));

    // Subscribed only once all three fields exist, since `render` uses them without a null check.
    m_cubit->subscribe(this, [this](const AnimalIdentificationState& previous,
                                    const AnimalIdentificationState& current) { render(previous, current); });
}

AnimalIdentificationForm::~AnimalIdentificationForm()
{
    // The cubit is a child object and is deleted only by the base destructor, after this class's
    // members are gone. It is closed here while they still exist.
    m_cubit->close();
}

MovraSimpleComboBoxParams<QString> AnimalIdentificationForm::coatParams() const
{
    const AnimalIdentificationState& s = m_cubit->state();
    MovraSimpleComboBoxParams<QString> p;
    p.label = L10n::current().create_animal_view_identification_coat_of_hair_dialog_title();
    for (const AnimalCoatOfHairReference& coat : s.animalCoatOfHairList) {
        p.options.append({coat.name(), coat.id().value()});
    }
    // An empty UUID counts as no coat type. Unlike a row's feature type, a coat type missing from
    // the offered list is still shown as selected.
    if (s.animalCoatOfHair && !s.animalCoatOfHair->id().isEmptyUuid()) {
        p.selectedOption = MovraComboBoxOption<QString>{s.animalCoatOfHair->name(), s.animalCoatOfHair->id().value()};
    }
    p.overlayHeight = kOverlayHeight;
    const QPointer<const AnimalIdentificationForm> self(this);
    p.onChanged = [self](const std::optional<MovraComboBoxOption<QString>>& option) {
        if (!self) {
            return;
        }
        // Stays unset when the selection was cleared or its id is not in the list, and is passed
        // on in that form. Clearing therefore takes effect here, whereas a row keeps its type.
        std::optional<AnimalCoatOfHairReference> chosen;
        if (option) {
            for (const AnimalCoatOfHairReference& coat : self->m_cubit->state().animalCoatOfHairList) {
                if (coat.id().value() == option->value) {
                    chosen = coat;
                }
            }
        }
        self->m_cubit->setAnimalCoatOfHair(chosen);
    };
    return p;
}

// Updates just the fields whose part of the state changed, but calls all callbacks that are set. A
// change of hair colour thus also reports the unchanged rows and coat type, so an owner must
// accept repeated values.
void AnimalIdentificationForm::render(const AnimalIdentificationState& previous,
                                      const AnimalIdentificationState& current)
{
    if (previous.identificationFeatures != current.identificationFeatures ||
        previous.identificationFeatureTypeList != current.identificationFeatureTypeList) {
        m_features->setData(current.identificationFeatureTypeList, current.identificationFeatures);
    }
    if (previous.animalCoatOfHairList != current.animalCoatOfHairList ||
        previous.animalCoatOfHair != current.animalCoatOfHair) {
        m_coat->update(coatParams());
    }
    if (previous.hairColor != current.hairColor) {
        m_color->setTextValue(current.hairColor.value_or(QString()));
    }
    // A callback may destroy this form, so the guard is taken before the first one and checked
    // before `m_callbacks` is read again.
    const QPointer<AnimalIdentificationForm> self(this);
    if (m_callbacks.onFeaturesChanged) {
        m_callbacks.onFeaturesChanged(current.identificationFeatures);
    }
    if (self && m_callbacks.onCoatOfHairChanged) {
        m_callbacks.onCoatOfHairChanged(current.animalCoatOfHair);
    }
    if (self && m_callbacks.onHairColorChanged) {
        m_callbacks.onHairColorChanged(current.hairColor);
    }
}

void AnimalIdentificationForm::setValues(const Values& values)
{
    // New values are compared with those last handed in, not with the cubit's. If "brown" was
    // given, the user typed "black" and "brown" is given again, the edit stays.
    const Values old = m_values;
    // Replaced before the setters run, because each of them can call back into the owner; a nested
    // `setValues` then compares with the new values.
    m_values = values;
    if (values.animalCoatOfHairList != old.animalCoatOfHairList) {
        m_cubit->setAnimalCoatOfHairList(values.animalCoatOfHairList);
    }
    if (values.identificationFeatureTypeList != old.identificationFeatureTypeList) {
        m_cubit->setIdentificationFeatureTypeList(values.identificationFeatureTypeList);
    }
    // An empty list is remembered in `m_values`, but the cubit keeps its rows.
    if (values.identificationFeatures != old.identificationFeatures) {
        m_cubit->setIdentificationFeatures(values.identificationFeatures);
    }
    if (values.coatOfHair != old.coatOfHair) {
        m_cubit->setAnimalCoatOfHair(values.coatOfHair);
    }
    if (values.hairColor != old.hairColor) {
        m_cubit->setHairColor(values.hairColor);
    }
}

// --- Population -----------------------------------------------------------------------------

AnimalIdentificationPopulationForm::AnimalIdentificationPopulationForm(
    std::shared_ptr<const IdentificationFeatureTypeRepository> repository, QList<IdentificationFeature> features,
    std::function<void(const QList<IdentificationFeature>&)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_given(std::move(features))
    , m_cubit(new AnimalIdentificationPopulationCubit(std::move(repository), this))
{
    setObjectName(QStringLiteral("animalIdentificationPopulationForm"));
    // At this point the cubit has one empty row and no types, so that is what the list first
    // shows.
    m_features = featureListOf(m_cubit);
    column(this)->layout()->addWidget(m_features);
    m_cubit->subscribe(this,
                       [this, onChanged = std::move(onChanged)](const AnimalIdentificationPopulationState& previous,
                                                                const AnimalIdentificationPopulationState& current) {
                           // Passed on without a comparison, as `setData` itself decides between a
                           // rebuild and an update in place. The arrival of types leads to a
                           // rebuild.
                           m_features->setData(current.identificationFeatureTypeList, current.identificationFeatures);
                           // Only changed rows go up: reporting the arrival of the types would hand the dialog this
                           // form's first empty row and so drop the population's features before they are taken over.
                           if (onChanged && previous.identificationFeatures != current.identificationFeatures) {
                               onChanged(current.identificationFeatures);
                           }
                       });
    // Loading starts after the subscription, through which its results reach the list. The rows
    // are asked for when the read has ended, so a list set in the meantime is the one used. If the
    // form is gone by then, the empty list changes nothing.
    const QPointer<AnimalIdentificationPopulationForm> self(this);
    m_cubit->initialize([self] { return self ? self->m_given : QList<IdentificationFeature>(); });
}

AnimalIdentificationPopulationForm::~AnimalIdentificationPopulationForm()
{
    // A read of the types may still be pending here, so the cubit is closed before the form's
    // members go.
    m_cubit->close();
}

void AnimalIdentificationPopulationForm::setIdentificationFeatures(const QList<IdentificationFeature>& features)
{
    // `m_given` is the owner's last list and does not follow the user's edits, so handing in the
    // same list again leaves those edits alone.
    if (features == m_given) {
        return;
    }
    // Stored as well as passed on, because a read still under way takes its rows from `m_given` at
    // the end.
    m_given = features;
    m_cubit->setIdentificationFeatures(features);
}

} // namespace movra
