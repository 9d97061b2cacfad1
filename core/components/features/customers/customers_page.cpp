/*
 * Builds the customers page: a top bar with search and an add button above a paged list of
 * customer entries. The page creates one bloc, and everything below shares it: typed text goes in
 * as a search event, the query in its state comes back to the field, and the list is built from
 * the same bloc through a set of builder functions. Customers created here arrive over the change
 * stream and become focus events for that bloc. The destructor closes the bloc first, and
 * callbacks that can run later check for this before adding an event.
 */
#include "core/components/features/customers/customers_page.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/failure_alert/failure_alert.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/features/customers/customer_list_item.h"
#include "core/components/features/customers/paginated_customers_use_case.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/grid/grid.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"

#include <QPointer>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kAddGlyph = 57411;

// Puts the child at the top, centred across at its own width; the stretch below it takes the
// remaining height. The caller gets the host, so the name is set on the host and not on the child.
QWidget* topCentred(QWidget* child, const QString& name, QWidget* parent)
{
    auto* host = new QWidget(parent);
    host->setObjectName(name);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, Qt::AlignTop | Qt::AlignHCenter);
    layout->addStretch(1);
    return host;
}

std::function<void()> createCustomer(const CustomersNavigation& navigation)
{
    // Only this one function is copied, so the returned callback does not depend on the navigation
    // reference staying alive. Without an editCustomer the callback does nothing; std::nullopt
    // asks for a new customer.
    auto editCustomer = navigation.editCustomer;
    return [editCustomer] {
        if (editCustomer) {
            editCustomer(std::nullopt);
        }
    };
}

} // namespace

QWidget* customersLoadingView(QWidget* parent)
{
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("customersLoadingView"));
    auto* layout = new QVBoxLayout(host);
    layout->addWidget(new MovraProgressIndicator(false, std::nullopt, L10n::current().common_loading_label()), 0,
                      Qt::AlignCenter);
    return host;
}

QWidget* customersErrorView(const FailurePtr& failure, QWidget* parent)
{
    return topCentred(failureAlert(failure), QStringLiteral("customersErrorView"), parent);
}

QWidget* customersSearchNoResultsView(QWidget* parent)
{
    MovraAlertOptions options;
    options.title = L10n::current().search_no_results_title();
    // The large alert shows its text alone.
    options.text = *options.title;
    options.size = AlertSize::large;
    options.style = AlertStyle::warning;
    return topCentred(new MovraAlert(std::move(options)), QStringLiteral("customersSearchNoResultsView"), parent);
}

QWidget* customersEmptyView(std::function<void()> addCustomer, QWidget* parent)
{
    const L10nInternal& l10n = L10n::current();
    MovraAlertOptions options;
    options.title = l10n.customers_list_page_empty_state_title();
    // Reads the title back out of the options, so it has to stay after the line that sets it.
    options.text = *options.title;
    options.actionLabel = l10n.customers_list_page_button_title_empty_state();
    options.onPressed = std::move(addCustomer);
    options.size = AlertSize::large;
    options.style = AlertStyle::info;
    return topCentred(new MovraAlert(std::move(options)), QStringLiteral("customersEmptyView"), parent);
}

