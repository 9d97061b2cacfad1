#include "core/components/features/lab_orders/external_lab_profile_edit_dialog.h"

#include "core/common/clock.h"
#include "core/components/bloc/bloc_failure_listener.h"
#include "core/components/bloc/provider_scope.h"
#include "core/components/combo_box_domain/responsible_user_combo_box.h"
#include "core/components/combo_box_domain/test_guide_combo_box.h"
#include "core/components/features/lab_orders/external_lab_next_steps_dialog.h"
#include "core/components/features/lab_orders/lab_profile_edit_cubit.h"
#include "core/components/forms/form_grid.h"
#include "core/components/person_display/person_display.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/validation/movra_form_validator.h"
#include "core/design/validation/validators.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

QVBoxLayout* bareColumn(QWidget* widget, int spacing = 0)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QString requiredText()
{
    return L10n::current().common_field_validation_error_message();
}

MovraFormValidator required()
{
    return MovraFormValidator::required(requiredText());
}

MovraAlert* errorAlert(const QString& text, const QString& name, QWidget* parent)
{
    MovraAlertOptions options;
    options.text = text;
    options.style = AlertStyle::error;
    options.size = AlertSize::small;
    auto* alert = new MovraAlert(std::move(options), parent);
    alert->setObjectName(name);
    return alert;
}

MovraFormValidator sampleDateValidator()
{
    const DateTimeFormat format = DateTimeFormats::dateFormat();
    ValidatorList further;
    further.append(std::make_shared<RequiredValidator>(requiredText()));
    further.append(std::make_shared<PastDateValidator>(format, std::make_shared<SystemClock>(),
                                                       L10n::current().common_past_date_field_error_message(),
                                                       ValidationState::error));
    return MovraFormValidator::date(format, DateValidator::defaultMessage(format), further);
}

MovraFormValidator sampleTimeValidator()
{
    return MovraFormValidator(ValidatorList{
        std::make_shared<RequiredValidator>(requiredText()),
        std::make_shared<TimeValidator>(
            L10n::current().external_lab_profile_edit_view_form_sample_extraction_time_invalid_format(),
            ValidationState::error)});
}

MovraFormValidator barcodeValidator()
{
    return MovraFormValidator(ValidatorList{
        std::make_shared<RequiredValidator>(requiredText()),
        std::make_shared<PrePrintedBarcodeValidator>(
            L10n::current().lab_profile_edit_dialog_sample_barcode_validator_error_message(), ValidationState::error)});
}

MovraTextFormField* textField(const QString& label, const std::optional<QString>& value,
                              std::optional<MovraFormValidator> validator, bool enabled,
                              std::function<void(const QString&)> onChanged, const QString& name, QWidget* parent)
{
    MovraTextFormFieldConfig config;
    config.label = label;
    config.value = value;
    config.validator = std::move(validator);
    config.isEnabled = enabled;
    config.onChanged = std::move(onChanged);
    auto* field = new MovraTextFormField(std::move(config), parent);
    field->setObjectName(name);
    return field;
}

void syncText(MovraTextFormField* field, const std::optional<QString>& value)
{
    if (field && field->textField()->text() != value.value_or(QString())) {
        field->setTextValue(value);
    }
}

ResponsibleUserComboBoxParams responsibleParams(const ExternalLabProfileEditFormState& state, bool readOnly,
                                                QPointer<ExternalLabProfileEditFormCubit> holder)
{
    ResponsibleUserComboBoxParams params;
    params.label = L10n::current().medical_case_edit_view_examination_section_veterinarian_label();
    params.users = state.users.value_or(QList<MovraUserHumanPtr>{});
    params.selectedUser = state.orderedByUser;
    params.isEnabled = !readOnly;
    params.validator = MovraFormValidator(ValidatorList{std::make_shared<ResponsibleUserValidator>(
        [holder]() -> HumanUserPtr { return holder ? holder->state().orderedByUser : nullptr; }, requiredText())});
    params.onChanged = [holder](const HumanUserPtr& user) {
        if (holder) {
            holder->setOrderedByUser(user);
        }
    };
    return params;
}

} // namespace

// --- reference lab account ----------------------------------------------------------------------

