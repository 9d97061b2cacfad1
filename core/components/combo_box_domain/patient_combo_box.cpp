/*
 * Joins a combo box of customers and their animals with a cubit that holds the selected patient
 * and the loading flag. The list itself comes from PatientComboBoxUseCase. A choice made in the
 * combo box goes to the caller's onChanged, while creations and change events go through the
 * cubit, whose new state onState copies into the combo box. The two creation flows wait for the
 * caller's dialogs and then let the cubit load what was created.
 */
#include "core/components/combo_box_domain/patient_combo_box.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/person_display/person_display.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

PatientComboBox::PatientComboBox(PatientComboBoxParams params, QWidget* parent)
    : QWidget(parent)
    , m_params(std::move(params))
{
    m_cubit = new GetNewPatientCubit(m_params.owners, m_params.patients, this);
    ProviderScope::of(this)->provide<GetNewPatientCubit>(m_cubit);
    // Set before comboParams runs, because the combo box takes its first selection from the
    // cubit's state.
    m_cubit->setSelectedPatient(m_params.initialSelection);
    m_useCase = std::make_shared<PatientComboBoxUseCase>(m_params.owners, m_params.search, m_params.patients);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_combo = new Inner(comboParams(m_cubit->state()));
    l->addWidget(new BlocFailureListener<GetNewPatientCubit>(m_combo, this));
    // Subscribed only once m_combo exists, since onState reads and updates its params.
    m_cubit->subscribe(this, [this](const auto& previous, const auto& current) { onState(previous, current); });
    // Every followed event is passed on; the cubit itself decides whether it concerns the held
    // patient.
    followChangeEvents(m_params.changeStream, this,
                       [this](const ChangeEvent& event) { m_cubit->onChangeEvent(event); });
}

PatientComboBox::~PatientComboBox()
{
    // The cubit is a child object and is deleted only later, by the base class destructor. Closing
    // it here happens while the members that onState uses still exist.
    m_cubit->close();
}

PatientComboBox::Inner::Params PatientComboBox::comboParams(const GetNewPatientState& state)
{
    Inner::Params p;
    p.label = L10n::current().medical_case_combo_box_mobile_dialog_title();
    p.useCase = m_useCase;
    p.selectedOption = state.selectedPatient;
    p.onChanged = [this](const std::optional<PatientComboBoxSelectedOption>& selection) {
        if (!m_params.onChanged) {
            return;
        }
        // Builds the option anew from patient and owner, so its label is the patient's name, and a
        // selection without a parent becomes one with a null owner.
        m_params.onChanged(selection ? std::optional(patientComboBoxSelectedOption(selection->value,
                                                                                   selection->parent.value_or(nullptr)))
                                     : std::nullopt);
    };
    p.validator = m_params.validator;
    // Locked while a patient is loading, so that no choice can be made that the finished load
    // would replace.
    p.isEnabled = m_params.isEnabled && !state.isLoading;
    p.parentBuilder = [](const PatientComboBoxGroup& group, QWidget* parent) -> QWidget* {
        // Both levels need a check: the group may have no parent, and the parent it has may be a
        // null pointer. Either way there is no header widget.
        return group.parent && *group.parent ? new PatientOwnerDetails(*group.parent, std::nullopt, parent) : nullptr;
    };
    p.itemBuilder = [](const PatientComboBoxOption& option, bool, bool, QWidget* parent) -> QWidget* {
        return new PatientDetails(option.value, std::nullopt, parent);
    };
    p.selectedOptionBuilder = [](const PatientComboBoxSelectedOption& selection, QWidget* parent) -> QWidget* {
        return new PatientOwnerAndPatientItem(selection.parent.value_or(nullptr), selection.value, std::nullopt, 0,
                                              parent);
    };
    // The actions hold a guarded pointer, which turns null when this element is destroyed, so a
    // late call does nothing.
    const QPointer<PatientComboBox> self(this);
    p.optionAction =
        MovraComboBoxOptionAction<PatientOwnerPtr>(L10n::current().medical_case_combo_box_add_patient_button(),
                                                   [self](const std::optional<PatientOwnerPtr>& owner) {
                                                       if (self && owner && *owner) {
                                                           // Nobody awaits the returned task, so the flow
                                                           // itself has to check after its dialog whether this
                                                           // element still exists.
                                                           self->addAnimalFor((*owner)->id());
                                                       }
                                                   });
    p.footerAction = MovraComboBoxFooterAction(L10n::current().medical_case_combo_box_add_owner_patient_button(),
                                               ActionCallback([self] {
                                                   if (self) {
                                                       self->addOwnerAndAnimal();
                                                   }
                                               }));
    p.alert = m_params.alert;
    p.hasStickyHeaders = true;
    p.indentOptions = true;
    p.searchDelay = m_params.searchDelay;
    return p;
}

void PatientComboBox::onState(const GetNewPatientState& previous, const GetNewPatientState& current)
{
    // Keep the callbacks and actions of the first build: they reach this element through `this`.
    Inner::Params next = m_combo->params();
    // Only these two fields follow the cubit's state. The caller's flag is combined in again, so a
    // field the caller disabled stays disabled after a load ends.
    next.selectedOption = current.selectedPatient;
    next.isEnabled = m_params.isEnabled && !current.isLoading;
    m_combo->update(next);
    // A patient read after a creation or a change is reported once.
    if (previous.isLoading && !current.isLoading && previous.selectedPatient != current.selectedPatient &&
        m_params.onChanged) {
        // Reached only on the step from loading to not loading. A reload that brings back an equal
        // patient is therefore not reported.
        m_params.onChanged(current.selectedPatient);
    }
}

QCoro::Task<> PatientComboBox::addAnimalFor(PatientOwnerId owner)
{
    if (!m_params.addAnimal) {
        co_return;
    }
    const QPointer<PatientComboBox> self(this);
    const QList<TypedAnimalId> created = co_await m_params.addAnimal(std::move(owner));
    // The element may have been closed while the dialog was open; m_cubit belongs to it and must
    // not be touched then.
    if (!self) {
        co_return;
    }
    // Chosen outside the co_await: GCC 12 evaluates both arms of a conditional inside one.
    std::optional<TypedAnimalId> newest;
    // Of several created animals the last is selected: a list of A and B selects B. An empty list
    // leaves no id, and loadPatient then clears the selection.
    if (!created.isEmpty()) {
        newest = created.last();
    }
    co_await m_cubit->loadPatient(newest);
}

QCoro::Task<> PatientComboBox::addOwnerAndAnimal()
{
    if (!m_params.addOwner) {
        co_return;
    }
    const QPointer<PatientComboBox> self(this);
    const std::optional<PatientOwnerId> owner = co_await m_params.addOwner();
    // If no customer was created, the flow ends here and the selection stays as it was.
    if (!self || !owner) {
        co_return;
    }
    co_await addAnimalFor(*owner);
}

} // namespace movra
