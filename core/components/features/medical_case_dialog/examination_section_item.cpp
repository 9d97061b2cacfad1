/*
 * Shows the case details as a form of three fields and keeps it in step with an
 * ExaminationSectionCubit it owns. Field callbacks write to the cubit, and its emissions return
 * through onState(), which reports them to the dialog and then either rebuilds the content or
 * updates single fields. m_shownPatient and m_shownVeterinarian remember what the fields display,
 * so a value the user just picked isn't pushed back into its field. The cubit's loading starts
 * only after the first build.
 */
#include "core/components/features/medical_case_dialog/examination_section_item.h"

#include "core/design/alerts/movra_alert.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/safe_post_frame_callback.h"
#include "core/components/combo_box_domain/patient_combo_box.h"
#include "core/components/combo_box_domain/responsible_user_combo_box.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/forms/form_grid.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/validation/movra_form_validator.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

// A pair without an animal counts as no selection, whether or not it has an owner.
std::optional<PatientComboBoxSelectedOption> selectedOption(const std::optional<PatientAndOwner>& value)
{
    if (!value || !value->patient) {
        return std::nullopt;
    }
    return patientComboBoxSelectedOption(value->patient, value->patientOwner);
}

} // namespace

ExaminationSectionItem::ExaminationSectionItem(ExaminationSectionItemParams params,
                                               MedicalCaseDialogDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_params(std::move(params))
    , m_dependencies(std::move(dependencies))
{
    setObjectName(QStringLiteral("examinationSection"));
    m_cubit = new ExaminationSectionCubit(m_params.medicalCaseId, m_dependencies.medicalCaseUseCase(),
                                          m_dependencies.patientOwners, m_dependencies.patients,
                                          m_params.preselectedPatient, this);
    ProviderScope::of(this)->provide<ExaminationSectionCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);

    // Subscribed before init() is scheduled, so the emission that ends the loading display isn't
    // missed.
    m_cubit->subscribe(this, [this](const ExaminationSectionState& previous, const ExaminationSectionState& current) {
        onState(previous, current);
    });
    rebuild(m_cubit->state());
    // Started after the current build, and only while the section is still there.
    const QPointer<ExaminationSectionCubit> holder(m_cubit);
    // Restore state and id are copied into the callback, and isInitialized keeps a section that
    // has already been started from loading twice. The returned task is dropped: a QCoro task
    // starts at once and runs on without being awaited.
    safePostFrameCallback(this, [holder, restore = m_params.restoreFrom, id = m_params.medicalCaseId] {
        if (holder && !holder->isClosed() && !holder->state().isInitialized) {
            holder->init(restore, id);
        }
    });
}

ExaminationSectionItem::~ExaminationSectionItem()
{
    // As a child object the cubit is deleted only in the base destructor, after this class's
    // members are gone, so it is closed while they still exist.
    m_cubit->close();
}

void ExaminationSectionItem::closeSection()
{
    // The destructor closes the cubit again, so close() has to bear a second call.
    m_cubit->close();
}

void ExaminationSectionItem::onState(const ExaminationSectionState& previous, const ExaminationSectionState& current)
{
    if (m_params.onChanged) {
        m_params.onChanged(current);
    }
    if (!sameFailure(previous.failure, current.failure)) {
        showFailure(current.failure);
    }
    // Only a switch between loading and form replaces the widgets. When a case read ends,
    // isLoading goes from true to false and the form is built with the values read; typing leaves
    // both flags alone and ends in updateValues(), so the field being typed in survives.
    if (previous.isInitialized != current.isInitialized || previous.isLoading != current.isLoading) {
        rebuild(current);
    } else {
        updateValues(current);
    }
}

void ExaminationSectionItem::showFailure(const FailurePtr& failure)
{
    // Shown above the fields: the dialog's own error box already reports its failed reads, and a
    // second box on top of it would only repeat them.
    if (m_failure) {
        // deleteLater() waits for the event loop, so the old alert is hidden now to keep it from
        // showing beside its successor.
        m_failure->hide();
        m_failure->deleteLater();
        m_failure = nullptr;
    }
    if (!failure) {
        return;
    }
    MovraAlertOptions options;
    const QString title = L10n::message(failure->titleCode());
    const QString text = L10n::message(failure->errorCode());
    // A code without a message of its own falls back to the general title or text, so the alert is
    // never built from an empty lookup.
    options.title = title.isEmpty() ? L10n::message(Failure::defaultTitleCode()) : title;
    options.text = text.isEmpty() ? L10n::message(Failure::defaultErrorCode()) : text;
    options.style = AlertStyle::error;
    m_failure = new MovraAlert(options);
    m_failure->setObjectName(QStringLiteral("examinationSectionFailure"));
    // The alert goes into the outer layout above m_content, so rebuild() doesn't remove it when it
    // clears the content.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_failure);
}

void ExaminationSectionItem::rebuild(const ExaminationSectionState& state)
{
    QLayout* layout = m_content->layout();
    // takeAt() hands over the layout item but not its widget, so the item is deleted here and the
    // widget separately.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old widgets live on until the event loop deletes them, so the pointers are cleared by
    // hand. While m_form is null, updateValues() does nothing.
    m_form = nullptr;
    m_patient = nullptr;
    m_reason = nullptr;
    m_responsible = nullptr;
    if (!state.isInitialized || state.isLoading) {
        auto* loading = new MovraProgressIndicator(false, std::nullopt, L10n::current().common_loading_label());
        loading->setObjectName(QStringLiteral("examinationSectionLoading"));
        layout->addWidget(loading);
        return;
    }
    buildForm(state);
}

