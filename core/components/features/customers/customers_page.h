#pragma once

#include <QWidget>

#include "core/bloc/paginated_data_bloc.h"
#include "core/components/features/customers/customers_navigation.h"
#include "core/components/paged_list/paginated_list.h"

namespace movra {

class MovraTopBar;

// The large alerts in place of the whole customer list.
QWidget* customersLoadingView(QWidget* parent = nullptr);
QWidget* customersErrorView(const FailurePtr& failure, QWidget* parent = nullptr);
QWidget* customersSearchNoResultsView(QWidget* parent = nullptr);
QWidget* customersEmptyView(std::function<void()> addCustomer, QWidget* parent = nullptr);

// The top bar (title, search, "Add client") above the paged list of customers.
class CustomersLayout : public QWidget
{
    Q_OBJECT
public:
    CustomersLayout(PaginatedDataBloc<PatientOwnerId>* bloc, const CustomersDependencies& dependencies,
                    const CustomersNavigation& navigation, QWidget* parent = nullptr);

    MovraTopBar* topBar() const { return m_topBar; }
    PaginatedList<PatientOwnerId>* list() const { return m_list; }

private:
    MovraTopBar* m_topBar;
    PaginatedList<PatientOwnerId>* m_list;
};

// Follows the change stream: a customer created by this client is focused in the list.
class CustomersView : public QWidget
{
    Q_OBJECT
public:
    CustomersView(PaginatedDataBloc<PatientOwnerId>* bloc, const CustomersDependencies& dependencies,
                  const CustomersNavigation& navigation, QWidget* parent = nullptr);

    CustomersLayout* customersLayout() const { return m_layout; }

private:
    CustomersLayout* m_layout;
};

// The customers with their animals, page by page and searchable. Owns the paged holder, which
// starts at page 1 without search and closes with the page.
class CustomersPage : public QWidget
{
    Q_OBJECT
public:
    CustomersPage(const CustomersDependencies& dependencies, CustomersNavigation navigation, QWidget* parent = nullptr);
    // The holder's search waits on `delay` (tests pass a hand-released one).
    CustomersPage(const CustomersDependencies& dependencies, CustomersNavigation navigation,
                  std::shared_ptr<AsyncDelay> delay, QWidget* parent = nullptr);
    ~CustomersPage() override;

    PaginatedDataBloc<PatientOwnerId>* bloc() const { return m_bloc; }
    CustomersView* view() const { return m_view; }

private:
    PaginatedDataBloc<PatientOwnerId>* m_bloc;
    CustomersView* m_view;
};

} // namespace movra
