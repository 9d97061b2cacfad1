/*
 * Builds the page that lists medical cases and connects its parts to one paging state holder.
 * Search text, the request for the first page and the ids of newly created cases go into that
 * holder as events, and the list turns its state into widgets through a set of builders. The page
 * handles ids only: the entries read their own cases through a shared use case. The holder has to
 * exist before the top bar and the list are built, and it is closed first when the page is
 * destroyed.
 */
#include "core/components/features/patient_manager/patient_manager_page.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/features/patient_manager/medical_case_list_item.h"
#include "core/components/paged_list/list_tiles.h"
#include "core/components/paged_list/paginated_list.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/grid/grid.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/repositories/medical_care/domain/paginated_medical_case_use_case.h"
#include "kivo_localization/l10n.h"

#include <QBoxLayout>
#include <QPointer>

namespace movra {

namespace {

constexpr IconGlyph kAdmitGlyph = 57411;

// Installs the layout on `owner` itself, so `owner` must not have one yet. The stretch below takes
// the spare height and keeps the content at the top; adding the content to the layout also makes
// it a child of `owner`.
QWidget* topAligned(QWidget* content, QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->addWidget(content, 0, Qt::AlignTop | Qt::AlignHCenter);
    layout->addStretch(1);
    return owner;
}

} // namespace

PatientManagerRepositories PatientManagerRepositories::provided(const QWidget* from)
{
    PatientManagerRepositories repositories;
    repositories.medicalCare = borrowProvided<MedicalCareRepository>(from);
    repositories.search = borrowProvided<ElasticSearchRepository>(from);
    repositories.patients = borrowProvided<PatientRepository>(from);
    repositories.patientOwners = borrowProvided<PatientOwnerRepository>(from);
    repositories.users = borrowProvided<MovraUserRepository>(from);
    return repositories;
}

// A null failure uses the default key straight away. A key without a message falls back to the
// default one; the second condition saves looking up the default key twice. The result is still
// empty if the default key has no message either.
QString medicalCasesErrorText(const FailurePtr& failure)
{
    const QString key = failure ? failure->errorCode() : Failure::defaultErrorCode();
    QString text = L10n::message(key);
    if (text.isEmpty() && key != Failure::defaultErrorCode()) {
        text = L10n::message(Failure::defaultErrorCode());
    }
    return text;
}

MedicalCasesLoadingView::MedicalCasesLoadingView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCasesLoadingView"));
    auto* layout = new QVBoxLayout(this);
    // Equal stretches above and below hold the indicator in the middle, unlike the alerts of the
    // other views, which sit at the top.
    layout->addStretch(1);
    layout->addWidget(new MovraProgressIndicator(true, std::nullopt, L10n::current().common_loading_label()), 0,
                      Qt::AlignCenter);
    layout->addStretch(1);
}

// The text is worked out once, before the body runs, so text() returns exactly what the alert was
// given.
MedicalCasesErrorView::MedicalCasesErrorView(const FailurePtr& failure, QWidget* parent)
    : QWidget(parent)
    , m_text(medicalCasesErrorText(failure))
{
    setObjectName(QStringLiteral("medicalCasesErrorView"));
    MovraAlertOptions options;
    options.text = m_text;
    options.size = AlertSize::large;
    options.style = AlertStyle::error;
    // One centred cell: the whole width on small and medium displays, half of it on large ones.
    auto* cell = new GridItem(12, 12, 6, new MovraAlert(options));
    topAligned(cell, this);
}

MedicalCasesSearchNoResultsView::MedicalCasesSearchNoResultsView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCasesSearchNoResultsView"));
    MovraAlertOptions options;
    options.title = L10n::current().search_no_results_title();
    options.size = AlertSize::large;
    options.style = AlertStyle::warning;
    topAligned(new MovraAlert(options), this);
}

MedicalCasesEmptyView::MedicalCasesEmptyView(std::function<void()> admitPatient, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCasesEmptyView"));
    const auto& texts = L10n::current();
    MovraAlertOptions options;
    options.title = texts.medical_case_list_page_empty_state_title();
    options.actionLabel = texts.medical_case_list_page_empty_state_button();
    options.onPressed = std::move(admitPatient);
    options.size = AlertSize::large;
    options.style = AlertStyle::info;
    auto* alert = new MovraAlert(options);
    // The alert may come without a button, so the name is set only when there is one.
    if (alert->actionButton()) {
        alert->actionButton()->setObjectName(QStringLiteral("medicalCasesEmptyAdmitButton"));
    }
    topAligned(alert, this);
}

