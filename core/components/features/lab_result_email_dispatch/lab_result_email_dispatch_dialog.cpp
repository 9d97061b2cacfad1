/*
 * Shows the lab-result e-mail form and passes the user's input to the dialog's state holder. The
 * page builds that holder, places the view over it, follows changes to the customer and starts the
 * load; the view rebuilds the form when the customer changes. The list keeps one row widget per
 * recipient, matched by local identifier. Each row has a small state holder of its own: an edit
 * goes from the field to that holder, on to the dialog's state, and back through sync() to the
 * rows, where adopt() stops it if nothing differs.
 */
#include "core/components/features/lab_result_email_dispatch/lab_result_email_dispatch_dialog.h"

#include "core/components/routes/route_arguments.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/design/alerts/movra_snackbar.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/features/lab_result_email_dispatch/lab_result_email_dispatch_cubit.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/grid/grid.h"
#include "core/design/icons/icon_font.h"
#include "core/design/icons/movra_icon.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/validation/movra_form_validator.h"
#include "core/repositories/documents/domain/lab_documents.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kAttachmentGlyph = 0xE059;
constexpr int kGap = 16;

// Trimming matters when one of the names is empty: the joining space would otherwise remain at the
// start or the end. No user gives an empty label.
QString userLabel(const MovraUserHumanPtr& user)
{
    if (!user) {
        return QString();
    }
    return (user->humanUserData().firstName + QLatin1Char(' ') + user->humanUserData().lastName).trimmed();
}

} // namespace

// The row starts from a copy of the dialog's row and then reports its own edits back. The local
// identifier and the presence of a delete button are fixed here for the widget's lifetime, so
// sync() makes a new widget when either has to change.
EmailInputView::EmailInputView(LabResultEmailDispatchDialogCubit& dialog, const EMailInputState& row, bool deletable,
                               OpenCustomerDialog openCustomerDialog, QWidget* parent)
    : QWidget(parent)
    , m_dialog(dialog)
    , m_row(new EMailInputCubit(row, this))
    , m_localId(row.email.localId)
    , m_openCustomerDialog(std::move(openCustomerDialog))
{
    setObjectName(QStringLiteral("emailInputView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    QList<MovraComboBoxOption<EmailInputType>> kinds;
    for (EmailInputType type : {EmailInputType::patientOwner, EmailInputType::anotherRecipient}) {
        kinds.append({emailInputTypeLabel(type), type});
    }
    MovraSimpleComboBoxParams<EmailInputType> kindParams;
    kindParams.label = L10n::current().lab_result_email_dispatch_view_email_input_combobox_mobile_dialog_title();
    kindParams.options = kinds;
    kindParams.selectedOption =
        MovraComboBoxOption<EmailInputType>{emailInputTypeLabel(row.emailInputType), row.emailInputType};
    kindParams.overlayHeight = 300;
    // The callbacks below can outlive the widget, which sync() may remove at any state change. The
    // QPointer turns null when the widget is destroyed, so a late callback does nothing.
    QPointer<EmailInputView> self(this);
    kindParams.onChanged = [self](const std::optional<MovraComboBoxOption<EmailInputType>>& option) {
        if (self) {
            // A cleared selection falls back to the customer's stored addresses, so the row always
            // has a kind.
            self->m_row->updateEmailInputType(option ? option->value : EmailInputType::patientOwner);
        }
    };
    auto* kind = new MovraSimpleComboBox<EmailInputType>(kindParams, this);
    kind->setObjectName(QStringLiteral("recipientKind"));

    auto* addressHost = new QWidget(this);
    // A slot of its own lets rebuildAddress() swap the address field without touching the grid
    // around it.
    m_addressSlot = new QVBoxLayout(addressHost);
    m_addressSlot->setContentsMargins(0, 0, 0, 0);
    // Kind and address share a line from medium displays on; on a small one each takes the line.
    layout->addWidget(
        new GridContainer(new GridWrap({new GridItem(12, 4, 4, kind), new GridItem(12, 8, 8, addressHost)}), {}, this),
        1);

    m_mark = new MovraIcon(glyphs::error, IconColor::textPrimary, IconSize::m, this);
    m_mark->setObjectName(QStringLiteral("recipientRefusedMark"));
    m_mark->setVisible(false);
    layout->addWidget(m_mark);

    // The caller passes true only when there is more than one row, so the last recipient cannot be
    // removed.
    if (deletable) {
        auto* remove =
            new MovraButton(ButtonType::tertiary,
                            MovraButtonOptions{}
                                .withIcon(glyphs::remove)
                                .withTooltip(L10n::current().lab_result_email_dispatch_view_email_input_tooltip())
                                .withOnPressed([self] {
                                    if (self) {
                                        // The position is looked up when the button is pressed,
                                        // because deleting an earlier row shifts this one. If the
                                        // row is already gone, the result is -1 and the deletion
                                        // is ignored.
                                        self->m_dialog.deleteEMailField(self->index());
                                    }
                                }),
                            this);
        remove->setObjectName(QStringLiteral("recipientDelete"));
        layout->addWidget(remove);
    }

    // The slot and the mark must exist before these two calls. The first address field is built
    // here directly, since the listener below reacts to later changes only.
    rebuildAddress();
    showDelivery(row.delivery);
    listenTo<EMailInputState>(
        *m_row, this,
        [this](const EMailInputState& previous, const EMailInputState& current) {
            // The dialog's state gets the edit first. The address field is rebuilt only for a new
            // kind, which needs a different widget; doing it for each typed character would
            // replace the field under the user's cursor.
            m_dialog.updateEmailField(current, index());
            if (previous.emailInputType != current.emailInputType) {
                rebuildAddress();
            }
        },
        [](const EMailInputState& previous, const EMailInputState& current) {
            // Delivery is left out on purpose of the comparison: it belongs to the dialog's state
            // and reaches the mark through showDelivery().
            return previous.emailInputType != current.emailInputType || !(previous.email == current.email);
        });
}

// Searches the dialog's current rows on every call instead of storing a position, which would go
// stale as rows come and go. The -1 for a missing row is accepted by the dialog's methods that
// take an index.
int EmailInputView::index() const
{
    const QList<EMailInputState>& rows = m_dialog.state().eMailInputStates;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].email.localId == m_localId) {
            return i;
        }
    }
    return -1;
}

