/*
 * Builds the dialog that assigns a lab result's treatment to a patient's medical case. The page
 * gathers services from the providers above its parent, creates the cubit, provides it to the
 * widgets below and starts the read. The view listens to the cubit and swaps its content between
 * progress, error alert and form. Picks in the form go to the cubit through callbacks, and the
 * resulting state comes back to rebuild the case field. When the state turns complete, the view
 * reports the target case and pops the route.
 */
#include "core/components/features/lab_result_connect/lab_result_connect_dialog.h"

#include "core/components/routes/route_arguments.h"
#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/combo_box_domain/medical_case_combo_box.h"
#include "core/components/combo_box_domain/patient_combo_box.h"
#include "core/components/failure_alert/failure_alert.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "core/design/validation/validators.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

// Takes `child` out of `host`'s layout; deleted later, since it may be the sender of the call
// that led here.
void dispose(QWidget*& child)
{
    // Hidden at once, because deletion waits for the event loop and the old widget would otherwise
    // show beside its replacement. The caller's pointer is cleared through the reference, so it
    // cannot be used in the meantime.
    if (child) {
        child->hide();
        child->deleteLater();
        child = nullptr;
    }
}

// No choice and a choice with a null patient both give no id, so comparisons treat them alike.
std::optional<PatientId> patientIdOf(const std::optional<LabResultConnectPatient>& value)
{
    if (!value || !value->patient) {
        return std::nullopt;
    }
    return value->patient->id();
}

} // namespace

LabResultConnectServices LabResultConnectServices::of(const QWidget* from)
{
    LabResultConnectServices services;
    services.owners = borrowProvided<PatientOwnerRepository>(from);
    services.search = borrowProvided<ElasticSearchRepository>(from);
    services.patients = borrowProvided<PatientRepository>(from);
    services.medicalCare = borrowProvided<MedicalCareRepository>(from);
    services.users = borrowProvided<MovraUserRepository>(from);
    services.cases = MedicalCaseUseCase::of(from);
    // A plain pointer without ownership; the page wraps it in a QPointer before keeping it in a
    // callback.
    services.changeStream = findProvided<ChangeStreamBloc>(from);
    return services;
}

// Both factories capture their own copy of the services, so they can be called again whenever a
// field is rebuilt, long after this function has returned.
LabResultConnectFields standardLabResultConnectFields(LabResultConnectServices services)
{
    LabResultConnectFields fields;
    fields.patientField = [services](const std::optional<LabResultConnectPatient>& selected,
                                     LabResultConnectFields::PatientChanged onChanged, QWidget* parent) -> QWidget* {
        PatientComboBoxParams params;
        // The form is made anew after a save attempt, so the field takes its starting value from
        // the state to show the earlier pick again.
        if (selected && selected->patient) {
            params.initialSelection = patientComboBoxSelectedOption(selected->patient, selected->owner);
        }
        params.validator = MovraFormValidator::required();
        params.owners = services.owners;
        params.search = services.search;
        params.patients = services.patients;
        params.addOwner = services.addOwner;
        params.addAnimal = services.addAnimal;
        params.changeStream = services.changeStream;
        params.onChanged = [onChanged](const std::optional<PatientComboBoxSelectedOption>& option) {
            if (!onChanged) {
                return;
            }
            // An option without a patient counts as cleared. A patient without a parent is passed
            // on with a null owner, which keeps the case field disabled and makes connectTreatment
            // stop before the request.
            if (option && option->value) {
                onChanged(LabResultConnectPatient{option->value, option->parent.value_or(nullptr)});
            } else {
                onChanged(std::nullopt);
            }
        };
        return new PatientComboBox(std::move(params), parent);
    };
    fields.medicalCaseField = [services](const std::optional<LabResultConnectPatient>& patient,
                                         const std::optional<MedicalCaseWithResponsibleUser>& selected,
                                         LabResultConnectFields::CaseChanged onChanged, QWidget* parent) -> QWidget* {
        MedicalCaseComboBoxParams params;
        params.label = L10n::current().connect_patient_with_result_dialog_medical_cases();
        params.initialOption = selected;
        params.isEnabled = patient && patient->patient && patient->owner;
        params.patient = patient ? patient->patient : nullptr;
        params.patientOwner = patient ? patient->owner : nullptr;
        // The use case is tied to this patient's id when the field is created, so choosing another
        // patient takes a new field, not an update of this one.
        params.useCase = MedicalCaseComboBoxUseCase::over(services.medicalCare, services.search, services.cases,
                                                          patientIdOf(patient));
        // The two readers are set together or not at all. Each captures its shared pointer by
        // value, so it does not depend on the services object staying around.
        if (services.medicalCare && services.users) {
            const auto medicalCare = services.medicalCare;
            const auto users = services.users;
            params.readCase = [medicalCare](MedicalCaseId id) { return medicalCare->readMedicalCase(std::move(id)); };
            params.readUser = [users](UserId id) { return users->readUser<MovraUserHuman>(std::move(id)); };
        }
        params.createCase = services.createCase;
        params.onChanged = std::move(onChanged);
        return new MedicalCaseComboBox(std::move(params), parent);
    };
    return fields;
}