// The order of the steps matters: repositories are completed first, then the use cases are built
// from them, then the holder, then the widgets and subscriptions that use the holder, and last the
// first load.
PatientManagerPage::PatientManagerPage(PatientManagerActions actions, PatientManagerRepositories repositories,
                                       QWidget* parent, std::shared_ptr<PaginatedDataUseCase<MedicalCaseId>> pages,
                                       std::shared_ptr<AsyncDelay> searchDelay)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("patientManagerPage"));
    // The fallback works per repository, and one that was passed in wins. Passing just
    // `medicalCare`, for example, still takes the other four from above `parent`.
    const PatientManagerRepositories above = PatientManagerRepositories::provided(parent);
    if (!repositories.medicalCare)
        repositories.medicalCare = above.medicalCare;
    if (!repositories.search)
        repositories.search = above.search;
    if (!repositories.patients)
        repositories.patients = above.patients;
    if (!repositories.patientOwners)
        repositories.patientOwners = above.patientOwners;
    if (!repositories.users)
        repositories.users = above.users;

    if (!pages) {
        pages = std::make_shared<PaginatedMedicalCaseUseCase>(repositories.medicalCare, repositories.search);
    }
    // Built even when `pages` is passed in: that argument replaces the paging of ids, while the
    // entries go on reading their cases through these repositories.
    m_caseUseCase = std::make_shared<MedicalCaseUseCase>(repositories.medicalCare, repositories.patients,
                                                         repositories.patientOwners, repositories.users);
    m_bloc = new PaginatedDataBloc<MedicalCaseId>(std::move(pages), PaginatedDataBloc<MedicalCaseId>::kDefaultLimit,
                                                  std::move(searchDelay), this);
    // Provided on the page itself, so widgets below it can look the holder up.
    ProviderScope::of(this)->provide<PaginatedDataBloc<MedicalCaseId>>(m_bloc);

    // The callbacks below are stored in other objects. The QPointer becomes null when the page is
    // gone, so a late call does nothing instead of using a destroyed page.
    QPointer<PatientManagerPage> self(this);
    const auto admit = [self] {
        if (self) {
            self->admitPatient();
        }
    };

    // The top bar, the list filling the rest; both inside the grid with side padding only.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const auto& texts = L10n::current();
    // The search field starts from the holder's current query. Typed text goes to the holder as an
    // event, and it is dropped once the page is gone or the holder is closed.
    m_topBar = new MovraTopBar(
        texts.medical_case_list_page_title(),
        MovraButtonAction(texts.medical_case_list_page_button_title(), ActionCallback(admit), kAdmitGlyph,
                          texts.medical_case_list_page_button_title()),
        m_bloc->state().query,
        [self](const QString& text) {
            if (self && !self->m_bloc->isClosed()) {
                self->m_bloc->add(PaginatedSearchEvent{text});
            }
        },
        texts.patient_manager_search_hint_text());
    m_topBar->setObjectName(QStringLiteral("medicalCasesTopBar"));
    column->addWidget(m_topBar);

    // The item builder captures copies, not the page: its entries share one use case, which the
    // shared pointer keeps alive, and get the page's actions.
    const auto caseUseCase = m_caseUseCase;
    const PatientManagerActions itemActions = m_actions;
    PaginatedList<MedicalCaseId>::Builders builders;
    builders.loading = [](QWidget* parent) { return new MedicalCasesLoadingView(parent); };
    builders.item = [caseUseCase, itemActions](QWidget* parent, const MedicalCaseId& id) {
        return new MedicalCaseListItem(id, caseUseCase, itemActions, parent);
    };
    builders.placeholder = [](QWidget* parent) {
        auto* placeholder = new ListTileShimmerLoading(2, parent);
        placeholder->setObjectName(QStringLiteral("medicalCasePlaceholder"));
        return placeholder;
    };
    builders.failure = [](QWidget* parent, const FailurePtr& failure) {
        return new MedicalCasesErrorView(failure, parent);
    };
    builders.noResult = [](QWidget* parent) { return new MedicalCasesSearchNoResultsView(parent); };
    // The empty view's button runs the same callback as the button in the top bar.
    builders.empty = [admit](QWidget* parent) { return new MedicalCasesEmptyView(admit, parent); };
    m_list = new PaginatedList<MedicalCaseId>(m_bloc, std::move(builders));
    m_list->setObjectName(QStringLiteral("medicalCasesList"));
    // The stretch factor gives the list all the height the top bar leaves.
    column->addWidget(m_list, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GridContainer(content, GridPadding{false, true, true, false}));

    // The field shows the holder's search text when it differs from what was typed there.
    selectFrom(
        *m_bloc, this, [](const PaginatedDataState<MedicalCaseId>& state) { return state.query; },
        [self](const QString& query) {
            if (self && self->m_topBar && self->m_topBar->searchBar()) {
                MovraTextFormField* field = self->m_topBar->searchBar()->field();
                // Typed text comes back here as the holder's query. If \"ab\" was typed and the
                // query becomes \"ab\", the two are equal and the field is left alone; a query set
                // from elsewhere differs and is written into the field.
                if (field && field->textField() && field->textField()->text() != query) {
                    self->m_topBar->searchBar()->setSearchText(query);
                }
            }
        });

    // Only a case this client created moves the list; entries follow their own case.
    followChangeEvents(m_actions.changeStream, this, ChangeEventFilter::createdHere<MedicalCaseId>(),
                       [this](const ChangeEvent& event) { onCaseCreatedHere(*event.idAs<MedicalCaseId>()); });
    // The first page is requested last, when the list, the search field and the change stream are
    // already connected to the holder.
    m_bloc->add(PaginatedLoadNextPageEvent{});
}

// Closing comes before the members and child widgets are destroyed. From then on isClosed() is
// true, which the search callback and onCaseCreatedHere() check before they add an event.
PatientManagerPage::~PatientManagerPage()
{
    m_bloc->close();
}

// Nothing is returned from the dialog to this call. A case created there reaches the list through
// the change stream and onCaseCreatedHere().
void PatientManagerPage::admitPatient() const
{
    routes::push(m_actions.pushDialog, routes::CreateEditMedicalCaseArguments{});
}

// The subscription in the constructor dereferences the event's id without a check and relies on
// its filter to pass only events that carry a MedicalCaseId. Anyone widening that filter has to
// check the id before calling this.
void PatientManagerPage::onCaseCreatedHere(const MedicalCaseId& id)
{
    if (!m_bloc->isClosed()) {
        m_bloc->add(PaginatedFocusElementEvent<MedicalCaseId>{id});
    }
}

} // namespace movra