CustomersLayout::CustomersLayout(PaginatedDataBloc<PatientOwnerId>* bloc, const CustomersDependencies& dependencies,
                                 const CustomersNavigation& navigation, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customersLayout"));
    const L10nInternal& l10n = L10n::current();
    const QString addLabel = l10n.customers_list_page_button_title();
    // The guard knows only a QObject, so calls go through the raw pointer, and only after the
    // guard has shown that the bloc still exists. A bloc that exists but is closed gets no event
    // either.
    const QPointer<QObject> blocGuard(bloc);
    auto onSearch = [bloc, blocGuard](const QString& text) {
        if (blocGuard && !bloc->isClosed()) {
            bloc->add(PaginatedSearchEvent{text});
        }
    };
    m_topBar = new MovraTopBar(l10n.customer_details_view_title(),
                               MovraButtonAction(addLabel, createCustomer(navigation), kAddGlyph, addLabel),
                               bloc->state().query, onSearch, l10n.customers_search_hint_text(), this);
    m_topBar->setObjectName(QStringLiteral("customersTopBar"));
    // The search text lives in the holder; the field shows it back when it changes there.
    selectFrom(
        *bloc, m_topBar, [](const PaginatedDataState<PatientOwnerId>& state) { return state.query; },
        [this](const QString& query) {
            // The field is looked up on each change, and a top bar without one is passed over.
            if (m_topBar->searchBar()) {
                m_topBar->searchBar()->setSearchText(query);
            }
        });

    // No animal is named here, so the details page opens on the customer; the entry itself passes
    // an animal's identifier when one of its animals is tapped.
    const auto openDetails = [navigation](const PatientOwnerId& id) {
        if (navigation.openCustomerDetails) {
            navigation.openCustomerDetails(id, std::nullopt);
        }
    };
    PaginatedList<PatientOwnerId>::Builders builders;
    builders.loading = [](QWidget* parent) { return customersLoadingView(parent); };
    // Dependencies, navigation and openDetails are captured by value, because the list calls this
    // long after the constructor's references have ended.
    builders.item = [dependencies, navigation, openDetails](QWidget* parent, const PatientOwnerId& id) -> QWidget* {
        return new CustomerListItem(id, dependencies, navigation, openDetails, parent);
    };
    // Reports whether the widget could be reused. A placeholder tile, for example, is no
    // CustomerListItem, so the cast gives null, nothing is bound and the answer is false.
    builders.rebind = [](QWidget* item, const PatientOwnerId& id) {
        auto* entry = qobject_cast<CustomerListItem*>(item);
        if (entry) {
            entry->bind(id);
        }
        return entry != nullptr;
    };
    builders.placeholder = [](QWidget* parent) { return customerListLoadingItem(parent); };
    builders.failure = [](QWidget* parent, const FailurePtr& failure) { return customersErrorView(failure, parent); };
    builders.noResult = [](QWidget* parent) { return customersSearchNoResultsView(parent); };
    builders.empty = [navigation](QWidget* parent) { return customersEmptyView(createCustomer(navigation), parent); };
    builders.opaqueBackground = true;
    // The builders are moved into the list, so each of them has to be set before this line.
    m_list = new PaginatedList<PatientOwnerId>(bloc, std::move(builders), this);
    m_list->setObjectName(QStringLiteral("customersList"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    // The stretch factor of 1 gives the list all the height the top bar leaves.
    layout->addWidget(m_list, 1);
}

CustomersView::CustomersView(PaginatedDataBloc<PatientOwnerId>* bloc, const CustomersDependencies& dependencies,
                             const CustomersNavigation& navigation, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customersView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_layout = new CustomersLayout(bloc, dependencies, navigation, this);
    layout->addWidget(m_layout);
    const QPointer<QObject> blocGuard(bloc);
    followChangeEvents(dependencies.changeStream, this, ChangeEventFilter::createdHere<PatientOwnerId>(),
                       [bloc, blocGuard](const ChangeEvent& event) {
                           if (blocGuard && !bloc->isClosed()) {
                               // The identifier is dereferenced without a check: this relies on
                               // the createdHere filter passing only events that carry a
                               // PatientOwnerId.
                               bloc->add(PaginatedFocusElementEvent<PatientOwnerId>{*event.idAs<PatientOwnerId>()});
                           }
                       });
}

CustomersPage::CustomersPage(const CustomersDependencies& dependencies, CustomersNavigation navigation, QWidget* parent)
    : CustomersPage(dependencies, std::move(navigation), std::make_shared<QtAsyncDelay>(), parent)
{
}

// The other constructor delegates here with a QtAsyncDelay; a caller that needs different timing
// passes its own delay.
CustomersPage::CustomersPage(const CustomersDependencies& dependencies, CustomersNavigation navigation,
                             std::shared_ptr<AsyncDelay> delay, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customersPage"));
    m_bloc = new PaginatedDataBloc<PatientOwnerId>(
        std::make_shared<PaginatedCustomersUseCase>(dependencies.patientOwners, dependencies.search),
        PaginatedDataBloc<PatientOwnerId>::kDefaultLimit, std::move(delay), this);
    ProviderScope::of(this)->provide<PaginatedDataBloc<PatientOwnerId>>(m_bloc);
    m_view = new CustomersView(m_bloc, dependencies, navigation);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GridContainer(m_view, GridPadding{false, true, true, false}, this));
    // Asks for the first page once the view is in place, so the view follows the bloc from its
    // initial state on.
    m_bloc->add(PaginatedLoadNextPageEvent{});
}

CustomersPage::~CustomersPage()
{
    // Runs before the base class deletes the children, the bloc and the view among them, so
    // callbacks firing during that teardown find the bloc closed or gone.
    m_bloc->close();
}

} // namespace movra