ReferenceLabDetails::ReferenceLabDetails(const ReferenceLabClient& client, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("referenceLabDetails"));
    const QString name = client.referenceLab.name;
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    MovraAvatarBarOptions options;
    options.title = name;
    options.avatar = MovraCircularAvatar::initials(words.value(0), words.value(1));
    options.subtitle = client.referenceLabClientNumber.value();
    auto* layout = bareColumn(this);
    layout->addWidget(new MovraAvatarBar(std::move(options), this));
}

// --- form ---------------------------------------------------------------------------------------

ExternalLabProfileEditForm::ExternalLabProfileEditForm(ExternalLabProfileEditFormCubit& cubit, bool readOnly,
                                                       ExternalLabTestGuideServices services, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_readOnly(readOnly)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("externalLabProfileEditForm"));
    const L10nInternal& texts = L10n::current();
    const ExternalLabProfileEditFormState& state = cubit.state();
    const QPointer<ExternalLabProfileEditFormCubit> holder(&cubit);
    QVBoxLayout* column = bareColumn(this, 8);

    m_reason = textField(texts.lab_profile_edit_dialog_description_label(), state.reason, required(), true,
                         [holder](const QString& text) {
                             if (holder) {
                                 holder->setReason(text);
                             }
                         },
                         QStringLiteral("externalLabReason"), this);
    column->addWidget(m_reason);

    m_responsible = new ResponsibleUserComboBox(responsibleParams(state, readOnly, holder), this);
    m_responsible->setObjectName(QStringLiteral("externalLabResponsible"));
    column->addWidget(m_responsible);

    const QList<ReferenceLabClient> clients = state.referenceLabClients.value_or(QList<ReferenceLabClient>{});
    if (clients.isEmpty()) {
        column->addWidget(errorAlert(texts.lab_profile_edit_dialog_no_reference_lab(),
                                     QStringLiteral("externalLabNoReferenceLab"), this));
    }

    MovraSimpleComboBoxParams<ReferenceLabClient> lab;
    lab.label = texts.external_lab_profile_edit_view_form_external_lab();
    for (const ReferenceLabClient& client : clients) {
        lab.options.append({client.referenceLab.name, client});
    }
    if (state.selectedReferenceLabClient) {
        lab.selectedOption =
            MovraComboBoxOption<ReferenceLabClient>{state.selectedReferenceLabClient->referenceLab.name,
                                                    *state.selectedReferenceLabClient};
    }
    lab.validator = required();
    lab.isEnabled = !readOnly && !clients.isEmpty();
    lab.itemBuilder = [](const MovraComboBoxOption<ReferenceLabClient>& option, bool, bool, QWidget* parent) -> QWidget* {
        return new ReferenceLabDetails(option.value, parent);
    };
    lab.selectedOptionBuilder = [](const MovraComboBoxSelectedOption<MovraComboBoxNoParent, ReferenceLabClient>& option,
                                   QWidget* parent) -> QWidget* { return new ReferenceLabDetails(option.value, parent); };
    lab.onChanged = [holder](const std::optional<MovraComboBoxOption<ReferenceLabClient>>& option) {
        if (holder) {
            holder->setSelectedReferenceLabClient(option ? std::optional<ReferenceLabClient>(option->value)
                                                         : std::nullopt);
        }
    };
    auto* labBox = new MovraSimpleComboBox<ReferenceLabClient>(std::move(lab), this);
    labBox->setObjectName(QStringLiteral("externalLabLaboratory"));
    labBox->setFixedWidth(300);
    column->addWidget(labBox, 0, Qt::AlignLeft);

    m_orderPart = new QWidget(this);
    m_orderPart->setObjectName(QStringLiteral("externalLabOrderPart"));
    bareColumn(m_orderPart);
    column->addWidget(m_orderPart);
    column->addStretch();
    buildOrderPart(state);
}