LabResultConnectForm::LabResultConnectForm(LabResultConnectCubit& cubit, const LabResultConnectFields& fields,
                                           QWidget* parent)
    : QWidget(parent)
    , m_cubit(&cubit)
    , m_fields(fields)
{
    setObjectName(QStringLiteral("labResultConnectForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignTop);
    auto* heading = new MovraText(MovraTextDef::make(L10n::current().connect_patient_with_result_dialog_medical_case(),
                                                     TextLevel::headlineMedium),
                                  this);
    layout->addWidget(heading);

    const LabResultConnectState& state = cubit.state();
    // rebuildContent creates a new form after loading, so each form attaches itself to the key
    // held in the state.
    state.formKey.attach(this);
    if (m_fields.patientField) {
        // The callback holds the cubit weakly: a change reported after the cubit is gone is
        // dropped.
        const QPointer<LabResultConnectCubit> holder(&cubit);
        m_patientField = m_fields.patientField(
            state.patientAndOwner,
            [holder](const std::optional<LabResultConnectPatient>& value) {
                if (!holder) {
                    return;
                }
                if (value) {
                    holder->setPatientAndOwner(*value);
                } else {
                    holder->resetPatientAndOwner();
                }
            },
            this);
        if (m_patientField) {
            m_patientField->setObjectName(QStringLiteral("labResultConnectPatient"));
            layout->addWidget(m_patientField);
        }
    }
    // Has to follow the patient field, because the first call appends the case field at the end of
    // the layout.
    buildCaseField();
    // The case field starts afresh whenever another patient is chosen.
    listenTo<LabResultConnectState>(
        cubit, this, [this](const LabResultConnectState&, const LabResultConnectState&) { buildCaseField(); },
        [](const LabResultConnectState& previous, const LabResultConnectState& current) {
            // Compares ids, not objects: the same patient delivered as a new object leaves the
            // case field and its selection alone, while A to B, or A to none, rebuilds it.
            return patientIdOf(previous.patientAndOwner) != patientIdOf(current.patientAndOwner);
        });
}

void LabResultConnectForm::buildCaseField()
{
    if (!m_cubit || !m_fields.medicalCaseField) {
        return;
    }
    const LabResultConnectState& state = m_cubit->state();
    const std::optional<PatientId> patient = patientIdOf(state.patientAndOwner);
    // The test for an existing field matters on the first call: with no patient chosen, both ids
    // are empty and equal, and without it the field would not be built at all.
    if (m_caseField && m_casePatient == patient) {
        return;
    }
    m_casePatient = patient;
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    // Taken before dispose clears the pointer. With the heading at 0 and the patient field at 1,
    // the old case field sits at 2; the new one is inserted at 2 and pushes the hidden old one to
    // 3 until it is deleted.
    const int index = m_caseField ? box->indexOf(m_caseField) : box->count();
    dispose(m_caseField);
    const QPointer<LabResultConnectCubit> holder(m_cubit);
    // The selection is read from the state, so a form rebuilt for the same patient shows the
    // chosen case again, while a newly picked patient starts with none.
    m_caseField = m_fields.medicalCaseField(
        state.patientAndOwner, state.selectedMedicalCase,
        [holder](const std::optional<MedicalCaseWithResponsibleUser>& value) {
            if (!holder) {
                return;
            }
            if (value) {
                holder->setMedicalCase(*value);
            } else {
                holder->resetMedicalCase();
            }
        },
        this);
    if (m_caseField) {
        m_caseField->setObjectName(QStringLiteral("labResultConnectMedicalCase"));
        box->insertWidget(index, m_caseField);
    }
}

LabResultConnectView::LabResultConnectView(LabResultConnectCubit& cubit, LabResultConnectFields fields,
                                           OnConnected onConnected, QWidget* parent)
    : QWidget(parent)
    , m_cubit(&cubit)
    , m_fields(std::move(fields))
    , m_onConnected(std::move(onConnected))
{
    setObjectName(QStringLiteral("labResultConnectView"));
    // The hosts stay in the dialog while header and content are swapped inside them, so the dialog
    // itself need not be rebuilt when the state changes.
    m_headerHost = new QWidget;
    new QVBoxLayout(m_headerHost);
    m_headerHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_contentHost = new QWidget;
    new QVBoxLayout(m_contentHost);
    m_contentHost->layout()->setContentsMargins(0, 0, 0, 0);

    // The Save action is stored in the dialog's options, so it checks that the view still exists
    // before calling it.
    const QPointer<LabResultConnectView> self(this);
    MovraSimpleDialogOptions options;
    options.title = L10n::current().connect_patient_with_result_dialog_title();
    options.header = m_headerHost;
    options.content = m_contentHost;
    options.fullWidth = false;
    options.contentStyle = MovraDialogContentStyle::expanded;
    options.primaryAction = MovraBottomButtonBarAction(L10n::current().common_save(), ActionCallback([self] {
                                                           if (self) {
                                                               self->save();
                                                           }
                                                       }));
    auto* dialog = new MovraSimpleDialog(std::move(options));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The failure listener finds the state holder through the page above this view.
    layout->addWidget(new BlocFailureListener<LabResultConnectCubit>(dialog, this));

    // onState acts on differences between two states, so the starting state has to be drawn here.
    rebuildHeader(cubit.state());
    rebuildContent(cubit.state());
    listenTo<LabResultConnectState>(cubit, this,
                                    [this](const LabResultConnectState& previous,
                                           const LabResultConnectState& current) { onState(previous, current); });
}

void LabResultConnectView::save()
{
    // The task is not awaited: the outcome returns through the state, where onState sees either
    // the failure or isComplete.
    if (m_cubit) {
        m_cubit->connectTreatment();
    }
}

void LabResultConnectView::onState(const LabResultConnectState& previous, const LabResultConnectState& current)
{
    if (previous.uncategorizedMedicalCase != current.uncategorizedMedicalCase) {
        rebuildHeader(current);
    }
    // Patient and case picks are left out on purpose: rebuilding on them would replace the form
    // while the user is filling it in. A save does rebuild twice, to progress when loading starts
    // and to a fresh form when it ends.
    if (!sameFailure(previous.failure, current.failure) || previous.isLoading != current.isLoading ||
        previous.uncategorizedMedicalCase != current.uncategorizedMedicalCase) {
        rebuildContent(current);
    }
    // Reacts to the change from false to true, so a later state that is still complete does not
    // report again. The target is reported before the route is popped.
    if (current.isComplete && !previous.isComplete) {
        if (current.selectedMedicalCase && m_onConnected) {
            m_onConnected(current.selectedMedicalCase->medicalCase.id);
        }
        // Outside a dialog route there is nothing to close, and the view just stays.
        if (DialogRoute* route = DialogRoute::of(this)) {
            route->pop();
        }
    }
}

void LabResultConnectView::rebuildHeader(const LabResultConnectState& state)
{
    // The old header goes even when no new one follows, so the host is empty until a case has been
    // read.
    dispose(m_header);
    if (!state.uncategorizedMedicalCase) {
        return;
    }
    MovraAvatarBarOptions bar;
    bar.avatar = MovraCircularAvatar::initialsOf(state.uncategorizedMedicalCase->patientOwnerName);
    bar.title = state.uncategorizedMedicalCase->patientOwnerName;
    bar.subtitle = state.uncategorizedMedicalCase->patientName;
    m_header = new MovraAvatarBar(std::move(bar), m_headerHost);
    m_header->setObjectName(QStringLiteral("labResultConnectHeader"));
    m_headerHost->layout()->addWidget(m_header);
}

void LabResultConnectView::rebuildContent(const LabResultConnectState& state)
{
    // Points to the same widget as m_content while the form is shown. dispose clears just the
    // pointer it is given, so this one is reset by hand.
    m_form = nullptr;
    dispose(m_content);
    // The alert replaces the form when there is no case to show. A failed read has no case and a
    // failure, so it gives the alert; a failed save still has its case and is no longer loading,
    // so the form comes back.
    if (state.isLoading || !state.uncategorizedMedicalCase) {
        if (state.failure) {
            const QPointer<LabResultConnectCubit> holder(m_cubit);
            m_content = loadFailureAlert(
                state.failure,
                [holder] {
                    if (holder) {
                        // init clears the failure and turns loading on, which rebuilds this
                        // content and disposes of the alert whose callback is running; that is why
                        // dispose defers the deletion.
                        holder->start(holder->init());
                    }
                },
                m_contentHost);
            m_content->setObjectName(QStringLiteral("labResultConnectFailure"));
        } else {
            m_content = new MovraProgressIndicator(false, std::nullopt, std::nullopt, m_contentHost);
            m_content->setObjectName(QStringLiteral("labResultConnectLoading"));
        }
        m_contentHost->layout()->addWidget(m_content);
        m_contentHost->layout()->setAlignment(m_content, Qt::AlignCenter);
        return;
    }
    // The new form reads patient and case from the state, so the picks survive the swap to
    // progress and back.
    m_form = new LabResultConnectForm(*m_cubit, m_fields, m_contentHost);
    m_content = m_form;
    m_contentHost->layout()->addWidget(m_content);
}

// Values given in the options win, and the rest are filled from the providers above the parent.
// The order matters from there on: create the cubit, provide it, build the view, then start the
// read.
LabResultConnectPage::LabResultConnectPage(LabResultConnectPageOptions options, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("labResultConnectPage"));
    LabResultConnectServices services = LabResultConnectServices::of(parent);
    if (!options.read) {
        options.read = LabResultConnectCubit::readThrough(MedicalTreatmentUseCase::of(parent));
    }
    if (!options.reassign) {
        options.reassign = LabResultConnectCubit::reassignThrough(services.medicalCare);
    }
    // The add and create actions reach the fields just through these services; when ready-made
    // fields are passed in, those three options have no effect.
    if (!options.fields) {
        services.addOwner = options.addOwner;
        services.addAnimal = options.addAnimal;
        services.createCase = options.createCase;
        options.fields = standardLabResultConnectFields(services);
    }
    if (!options.onConnected) {
        // The callback runs after a save, when the stream may already be destroyed or closed; in
        // either case the event is dropped.
        QPointer<ChangeStreamBloc> changeStream(services.changeStream);
        options.onConnected = [changeStream](const MedicalCaseId& target) {
            if (changeStream && !changeStream->isClosed()) {
                changeStream->add(ChangeStreamNewEvent{labResultConnectedEvent(target)});
            }
        };
    }
    m_cubit = new LabResultConnectCubit(std::move(options.read), std::move(options.reassign),
                                        std::move(options.medicalTreatmentId), this);
    // Comes before the view is built, because the failure listener inside the view looks up the
    // cubit through this page.
    ProviderScope::of(this)->provide<LabResultConnectCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new LabResultConnectView(*m_cubit, std::move(*options.fields), std::move(options.onConnected), this);
    layout->addWidget(m_view);
    // Started last, so the view is already listening when the loading state and the result are
    // emitted.
    m_cubit->start(m_cubit->init());
}

LabResultConnectPage::~LabResultConnectPage()
{
    // The destructor body runs before QObject deletes the children, so the cubit still exists here
    // and is closed ahead of the teardown of the widgets.
    m_cubit->close();
}

// The type is created even if the target case existed before, and the event carries the case id
// alone, not the moved treatment.
ChangeEvent labResultConnectedEvent(const MedicalCaseId& target)
{
    return ChangeEvent::of(target, ChangeType::created, QString(), ChangedBy::thisClient, DateTime::currentUtc(),
                           StreamType::medicalCase);
}

QCoro::Task<> LabResultConnectDialog::push(Presenter presenter, MedicalTreatmentId medicalTreatmentId)
{
    // Without a presenter, or when it returns no route, the task completes at once, which a caller
    // cannot tell apart from a dialog that was closed.
    if (!presenter) {
        co_return;
    }
    const routes::Query query = routes::LabResultConnectArguments{medicalTreatmentId}.query();
    QPointer<DialogRoute> route = presenter(QString::fromLatin1(kRouteName), query);
    if (!route) {
        co_return;
    }
    // The route is not touched after the wait, since it may be gone once the dialog has closed.
    // The popped value is discarded.
    QCoro::Task<QVariant> pending = route->result();
    co_await std::move(pending);
}

QWidget* LabResultConnectDialog::build(QWidget* parent, LabResultConnectPageOptions options)
{
    // The parent is also where the lookup of services begins, so it has to lie at or below their
    // providers.
    return new LabResultConnectPage(std::move(options), parent);
}

} // namespace movra
