/*
 * Builds the form of the reference-lab order dialog and keeps it in step with the cubit. The
 * constructor lays out the fixed top part, while buildOrderPart() fills a container below it
 * according to the chosen lab and buildBreed() fills a smaller one according to the chosen
 * species. Edits go from a field's callback to a cubit setter, and the resulting state comes back
 * through update(), which writes or rebuilds only what differs. A non-null m_orderFields marks
 * that the order fields exist, and update() tests it before touching them.
 */
#include "core/components/features/lab_orders/external_lab_profile_edit_form.h"

#include "core/common/wall_clock.h"
#include "core/components/combo_box_domain/responsible_user_combo_box.h"
#include "core/components/combo_box_domain/test_guide_combo_box.h"
#include "core/components/features/lab_orders/lab_order_dialog_parts.h"
#include "core/components/features/lab_orders/lab_profile_edit_cubit.h"
#include "core/components/forms/form_grid.h"
#include "core/components/person_display/person_display.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/layout/bare_column.h"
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

constexpr int kLaboratoryWidth = 300;

// Empties a layout so it can be refilled at once. Deletion is deferred because this can run inside
// a callback of a widget being removed, for example when choosing a breed replaces the breed box.
// Hiding comes first, since the widget would otherwise stay visible until the event loop deletes
// it. Deleting the layout item does not delete its widget, so both are handled.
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

// Combines three checks: the text has to match the date format, must not be empty and has to pass
// the past-date rule. Parsing and the past-date rule share one format, so they read the text the
// same way.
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

// Gives an empty time and a malformed one separate messages. A bad time has to be caught here,
// because the cubit's newTreatment() returns nothing when the sampling moment does not parse.
MovraFormValidator sampleTimeValidator()
{
    return MovraFormValidator(
        ValidatorList{std::make_shared<RequiredValidator>(requiredText()),
                      std::make_shared<TimeValidator>(
                          L10n::current().external_lab_profile_edit_view_form_sample_extraction_time_invalid_format(),
                          ValidationState::error)});
}

// Used only for labs with pre-printed barcodes; for other labs the field is not created, so its
// required rule cannot block saving.
MovraFormValidator barcodeValidator()
{
    return MovraFormValidator(ValidatorList{
        std::make_shared<RequiredValidator>(requiredText()),
        std::make_shared<PrePrintedBarcodeValidator>(
            L10n::current().lab_profile_edit_dialog_sample_barcode_validator_error_message(), ValidationState::error)});
}

// Shared setup for the single-line fields except the date. The parent may be null for fields that
// are placed into the grid afterwards.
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

// Writes only when the text differs. If the user types "Bl", the callback stores "Bl" in the cubit
// and update() comes back with the same text, so the field being typed in is left alone. No value
// and an empty text count as equal, and a null field is skipped, which covers labs without a
// barcode field.
void syncText(MovraTextFormField* field, const std::optional<QString>& value)
{
    if (field && field->textField()->text() != value.value_or(QString())) {
        field->setTextValue(value);
    }
}

// Used by both the constructor and update(), so the box gets the same setup each time. A user list
// that is not loaded counts as empty.
ResponsibleUserComboBoxParams responsibleParams(const ExternalLabProfileEditFormState& state, bool readOnly,
                                                QPointer<ExternalLabProfileEditFormCubit> holder)
{
    ResponsibleUserComboBoxParams params = lab_order_parts::orderedByParams(
        state.users.value_or(QList<MovraUserHumanPtr>{}), state.orderedByUser, std::move(holder));
    params.isEnabled = !readOnly;
    return params;
}

} // namespace

// --- reference lab account ----------------------------------------------------------------------

