/*
 * Builds the searchable, paged test guide screen around one paged bloc. The page creates the bloc,
 * builds the list and the surrounding layout on it, and only then asks for the first page. Search
 * text travels from the top bar into the bloc as an event, and the bloc's query travels back into
 * the bar, so the two stay in step. The layout also watches the list's geometry, so that the
 * column titles keep the width of the rows when a scroll bar appears. On destruction the page
 * closes the bloc before the child widgets that use it are deleted.
 */
#include "core/components/features/test_guide/test_guide_page.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/failure_alert/failure_alert.h"
#include "core/components/features/test_guide/paginated_test_guide_use_case.h"
#include "core/components/features/test_guide/test_guide_list_item.h"
#include "core/components/paged_list/list_tiles.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/grid/grid.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>

namespace movra {

namespace {

// With an Ignored horizontal policy the box layout disregards the text's width hint and divides
// the space by stretch factors alone, so a long translation cannot widen its own column. The
// vertical policy stays as the text widget set it.
MovraText* columnTitle(const QString& value, Qt::Alignment align = Qt::AlignLeft)
{
    MovraTextDef def;
    def.text = value;
    def.level = TextLevel::labelMedium;
    def.textColor = TextColor::secondary;
    def.textAlign = align;
    auto* text = new MovraText(def);
    // The columns share the line exactly, like the rows below them.
    text->setSizePolicy(QSizePolicy::Ignored, text->sizePolicy().verticalPolicy());
    return text;
}

} // namespace

TestGuideDependencies TestGuideDependencies::fromProvided(const QWidget* context)
{
    return {borrowProvided<ElasticSearchRepository>(context), borrowProvided<TestGuideRepository>(context)};
}

QWidget* testGuideLoadingView(QWidget* parent)
{
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("testGuideLoadingView"));
    auto* layout = new QVBoxLayout(host);
    // Stretch 0 with centre alignment keeps the indicator at its own size in the middle of the
    // host instead of stretching it over the whole area.
    layout->addWidget(new MovraProgressIndicator(false, std::nullopt, L10n::current().common_loading_label()), 0,
                      Qt::AlignCenter);
    return host;
}

QWidget* testGuideErrorView(const FailurePtr& failure, QWidget* parent)
{
    // Made outside the builder, which captures just the pointer, so the lambda holds no reference
    // to the caller's failure.
    MovraAlert* alert = failureAlert(failure);
    auto* host = GridContainer::builder(
        [alert](QWidget*, const GridConfig&) -> QWidget* {
            auto* cell = new GridItem(12, 12, 6, alert);
            auto* column = new QWidget;
            auto* layout = new QVBoxLayout(column);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new GridRow({cell}, GridRow::MainAxisAlignment::center));
            // Takes up the height left below the row, which keeps the alert at the top of the
            // cell.
            layout->addStretch(1);
            return column;
        },
        parent);
    host->setObjectName(QStringLiteral("testGuideErrorView"));
    return host;
}

QWidget* testGuideNoSearchResultsView(QWidget* parent)
{
    MovraAlertOptions options;
    // Has to be set before the text, which is read from it by dereferencing.
    options.title = L10n::current().search_no_results_title();
    // The large alert shows its text alone.
    options.text = *options.title;
    options.size = AlertSize::large;
    options.style = AlertStyle::warning;
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("testGuideNoSearchResultsView"));
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MovraAlert(std::move(options)), 0, Qt::AlignTop | Qt::AlignHCenter);
    layout->addStretch(1);
    return host;
}

// The order is a contract with the constructor, which picks the titles by index: 0 is the wide
// first column, 1 to 4 are the value columns from left to right. Dropping an entry would put at(4)
// out of range.
QStringList TestGuideHeaderRow::titles()
{
    const L10nInternal& l10n = L10n::current();
    return {l10n.test_guide_list_item_content_title_client_facing_description(),
            l10n.test_guide_header_large_title_sample_material(), l10n.test_guide_header_large_title_processing_time(),
            l10n.test_guide_header_large_title_list_price(), l10n.test_guide_header_large_title_pet_owner_list_price()};
}

