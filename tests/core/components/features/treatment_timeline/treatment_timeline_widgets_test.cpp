/*
 * Runs the timeline page, its list and items, the Ombrix panel and the case process as real Qt
 * widgets on top of in-memory fakes. The main fixture seeds a source, opens a page wired to that
 * source, a test change stream and recording callbacks, and the tests then act by events,
 * scrolling, keys or clicks. Results are read from the cubit state, the widgets and the recorded
 * calls. The page reads its entries when it opens, so the first data has to be seeded before that.
 * Layout, deferred deletion and animation need the event loop, which is why most checks follow a
 * settling or polling step.
 */
#include "core/bloc/error_message_box_presenter.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/bloc/provider_scope.h"
#include "core/components/features/treatment_timeline/medical_case_process.h"
#include "core/components/features/treatment_timeline/medical_treatment_list_item.h"
#include "core/components/features/treatment_timeline/medical_treatment_list_view.h"
#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "core/components/features/treatment_timeline/medical_treatments_page.h"
#include "core/components/features/treatment_timeline/ombrix_cubit.h"
#include "core/components/features/treatment_timeline/ombrix_panel.h"
#include "core/components/features/treatment_timeline/treatment_cubit.h"
#include "core/components/features/treatment_timeline/treatments_scroll_controller.h"
#include "core/components/features/lab_results/medical_treatment_expander.h"
#include "core/components/features/lab_results/visibility_watcher.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/focus/screen_order.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/layout/scroll_controller.h"
#include "core/design/text/movra_text.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/recording_error_box.h"
#include "testing/fakes/test_change_stream.h"
#include "tests/core/components/features/treatment_timeline/ombrix_test_data.h"
#include "tests/core/components/features/treatment_timeline/fake_timeline_source.h"
#include "tests/core/bloc/base/manual_async_delay.h"
#include "testing/fakes/fake_change_stream_repository.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace timeline_testing;

using testing::RecordingErrorBox;
using testing::TestChangeStream;

// What the error box was asked to show.
QStringList messages(const QList<FailurePtr>& failures)
{
    QStringList texts;
    for (const FailurePtr& failure : failures) {
        texts << failure->message();
    }
    return texts;
}

// Converts to UTC first, so the text does not depend on the time zone of the machine: 2026-03-02
// 18:00 UTC gives "2026-03-02" everywhere.
QString utcDay(const DateTime& date)
{
    return date.toUtc().date().toString(Qt::ISODate);
}

// processEvents() alone does not deliver deferred deletions when no event loop is running, so they
// are sent explicitly. Three rounds are run because handling one event can post further layout
// requests or deletions. It does not wait for time to pass; animations need the QTRY macros.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Replaces the application's dialogs by a log of strings, so that a test can compare what would
// have been opened, with which ids and in which order.
struct OpenedDialogs
{
    QStringList calls;
    // The callbacks capture `this`, so the struct has to outlive the widgets that were given the
    // actions and must not be moved meanwhile.
    TreatmentTimelineActions actions()
    {
        TreatmentTimelineActions a;
        // Writes "internal:c1:t1" for an existing treatment and "internal:c9:" when no treatment
        // is given; the last colon stays, which tells the two apart.
        a.openLabProfileDialog = [this](const MedicalCaseId& c, const std::optional<MedicalTreatmentId>& t) {
            calls << QStringLiteral("internal:") + c.value() + QLatin1Char(':') + (t ? t->value() : QString());
        };
        a.openExternalLabProfileDialog = [this](const MedicalCaseId& c, const std::optional<MedicalTreatmentId>& t) {
            calls << QStringLiteral("external:") + c.value() + QLatin1Char(':') + (t ? t->value() : QString());
        };
        a.openMedicalCaseReadOnly = [this](const MedicalCaseId& c) { calls << QStringLiteral("case:") + c.value(); };
        a.languageCode = [] { return QStringLiteral("de"); };
        // Keeps the values of the query in their order and drops the keys, giving
        // "route:value1,value2".
        a.pushDialog = [this](const QString& route, const QList<QPair<QString, QString>>& query) {
            QStringList values;
            for (const auto& item : query) {
                values << item.second;
            }
            calls << route + QLatin1Char(':') + values.join(QLatin1Char(','));
        };
        return a;
    }
};

// A window whose Tab follows the screen, as the application's root does.
class ScreenOrderWindow : public QWidget
{
protected:
    // A child that does not override this passes the request up to its window, so this one
    // override decides where Tab goes for the widgets inside. It returns true whatever
    // focusNextRound() found, which makes Qt regard the key as handled.
    bool focusNextPrevChild(bool next) override
    {
        focusNextRound(this, next);
        return true;
    }
};

// The treatment that holds `widget`, if any.
MedicalTreatmentListItem* itemHolding(QWidget* widget)
{
    // The search begins at the widget itself, so an item that has the focus is its own holder. A
    // null widget skips the loop and gives null.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* item = qobject_cast<MedicalTreatmentListItem*>(w)) {
            return item;
        }
    }
    return nullptr;
}