void ExternalLabProfileEditForm::buildOrderPart(const ExternalLabProfileEditFormState& state)
{
    auto* layout = static_cast<QVBoxLayout*>(m_orderPart->layout());
    clear(layout);
    m_orderFields = nullptr;
    if (!state.selectedReferenceLabClient) {
        return;
    }
    const L10nInternal& texts = L10n::current();
    if (!state.hasActiveLabSelected()) {
        layout->addWidget(errorAlert(texts.lab_profile_edit_dialog_inactive_reference_lab(),
                                     QStringLiteral("externalLabInactiveReferenceLab"), m_orderPart));
        return;
    }
    const bool enabled = !m_readOnly;
    const QPointer<ExternalLabProfileEditFormCubit> holder(&m_cubit);
    auto* fields = new QWidget(m_orderPart);
    fields->setObjectName(QStringLiteral("externalLabOrderFields"));
    QList<FormCell> cells;

    m_barcode = nullptr;
    if (state.selectedReferenceLabClient->referenceLab.hasPrePrintedBarcode()) {
        m_barcode = textField(texts.lab_profile_edit_dialog_sample_barcode_label(), state.prePrintedBarcode,
                              barcodeValidator(), enabled,
                              [holder](const QString& text) {
                                  if (holder) {
                                      holder->setPrePrintedBarcode(text);
                                  }
                              },
                              QStringLiteral("externalLabBarcode"), nullptr);
        cells << FormCell{m_barcode, 12, 12, 12};
    }

    const DateTimeFormat dateFormat = DateTimeFormats::dateFormat();
    m_date = MovraTextFormField::date(
        state.sampleExtractionDate, texts.external_lab_profile_edit_view_form_sample_extraction_date(),
        [holder](const QString& text) {
            if (holder) {
                holder->setSampleExtractionDate(text);
            }
        },
        dateDisplayFormatter(dateFormat), sampleDateValidator(), std::nullopt, enabled);
    m_date->setObjectName(QStringLiteral("externalLabSampleDate"));
    m_time = textField(texts.external_lab_profile_edit_view_form_sample_extraction_time(), state.sampleExtractionTime,
                       sampleTimeValidator(), enabled,
                       [holder](const QString& text) {
                           if (holder) {
                               holder->setSampleExtractionTime(text);
                           }
                       },
                       QStringLiteral("externalLabSampleTime"), nullptr);
    MovraFormFieldOption emergencyOption;
    emergencyOption.label = texts.common_estimated_label();
    emergencyOption.value = state.isEmergency;
    emergencyOption.onChanged = OptionCallback([holder](bool value) {
        if (holder) {
            holder->setIsEmergency(value);
        }
    });
    auto* emergency = new MovraCheckboxFormField({emergencyOption},
                                                 texts.external_lab_profile_edit_view_form_checkbox_emergency_label(),
                                                 enabled);
    emergency->setObjectName(QStringLiteral("externalLabEmergency"));
    cells << FormCell{m_date, 12, 4, 4} << FormCell{m_time, 12, 4, 4} << FormCell{emergency, 12, 4, 4};

    auto* species = new MovraSimpleComboBox<ReferenceLabSpecies>(speciesParams(state));
    species->setObjectName(QStringLiteral("externalLabSpecies"));
    m_breedHolder = new QWidget;
    bareColumn(m_breedHolder);
    cells << FormCell{species, 12, 6, 6} << FormCell{m_breedHolder, 12, 6, 6};

    MovraFormFieldOption practice;
    practice.label = texts.external_lab_profile_edit_view_form_radio_button_invoice_recipient_practice();
    practice.value = static_cast<int>(InvoiceRecipientType::practice);
    MovraFormFieldOption owner;
    owner.label = texts.medical_case_combo_box_add_owner_patient_button();
    owner.value = static_cast<int>(InvoiceRecipientType::owner);
    std::function<void(const QVariant&)> onRecipient;
    if (enabled) {
        onRecipient = [holder](const QVariant& value) {
            if (holder && value.isValid()) {
                holder->setInvoiceRecipient(static_cast<InvoiceRecipientType>(value.toInt()));
            }
        };
    }
    auto* recipient = new MovraRadioButtonFormField({practice, owner}, onRecipient,
                                                    texts.external_lab_profile_edit_view_form_invoice_recipient(), {},
                                                    static_cast<int>(state.invoiceRecipient));
    recipient->setObjectName(QStringLiteral("externalLabInvoiceRecipient"));
    recipient->setEnabled(enabled);
    cells << FormCell{recipient, 12, 12, 12};

    TestGuideComboBoxParams guides;
    guides.selectedOptions = state.selectedTestGuides;
    guides.isEnabled = enabled;
    guides.invoiceRecipient = state.invoiceRecipient;
    guides.search = m_services.search;
    guides.testGuides = m_services.testGuides;
    guides.onInfo = m_services.onInfo;
    guides.searchDelay = m_services.searchDelay;
    guides.onChanged = [holder](const QList<TestGuideComboBoxSelectedOption>& list) {
        if (holder) {
            holder->setSelectedTestGuides(list);
        }
    };
    m_testGuides = new TestGuideComboBox(std::move(guides));
    m_testGuides->setObjectName(QStringLiteral("externalLabTestGuides"));
    cells << FormCell{m_testGuides, 12, 12, 12};

    m_notes = MovraTextFormField::multiline(
        displaySizeOf(this), state.notes, texts.external_lab_profile_edit_view_form_order_related_notes(),
        [holder](const QString& text) {
            if (holder) {
                holder->setNotes(text);
            }
        },
        enabled);
    m_notes->setObjectName(QStringLiteral("externalLabNotes"));
    cells << FormCell{m_notes, 12, 12, 12};

    QVBoxLayout* fieldsLayout = bareColumn(fields);
    fieldsLayout->addWidget(formGrid(cells, fields));
    layout->addWidget(fields);
    m_orderFields = fields;
    buildBreed(state);
}

