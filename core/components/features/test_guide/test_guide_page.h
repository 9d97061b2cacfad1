#pragma once

#include <QPointer>
#include <QWidget>

#include "core/bloc/async_delay.h"
#include "core/bloc/paginated_data_bloc.h"
#include "core/components/paged_list/paginated_list.h"
#include "core/design/theme/movra_theme_data.h"
#include "tulm_api/identifiers/identifiers.h"

#include <memory>

namespace movra {

class DisplaySizeWatcher;
class ElasticSearchRepository;
class MovraTopBar;
class TestGuideRepository;

// What the test guide reads.
struct TestGuideDependencies
{
    std::shared_ptr<const ElasticSearchRepository> search;
    std::shared_ptr<const TestGuideRepository> testGuides;

    // From what is provided at or above `context`.
    static TestGuideDependencies fromProvided(const QWidget* context);
};

// The views in place of the whole list.
QWidget* testGuideLoadingView(QWidget* parent = nullptr);
QWidget* testGuideErrorView(const FailurePtr& failure, QWidget* parent = nullptr);
QWidget* testGuideNoSearchResultsView(QWidget* parent = nullptr);

// The column titles above the rows on large displays, matching the rows' 32 : 68 split.
class TestGuideHeaderRow : public QWidget
{
    Q_OBJECT
public:
    explicit TestGuideHeaderRow(QWidget* parent = nullptr);
    static QStringList titles();
};

// The paged list of the catalogue.
class TestGuideView : public QWidget
{
    Q_OBJECT
public:
    TestGuideView(PaginatedDataBloc<TestGuideId>* bloc, std::shared_ptr<const TestGuideRepository> testGuides,
                  QWidget* parent = nullptr);
    PaginatedList<TestGuideId>* list() const { return m_list; }

private:
    PaginatedList<TestGuideId>* m_list;
};

// The top bar with the search, the column titles (large displays only) and the list.
class TestGuideLayout : public QWidget
{
    Q_OBJECT
public:
    TestGuideLayout(PaginatedDataBloc<TestGuideId>* bloc, TestGuideView* list, QWidget* parent = nullptr);

    MovraTopBar* topBar() const { return m_topBar; }
    QWidget* headerRow() const { return m_headerRow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void alignHeaderWithRows();

    MovraTopBar* m_topBar;
    QWidget* m_headerRow;
    DisplaySizeWatcher* m_watcher;
    TestGuideView* m_list = nullptr;
    QPointer<QWidget> m_watchedViewport;
};

// The test guide: the catalogue of the reference laboratories, searchable and paged. Owns the
// paged holder, which starts at page 1 and closes with the page.
class TestGuideOverViewPage : public QWidget
{
    Q_OBJECT
public:
    explicit TestGuideOverViewPage(const TestGuideDependencies& dependencies, QWidget* parent = nullptr);
    // The holder's search waits on `delay` (tests pass a hand-released one).
    TestGuideOverViewPage(const TestGuideDependencies& dependencies, std::shared_ptr<AsyncDelay> delay,
                          QWidget* parent = nullptr);
    ~TestGuideOverViewPage() override;

    PaginatedDataBloc<TestGuideId>* bloc() const { return m_bloc; }
    TestGuideLayout* pageLayout() const { return m_layout; }
    TestGuideView* view() const { return m_view; }

private:
    PaginatedDataBloc<TestGuideId>* m_bloc;
    TestGuideView* m_view;
    TestGuideLayout* m_layout;
};

} // namespace movra