// Owns the window and the fakes behind it. Pages receive plain pointers to the change stream and
// the scroll controller and callbacks into `dialogs`, so the window with its children has to go
// before those members; TearDown() sees to that.
class TimelineWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        window = std::make_unique<ScreenOrderWindow>();
        window->resize(1000, 800); // a medium display
        // Widgets below the window find these through its ProviderScope, so they are provided
        // before a page or item is created. The error box is registered under its interface, which
        // lets tests read what was shown from `errorBox`.
        ProviderScope::of(window.get())->provide<LabDataRepository>(labData);
        ProviderScope::of(window.get())->provide<MedicalCareRepository>(medicalCare);
        ProviderScope::of(window.get())->provide<ErrorMessageBoxPresenter>(errorBox);
        patient = nullptr;
    }
    void TearDown() override
    {
        // Deletes the pages parented to the window while the fakes still exist; settle() then runs
        // the deletions they left in the queue.
        window.reset();
        settle();
    }

    // c1 on day 2 (t1, t2), c2 on day 2 (t3), c2 on day 1 (t4).
    void seed(MedicalCaseStatus c2State = MedicalCaseStatus::opened)
    {
        const MedicalCase c1 = medicalCase(QStringLiteral("c1"));
        MedicalCase c2 = medicalCase(QStringLiteral("c2"), c2State);
        // The case starts on day 1 although one of its treatments, t3, falls on day 2. That is how
        // c2 comes to form two groups, one for each day.
        c2.medicalCaseDateUtc = DateTime::utc(2026, 3, 1, 8);
        if (c2State == MedicalCaseStatus::checkedOut) {
            c2.checkOutDateUtc = DateTime::utc(2026, 3, 3, 17);
        }
        source->addCase(c1);
        source->addCase(c2);
        const auto t1 = treatment(QStringLiteral("t1"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 9));
        const auto t2 = treatment(QStringLiteral("t2"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 18));
        const auto t3 = treatment(QStringLiteral("t3"), QStringLiteral("c2"), DateTime::utc(2026, 3, 2, 12));
        const auto t4 = treatment(QStringLiteral("t4"), QStringLiteral("c2"), DateTime::utc(2026, 3, 1, 11));
        // An entry only lists a treatment, while the record added next to it answers the later
        // read of that id, so both are needed. The id comparison gives c1 to t1 and t2, and c2 to
        // t3 and t4.
        for (const auto& t : {t1, t2, t3, t4}) {
            source->addEntry(t);
            source->addTreatment(t, t.medicalCaseId == c1.id ? c1 : c2);
        }
    }

    // One case with `count` treatments, four a day, the days in the list's order; their
    // identifiers in list order.
    QList<MedicalTreatmentId> seedLong(int count)
    {
        const MedicalCase c1 = medicalCase(QStringLiteral("c1"));
        source->addCase(c1);
        QList<MedicalTreatment> byDay;
        for (int i = 0; i < count; ++i) {
            // Four treatments share a day, at 8, 11, 14 and 17 o'clock. For i = 6 this gives 6 / 4
            // = 1, so 2 January, and 8 + 2 * 3 = 14 o'clock.
            const QDate day = QDate(2026, 1, 1).addDays(i / 4);
            const auto t = treatment(QStringLiteral("t%1").arg(i), QStringLiteral("c1"),
                                     DateTime::utc(day.year(), day.month(), day.day(), 8 + (i % 4) * 3));
            source->addEntry(t);
            source->addTreatment(t, c1);
            byDay << t;
        }
        // Listed oldest day first; shown newest day first, and newest first within a day.
        QList<MedicalTreatmentId> ids;
        // Turns the seeding order into the display order. With 40 treatments the days run from 9
        // to 0 and the ids from t39 to t0. std::min covers a last day that is not full: with 10
        // treatments day 2 starts at min(10, 12) - 1 = 9 and ends at 8.
        for (int day = (count - 1) / 4; day >= 0; --day) {
            for (int i = std::min(count, day * 4 + 4) - 1; i >= day * 4; --i) {
                ids << byDay[i].id;
            }
        }
        return ids;
    }

    // What the list shows ends below the view, or the list is built to its end: the block that
    // stands for the treatments not built yet is never in sight.
    static bool viewCovered(MedicalTreatmentListView& list)
    {
        // The position is taken relative to the viewport, so it changes with scrolling. A block
        // starting exactly at the viewport's height is just out of sight and still counts as
        // covered.
        QWidget* rest = list.unbuiltRest();
        QWidget* viewport = list.scrollArea()->viewport();
        return rest->isHidden() || rest->mapTo(viewport, QPoint()).y() >= viewport->height();
    }

    static void expectViewCovered(MedicalTreatmentListView& list)
    {
        // Same rule as viewCovered(), but as an expectation that prints both numbers when it
        // fails. Use viewCovered() inside QTRY_VERIFY, where a first miss must not count as a
        // failure.
        QWidget* rest = list.unbuiltRest();
        if (rest->isHidden()) {
            return;
        }
        QWidget* viewport = list.scrollArea()->viewport();
        EXPECT_GE(rest->mapTo(viewport, QPoint()).y(), viewport->height()) << "a gap shows in the view";
    }

    // Scrolls to the end until every treatment is built, and back to the top.
    static void buildWholeList(MedicalTreatmentListView& list)
    {
        QScrollBar* bar = list.scrollArea()->verticalScrollBar();
        // Reaching the end makes the list build more, which can move the end further down, so the
        // maximum is read again in each round. The limit of 100 rounds turns a list that never
        // finishes into a failure instead of an endless loop.
        for (int i = 0; i < 100 && !list.unbuiltRest()->isHidden(); ++i) {
            bar->setValue(bar->maximum());
            settle();
        }
        // A failed ASSERT leaves only this helper, not the calling test, so the callers check for
        // themselves what they need from the built list.
        ASSERT_TRUE(list.unbuiltRest()->isHidden());
        bar->setValue(0);
        settle();
    }

    // The page belongs to the window. A test may delete it earlier, for instance to open a second
    // one, and otherwise TearDown() removes it. Both ids are optional: the case id is the one the
    // page is opened for, the treatment id the target to scroll to.
    MedicalTreatmentsPage* openPage(std::optional<MedicalCaseId> caseId = std::nullopt,
                                    std::optional<MedicalTreatmentId> treatmentId = std::nullopt)
    {
        MedicalTreatmentsPageOptions options;
        options.patient = patient;
        options.medicalCaseId = std::move(caseId);
        options.medicalTreatmentId = std::move(treatmentId);
        options.actions = dialogs.actions();
        options.source = source;
        options.changeStream = &changes;
        options.dayText = &utcDay;
        options.scrollController = &scrollController;
        auto* page = new MedicalTreatmentsPage(std::move(options), window.get());
        // The fixture gives the window no layout, so the page takes the window's size once, here.
        // A test that needs another height has to resize the window before it calls openPage().
        page->resize(window->size());
        page->show();
        window->show();
        settle();
        return page;
    }

    std::unique_ptr<QWidget> window;
    // No test assigns a patient, so the pages open with a null one.
    PatientPtr patient;
    std::shared_ptr<FakeTimelineSource> source = std::make_shared<FakeTimelineSource>();
    std::shared_ptr<FakeLabDataRepository> labData = labDataWithAnEmptyHistory();
    std::shared_ptr<FakeMedicalCareRepository> medicalCare = careWithATreatment();
    std::shared_ptr<RecordingErrorBox> errorBox = std::make_shared<RecordingErrorBox>();
    TestChangeStream changes;
    OpenedDialogs dialogs;
    TreatmentsScrollController scrollController;
};

TEST_F(TimelineWidgetTest, ChoosesLoadingErrorEmptyOrList)
{
    using Display = MedicalTreatmentsView::Display;
    {
        // Holds the reading of the entry list, the first thing the page waits for. Once released,
        // the source answers with its initial list, which has no entries, and the display goes
        // from loading to empty.
        auto held = source->hold(QStringLiteral("entries"));
        auto* page = openPage();
        EXPECT_EQ(page->view()->display(), Display::loading);
        held->release();
        EXPECT_EQ(page->view()->display(), Display::empty);
        delete page;
    }
    // Clears the earlier hold, so that the next page gets its answer at once.
    source->holds.clear();
    source->entries = Result<QList<PatientTreatmentEntry>>::failure(failure(QStringLiteral("ids")));
    {
        auto* page = openPage();
        EXPECT_EQ(page->view()->display(), Display::error);
        EXPECT_EQ(page->view()->current()->objectName(), QStringLiteral("medicalTreatmentsErrorView"));
        delete page;
    }
    // Puts a readable empty list in place of the failure before seed() adds entries to it.
    source->entries = Result<QList<PatientTreatmentEntry>>::success({});
    seed();
    window->resize(1000, 1600); // every group in view, so every section is built
    {
        auto* page = openPage();
        EXPECT_EQ(page->view()->display(), Display::list);
        ASSERT_TRUE(page->view()->listView());
        // Groups are formed by day and case: c1 on day 2, c2 on day 2 and c2 on day 1 make three
        // sections out of four treatments.
        EXPECT_EQ(page->view()->listView()->sectionCount(), 3);
        delete page;
    }
}

TEST_F(TimelineWidgetTest, AddTreatmentIsOfferedOnlyWhenOpenedForACase)
{
    {
        auto* page = openPage();
        auto* alert = page->view()->current()->findChild<MovraAlert*>();
        ASSERT_TRUE(alert);
        EXPECT_FALSE(alert->actionButton());
        delete page;
    }
    // c9 does not exist in the source, so the list is just as empty as before; the case id given
    // to the page is the only difference that can bring up the button.
    auto* page = openPage(MedicalCaseId(QStringLiteral("c9")));
    auto* alert = page->view()->current()->findChild<MovraAlert*>();
    ASSERT_TRUE(alert && alert->actionButton());
    alert->actionButton()->click();
    // Nothing follows the last colon, because a new treatment has no id to pass on yet.
    EXPECT_EQ(dialogs.calls, QStringList{QStringLiteral("internal:c9:")});
}