MovraSimpleComboBoxParams<ReferenceLabSpecies>
ExternalLabProfileEditForm::speciesParams(const ExternalLabProfileEditFormState& state)
{
    const QPointer<ExternalLabProfileEditFormCubit> holder(&m_cubit);
    MovraSimpleComboBoxParams<ReferenceLabSpecies> params;
    params.label = L10n::current().external_lab_profile_species();
    for (const ReferenceLabSpecies& species : state.referenceLabSpecies.value_or(QList<ReferenceLabSpecies>{})) {
        params.options.append({species.id.translation(), species});
    }
    if (state.selectedReferenceLabSpecie) {
        params.selectedOption = MovraComboBoxOption<ReferenceLabSpecies>{
            state.selectedReferenceLabSpecie->id.translation(), *state.selectedReferenceLabSpecie};
    }
    params.validator = required();
    params.isEnabled = !m_readOnly;
    params.onChanged = [holder](const std::optional<MovraComboBoxOption<ReferenceLabSpecies>>& option) {
        if (!holder) {
            return;
        }
        holder->setSelectedReferenceLapSpecie(option ? std::optional<ReferenceLabSpecies>(option->value)
                                                     : std::nullopt);
        holder->setSelectedReferenceLabBreed(std::nullopt);
    };
    return params;
}

void ExternalLabProfileEditForm::buildBreed(const ExternalLabProfileEditFormState& state)
{
    if (!m_breedHolder) {
        return;
    }
    auto* layout = static_cast<QVBoxLayout*>(m_breedHolder->layout());
    clear(layout);
    const QPointer<ExternalLabProfileEditFormCubit> holder(&m_cubit);
    const QList<ReferenceLabBreed> breeds =
        state.selectedReferenceLabSpecie ? state.selectedReferenceLabSpecie->breeds : QList<ReferenceLabBreed>{};
    MovraSimpleComboBoxParams<ReferenceLabBreed> params;
    params.label = L10n::current().external_lab_profile_breed();
    for (const ReferenceLabBreed& breed : breeds) {
        params.options.append({breed.id.translation(), breed});
    }
    if (state.selectedReferenceLabBreed) {
        params.selectedOption = MovraComboBoxOption<ReferenceLabBreed>{state.selectedReferenceLabBreed->id.translation(),
                                                                       *state.selectedReferenceLabBreed};
    }
    params.isEnabled = !m_readOnly && !breeds.isEmpty();
    params.onChanged = [holder](const std::optional<MovraComboBoxOption<ReferenceLabBreed>>& option) {
        if (holder) {
            holder->setSelectedReferenceLabBreed(option ? std::optional<ReferenceLabBreed>(option->value)
                                                        : std::nullopt);
        }
    };
    auto* breed = new MovraSimpleComboBox<ReferenceLabBreed>(std::move(params), m_breedHolder);
    breed->setObjectName(QStringLiteral("externalLabBreed"));
    layout->addWidget(breed);
    m_breed = breed;
}