TestGuideHeaderRow::TestGuideHeaderRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("testGuideHeaderRow"));
    const QStringList names = titles();
    // The titles take the insets and the gap of the rows' header line, so each stands exactly
    // over its column's values.
    const MovraExpansionTile::HeaderLine line = MovraExpansionTile::largeHeaderLine();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(line.start, 0, line.end, 0);
    row->setSpacing(line.gap);
    // The stretch factors 32 and 68 split what remains after the insets and the gap. With 1000
    // pixels left, this title gets 320 and the values block 680.
    row->addWidget(columnTitle(names.at(0)), 32);
    auto* values = new QWidget(this);
    // Ignored for the same reason as the titles: the block's own width hint must not disturb the
    // 32 : 68 split.
    values->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* valuesRow = new QHBoxLayout(values);
    valuesRow->setContentsMargins(0, 0, 0, 0);
    valuesRow->setSpacing(40);
    // Three gaps of 40 come off first, then the rest is shared 3 : 1 : 1 : 1. In a block of 680
    // pixels that leaves 560, so about 280 for this column and 93 for each of the other three.
    valuesRow->addWidget(columnTitle(names.at(1)), 3);
    valuesRow->addWidget(columnTitle(names.at(2)), 1);
    valuesRow->addWidget(columnTitle(names.at(3), Qt::AlignRight), 1);
    valuesRow->addWidget(columnTitle(names.at(4), Qt::AlignRight), 1);
    row->addWidget(values, 68);
}

TestGuideView::TestGuideView(PaginatedDataBloc<TestGuideId>* bloc,
                             std::shared_ptr<const TestGuideRepository> testGuides, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("testGuideView"));
    PaginatedList<TestGuideId>::Builders builders;
    builders.loading = [](QWidget* parent) { return testGuideLoadingView(parent); };
    // The lambda holds its own shared pointer to the repository, so rows built long after this
    // constructor has returned can still read from it. Each row gets just an id here and loads its
    // entry itself.
    builders.item = [testGuides](QWidget* parent, const TestGuideId& id) -> QWidget* {
        return new TestGuideListItem(id, testGuides, parent);
    };
    builders.placeholder = [](QWidget* parent) -> QWidget* { return new ListTileShimmerLoading(0, parent); };
    builders.failure = [](QWidget* parent, const FailurePtr& failure) { return testGuideErrorView(failure, parent); };
    builders.noResult = [](QWidget* parent) { return testGuideNoSearchResultsView(parent); };
    // The catalogue is never empty for a practice with reference labs: an empty answer is an error.
    builders.empty = [](QWidget* parent) {
        // No failure comes with an empty answer, so one is made up here to reuse the ordinary
        // error view. A search without hits goes through noResult instead and shows a warning.
        return testGuideErrorView(
            makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: null")), parent);
    };
    // The builders are moved away here, so every one of them has to be set before this line.
    m_list = new PaginatedList<TestGuideId>(bloc, std::move(builders), this);
    m_list->setObjectName(QStringLiteral("testGuideList"));
    // Open rows stay open while they scroll out and back in.
    new PageStorage(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

TestGuideLayout::TestGuideLayout(PaginatedDataBloc<TestGuideId>* bloc, TestGuideView* list, QWidget* parent)
    : QWidget(parent)
    , m_watcher(new DisplaySizeWatcher(this))
{
    setObjectName(QStringLiteral("testGuideLayout"));
    const L10nInternal& l10n = L10n::current();
    // The raw pointer keeps the bloc's type for the calls, while the guard turns null once the
    // object is destroyed. The search callback needs both checks: the guard for a deleted bloc,
    // isClosed for one that still exists but has been closed.
    const QPointer<QObject> blocGuard(bloc);
    auto onSearch = [bloc, blocGuard](const QString& text) {
        if (blocGuard && !bloc->isClosed()) {
            bloc->add(PaginatedSearchEvent{text});
        }
    };
    // Starts with the bloc's present query, so a layout built on a bloc that has already been
    // searched shows the matching text.
    m_topBar = new MovraTopBar(l10n.test_guide_tool_tip(), std::nullopt, bloc->state().query, onSearch,
                               l10n.test_guide_search_hint_text(), this);
    m_topBar->setObjectName(QStringLiteral("testGuideTopBar"));
    // The way back from bloc to bar: just the query is selected from the state, and the bar may be
    // without a search field, hence the null check.
    selectFrom(
        *bloc, m_topBar, [](const PaginatedDataState<TestGuideId>& state) { return state.query; },
        [this](const QString& query) {
            if (m_topBar->searchBar()) {
                m_topBar->searchBar()->setSearchText(query);
            }
        });

    m_headerRow = new QWidget(this);
    m_headerRow->setObjectName(QStringLiteral("testGuideHeaderRowHost"));
    auto* headerLayout = new QHBoxLayout(m_headerRow);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(new TestGuideHeaderRow(m_headerRow), 1);
    // Sets the initial visibility from the current size, because the connection below reports
    // later changes only.
    m_headerRow->setVisible(m_watcher->current() == DisplaySize::large);
    connect(m_watcher, &DisplaySizeWatcher::changed, this,
            [this](DisplaySize size) { m_headerRow->setVisible(size == DisplaySize::large); });
    // The rows narrow when the list's scroll bar shows: the titles follow them.
    m_list = list;
    // Installed after m_list and the header's layout are in place, since a filtered event leads
    // straight to alignHeaderWithRows, which dereferences both.
    m_list->list()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    layout->addWidget(m_headerRow);
    layout->addSpacing(8);
    // The list takes all the height the bar and the titles leave over. Adding it here also makes
    // it a child of this widget, as the page creates it without a parent.
    layout->addWidget(list, 1);
}

// Serves two watched objects: the paged list and, once there is one, the viewport of its view.
// ChildAdded hints that the list has received a new view, Resize that the rows may have a new
// width. The event is passed on to the base class and not consumed, so the watched widget still
// handles it.
bool TestGuideLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Resize) {
        alignHeaderWithRows();
    }
    return QWidget::eventFilter(watched, event);
}