TEST_F(TimelineWidgetTest, FollowsTheChangeStreamOfTreatments)
{
    seed();
    auto* page = openPage();
    MedicalTreatmentsCubit* cubit = page->cubit();
    // Gives the later checks something to lose: events that are ignored must leave this id alone,
    // and the full reload must clear it.
    cubit->setActiveTreatmentId(MedicalTreatmentId(QStringLiteral("t1")));
    ASSERT_EQ(source->callCount(QStringLiteral("entries")), 1);

    // Created elsewhere, or a case event: nothing here.
    changes.publish(MedicalTreatmentId(QStringLiteral("t9")), ChangeType::created, ChangedBy::otherClient,
                    StreamType::medicalTreatment);
    changes.publish(MedicalCaseId(QStringLiteral("c1")), ChangeType::updated, ChangedBy::otherClient,
                    StreamType::medicalTreatment);
    EXPECT_EQ(source->callCount(QStringLiteral("entries")), 1);
    EXPECT_TRUE(cubit->state().activeTreatmentId);

    // An update re-reads that treatment (the page and the item each read it).
    const int before = source->callCount(QStringLiteral("treatment:t3"));
    changes.publish(MedicalTreatmentId(QStringLiteral("t3")), ChangeType::updated, ChangedBy::otherClient,
                    StreamType::medicalTreatment);
    EXPECT_GT(source->callCount(QStringLiteral("treatment:t3")), before);
    EXPECT_EQ(page->view()->display(), MedicalTreatmentsView::Display::list);

    // Created by this client: everything reloads and Ombrix is switched off again.
    changes.publish(MedicalTreatmentId(QStringLiteral("t5")), ChangeType::created, ChangedBy::thisClient,
                    StreamType::medicalTreatment);
    // Only the origin differs in kind from the ignored creation of t9: thisClient instead of
    // otherClient is what causes the second read of the entries.
    EXPECT_EQ(source->callCount(QStringLiteral("entries")), 2);
    EXPECT_FALSE(cubit->state().activeTreatmentId);

    // A failing refresh replaces the list by the error display.
    source->treatments.insert(QStringLiteral("t2"),
                              Result<MedicalTreatmentRecord>::failure(failure(QStringLiteral("gone"))));
    // The scripted failure takes effect at this event, which makes the page read t2 again. One
    // treatment that cannot be read is enough to replace the whole list.
    changes.publish(MedicalTreatmentId(QStringLiteral("t2")), ChangeType::updated, ChangedBy::otherClient,
                    StreamType::medicalTreatment);
    settle();
    EXPECT_EQ(page->view()->display(), MedicalTreatmentsView::Display::error);
}

TEST_F(TimelineWidgetTest, AReconnectionReadsTheTimelineAgainKeepingTheScrollPositionAndUnchangedGroups)
{
    seed();
    // Low enough that the few seeded groups do not fit, so that there is a scroll position to
    // keep.
    window->resize(1000, 260);
    auto* page = openPage();
    MedicalTreatmentsCubit* cubit = page->cubit();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    QScrollBar* bar = list->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // All three sections must exist before their pointers are stored, and the helper returns to
    // the top, so the position under test is set afterwards.
    buildWholeList(*list);
    ASSERT_EQ(list->sectionCount(), 3);
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    const int scrolledTo = bar->value();
    cubit->setActiveTreatmentId(MedicalTreatmentId(QStringLiteral("t1")));
    // A QPointer turns null when its widget is deleted. A plain pointer could by chance equal a
    // new section built at the same address and hide that the old one was replaced.
    const QPointer<QWidget> firstGroup = list->sectionAt(0);
    const QPointer<QWidget> lastGroup = list->sectionAt(2);
    std::vector<MedicalTreatmentsView::Display> displays;
    // Notes the display at each emitted state, so that even a short switch to loading or error is
    // caught, which a check at the end would miss.
    cubit->subscribe(nullptr, [&](const MedicalTreatmentsState&, const MedicalTreatmentsState&) {
        displays.push_back(page->view()->display());
    });

    // While the stream was down t3 (c2, day 2) was changed and t5 added to it.
    MedicalTreatment changed = treatment(QStringLiteral("t3"), QStringLiteral("c2"), DateTime::utc(2026, 3, 2, 12));
    changed.reason = QStringLiteral("changed");
    const MedicalTreatment added = treatment(QStringLiteral("t5"), QStringLiteral("c2"), DateTime::utc(2026, 3, 2, 13));
    // Repeats the values seed() gave c2. The changed t3 and the new t5 are then the only
    // differences, and the group of t4 has to count as unchanged.
    MedicalCase c2 = medicalCase(QStringLiteral("c2"));
    c2.medicalCaseDateUtc = DateTime::utc(2026, 3, 1, 8);
    source->addTreatment(changed, c2);
    source->addTreatment(added, c2);
    source->addEntry(added);
    changes.reconnect();
    // The group count is tested before index 1 is used, and && stops there if the groups are not
    // back yet. The last condition waits for t5 to join t3.
    QTRY_VERIFY(source->callCount(QStringLiteral("entries")) == 2 &&
                cubit->state().groupedMedicalTreatments.size() == 3 &&
                cubit->state().groupedMedicalTreatments[1].medicalTreatments.size() == 2);
    settle();
    const auto& group = cubit->state().groupedMedicalTreatments[1];
    // Within a day the newest comes first: t5 at 13:00 stands above t3 at 12:00.
    EXPECT_EQ(group.medicalTreatments[0].medicalTreatment.id.value(), QStringLiteral("t5"));
    EXPECT_EQ(group.medicalTreatments[1].medicalTreatment.reason, QStringLiteral("changed"));
    EXPECT_EQ(list->sectionAt(0), firstGroup.data()) << "an unchanged group keeps its section";
    EXPECT_EQ(list->sectionAt(2), lastGroup.data());
    EXPECT_EQ(bar->value(), scrolledTo) << "the list stays where the user scrolled it";
    EXPECT_EQ(cubit->state().activeTreatmentId, MedicalTreatmentId(QStringLiteral("t1")));
    for (const auto display : displays) {
        EXPECT_EQ(display, MedicalTreatmentsView::Display::list) << "the list stays on screen while it reads";
    }
}

// A new order that is changed at once (this client marks it read, the backend completes it)
// reaches the application as "created" and "updated" within the change stream's debounce. The
// timeline hears of an order it has never listed and shows it.
TEST_F(TimelineWidgetTest, AnOrderCreatedAndChangedWithinTheDebounceAppearsInTheTimeline)
{
    using namespace std::chrono_literals;
    seed();
    auto repository = std::make_shared<testing::FakeChangeStreamRepository>();
    // Time moves only when the test calls advance(), so the debounce can be crossed at chosen
    // moments and does not depend on the speed of the machine.
    auto delay = std::make_shared<testing::ManualAsyncDelay>();
    ChangeStreamBloc stream(
        repository, ChangeStreamBloc::applicationStreamTypes(), [] { return true; }, delay);
    stream.add(ChangeStreamStart{});
    // Built by hand instead of with openPage(), because that helper connects the page to
    // `changes`, while this test needs the real bloc and its debounce.
    MedicalTreatmentsPageOptions options;
    options.patient = patient;
    options.actions = dialogs.actions();
    options.source = source;
    options.changeStream = &stream;
    options.dayText = &utcDay;
    auto* page = new MedicalTreatmentsPage(std::move(options), window.get());
    page->resize(window->size());
    window->show();
    settle();
    ASSERT_EQ(source->callCount(QStringLiteral("entries")), 1);

    const auto order = treatment(QStringLiteral("t5"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 19));
    // The order has to be in the source before the events arrive, since the reload they cause
    // reads it from there.
    source->addEntry(order);
    source->addTreatment(order, medicalCase(QStringLiteral("c1")));
    const auto push = [&](ChangeType type) {
        repository->latest().addData(Result<ChangeEvent>::success(
            ChangeEvent::of(MedicalTreatmentId(QStringLiteral("t5")), type, QStringLiteral("client"),
                            ChangedBy::thisClient, DateTime::utc(2026, 3, 2, 19), StreamType::medicalTreatment)));
    };
    // The two events are 40 ms apart on the manual clock, so the second arrives while the first is
    // still held back. The following 100 ms let the debounce run out and the combined event reach
    // the page.
    push(ChangeType::created);
    delay->advance(40ms);
    push(ChangeType::updated);
    delay->advance(100ms);
    settle();

    EXPECT_EQ(source->callCount(QStringLiteral("entries")), 2) << "the timeline reloads";
    const auto& daily = page->cubit()->state().dailyCases;
    EXPECT_TRUE(std::any_of(daily.begin(), daily.end(), [](const DailyCase& day) {
        return day.treatmentIds.contains(MedicalTreatmentId(QStringLiteral("t5")));
    }));
    // The page holds a pointer to `stream`, a local of this test, but its parent window lives
    // until TearDown(). It is therefore deleted before the stream closes and goes away.
    delete page;
    stream.close();
    // Moves the manual clock far ahead, so that waits still pending on it can end while the locals
    // of the test exist.
    delay->advance(24h);
}