// Pending and accepted rows look the same; the mark shows only where the user has to act before
// sending again.
void EmailInputView::showDelivery(RecipientDelivery delivery)
{
    m_mark->setVisible(delivery == RecipientDelivery::failed || delivery == RecipientDelivery::invalid);
}

// Takes over a row that was changed from outside, such as by a customer refresh. When the change
// began in this row, both sides already agree and the early return leaves the field, its focus and
// its cursor alone.
void EmailInputView::adopt(const EMailInputState& row)
{
    const EMailInputState& own = m_row->state();
    if (own.emailInputType == row.emailInputType && own.email == row.email) {
        return;
    }
    // Worked out before the holder takes the new row, since afterwards both kinds are the same. If
    // the kind did change, the listener set up in the constructor rebuilds the field, so the call
    // below covers only a changed address.
    const bool kindChanged = own.emailInputType != row.emailInputType;
    m_row->adopt(row);
    if (!kindChanged) {
        rebuildAddress();
    }
}

// Replaces the address field with the widget that fits the row's kind: free text for another
// recipient, a list of the customer's addresses otherwise. The new widget starts from the row's
// own holder, so that holder must be up to date before the call.
void EmailInputView::rebuildAddress()
{
    if (m_address) {
        m_addressSlot->removeWidget(m_address);
        // Deleted later, once control is back in the event loop, so that a callback of the old
        // field that is still running can finish.
        m_address->deleteLater();
        m_address = nullptr;
    }
    const EMailInputState& row = m_row->state();
    QPointer<EmailInputView> self(this);
    if (row.emailInputType == EmailInputType::anotherRecipient) {
        MovraTextFormFieldConfig config;
        config.label = L10n::current().external_lab_send_lab_results_dialog_combobox_label();
        config.keyboardType = MovraKeyboardType::text;
        config.value = row.email.address;
        // The required check's validators are handed to the mail check, so an empty field and a
        // malformed address are both refused, each with its own message.
        MovraFormValidator validator = MovraFormValidator::mail(
            L10n::current().email_input_field_error_message(),
            MovraFormValidator::required(L10n::current().common_field_validation_error_message()).validators());
        config.validator = validator;
        config.onChanged = [self](const QString& text) {
            if (self) {
                self->m_row->updateDisplayableAddress(text);
            }
        };
        m_address = new MovraTextFormField(config, this);
        m_address->setObjectName(QStringLiteral("recipientAddress"));
    } else {
        // The addresses are copied into the list once. A fresh customer does not update this
        // widget; it makes the view rebuild the whole form, rows included.
        const PatientOwnerPtr owner = m_dialog.state().patientOwner;
        MovraSimpleComboBoxParams<EMail> params;
        params.label = L10n::current().external_lab_send_lab_results_dialog_combobox_label();
        if (owner) {
            for (const EMail& mail : owner->emailAddresses()) {
                params.options.append({emailLabel(mail), mail});
            }
        }
        // An empty address means that nothing is chosen yet, as after a change of kind. Without
        // this test the box would show a label with an empty address in front of the type.
        if (!row.email.address.isEmpty()) {
            params.selectedOption = MovraComboBoxOption<EMail>{emailLabel(row.email), row.email};
        }
        params.validator = MovraFormValidator::required();
        params.overlayHeight = 300;
        params.onChanged = [self](const std::optional<MovraComboBoxOption<EMail>>& option) {
            // A cleared selection is not passed on, and the row keeps the e-mail it had.
            if (self && option) {
                self->m_row->updateEmail(option->value);
            }
        };
        // The entry for editing the customer appears only if there is a way to open that dialog;
        // the page hands over an empty function when the practice system is external.
        if (m_openCustomerDialog && owner) {
            const PatientOwnerId ownerId = owner->id();
            params.footerAction = MovraComboBoxFooterAction(
                L10n::current().external_lab_send_lab_results_dialog_combobox_label(), [self, ownerId] {
                    if (!self) {
                        return;
                    }
                    // The row may be removed while the customer dialog is open, hence the second
                    // check. The index is looked up only after the dialog has finished, so an
                    // address added there lands in the row's present position.
                    self->m_openCustomerDialog(ownerId).then([self] {
                        if (self) {
                            self->m_dialog.refreshPatientOwner(self->index());
                        }
                    });
                });
        }
        m_address = new MovraSimpleComboBox<EMail>(params, this);
        m_address->setObjectName(QStringLiteral("recipientOwnerAddress"));
    }
    m_addressSlot->addWidget(m_address);
}