// Measures the strip to the right of the viewport and gives the header the same right margin. For
// a view 800 wide with its viewport at x 0 and 785 wide, the margin becomes 15. While the list has
// no view, as in the loading or error state, the margin returns to 0.
void TestGuideLayout::alignHeaderWithRows()
{
    int bar = 0;
    if (PaginatedListViewBase* view = m_list->list()->listView()) {
        // A replaced view brings a new viewport, which needs its own filter. The member is a
        // QPointer, so it is null after the old viewport is destroyed, and a new one at the same
        // address is not mistaken for it.
        if (m_watchedViewport != view->viewport()) {
            m_watchedViewport = view->viewport();
            m_watchedViewport->installEventFilter(this);
        }
        // What the scroll bar (or anything else beside the viewport) takes off the rows' width.
        bar = std::max(0, view->width() - (view->viewport()->x() + view->viewport()->width()));
    }
    auto* layout = m_headerRow->layout();
    // Setting margins invalidates the layout, so it is done just when the value differs; this runs
    // on every resize.
    if (layout->contentsMargins().right() != bar) {
        layout->setContentsMargins(0, 0, bar, 0);
    }
}

// Delegates with a QtAsyncDelay of its own, so the wiring exists once, in the constructor below.
TestGuideOverViewPage::TestGuideOverViewPage(const TestGuideDependencies& dependencies, QWidget* parent)
    : TestGuideOverViewPage(dependencies, std::make_shared<QtAsyncDelay>(), parent)
{
}

TestGuideOverViewPage::TestGuideOverViewPage(const TestGuideDependencies& dependencies,
                                             std::shared_ptr<AsyncDelay> delay, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("testGuidePage"));
    m_bloc = new PaginatedDataBloc<TestGuideId>(std::make_shared<PaginatedTestGuideUseCase>(dependencies.search),
                                                PaginatedDataBloc<TestGuideId>::kDefaultLimit, std::move(delay), this);
    // Provided before the view and the layout are built, so that widgets below the page can look
    // the bloc up from the start.
    ProviderScope::of(this)->provide<PaginatedDataBloc<TestGuideId>>(m_bloc);
    // Both are created without a parent: the view is adopted by the layout's box, and the layout
    // is handed to the grid container below.
    m_view = new TestGuideView(m_bloc, dependencies.testGuides);
    m_layout = new TestGuideLayout(m_bloc, m_view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GridContainer(m_layout, GridPadding{false, true, true, false}, this));
    // Comes last, when the list and the top bar are already attached to the bloc and can follow
    // the first load from its beginning.
    m_bloc->add(PaginatedLoadNextPageEvent{});
}

TestGuideOverViewPage::~TestGuideOverViewPage()
{
    // Runs while the child widgets still exist: QObject deletes the children, the bloc among them,
    // after this body has finished.
    m_bloc->close();
}

} // namespace movra