TEST_F(TimelineWidgetTest, GroupHeadersNameTheCaseOnlyWhenItChanges)
{
    seed(MedicalCaseStatus::checkedOut);
    window->resize(1000, 1600); // every group in view, so every section is built
    auto* page = openPage();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->sectionCount(), 3);
    // Group 0 is named by the pinned header.
    EXPECT_FALSE(list->sectionAt(0)->findChild<QWidget*>(QStringLiteral("treatmentGroupHeader")));
    auto* pinned = list->pinnedHeader()->findChild<MedicalCaseHeader*>();
    ASSERT_TRUE(pinned);
    // The header text puts its parts in a row with " | " between them, beginning with the
    // veterinarian.
    EXPECT_TRUE(pinned->detailText().startsWith(QStringLiteral("Ada Vet | ")));
    // Case change: case header above the day.
    EXPECT_TRUE(list->sectionAt(1)->findChild<MedicalCaseHeader*>());
    // Same case as before: the day alone.
    EXPECT_FALSE(list->sectionAt(2)->findChild<MedicalCaseHeader*>());
    EXPECT_TRUE(list->sectionAt(2)->findChild<QWidget*>(QStringLiteral("treatmentGroupDay")));

    // A checked-out case shows admission and check-out, each with its icon.
    auto* header = list->sectionAt(1)->findChild<MedicalCaseHeader*>();
    // Two separators mean three parts: the veterinarian, the admission and the check-out. The last
    // one is there because seed() gave c2 a check-out date.
    EXPECT_EQ(header->detailText().count(QStringLiteral(" | ")), 2);
    EXPECT_TRUE(header->findChild<QWidget*>(QStringLiteral("caseClosedIcon")));
    EXPECT_TRUE(header->findChild<QWidget*>(QStringLiteral("caseOpenedIcon")));
    header->findChild<MovraButton*>(QStringLiteral("caseDetailsButton"))->click();
    EXPECT_EQ(dialogs.calls, QStringList{QStringLiteral("case:c2")});
}

TEST_F(TimelineWidgetTest, ScrollingPastAGroupHeaderPinsItsCaseAndScrollingBackRestoresThePrevious)
{
    seed();
    window->resize(1000, 260);
    auto* page = openPage();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    QScrollBar* bar = list->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // At the top only the first group's case is on the stack of sticky cases. Scrolling down adds
    // to it and scrolling back takes away again.
    ASSERT_EQ(page->cubit()->state().stickyCases.size(), 1);

    // Small steps with the events handled after each let the headers pass the top edge one after
    // the other, as when a user scrolls. The maximum is read again each time because the list may
    // still be building.
    for (int value = 0; value <= bar->maximum(); value += 10) {
        bar->setValue(value);
        QCoreApplication::processEvents();
    }
    // The loop can stop short of the end: with a maximum of 123 its last value is 120.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    ASSERT_GT(page->cubit()->state().stickyCases.size(), 1);
    EXPECT_EQ(page->cubit()->state().stickyCases.last().medicalCase.id.value(), QStringLiteral("c2"));
    // The header shown: one it replaced may still wait for its deletion.
    MovraText* pinnedDay = nullptr;
    for (MovraText* day : list->pinnedHeader()->findChildren<MovraText*>(QStringLiteral("pinnedDay"))) {
        if (!day->isHidden()) {
            pinnedDay = day;
        }
    }
    ASSERT_TRUE(pinnedDay);
    EXPECT_EQ(pinnedDay->text(), page->cubit()->state().stickyCases.last().day);

    for (int value = bar->maximum(); value >= 0; value -= 10) {
        bar->setValue(value);
        QCoreApplication::processEvents();
    }
    // Counting down in tens from a maximum of 123 ends at 3, so the top has to be set explicitly.
    bar->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->cubit()->state().stickyCases.size(), 1);
}

// A jump with the scroll bar passes many headers at once, and the list builds the treatments it
// lands on only then: the pinned header still names the day of the rows at the top, and never
// the day of a header in view.
TEST_F(TimelineWidgetTest, AfterAJumpThePinnedHeaderNamesTheDayOfTheRowsAtTheTop)
{
    seedLong(40);
    window->resize(1000, 600);
    auto* page = openPage();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    QScrollBar* bar = list->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QWidget* viewport = list->scrollArea()->viewport();
    // The order mixes long and short jumps in both directions and ends at the top, so each
    // position is reached from a different state of the pinned header.
    for (const double fraction : {1.0, 0.5, 0.05, 0.8, 0.3, 0.0}) {
        SCOPED_TRACE(fraction);
        // The maximum is taken anew for each jump, since building treatments on the way can change
        // the height of the content.
        bar->setValue(int(fraction * bar->maximum()));
        settle();
        QString pinned;
        for (MovraText* day : list->pinnedHeader()->findChildren<MovraText*>(QStringLiteral("pinnedDay"))) {
            if (!day->isHidden()) {
                pinned = day->text();
            }
        }
        // The treatment at the top of the view, and the header nearest below the top.
        QString topDay;
        // Starting at the viewport's height means that only treatments beginning above its lower
        // edge can become the top one.
        int topItem = viewport->height();
        for (const GroupedMedicalTreatments& group : page->cubit()->state().groupedMedicalTreatments) {
            for (const MedicalTreatmentRecord& record : group.medicalTreatments) {
                // Treatments that are not built yet have no item and cannot be on screen, so they
                // are passed over.
                MedicalTreatmentListItem* item = list->itemFor(record.medicalTreatment.id);
                if (!item || !item->isVisible()) {
                    continue;
                }
                const int top = item->mapTo(viewport, QPoint()).y();
                // Finds the highest item that is at least partly in view. One at -50 with a height
                // of 200 still shows 150 pixels and counts; one at -200 with the same height ends
                // exactly at the edge and does not.
                if (top + item->height() > 0 && top < topItem) {
                    topItem = top;
                    topDay = group.day;
                }
            }
        }
        int firstHeader = viewport->height();
        for (QWidget* header : list->findChildren<QWidget*>(QStringLiteral("treatmentGroupHeader"))) {
            const int top = header->mapTo(viewport, QPoint()).y();
            // Takes only headers that show in the viewport. Each of them must name another day
            // than the pinned header, and the smallest position is kept for the check below.
            if (header->isVisible() && top + header->height() > 0 && top < viewport->height()) {
                firstHeader = std::min(firstHeader, top);
                EXPECT_NE(header->findChild<MovraText*>(QStringLiteral("treatmentGroupDay"))->text(), pinned)
                    << "a day header drawn twice";
            }
        }
        // The pinned day is compared only if a row stands above the first visible header. With the
        // row at -30 and the header at 200 the row belongs to the pinned day; with the header at
        // 10 and the row at 60 the row's day is named by that header.
        if (topItem < firstHeader) {
            EXPECT_EQ(pinned, topDay);
        }
    }
}

TEST_F(TimelineWidgetTest, ATargetInAGroupNotReadYetIsCoveredThenScrolledToAndMadeActive)
{
    seed();
    // t4 belongs to c2, so holding the read of that case keeps its group out of the list while the
    // page already knows its target.
    auto held = source->hold(QStringLiteral("case:c2"));
    auto* page = openPage(std::nullopt, MedicalTreatmentId(QStringLiteral("t4")));
    MedicalTreatmentsCubit* cubit = page->cubit();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    // As long as the target is missing, the request stays in the state and the cover hides the
    // list.
    QTRY_VERIFY(cubit->state().scrollToTreatmentId.has_value());
    EXPECT_TRUE(list->loadingCover()->isVisible());

    held->release();
    QTRY_VERIFY(!cubit->state().scrollToTreatmentId.has_value());
    // Reaching the target does three things: the request is cleared, the treatment becomes active
    // and the cover goes.
    EXPECT_EQ(cubit->state().activeTreatmentId, MedicalTreatmentId(QStringLiteral("t4")));
    EXPECT_FALSE(list->loadingCover()->isVisible());

    // The details page's process bar scrolls through the controller.
    scrollController.scrollTo(MedicalTreatmentId(QStringLiteral("t1")));
    QTRY_COMPARE(cubit->state().activeTreatmentId, MedicalTreatmentId(QStringLiteral("t1")));
}