ReferenceLabDetails::ReferenceLabDetails(const ReferenceLabClient& client, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("referenceLabDetails"));
    const QString name = client.referenceLab.name;
    // The first two words supply the initials. "Nord  Labor Mitte" gives "Nord" and "Labor", as
    // the doubled space yields no empty word; for a single word, value(1) returns an empty string
    // instead of failing.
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
    // The callbacks below hold this guarded pointer instead of the m_cubit reference, so one that
    // fires after the cubit is gone does nothing.
    const QPointer<ExternalLabProfileEditFormCubit> holder(&cubit);
    QVBoxLayout* column = bareColumn(this, 8);

    // Passes true instead of depending on readOnly, so the reason can still be changed for an
    // existing order.
    m_reason = textField(
        texts.lab_profile_edit_dialog_description_label(), state.reason, required(), true,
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

    // A list that was not loaded and an empty one are treated alike: an error alert appears and
    // the box below is disabled. update() does not refresh the alert or the options, so the
    // accounts have to be in the state before the form is created.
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
        lab.selectedOption = MovraComboBoxOption<ReferenceLabClient>{
            state.selectedReferenceLabClient->referenceLab.name, *state.selectedReferenceLabClient};
    }
    lab.validator = required();
    lab.isEnabled = !readOnly && !clients.isEmpty();
    lab.itemBuilder = [](const MovraComboBoxOption<ReferenceLabClient>& option, bool, bool,
                         QWidget* parent) -> QWidget* { return new ReferenceLabDetails(option.value, parent); };
    lab.selectedOptionBuilder = [](const MovraComboBoxSelectedOption<MovraComboBoxNoParent, ReferenceLabClient>& option,
                                   QWidget* parent) -> QWidget* {
        return new ReferenceLabDetails(option.value, parent);
    };
    // Clearing the box stores no lab. Either way the new state comes back through update(), which
    // then rebuilds the order part.
    lab.onChanged = [holder](const std::optional<MovraComboBoxOption<ReferenceLabClient>>& option) {
        if (holder) {
            holder->setSelectedReferenceLabClient(option ? std::optional<ReferenceLabClient>(option->value)
                                                         : std::nullopt);
        }
    };
    auto* labBox = new MovraSimpleComboBox<ReferenceLabClient>(std::move(lab), this);
    labBox->setObjectName(QStringLiteral("externalLabLaboratory"));
    limitWidthAboveSmall(labBox, kLaboratoryWidth);
    column->addWidget(labBox);

    // Separate container for everything that depends on the chosen lab, so it can be emptied and
    // refilled without touching the fields above. The stretch after it keeps the form at the top
    // when there is spare height.
    m_orderPart = new QWidget(this);
    m_orderPart->setObjectName(QStringLiteral("externalLabOrderPart"));
    bareColumn(m_orderPart);
    column->addWidget(m_orderPart);
    column->addStretch();
    // Comes after the container has its layout, because buildOrderPart() uses that layout without
    // checking it.
    buildOrderPart(state);
}

// Starts over each time, with three outcomes: no lab leaves the container empty, a lab whose
// account is not active shows only an alert, and an active one gets the full set of fields filled
// from the state.
void ExternalLabProfileEditForm::buildOrderPart(const ExternalLabProfileEditFormState& state)
{
    auto* layout = static_cast<QVBoxLayout*>(m_orderPart->layout());
    clear(layout);
    // Reset before the early returns. The old fields are only scheduled for deletion, and this
    // null keeps update() away from them when no new ones are built.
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

    // Reset separately because not every lab gets this field; syncText() skips it while it is
    // null.
    m_barcode = nullptr;
    if (state.selectedReferenceLabClient->referenceLab.hasPrePrintedBarcode()) {
        m_barcode = textField(
            texts.lab_profile_edit_dialog_sample_barcode_label(), state.prePrintedBarcode, barcodeValidator(), enabled,
            [holder](const QString& text) {
                if (holder) {
                    holder->setPrePrintedBarcode(text);
                }
            },
            QStringLiteral("externalLabBarcode"), nullptr);
        cells << FormCell{m_barcode, 12, 12, 12};
    }

    // The display formatter uses the same format as sampleDateValidator(), so a date written into
    // the field is in the form the validator accepts.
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
    m_time = textField(
        texts.external_lab_profile_edit_view_form_sample_extraction_time(), state.sampleExtractionTime,
        sampleTimeValidator(), enabled,
        [holder](const QString& text) {
            if (holder) {
                holder->setSampleExtractionTime(text);
            }
        },
        QStringLiteral("externalLabSampleTime"), nullptr);
    // update() does not write this value back; the box takes it from the state when the order part
    // is built and reports later changes itself.
    MovraFormFieldOption emergencyOption;
    emergencyOption.label = texts.common_estimated_label();
    emergencyOption.value = state.isEmergency;
    emergencyOption.onChanged = OptionCallback([holder](bool value) {
        if (holder) {
            holder->setIsEmergency(value);
        }
    });
    auto* emergency = new MovraCheckboxFormField(
        {emergencyOption}, texts.external_lab_profile_edit_view_form_checkbox_emergency_label(), enabled);
    emergency->setObjectName(QStringLiteral("externalLabEmergency"));
    cells << FormCell{m_date, 12, 4, 4} << FormCell{m_time, 12, 4, 4} << FormCell{emergency, 12, 4, 4};

    auto* species = new MovraSimpleComboBox<ReferenceLabSpecies>(speciesParams(state));
    species->setObjectName(QStringLiteral("externalLabSpecies"));
    // Keeps a fixed place in the grid for the breed box, so buildBreed() can replace the box
    // without rebuilding the other fields.
    m_breedHolder = new QWidget;
    bareColumn(m_breedHolder);
    cells << FormCell{species, 12, 6, 6} << FormCell{m_breedHolder, 12, 6, 6};

    // Option values travel as QVariant, so the enum goes in as an int here and is cast back in
    // onRecipient.
    MovraFormFieldOption practice;
    practice.label = texts.external_lab_profile_edit_view_form_radio_button_invoice_recipient_practice();
    practice.value = static_cast<int>(InvoiceRecipientType::practice);
    MovraFormFieldOption owner;
    owner.label = texts.medical_case_combo_box_add_owner_patient_button();
    owner.value = static_cast<int>(InvoiceRecipientType::owner);
    std::function<void(const QVariant&)> onRecipient;
    // In read-only mode the callback stays empty, and the whole field is disabled as well after it
    // is created.
    if (enabled) {
        onRecipient = [holder](const QVariant& value) {
            // An invalid QVariant would convert to 0 and silently pick whichever recipient has
            // that value, so it is ignored.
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

    // The recipient is handed over along with the tests, so update() must pass these parameters
    // again when either of them changes. Any field added here belongs there as well.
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
    // Set only after the field pointers have their new values, so a non-null m_orderFields means
    // that m_date, m_time and m_notes belong to the current fields.
    m_orderFields = fields;
    // Fills the breed container created above; the species comes from the same state, so both
    // boxes start out matching.
    buildBreed(state);
}

// Describes the species box from the state. A species list that is not loaded gives an empty box,
// and as a choice is required, the form then stays invalid.
MovraSimpleComboBoxParams<ReferenceLabSpecies> ExternalLabProfileEditForm::speciesParams(
    const ExternalLabProfileEditFormState& state)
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
        // The species is stored first and the breed cleared after it, because a breed chosen for
        // the old species need not exist in the new one's list. Both calls can lead to a rebuild
        // of the breed box; the last state has no breed.
        holder->setSelectedReferenceLapSpecie(option ? std::optional<ReferenceLabSpecies>(option->value)
                                                     : std::nullopt);
        holder->setSelectedReferenceLabBreed(std::nullopt);
    };
    return params;
}