void ExaminationSectionItem::buildForm(const ExaminationSectionState& state)
{
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("examinationSectionForm"));
    // Each build makes a new form widget, so the section's key is attached anew; validation
    // through the key then reaches the fields on screen.
    state.formKey.attach(m_form);
    auto* formLayout = new QVBoxLayout(m_form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    const QString required = L10n::current().common_field_validation_error_message();
    // The callbacks below hold guarded pointers and do nothing once the section or its cubit is
    // gone.
    const QPointer<ExaminationSectionCubit> holder(m_cubit);
    const QPointer<ExaminationSectionItem> self(this);

    PatientComboBoxParams patient;
    patient.initialSelection = selectedOption(state.patientAndOwner);
    // A preselected patient locks the field even where the parameters allow editing.
    patient.isEnabled = m_params.isPatientEditable && !state.preselectedPatient;
    patient.validator = MovraFormValidator::required(required);
    patient.owners = m_dependencies.patientOwners;
    patient.search = m_dependencies.search;
    patient.patients = m_dependencies.patients;
    patient.addOwner = m_params.addOwner;
    patient.addAnimal = m_params.addAnimal;
    patient.changeStream = dynamic_cast<ChangeStreamBloc*>(m_dependencies.changeStream.data());
    patient.onChanged = [self, holder](const std::optional<PatientComboBoxSelectedOption>& option) {
        if (!self || !holder) {
            return;
        }
        std::optional<PatientAndOwner> value;
        if (option && option->value) {
            // An option without a parent gives a pair with a null owner; the animal alone makes it
            // a selection.
            value = PatientAndOwner{option->value, option->parent.value_or(nullptr)};
        }
        // Set before the cubit is told: its emission comes back through updateValues(), which
        // would otherwise see a difference and set the selection again.
        self->m_shownPatient = value;
        holder->setPatientAndOwner(value);
    };
    m_shownPatient = state.patientAndOwner;
    m_patient = new PatientComboBox(std::move(patient));
    m_patient->setObjectName(QStringLiteral("examinationPatient"));

    MovraTextFormFieldConfig reason;
    reason.label = L10n::current().medical_case_details_examination_section_reason_label();
    reason.keyboardType = MovraKeyboardType::text;
    reason.maxLines = 1;
    reason.value = state.reason;
    reason.isEnabled = m_params.isReasonEditable;
    reason.validator = MovraFormValidator::required(required);
    reason.onChanged = [holder](const QString& text) {
        if (holder) {
            holder->setReason(text);
        }
    };
    // The frame takes up each typed text at once, so the form validates what is on screen.
    m_reason = followingTextField(std::move(reason));
    m_reason->setObjectName(QStringLiteral("examinationReason"));

    m_shownVeterinarian = state.veterinarian;
    m_responsible = new ResponsibleUserComboBox(responsibleParams(state));
    m_responsible->setObjectName(QStringLiteral("examinationResponsible"));

    formLayout->addWidget(
        formGrid({FormCell{m_patient, 12, 6, 4}, FormCell{m_reason, 12, 6, 4}, FormCell{m_responsible, 12, 6, 4}}));
    m_content->layout()->addWidget(m_form);
}

// Used for the first build and for later updates, so both give the field the same callbacks,
// validator and editing rule.
ResponsibleUserComboBoxParams ExaminationSectionItem::responsibleParams(const ExaminationSectionState& state)
{
    const QPointer<ExaminationSectionCubit> holder(m_cubit);
    const QPointer<ExaminationSectionItem> self(this);
    ResponsibleUserComboBoxParams responsible;
    responsible.label = L10n::current().medical_case_edit_view_examination_section_veterinarian_label();
    responsible.users = m_params.users;
    responsible.selectedUser = state.veterinarian;
    responsible.isEnabled = m_params.isResponsibleEditable;
    // No one, or the blank placeholder, is no responsible person.
    responsible.validator = MovraFormValidator(ValidatorList{std::make_shared<ResponsibleUserValidator>(
        [holder]() -> HumanUserPtr { return holder ? holder->state().veterinarian : nullptr; },
        L10n::current().common_field_validation_error_message())});
    responsible.onChanged = [self, holder](const HumanUserPtr& user) {
        if (!self || !holder) {
            return;
        }
        // Noted ahead of the cubit call for the same reason as the patient, here to avoid a
        // needless update() of the combo box.
        self->m_shownVeterinarian = user;
        holder->setVeterinarian(user);
    };
    return responsible;
}

void ExaminationSectionItem::updateValues(const ExaminationSectionState& state)
{
    // While loading is shown there are no fields to update; the next rebuild() takes its values
    // from the state.
    if (!m_form) {
        return;
    }
    // Only what changed from outside the fields is pushed back into them, so typing keeps its caret.
    if (m_patient && state.patientAndOwner != m_shownPatient) {
        m_shownPatient = state.patientAndOwner;
        m_patient->cubit().setSelectedPatient(selectedOption(state.patientAndOwner));
    }
    // No reason compares as an empty text, so an empty field is left alone. After typing "Cough"
    // state and field agree and nothing is written; if the state then becomes "Fever" from
    // elsewhere, the field's text is replaced.
    if (m_reason && m_reason->textField() && state.reason.value_or(QString()) != m_reason->textField()->text()) {
        m_reason->setTextValue(state.reason);
    }
    // Compared with sameUser(), so another object for an equal user doesn't refresh the combo box.
    if (m_responsible && !sameUser(state.veterinarian, m_shownVeterinarian)) {
        m_shownVeterinarian = state.veterinarian;
        m_responsible->update(responsibleParams(state));
    }
}

} // namespace movra