TEST_F(TimelineWidgetTest, TheListServesThePagesPrimaryScrollController)
{
    seed();
    // Provided before the page opens, so that the list can find it in the window's scope and
    // register its scroll area.
    ScrollController primary;
    ProviderScope::of(window.get())->provide<ScrollController>(&primary);
    auto* page = openPage();
    ASSERT_TRUE(page->view()->listView());
    EXPECT_TRUE(primary.positions().contains(page->view()->listView()->scrollArea()));
    // The controller is a local and ends before the window does. Deleting the page here also shows
    // that the list takes its scroll area out of the controller again.
    delete page;
    EXPECT_FALSE(primary.hasClients());
}

TEST_F(TimelineWidgetTest, AScrollAskedForWhileHiddenHappensWhenTheListIsShown)
{
    seed();
    auto* page = openPage();
    // The list exists but is not visible, so the request made next has to be kept. It must neither
    // be carried out nor be lost, which the checks before and after show() tell apart.
    page->hide();
    scrollController.scrollTo(MedicalTreatmentId(QStringLiteral("t4")));
    settle();
    EXPECT_FALSE(page->cubit()->state().activeTreatmentId);
    page->show();
    QTRY_COMPARE(page->cubit()->state().activeTreatmentId, MedicalTreatmentId(QStringLiteral("t4")));
}

TEST_F(TimelineWidgetTest, ATargetThatNeverArrivesLeavesTheCoverOnlyUntilEverythingIsLoaded)
{
    seed();
    auto held = source->hold(QStringLiteral("case:c2"));
    // No seeded treatment has this id, so no amount of loading can fulfil the request.
    auto* page = openPage(std::nullopt, MedicalTreatmentId(QStringLiteral("elsewhere")));
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    QTRY_VERIFY(list->loadingCover()->isVisible());
    held->release();
    // With the last case read there is nothing left to wait for, so the cover must go even though
    // the target was not found.
    EXPECT_FALSE(list->loadingCover()->isVisible());
    // The unfulfilled request is not dropped; it remains in the state after the cover is gone.
    EXPECT_TRUE(page->cubit()->state().scrollToTreatmentId.has_value());
}

// The treatment cards fill the list's width: while the list scrolls they keep a gap to its bar
// instead of running into it.
TEST_F(TimelineWidgetTest, TheCardsKeepAGapToTheScrollBarWhileTheListScrolls)
{
    seedLong(40);
    window->resize(1000, 600);
    auto* page = openPage();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    QScrollArea* area = list->scrollArea();
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    QWidget* viewport = area->viewport();
    // The right edge of the viewport in the coordinates of the scroll area. The bar's left edge is
    // mapped to the same widget below, so their difference is the gap in pixels.
    const int viewportEnd = viewport->mapTo(area, QPoint(viewport->width(), 0)).x();
    EXPECT_EQ(area->verticalScrollBar()->mapTo(area, QPoint(0, 0)).x() - viewportEnd, GappedScrollArea::kBarGap);
}

TEST_F(TimelineWidgetTest, ALongTimelineBuildsWhatTheViewShowsAndTheRestBelowItAsItIsScrolledTo)
{
    const QList<MedicalTreatmentId> ids = seedLong(40);
    window->resize(1000, 600);
    auto* page = openPage();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    // The exact number depends on fonts and item heights, so the test asks only for more than none
    // and less than half of the 40.
    const int builtAtFirst = list->builtItemCount();
    EXPECT_GT(builtAtFirst, 0);
    EXPECT_LT(builtAtFirst, 20);
    expectViewCovered(*list);
    QScrollBar* bar = list->scrollArea()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), list->scrollArea()->viewport()->height()) << "the scroll bar counts the whole record";

    // Scrolling down adds treatments below the ones on screen; what was there stays in place.
    QWidget* content = list->scrollArea()->widget();
    MedicalTreatmentListItem* first = list->itemFor(ids.first());
    ASSERT_TRUE(first);
    // Measured in the content and not in the viewport: scrolling does not change this value, so a
    // difference at the end could only mean that building moved the item.
    const QPoint firstAt = first->mapTo(content, QPoint());
    // Steps of 40 pixels let the list build piece by piece, and the view is checked for a gap
    // after each. The limit of 500 steps keeps a list that never completes from hanging the test.
    for (int step = 0; step < 500 && !list->unbuiltRest()->isHidden(); ++step) {
        bar->setValue(bar->value() + 40);
        settle();
        expectViewCovered(*list);
        // Stops at the first gap; the remaining steps would only repeat the same message.
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_EQ(list->builtItemCount(), 40);
    EXPECT_EQ(first->mapTo(content, QPoint()), firstAt);
    // Lower than any valid position, so a first item at y = 0 passes. From then on each item has
    // to start strictly below the one before it in display order.
    int previousY = -1;
    for (const MedicalTreatmentId& id : ids) {
        MedicalTreatmentListItem* item = list->itemFor(id);
        ASSERT_TRUE(item) << id.value().toStdString();
        const int y = item->mapTo(content, QPoint()).y();
        EXPECT_GT(y, previousY) << "list order at " << id.value().toStdString();
        previousY = y;
    }
}

TEST_F(TimelineWidgetTest, CollapsingTheTreatmentsOnScreenBuildsTheOnesThatMoveUpIntoView)
{
    seedLong(40);
    window->resize(1000, 600);
    auto* page = openPage();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    const int builtAtFirst = list->builtItemCount();
    QList<MovraExpansionTile*> tiles;
    for (auto* expander : list->findChildren<MedicalTreatmentExpander*>()) {
        tiles << expander->tile();
    }
    // One expander for each built treatment. This makes sure that the loop below collapses
    // everything on screen and leaves no tall item to fill the view.
    ASSERT_EQ(tiles.size(), builtAtFirst);
    for (MovraExpansionTile* tile : tiles) {
        tile->setExpanded(false);
    }
    // Collapsing is animated, so heights are final only when no body is moving any more.
    QTRY_VERIFY(
        std::none_of(tiles.begin(), tiles.end(), [](MovraExpansionTile* tile) { return tile->isBodyMoving(); }));
    // The list builds on once the collapsed tiles have been laid out, which a busy machine may
    // deliver a few turns of the event loop later, and goes on until the view is covered.
    QTRY_VERIFY(list->builtItemCount() > builtAtFirst);
    QTRY_VERIFY(viewCovered(*list));
}

TEST_F(TimelineWidgetTest, AJumpToATreatmentFarDownBuildsTheWayToItAndShowsIt)
{
    const QList<MedicalTreatmentId> ids = seedLong(40);
    window->resize(1000, 600);
    auto* page = openPage();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    // Index 33 of the display order is t6, in the ninth of the ten days shown, well below the
    // treatments built at first.
    const MedicalTreatmentId target = ids.at(33);
    // Precondition of the test: if the target were built already, the jump would not have to build
    // anything on its way.
    ASSERT_FALSE(list->itemFor(target));

    scrollController.scrollTo(target);
    // The active id can be set before the scrolling has ended, so the position is awaited
    // separately below.
    QTRY_COMPARE(page->cubit()->state().activeTreatmentId, target);
    MedicalTreatmentListItem* item = list->itemFor(target);
    ASSERT_TRUE(item);
    QWidget* viewport = list->scrollArea()->viewport();
    // The animation ends with the treatment at the top of the view.
    QTRY_COMPARE(item->mapTo(viewport, QPoint()).y(), 0);
    expectViewCovered(*list);
}