void ExternalLabProfileEditForm::update(const ExternalLabProfileEditFormState& previous,
                                        const ExternalLabProfileEditFormState& current)
{
    const QPointer<ExternalLabProfileEditFormCubit> holder(&m_cubit);
    syncText(m_reason, current.reason);
    if (m_responsible && (previous.users != current.users || !sameHuman(previous.orderedByUser, current.orderedByUser))) {
        m_responsible->update(responsibleParams(current, m_readOnly, holder));
    }
    if (previous.selectedReferenceLabClient != current.selectedReferenceLabClient) {
        buildOrderPart(current);
        return;
    }
    if (!m_orderFields) {
        return;
    }
    syncText(m_barcode, current.prePrintedBarcode);
    syncText(m_date, current.sampleExtractionDate);
    syncText(m_time, current.sampleExtractionTime);
    syncText(m_notes, current.notes);
    // A new species clears the breed: the breed box starts over so it shows that too.
    if (previous.selectedReferenceLabBreed != current.selectedReferenceLabBreed ||
        previous.selectedReferenceLabSpecie != current.selectedReferenceLabSpecie) {
        buildBreed(current);
    }
    if (m_testGuides && (previous.selectedTestGuides != current.selectedTestGuides ||
                         previous.invoiceRecipient != current.invoiceRecipient)) {
        TestGuideComboBoxParams guides;
        guides.selectedOptions = current.selectedTestGuides;
        guides.isEnabled = !m_readOnly;
        guides.invoiceRecipient = current.invoiceRecipient;
        guides.search = m_services.search;
        guides.testGuides = m_services.testGuides;
        guides.onInfo = m_services.onInfo;
        guides.searchDelay = m_services.searchDelay;
        guides.onChanged = [holder](const QList<TestGuideComboBoxSelectedOption>& list) {
            if (holder) {
                holder->setSelectedTestGuides(list);
            }
        };
        m_testGuides->update(std::move(guides));
    }
}

// --- view ---------------------------------------------------------------------------------------

ExternalLabProfileEditView::ExternalLabProfileEditView(ExternalLabProfileEditFormCubit& cubit, bool isCreateMode,
                                                       ExternalLabTestGuideServices services, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_isCreateMode(isCreateMode)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("externalLabProfileEditView"));
    QVBoxLayout* layout = bareColumn(this);
    m_content = new QWidget;
    bareColumn(m_content);
    const QPointer<ExternalLabProfileEditView> self(this);
    layout->addWidget(new BlocFailureListener<ExternalLabProfileEditFormCubit>(
        m_content, this, [self](const ExternalLabProfileEditFormState& state) {
            // Without case, people or users there is no form to return to: leave.
            if (self && !self->m_dialog && !state.isLoading) {
                self->pop();
            }
        }));
    onState(cubit.state(), cubit.state());
    cubit.subscribe(this, [this](const ExternalLabProfileEditFormState& previous,
                                 const ExternalLabProfileEditFormState& current) { onState(previous, current); });
}

void ExternalLabProfileEditView::onState(const ExternalLabProfileEditFormState& previous,
                                         const ExternalLabProfileEditFormState& current)
{
    if (current.isComplete) {
        if (!previous.isComplete || !m_current) {
            ExternalLabProfileEditDialogResult result;
            result.hasSelectedTestGuides = !current.selectedTestGuides.isEmpty();
            result.treatmentId = current.treatmentId;
            result.showNextSteps = m_isCreateMode && result.hasSelectedTestGuides;
            pop(QVariant::fromValue(result));
        }
        return;
    }
    const bool showsDialog = current.patient && current.patientOwner && current.users && !current.isLoading;
    if (!showsDialog && previous.isLoading && !current.isLoading && !current.failure) {
        // Loading ended without what the form needs and its failure was already shown.
        pop();
        return;
    }
    if (!showsDialog) {
        if (m_dialog || !m_current) {
            showLoading();
        }
        return;
    }
    if (!m_dialog) {
        showDialog(current);
        return;
    }
    if (previous.hasActiveLabSelected() != current.hasActiveLabSelected()) {
        applyActions(current);
    }
    if (m_form) {
        m_form->update(previous, current);
    }
}