EmailListView::EmailListView(LabResultEmailDispatchDialogCubit& dialog, OpenCustomerDialog openCustomerDialog,
                             QWidget* parent)
    : QWidget(parent)
    , m_dialog(dialog)
    , m_openCustomerDialog(std::move(openCustomerDialog))
{
    setObjectName(QStringLiteral("emailListView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* rowsHost = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    layout->addWidget(rowsHost);
    // Guards the button's callback in case it runs after the list has been destroyed.
    QPointer<EmailListView> self(this);
    auto* add = new MovraButton(ButtonType::link,
                                MovraButtonOptions{}
                                    .withIcon(glyphs::add)
                                    .withLabel(L10n::current().send_lab_results_dialog_add_email_button())
                                    .withOnPressed([self] {
                                        if (self) {
                                            self->m_dialog.addEMailField();
                                        }
                                    }),
                                this);
    add->setObjectName(QStringLiteral("recipientAdd"));
    layout->addWidget(add, 0, Qt::AlignLeft);
    // Each change of the dialog's state leads to sync(), which decides for itself whether row
    // widgets have to be added or removed.
    buildFrom<LabResultEmailDispatchDialogState>(m_dialog, this,
                                                 [this](const LabResultEmailDispatchDialogState&) { sync(); });
}

// Brings the row widgets in line with the dialog's state. Widgets are touched only when the
// sequence of local identifiers differs from the one shown; after that, each row receives its
// current values and mark, which is all that happens while the user types.
void EmailListView::sync()
{
    const LabResultEmailDispatchDialogState& state = m_dialog.state();
    QStringList ids;
    for (const EMailInputState& row : state.eMailInputStates) {
        ids << row.email.localId;
    }
    if (ids != m_shownIds) {
        // Rows keep their own state holder while others come and go; new rows start from the
        // state (or from the address the last customer refresh chose for them).
        QList<EmailInputView*> kept;
        for (EmailInputView* view : m_rows) {
            // A row is also rebuilt when the list passes between one row and several, because its
            // delete button is decided in the constructor. Going from one row to two replaces the
            // first widget so that it gains the button; going from two to three keeps both.
            if (ids.contains(view->localId()) && (ids.size() > 1) == (m_rows.size() > 1)) {
                kept << view;
            } else {
                m_rowsLayout->removeWidget(view);
                view->deleteLater();
            }
        }
        // Cleared only after the loop, which needs the old number of rows for its comparison.
        m_rows.clear();
        for (int i = 0; i < state.eMailInputStates.size(); ++i) {
            EMailInputState row = state.eMailInputStates[i];
            // Taking the widgets in the order of the state, not in their old order, keeps m_rows
            // and the state's rows at matching positions, on which the last loop relies.
            auto found = std::find_if(kept.begin(), kept.end(),
                                      [&](EmailInputView* v) { return v->localId() == row.email.localId; });
            if (found != kept.end()) {
                m_rows << *found;
                continue;
            }
            if (i == state.lastChangedIndex && state.lastChangedMail) {
                row.email = *state.lastChangedMail;
            }
            // No parent is given: inserting the widget into the layout below makes it a child of
            // the rows' host.
            m_rows << new EmailInputView(m_dialog, row, state.eMailInputStates.size() > 1, m_openCustomerDialog);
        }
        // Kept widgets are inserted again as well, which moves them to their new position.
        for (int i = 0; i < m_rows.size(); ++i) {
            m_rowsLayout->insertWidget(i, m_rows[i]);
        }
        m_shownIds = ids;
    }
    // Runs on every call, since a sending result changes the delivery but no identifier. The mark
    // is set apart from adopt(), which returns early when only the delivery differs.
    for (int i = 0; i < m_rows.size() && i < state.eMailInputStates.size(); ++i) {
        m_rows[i]->adopt(state.eMailInputStates[i]);
        m_rows[i]->showDelivery(state.eMailInputStates[i].delivery);
    }
}

LabResultEmailDispatchView::LabResultEmailDispatchView(LabResultEmailDispatchDialogCubit& cubit,
                                                       OpenCustomerDialog openCustomerDialog, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_openCustomerDialog(std::move(openCustomerDialog))
{
    setObjectName(QStringLiteral("labResultEmailDispatchView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only loading and the loaded customer change the frame; everything else updates in place.
    selectFrom(
        m_cubit, this,
        [](const LabResultEmailDispatchDialogState& s) {
            // The loading flag counts only until a customer is there. A refresh with a loaded
            // customer therefore does not tear down the form, and the view is rebuilt only once a
            // different customer object arrives.
            return std::make_pair(s.isLoading && !s.patientOwner, s.patientOwner.get());
        },
        [this](const std::pair<bool, const PatientOwner*>&) { rebuild(); });
}

// Throws the current frame away and builds either the cover or the whole form from the state. What
// the user entered survives because the fields write each change to the state holder and are
// filled from it again here.
void LabResultEmailDispatchView::rebuild()
{
    if (m_current) {
        layout()->removeWidget(m_current);
        m_current->deleteLater();
        m_current = nullptr;
        // The form lives inside the frame just given up, so its pointer has to go too; send()
        // takes a null form as nothing to send.
        m_form = nullptr;
    }
    const LabResultEmailDispatchDialogState& state = m_cubit.state();
    if (state.isLoading || !state.patientOwner) {
        // Without a loaded customer there is no form to show: the cover stays behind the error box.
        m_current = new MovraProgressIndicatorOverlay(std::nullopt, this);
        m_current->setObjectName(QStringLiteral("labResultEmailDispatchProgress"));
        layout()->addWidget(m_current);
        return;
    }
    QPointer<LabResultEmailDispatchView> self(this);
    // Created without a parent; the scroll area takes ownership of it further down.
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("labResultEmailDispatchForm"));
    auto* column = new QVBoxLayout(m_form);
    // The dialog's content inset is the only one: the form lines up with the title.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);

    MovraSimpleComboBoxParams<MovraUserHumanPtr> contact;
    contact.label = L10n::current().external_lab_send_lab_results_dialog_combobox_veterinarian();
    for (const MovraUserHumanPtr& user : state.users) {
        contact.options.append({userLabel(user), user});
    }
    if (state.selectedUser) {
        contact.selectedOption =
            MovraComboBoxOption<MovraUserHumanPtr>{userLabel(state.selectedUser), state.selectedUser};
    }
    contact.validator = MovraFormValidator::required();
    contact.onChanged = [self](const std::optional<MovraComboBoxOption<MovraUserHumanPtr>>& option) {
        if (self) {
            // Clearing the box stores null, so the state does not keep a contact person the user
            // no longer sees.
            self->m_cubit.updateSelectedUser(option ? option->value : nullptr);
        }
    };
    auto* contactBox = new MovraSimpleComboBox<MovraUserHumanPtr>(contact, m_form);
    contactBox->setObjectName(QStringLiteral("contactPerson"));
    column->addWidget(contactBox);

    // Built anew with every form. Its list of shown identifiers starts empty, so its rows are all
    // created from the state, including the address a refresh has just chosen.
    column->addWidget(new EmailListView(m_cubit, m_openCustomerDialog, m_form));

    MovraTextFormFieldConfig notes;
    notes.label = L10n::current().external_lab_send_lab_results_dialog_addional_notes();
    // Filled from the state, so the text typed so far is still there after a customer refresh.
    notes.value = state.additionalNotes;
    notes.maxLines = 3;
    notes.minLines = 3;
    notes.onChanged = [self](const QString& text) {
        if (self) {
            self->m_cubit.updateAdditionalNotes(text);
        }
    };
    auto* notesField = new MovraTextFormField(notes, m_form);
    notesField->setObjectName(QStringLiteral("additionalNotes"));
    column->addWidget(notesField);

    column->addWidget(new MovraText(L10n::current().external_lab_send_lab_results_dialog_addional_attachment(),
                                    TextLevel::bodyLarge, m_form));
    auto* attachment = new QWidget(m_form);
    auto* attachmentRow = new QHBoxLayout(attachment);
    attachmentRow->setContentsMargins(0, 0, 0, 0);
    attachmentRow->setSpacing(8);
    attachmentRow->addWidget(new MovraIcon(kAttachmentGlyph, IconColor::textPrimary, IconSize::m, attachment));
    // Fixed when the form is built. That is enough, because the first load sets the name together
    // with the customer and nothing changes it afterwards.
    auto* fileName = new MovraText(state.fileName, TextLevel::bodySmall, attachment);
    fileName->setObjectName(QStringLiteral("attachmentFileName"));
    attachmentRow->addWidget(fileName, 1);
    column->addWidget(attachment);
    // Takes up the spare height, so the fields stay together at the top of a tall dialog.
    column->addStretch(1);

    auto* area = new QScrollArea;
    // Lets the form follow the width of the dialog; the area scrolls when the form is taller than
    // the space it has.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(m_form);

    MovraSimpleDialogOptions options;
    options.title = L10n::current().external_lab_send_lab_results_dialog_title();
    options.content = area;
    options.contentStyle = MovraDialogContentStyle::expanded;
    options.primaryAction =
        MovraBottomButtonBarAction(L10n::current().external_lab_send_lab_results_dialog_main_action(), [self] {
            if (self) {
                self->send();
            }
        });
    m_current = new MovraSimpleDialog(std::move(options), this);
    layout()->addWidget(m_current);
}

// Sends the form if its fields are valid, and closes the dialog only when every recipient has been
// accepted. The state holder checks the addresses and the contact person again, so it does not
// depend on this validation.
void LabResultEmailDispatchView::send()
{
    // The form is tested first because validateForm() needs it. While a run is going on the fields
    // are not validated again, and a second press has no effect.
    if (!m_form || m_cubit.isSending() || !validateForm(m_form)) {
        return;
    }
    // The answer can arrive after the user has closed the dialog, and the view is then gone.
    QPointer<LabResultEmailDispatchView> self(this);
    m_cubit.sendEmail().then([self](bool allSent) {
        // A refused recipient keeps the dialog open, with the refused rows marked.
        if (!self || !allSent) {
            return;
        }
        // Said over the window, where it stays once the dialog is closed.
        MovraSnackbar::show(self, L10n::current().common_confirmation_lab_result_sent());
        // There is no route when the view is not shown inside a dialog; the message still appears
        // and nothing is closed.
        if (DialogRoute* route = DialogRoute::of(self)) {
            route->pop();
        }
    });
}

// Order matters in here: the state holder comes before the view that reads it, and the change
// stream is followed before init() starts, so an update during the first load is not missed.
LabResultEmailDispatchPage::LabResultEmailDispatchPage(MedicalTreatmentId medicalTreatmentId,
                                                       PatientOwnerId patientOwnerId, TypedAnimalId patientId,
                                                       bool isExternalPms, SystemLanguage language,
                                                       std::shared_ptr<LabResultEmailDispatchDependencies> dependencies,
                                                       OpenCustomerDialog openCustomerDialog, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labResultEmailDispatchPage"));
    LabResultEmailDispatchDependencies deps;
    // Dependencies handed in are used exactly as they are, without filling gaps in the
    // repositories from the providers; only the change stream has such a fallback, further down.
    if (dependencies) {
        deps = *dependencies;
    } else {
        deps.users = borrowProvided<MovraUserRepository>(parent);
        deps.patientOwners = borrowProvided<PatientOwnerRepository>(parent);
        deps.medicalCare = borrowProvided<MedicalCareRepository>(parent);
        deps.email = borrowProvided<ExternalLabSendLabResultEmailRepository>(parent);
        deps.patients = borrowProvided<PatientRepository>(parent);
    }
    m_cubit = new LabResultEmailDispatchDialogCubit(std::move(deps), std::move(medicalTreatmentId), std::move(language),
                                                    this);
    // Provided at the page itself, so that widgets below it can look the holder up.
    ProviderScope::of(this)->provide<LabResultEmailDispatchDialogCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // With an external practice system the function is left empty, which removes the entry for
    // editing the customer from the rows.
    m_view = new LabResultEmailDispatchView(
        *m_cubit, isExternalPms ? OpenCustomerDialog() : std::move(openCustomerDialog), content);
    contentLayout->addWidget(new BlocFailureListener<LabResultEmailDispatchDialogCubit>(m_view, content));
    layout->addWidget(content);
    // The customer dialog opened from a row closes as soon as the backend took the save; its
    // cache entry is replaced only when the change stream announces it, and only then does a
    // read give the added address.
    StateHolder<ChangeStreamState>* changeStream = dependencies ? dependencies->changeStream : nullptr;
    if (!changeStream && parent) {
        changeStream = findProvided<ChangeStreamBloc>(parent);
    }
    // The subscription must not keep using a holder that has been destroyed, so it is reached
    // through a QPointer.
    QPointer<LabResultEmailDispatchDialogCubit> holder(m_cubit);
    followChangeEvents(changeStream, this, ChangeEventFilter::forId(patientOwnerId),
                       [holder](const ChangeEvent& event) {
                           // Other kinds of change to this customer are ignored; only an update
                           // can bring a new address to read.
                           if (holder && event.changeType() == ChangeType::updated) {
                               holder->patientOwnerChanged();
                           }
                       });
    // Comes last because it moves both identifiers away; the filter above still needs the
    // customer's.
    m_cubit->init(std::move(patientId), std::move(patientOwnerId));
}

LabResultEmailDispatchPage::~LabResultEmailDispatchPage()
{
    // Closed here, before the base destructor deletes the holder as a child of the page, so that a
    // load does not start on it any more.
    m_cubit->close();
}

// Opens the dialog through the given presenter and finishes when the dialog's route delivers its
// result. Without a presenter, or when the presenter opens no route, it finishes at once, and the
// caller cannot tell these cases from a closed dialog.
QCoro::Task<> LabResultEmailDispatchDialog::push(Presenter presenter, MedicalTreatmentId medicalTreatmentId,
                                                 TypedAnimalId patientId, PatientOwnerId patientOwnerId)
{
    if (!presenter) {
        co_return;
    }
    // The patient travels with its livestock flag, so a population is not read back as one animal.
    const routes::Query query =
        routes::LabResultEmailDispatchArguments{medicalTreatmentId, patientOwnerId, patientId, false}.query();
    // Held weakly, as the route is not owned here.
    QPointer<DialogRoute> route = presenter(QString::fromLatin1(kRouteName), query);
    if (!route) {
        co_return;
    }
    co_await route->result();
}

QWidget* LabResultEmailDispatchDialog::build(QWidget* parent, MedicalTreatmentId medicalTreatmentId,
                                             PatientOwnerId patientOwnerId, TypedAnimalId patientId, bool isExternalPms,
                                             SystemLanguage language, OpenCustomerDialog openCustomerDialog)
{
    // No dependencies are passed, so the page takes its repositories and the change stream from
    // the providers above the parent.
    return new LabResultEmailDispatchPage(std::move(medicalTreatmentId), std::move(patientOwnerId),
                                          std::move(patientId), isExternalPms, std::move(language), nullptr,
                                          std::move(openCustomerDialog), parent);
}

} // namespace movra
