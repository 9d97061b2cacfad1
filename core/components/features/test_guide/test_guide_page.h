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
    PaginatedList<TestGuideId>* list() const { return list_; }

private:
    PaginatedList<TestGuideId>* list_;
};

// The top bar with the search, the column titles (large displays only) and the list.
class TestGuideLayout : public QWidget
{
    Q_OBJECT
public:
    TestGuideLayout(PaginatedDataBloc<TestGuideId>* bloc, TestGuideView* list, QWidget* parent = nullptr);

    MovraTopBar* topBar() const { return topBar_; }
    QWidget* headerRow() const { return headerRow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void alignHeaderWithRows();

    MovraTopBar* topBar_;
    QWidget* headerRow_;
    DisplaySizeWatcher* watcher_;
    TestGuideView* list_ = nullptr;
    QPointer<QWidget> watchedViewport_;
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

    PaginatedDataBloc<TestGuideId>* bloc() const { return bloc_; }
    TestGuideLayout* pageLayout() const { return layout_; }
    TestGuideView* view() const { return view_; }

private:
    PaginatedDataBloc<TestGuideId>* bloc_;
    TestGuideView* view_;
    TestGuideLayout* layout_;
};

} // namespace movra