void ExternalLabProfileEditView::showLoading()
{
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    auto* overlay = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), m_content);
    overlay->setObjectName(QStringLiteral("externalLabLoading"));
    m_content->layout()->addWidget(overlay);
    m_current = overlay;
    m_dialog = nullptr;
    m_form = nullptr;
}

void ExternalLabProfileEditView::showDialog(const ExternalLabProfileEditFormState& state)
{
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    const L10nInternal& texts = L10n::current();
    const QPointer<ExternalLabProfileEditFormCubit> holder(&m_cubit);

    m_form = new ExternalLabProfileEditForm(m_cubit, !m_isCreateMode, m_services);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(m_form);

    MovraSimpleDialogOptions options;
    options.title = m_isCreateMode ? texts.external_lab_profile_edit_view_title()
                                   : texts.external_lab_profile_edit_view_title_edit();
    options.header = new PatientOwnerAndPatientItem(state.patientOwner, state.patient);
    options.content = area;
    options.contentStyle = MovraDialogContentStyle::expanded;
    options.hasDataChanged = [holder] { return holder && holder->hasDataChanged(); };
    auto* dialog = new MovraSimpleDialog(std::move(options), m_content);
    dialog->setObjectName(QStringLiteral("externalLabProfileEditDialog"));
    m_content->layout()->addWidget(dialog);
    m_current = dialog;
    m_dialog = dialog;
    applyActions(state);
}

void ExternalLabProfileEditView::applyActions(const ExternalLabProfileEditFormState& state)
{
    if (!m_dialog) {
        return;
    }
    const L10nInternal& texts = L10n::current();
    const QPointer<ExternalLabProfileEditView> self(this);
    const bool active = state.hasActiveLabSelected();
    MovraBottomButtonBarAction primary(m_isCreateMode ? texts.external_pms_primary_button_label()
                                                      : texts.internal_lab_profile_edit_view_primary_action_edit(),
                                       active ? ActionCallback([self] {
                                           if (self) {
                                               self->save();
                                           }
                                       })
                                              : ActionCallback());
    std::optional<MovraBottomButtonBarAction> secondary;
    if (m_isCreateMode && !active) {
        // Nothing can be ordered: leaving asks nothing.
        secondary = MovraBottomButtonBarAction(texts.lab_device_delete_dialog_abort_button(), [self] {
            if (self) {
                self->pop();
            }
        });
    }
    m_dialog->setActions(std::move(primary), std::move(secondary));
}

void ExternalLabProfileEditView::save()
{
    if (!m_dialog || !validateForm(m_dialog)) {
        return;
    }
    m_cubit.createOrUpdateLabOrder();
}

void ExternalLabProfileEditView::pop(const QVariant& result)
{
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop(result);
    }
}

// --- page and route -----------------------------------------------------------------------------

ExternalLabProfileEditPage::ExternalLabProfileEditPage(MedicalCaseId medicalCaseId,
                                                       std::optional<MedicalTreatmentId> treatmentId,
                                                       ExternalLabProfileEditDependencies dependencies, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("externalLabProfileEditPage"));
    ExternalLabProfileEditFormCubit::Dependencies& r = dependencies.repositories;
    if (!r.medicalCare) {
        r.medicalCare = borrowProvided<MedicalCareRepository>(parent);
    }
    if (!r.users) {
        r.users = borrowProvided<MovraUserRepository>(parent);
    }
    if (!r.externalLabData) {
        r.externalLabData = borrowProvided<ExternalLabDataRepository>(parent);
    }
    if (!r.referenceLabs) {
        r.referenceLabs = borrowProvided<ReferenceLabRepository>(parent);
    }
    if (!r.medicalCases) {
        r.medicalCases = MedicalCaseUseCase::of(parent);
    }
    if (!r.medicalTreatments) {
        r.medicalTreatments = MedicalTreatmentUseCase::of(parent);
    }
    ExternalLabTestGuideServices& guides = dependencies.testGuides;
    if (!guides.search) {
        guides.search = borrowProvided<ElasticSearchRepository>(parent);
    }
    if (!guides.testGuides) {
        guides.testGuides = borrowProvided<TestGuideRepository>(parent);
    }
    const bool isCreateMode = !treatmentId.has_value();
    m_cubit = new ExternalLabProfileEditFormCubit(std::move(dependencies.repositories), std::move(medicalCaseId),
                                                  std::move(dependencies.now), this);
    ProviderScope::of(this)->provide<ExternalLabProfileEditFormCubit>(m_cubit);
    QVBoxLayout* layout = bareColumn(this);
    m_view = new ExternalLabProfileEditView(*m_cubit, isCreateMode, std::move(dependencies.testGuides), this);
    layout->addWidget(m_view);
    m_cubit->init(std::move(treatmentId));
}