TEST_F(TimelineWidgetTest, TabWalksOnIntoTreatmentsNotBuiltYetAndShiftTabFromAfterTheListComesToTheLast)
{
    const QList<MedicalTreatmentId> ids = seedLong(40);
    window->resize(1000, 600);
    auto* page = openPage();
    // A sibling of the page and not part of the list, so the focus can leave the list and come
    // back from outside.
    auto* after = new QPushButton(QStringLiteral("after"), window.get());
    after->show();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    const int builtAtFirst = list->builtItemCount();
    const QList<QWidget*> firstStops = tabStopsInScreenOrder(list->itemFor(ids.first()));
    ASSERT_FALSE(firstStops.isEmpty());
    firstStops.first()->setFocus(Qt::TabFocusReason);

    // Tab goes through the treatments in their order, past the ones built at first.
    qsizetype reached = 0;
    // Goes on until two treatments past the ones built at first are reached. The limit of 300 key
    // presses allows for several controls in each treatment.
    for (int i = 0; i < 300 && reached < builtAtFirst + 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // The block for the unbuilt rest must never take the focus itself; Tab has to build the
        // next treatment and move into it.
        ASSERT_NE(focused, list->unbuiltRest());
        MedicalTreatmentListItem* item = itemHolding(focused);
        ASSERT_TRUE(item) << "the focus left the list after " << reached << " treatments";
        const qsizetype at = ids.indexOf(item->treatmentId());
        // A treatment may have several tab stops, so the index may stay the same or grow by one. A
        // larger step means that a treatment was skipped, a smaller index that the focus jumped
        // back.
        ASSERT_TRUE(at == reached || at == reached + 1) << "treatment " << at << " after " << reached;
        reached = at;
        EXPECT_GT(VisibilityWatcher::visibleFraction(focused), 0.0) << "the focused control is in view";
    }
    // Indices start at 0: with 5 treatments built at first, index 5 is the first new one, so this
    // asks for at least the second new one.
    EXPECT_GE(reached, builtAtFirst + 1);

    // Coming back into the list from after it, the focus lands on the last treatment.
    after->setFocus(Qt::TabFocusReason);
    // Shift+Tab has to reach the end of the record, the last id in display order, and not merely
    // the last treatment that happens to be built.
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    MedicalTreatmentListItem* last = itemHolding(QApplication::focusWidget());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->treatmentId(), ids.last());
    EXPECT_GT(VisibilityWatcher::visibleFraction(QApplication::focusWidget()), 0.0);
}

TEST_F(TimelineWidgetTest, ChangesToTreatmentsNotBuiltYetShowOnceTheyAreBuilt)
{
    const QList<MedicalTreatmentId> ids = seedLong(40);
    window->resize(1000, 600);
    auto* page = openPage();
    MedicalTreatmentListView* list = page->view()->listView();
    ASSERT_TRUE(list);
    // The two bottom treatments, t0 and t1 in the seeding order, and thus the last ones to be
    // built.
    const MedicalTreatmentId deleted = ids.last();
    const MedicalTreatmentId changed = ids.at(ids.size() - 2);
    ASSERT_FALSE(list->itemFor(deleted));
    ASSERT_FALSE(list->itemFor(changed));

    // No item exists yet that could hear this event, so the list has to remember the deletion for
    // the item it builds later.
    changes.publish(deleted, ChangeType::deleted, ChangedBy::otherClient, StreamType::medicalTreatment);
    // The case is checked out: the treatment, read again, offers no "Edit".
    MedicalTreatmentRecord checkedOut = source->treatments.value(changed.value()).data();
    // The changed record goes into the source before the event. It differs from the old one only
    // in its case, so a missing "Edit" later proves that this record was read.
    checkedOut.medicalCase = medicalCase(QStringLiteral("c1"), MedicalCaseStatus::checkedOut);
    source->treatments.insert(changed.value(), Result<MedicalTreatmentRecord>::success(checkedOut));
    const int readsBefore = source->callCount(QStringLiteral("treatment:") + changed.value());
    changes.publish(MedicalCaseId(QStringLiteral("c1")), ChangeType::updated, ChangedBy::otherClient,
                    StreamType::medicalCase);
    EXPECT_EQ(source->callCount(QStringLiteral("treatment:") + changed.value()), readsBefore)
        << "nothing is read for a treatment not on screen";

    // The reading that was put off takes place now: the count may rise by exactly one, when the
    // item of the changed treatment is built.
    buildWholeList(*list);
    ASSERT_TRUE(list->itemFor(deleted));
    EXPECT_TRUE(qobject_cast<MedicalTreatmentListItemDeleted*>(list->itemFor(deleted)->current()));
    MedicalTreatmentListItem* item = list->itemFor(changed);
    ASSERT_TRUE(item);
    EXPECT_EQ(source->callCount(QStringLiteral("treatment:") + changed.value()), readsBefore + 1);
    EXPECT_FALSE(item->findChild<MovraButton*>(QStringLiteral("editTreatmentButton")));
    // t2 belongs to the same case, but its record in the source still has the open one, so its
    // button stays. This shows that the button is not simply missing in late built items.
    EXPECT_TRUE(list->itemFor(ids.at(ids.size() - 3))->findChild<MovraButton*>(QStringLiteral("editTreatmentButton")));
}

// Tests single items placed directly in the window, without page or list. Window, fakes and change
// stream come from the parent fixture.
class ListItemTest : public TimelineWidgetTest
{
protected:
    // The item is given the change stream itself, since there is no page here to pass events on.
    // The parent owns it, and settling lets its layout finish before the test looks for buttons.
    MedicalTreatmentListItem* makeItem(const MedicalTreatmentRecord& record, QWidget* parent)
    {
        auto* item = new MedicalTreatmentListItem(record, dialogs.actions(), source, parent, &changes);
        window->show();
        settle();
        return item;
    }
    // With results the treatment also becomes completed, and a reference lab order also gets the
    // external variant, so that the fields of the record agree with each other.
    MedicalTreatmentRecord record(bool withResults, MedicalCaseStatus caseState,
                                  MedicalTreatmentType type = MedicalTreatmentType::pointOfCareLab)
    {
        MedicalTreatmentRecord r;
        r.medicalTreatment = treatment(QStringLiteral("t1"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 9));
        r.medicalTreatment.type = type;
        if (type == MedicalTreatmentType::referenceLab) {
            r.medicalTreatment.variant = MedicalTreatmentExternal{};
        }
        if (withResults) {
            LabOrderResult result;
            result.labResults.append(LabResult{});
            r.medicalTreatment.labOrderResult = result;
            r.medicalTreatment.progressState = MedicalTreatmentProgressState::completed;
        }
        r.medicalCase = medicalCase(QStringLiteral("c1"), caseState);
        r.veterinarian = person(QStringLiteral("u1"), QStringLiteral("Ada"));
        return r;
    }
};