// Replaces the breed box with one listing the breeds of the selected species. This can be called
// from the old box's own callback, which is why clear() must not delete that box immediately.
void ExternalLabProfileEditForm::buildBreed(const ExternalLabProfileEditFormState& state)
{
    if (!m_breedHolder) {
        return;
    }
    auto* layout = static_cast<QVBoxLayout*>(m_breedHolder->layout());
    clear(layout);
    const QPointer<ExternalLabProfileEditFormCubit> holder(&m_cubit);
    // The breeds come with the species itself, so nothing is loaded here. No species gives an
    // empty list.
    const QList<ReferenceLabBreed> breeds = state.selectedReferenceLabSpecie ? state.selectedReferenceLabSpecie->breeds
                                                                             : QList<ReferenceLabBreed>{};
    MovraSimpleComboBoxParams<ReferenceLabBreed> params;
    params.label = L10n::current().external_lab_profile_breed();
    for (const ReferenceLabBreed& breed : breeds) {
        params.options.append({breed.id.translation(), breed});
    }
    if (state.selectedReferenceLabBreed) {
        params.selectedOption = MovraComboBoxOption<ReferenceLabBreed>{
            state.selectedReferenceLabBreed->id.translation(), *state.selectedReferenceLabBreed};
    }
    // Disabled when there is nothing to choose, for example before a species is selected. Unlike
    // the species box it gets no validator, so an order can be saved without a breed.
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

// Goes from the part that is always there to the parts that depend on the lab. The reason and the
// responsible user are synced first, because the returns further down skip everything after them.
void ExternalLabProfileEditForm::update(const ExternalLabProfileEditFormState& previous,
                                        const ExternalLabProfileEditFormState& current)
{
    const QPointer<ExternalLabProfileEditFormCubit> holder(&m_cubit);
    syncText(m_reason, current.reason);
    // Refreshed only when the user list or the chosen person changes, so edits in other fields
    // leave the box alone.
    if (m_responsible &&
        (previous.users != current.users || !sameHuman(previous.orderedByUser, current.orderedByUser))) {
        m_responsible->update(responsibleParams(current, m_readOnly, holder));
    }
    // Another lab can bring or remove the barcode field or the whole order part, so all of it is
    // rebuilt. The new fields already show the current state, so nothing is left to sync.
    if (previous.selectedReferenceLabClient != current.selectedReferenceLabClient) {
        buildOrderPart(current);
        return;
    }
    // No lab is chosen or its account is not active, so there are no order fields to write to.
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
    // The recipient counts too: switching from practice to owner updates the box even though the
    // chosen tests stay the same.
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
        // Hands over a complete set of parameters, including services and callback, instead of
        // only the changed values; the box itself is kept.
        m_testGuides->update(std::move(guides));
    }
}

} // namespace movra