ExternalLabProfileEditPage::~ExternalLabProfileEditPage()
{
    m_cubit->close();
}

ExternalLabProfileEditDialog::Query ExternalLabProfileEditDialog::query(const MedicalCaseId& medicalCaseId,
                                                                        const std::optional<MedicalTreatmentId>& treatmentId)
{
    Query items{{QStringLiteral("medicalCaseIdQueryParam"), medicalCaseId.value()}};
    if (treatmentId) {
        items.append({QStringLiteral("treatmentIdQueryParam"), treatmentId->value()});
    }
    return items;
}

QCoro::Task<std::optional<ExternalLabProfileEditDialogResult>>
ExternalLabProfileEditDialog::push(Presenter presenter, QPointer<QObject> caller, MedicalCaseId medicalCaseId,
                                   std::optional<MedicalTreatmentId> treatmentId)
{
    if (!presenter) {
        co_return std::nullopt;
    }
    const Query items = query(medicalCaseId, treatmentId);
    QPointer<DialogRoute> route = presenter(QString::fromLatin1(kRouteName), items);
    QCoro::Task<std::optional<ExternalLabProfileEditDialogResult>> closed =
        dialogResult<ExternalLabProfileEditDialogResult>(route);
    std::optional<ExternalLabProfileEditDialogResult> result = co_await std::move(closed);
    if (result && result->treatmentId && result->showNextSteps && caller) {
        QCoro::Task<> nextSteps = ExternalLabNextStepsDialog::push(presenter, *result->treatmentId);
        co_await std::move(nextSteps);
    }
    co_return result;
}

QCoro::Task<std::optional<ExternalLabProfileEditDialogResult>>
ExternalLabProfileEditDialog::open(RoutePusher pusher, QPointer<QObject> caller, MedicalCaseId medicalCaseId,
                                   std::optional<MedicalTreatmentId> treatmentId)
{
    if (!pusher) {
        co_return std::nullopt;
    }
    const QString name = QString::fromLatin1(kRouteName);
    const Query items = query(medicalCaseId, treatmentId);
    QCoro::Task<QVariant> pushed = pusher(name, items);
    const QVariant value = co_await std::move(pushed);
    if (!value.isValid() || !value.canConvert<ExternalLabProfileEditDialogResult>()) {
        co_return std::nullopt;
    }
    const ExternalLabProfileEditDialogResult result = value.value<ExternalLabProfileEditDialogResult>();
    if (result.treatmentId && result.showNextSteps && caller) {
        QCoro::Task<> nextSteps = ExternalLabNextStepsDialog::open(pusher, *result.treatmentId);
        co_await std::move(nextSteps);
    }
    co_return result;
}

QWidget* ExternalLabProfileEditDialog::build(QWidget* parent, MedicalCaseId medicalCaseId,
                                             std::optional<MedicalTreatmentId> treatmentId,
                                             std::function<void(const TestGuideId&)> onTestGuideInfo)
{
    ExternalLabProfileEditDependencies dependencies;
    dependencies.testGuides.onInfo = std::move(onTestGuideInfo);
    return new ExternalLabProfileEditPage(std::move(medicalCaseId), std::move(treatmentId), std::move(dependencies),
                                          parent);
}

} // namespace movra