TEST_F(ListItemTest, ButtonsFollowResultsAndTheCaseState)
{
    struct Case
    {
        const char* name;
        bool withResults;
        MedicalCaseStatus state;
        bool send;
        bool edit;
    };
    // Each row changes one condition: sending needs results, whatever the state of the case, and
    // editing needs a case that is not checked out, with or without results. The Ombrix button is
    // expected in each row.
    const std::vector<Case> cases = {
        {"order of an open case", false, MedicalCaseStatus::opened, false, true},
        {"results of an open case", true, MedicalCaseStatus::checkedIn, true, true},
        {"results of a checked-out case", true, MedicalCaseStatus::checkedOut, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* item = makeItem(record(c.withResults, c.state), window.get());
        EXPECT_EQ(item->findChild<MovraButton*>(QStringLiteral("sendLabResultButton")) != nullptr, c.send);
        EXPECT_EQ(item->findChild<MovraButton*>(QStringLiteral("editTreatmentButton")) != nullptr, c.edit);
        EXPECT_TRUE(item->findChild<MovraButton*>(QStringLiteral("ombrixButton")));
        // Removes the item before the next row, so that two items for t1 never listen to the same
        // change stream here.
        delete item;
    }
}

TEST_F(ListItemTest, CheckingOutTheCaseRemovesEditAndADeletionShowsTheDeletedRow)
{
    auto* item = makeItem(record(false, MedicalCaseStatus::opened), window.get());
    ASSERT_TRUE(item->findChild<MovraButton*>(QStringLiteral("editTreatmentButton")));

    MedicalTreatmentRecord fresh = record(false, MedicalCaseStatus::checkedOut);
    // Stored before the event is published, because the event only says that something changed and
    // the item then reads the record from the source.
    source->treatments.insert(QStringLiteral("t1"), Result<MedicalTreatmentRecord>::success(fresh));
    changes.publish(MedicalCaseId(QStringLiteral("c1")), ChangeType::updated, ChangedBy::otherClient,
                    StreamType::medicalTreatment);
    // A removed button can wait for its deferred deletion and would still be found by findChild(),
    // so the queue is emptied before the check.
    settle();
    EXPECT_FALSE(item->findChild<MovraButton*>(QStringLiteral("editTreatmentButton")));

    // Another treatment's deletion changes nothing; this one's turns the item into the deleted row.
    changes.publish(MedicalTreatmentId(QStringLiteral("t2")), ChangeType::deleted, ChangedBy::otherClient,
                    StreamType::medicalTreatment);
    EXPECT_FALSE(qobject_cast<MedicalTreatmentListItemDeleted*>(item->current()));
    changes.publish(MedicalTreatmentId(QStringLiteral("t1")), ChangeType::deleted, ChangedBy::otherClient,
                    StreamType::medicalTreatment);
    EXPECT_TRUE(qobject_cast<MedicalTreatmentListItemDeleted*>(item->current()));
}

TEST_F(ListItemTest, TheDocumentActionOpensTheResultOrOrderDocumentAndReportsAFailure)
{
    auto* item = makeItem(record(true, MedicalCaseStatus::opened), window.get());
    source->pdfFailure = failure(QStringLiteral("cannot open"));
    // Called on the item's cubit to choose the language directly. The failure passes through the
    // cubit's state to the error box that the fixture provided on the window.
    item->cubit()->openPdf(QStringLiteral("de"));
    EXPECT_EQ(source->calls.last(), QStringLiteral("resultPdf:de:t1"));
    EXPECT_EQ(messages(errorBox->shown), QStringList{QStringLiteral("cannot open")});
}

TEST_F(ListItemTest, SendLabResultOpensTheDispatchForTheTreatmentItsPatientAndOwner)
{
    auto* item = makeItem(record(true, MedicalCaseStatus::opened), window.get());
    item->findChild<MovraButton*>(QStringLiteral("sendLabResultButton"))->click();
    ASSERT_EQ(dialogs.calls.size(), 1);
    // Checks the route and its first value, the treatment id. The comma shows that more values
    // follow, but those are not compared.
    EXPECT_TRUE(dialogs.calls[0].startsWith(QStringLiteral("labResultEmailDispatch:t1,")));
}

TEST_F(ListItemTest, EditOpensTheDialogOfTheOrdersKind)
{
    auto* internal = makeItem(record(false, MedicalCaseStatus::opened), window.get());
    internal->findChild<MovraButton*>(QStringLiteral("editTreatmentButton"))->click();
    // Same treatment and case ids as the internal order, so the type and the variant of the order
    // are all that can lead to the other dialog.
    auto* external =
        makeItem(record(false, MedicalCaseStatus::opened, MedicalTreatmentType::referenceLab), window.get());
    external->findChild<MovraButton*>(QStringLiteral("editTreatmentButton"))->click();
    EXPECT_EQ(dialogs.calls, (QStringList{QStringLiteral("internal:c1:t1"), QStringLiteral("external:c1:t1")}));
}

TEST_F(ListItemTest, OmbrixIsTheSidePanelOnALargeDisplayAndADialogElsewhere)
{
    // Provided on the window as the page would do it. The item looks it up there to make its
    // treatment the active one when there is room for the side panel.
    auto* timeline = new MedicalTreatmentsCubit(source, PatientId(QStringLiteral("p")), std::nullopt, window.get());
    ProviderScope::of(window.get())->provide<MedicalTreatmentsCubit>(timeline);

    window->resize(1000, 800);
    auto* item = makeItem(record(true, MedicalCaseStatus::opened), window.get());
    item->findChild<MovraButton*>(QStringLiteral("ombrixButton"))->click();
    settle();
    // On the narrower window the press must open a dialog only and leave the active treatment of
    // the timeline unset.
    EXPECT_FALSE(timeline->state().activeTreatmentId);
    DialogNavigator* navigator = DialogNavigator::of(item);
    ASSERT_TRUE(navigator && navigator->top());
    // findChild() searches below the dialog and never returns the dialog itself, so the case that
    // the page is the dialog is tried separately.
    auto* page = navigator->top()->dialog()->findChild<OmbrixPage*>();
    if (!page) {
        page = qobject_cast<OmbrixPage*>(navigator->top()->dialog());
    }
    ASSERT_TRUE(page);
    EXPECT_EQ(page->host()->cubit()->treatmentId(), MedicalTreatmentId(QStringLiteral("t1")));
    navigator->top()->pop();
    settle();

    // The same item is used at the new width, so the choice has to be made at the press and not
    // when the item is created.
    window->resize(1400, 800);
    settle();
    item->findChild<MovraButton*>(QStringLiteral("ombrixButton"))->click();
    EXPECT_EQ(timeline->state().activeTreatmentId, MedicalTreatmentId(QStringLiteral("t1")));
    timeline->close();
}

TEST_F(TimelineWidgetTest, TheSidePanelFollowsTheActiveTreatment)
{
    MedicalTreatmentsCubit timeline(source, PatientId(QStringLiteral("p")), std::nullopt);
    auto* panel = new OmbrixWrapper(timeline, {}, window.get());
    window->show();
    settle();
    // Without an active treatment there is no host and thus no history is read; the alert takes
    // its place.
    EXPECT_FALSE(panel->host());
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("ombrixNotActiveAlert")));

    timeline.setActiveTreatmentId(MedicalTreatmentId(QStringLiteral("t1")));
    OmbrixHost* first = panel->host();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->cubit()->treatmentId(), MedicalTreatmentId(QStringLiteral("t1")));
    // An empty history: no graphs, the no-items alert.
    EXPECT_TRUE(first->cubit()->state().criticalHistory.has_value());
    EXPECT_TRUE(first->findChild<QWidget*>(QStringLiteral("ombrixNoItemsAlert")));

    // Changes a part of the state the panel has no interest in. Building a new host for it would
    // read the same history again.
    timeline.setScrollToTreatmentId(MedicalTreatmentId(QStringLiteral("t7"))); // another change, same active one
    EXPECT_EQ(panel->host(), first);

    // Scripted before the next treatment becomes active, because the new host starts reading as
    // soon as it is created.
    labData->onReadCriticalLabOrderResultHistoryForTreatment.fails(failure(QStringLiteral("history")));
    timeline.setActiveTreatmentId(MedicalTreatmentId(QStringLiteral("t2")));
    ASSERT_TRUE(panel->host());
    EXPECT_NE(panel->host(), first);
    // A failure looks like missing data, and the error box says why.
    EXPECT_TRUE(panel->host()->findChild<QWidget*>(QStringLiteral("ombrixNoDataAlert")));
    EXPECT_EQ(messages(errorBox->shown), QStringList{QStringLiteral("history")});
    // Once the error box has shown the failure it is taken out of the state, so that it is not
    // reported again at a later change.
    EXPECT_FALSE(panel->host()->cubit()->state().failure);
    timeline.close();
}

TEST(MedicalCaseProcessModelTest, StepsAndCheckOutFollowTheCaseAndItsTreatments)
{
    // The rating defaults to positive, so the rows of the table differ only in progress and case
    // state; ratings are covered separately at the end of the test.
    const auto withProgress = [](const char* id, MedicalTreatmentProgressState progress,
                                 MedicalTreatmentResultRating rating = MedicalTreatmentResultRating::positive) {
        MedicalTreatment t = treatment(QString::fromLatin1(id), QStringLiteral("c1"), DateTime::utc(2026, 3, 1));
        t.progressState = progress;
        t.resultRating = rating;
        return t;
    };
    struct Case
    {
        const char* name;
        MedicalCaseStatus state;
        QList<MedicalTreatment> treatments;
        bool checkOutDisabled;
        bool canAdd;
        MovraProcessStateType checkIn;
        MovraProcessStateType checkOut;
    };
    // Check-out is blocked without treatments, while one is proceeding and once the case is
    // checked out. Orders can be added only in an opened or checked-in case. The unassigned row
    // shows that the two are independent: nothing can be added there, yet a treatment not started
    // does not block the check-out.
    const std::vector<Case> cases = {
        {"no treatments",
         MedicalCaseStatus::opened,
         {},
         true,
         true,
         MovraProcessStateType::success,
         MovraProcessStateType::pending},
        {"a treatment in progress",
         MedicalCaseStatus::checkedIn,
         {withProgress("a", MedicalTreatmentProgressState::completed),
          withProgress("b", MedicalTreatmentProgressState::proceeding)},
         true,
         true,
         MovraProcessStateType::success,
         MovraProcessStateType::pending},
        {"all done",
         MedicalCaseStatus::checkedIn,
         {withProgress("a", MedicalTreatmentProgressState::completed)},
         false,
         true,
         MovraProcessStateType::success,
         MovraProcessStateType::pending},
        {"checked out",
         MedicalCaseStatus::checkedOut,
         {withProgress("a", MedicalTreatmentProgressState::completed)},
         true,
         false,
         MovraProcessStateType::success,
         MovraProcessStateType::success},
        {"unassigned",
         MedicalCaseStatus::unassigned,
         {withProgress("a", MedicalTreatmentProgressState::notStarted)},
         false,
         false,
         MovraProcessStateType::unknown,
         MovraProcessStateType::pending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MedicalCase mc = medicalCase(QStringLiteral("c1"), c.state);
        mc.medicalTreatmentsWithoutChilds = c.treatments;
        const MedicalCaseProcessModel model = MedicalCaseProcessModel::of(mc);
        EXPECT_EQ(model.isCheckOutDisabled, c.checkOutDisabled);
        EXPECT_EQ(model.canAddLabOrders, c.canAdd);
        EXPECT_EQ(model.checkInState, c.checkIn);
        EXPECT_EQ(model.checkOutState, c.checkOut);
        EXPECT_EQ(model.treatments.size(), c.treatments.size());
    }

    MedicalCase mc = medicalCase(QStringLiteral("c1"));
    // Combines partial completion, a negative rating and the unread mark in one treatment, to show
    // that each reaches the model on its own and that the rating decides the colour state even
    // when results are partial.
    MedicalTreatment partial =
        withProgress("p", MedicalTreatmentProgressState::partialCompleted, MedicalTreatmentResultRating::negative);
    partial.unread = true;
    mc.medicalTreatmentsWithoutChilds = {
        partial, withProgress("n", MedicalTreatmentProgressState::completed, MedicalTreatmentResultRating::neutral)};
    const MedicalCaseProcessModel model = MedicalCaseProcessModel::of(mc);
    EXPECT_EQ(model.treatments[0].state, MovraProcessStateType::negative);
    EXPECT_TRUE(model.treatments[0].isPartial);
    EXPECT_TRUE(model.treatments[0].isUnread);
    // A neutral rating has no state of its own: the finished treatment is shown as unknown.
    EXPECT_EQ(model.treatments[1].state, MovraProcessStateType::unknown);
}

TEST(MedicalCaseProcessTest, PressingStepsCallsBackAndACheckedOutCaseCannotBeCheckedOut)
{
    L10n::load(u"en");
    MedicalCase mc = medicalCase(QStringLiteral("c1"));
    MedicalTreatment done = treatment(QStringLiteral("t1"), QStringLiteral("c1"), DateTime::utc(2026, 3, 1));
    done.progressState = MedicalTreatmentProgressState::completed;
    mc.medicalTreatmentsWithoutChilds = {done};
    QStringList pressed;
    OpenedDialogs dialogs;

    MedicalCaseProcessOptions options;
    options.medicalCase = mc;
    options.onTreatmentPressed = [&pressed](const MedicalTreatmentId& id) { pressed << id.value(); };
    options.onCheckOut = [&pressed] { pressed << QStringLiteral("checkOut"); };
    options.actions = dialogs.actions();
    MedicalCaseProcess open(options);
    // The actions are called directly instead of clicked, so the test needs neither a visible
    // window nor the positions of the steps.
    open.treatmentActions().first().onPressed();
    open.checkOutAction().onPressed();
    ASSERT_EQ(open.moreAction().actions().size(), 2);
    // onPressed() returns the callback and the second pair of parentheses runs it. Index 1 is the
    // external order, opened for the case without a treatment id.
    open.moreAction().actions().at(1).onPressed()();
    EXPECT_EQ(pressed, (QStringList{QStringLiteral("t1"), QStringLiteral("checkOut")}));
    EXPECT_EQ(dialogs.calls, QStringList{QStringLiteral("external:c1:")});

    options.medicalCase.state = MedicalCaseStatus::checkedOut;
    MedicalCaseProcess closed(options);
    // An empty function is how a disabled step is expressed. It is converted to bool and never
    // called, since calling an empty std::function throws.
    EXPECT_FALSE(static_cast<bool>(closed.checkOutAction().onPressed));
    EXPECT_TRUE(closed.moreAction().actions().isEmpty());
}

} // namespace
} // namespace movra

namespace movra {
namespace {

// After an outage of the change stream the side panel reads its history again, as every other
// open page does, and keeps its graphs on screen while it reads.
TEST(OmbrixHostTest, AReconnectionReadsTheHistoryAgainQuietly)
{
    // This test does not use the fixture, so it has to load the texts itself.
    L10n::load(u"en");
    auto labData = labDataWithAnEmptyHistory();
    testing::TestChangeStream changes;
    // The host takes its repositories and the change stream from this struct, so no ProviderScope
    // has to be set up on the root widget.
    OmbrixRepositories repositories;
    repositories.labData = labData;
    repositories.medicalCare = careWithATreatment();
    repositories.changeStream = &changes;
    QWidget root;
    root.resize(800, 600);
    root.show();
    auto* host = new OmbrixHost(MedicalTreatmentId(QStringLiteral("t1")), repositories, &root);
    // The first read has to be finished before counting starts, or it could be mistaken for the
    // one caused by the reconnection.
    QTRY_VERIFY(host->cubit()->state().criticalHistory.has_value());
    const int readsBefore = labData->onReadCriticalLabOrderResultHistoryForTreatment.count();
    // Filled only from here on, so the loading state of the first read is not in it. A later
    // `true` would mean that the panel gave up its graphs during the second read.
    QList<bool> loading;
    host->cubit()->subscribe(nullptr,
                             [&](const OmbrixState&, const OmbrixState& now) { loading.append(now.isLoading); });

    changes.reconnect();
    QTRY_COMPARE(labData->onReadCriticalLabOrderResultHistoryForTreatment.count(), readsBefore + 1);
    QTRY_VERIFY(!host->cubit()->state().isLoading);
    EXPECT_FALSE(loading.contains(true)) << "the panel stays on screen while it reads";
    // `loading` is declared after `root` and would be destroyed first, while the host's cubit
    // still has a subscriber that writes to it. Deleting the host here keeps the order right.
    delete host;
}

} // namespace
} // namespace movra
