/*
 * Drives the customers page, a single list entry and the customer details page as real widgets,
 * with scripted repositories answering their reads and searches. A test scripts its answers first,
 * then builds the widget from dependencies() and Recorder::navigation(), waits for a named child
 * to appear, and clicks, types or publishes on the shared change stream. What the widgets ask of
 * the shell ends up in the Recorder, so navigation is checked as recorded calls while loading is
 * checked through widgets, bloc state and the list of reads. Searches wait on a manual clock, so
 * the typing pause ends when the test advances it.
 */
#include "core/bloc/provider_scope.h"
#include "core/components/features/customers/customer_details_page.h"
#include "core/components/features/customers/customer_list_item.h"
#include "core/components/features/customers/customers_page.h"
#include "core/components/paged_list/list_tiles.h"
#include "core/components/paged_list/paginated_list_focus_indicator_item.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/avatars/movra_avatar_accordion.h"
#include "core/design/page_layouts/movra_master_detail_layout.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "core/design/text/movra_text.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/l10n.h"
#include "tests/core/bloc/base/manual_async_delay.h"
#include "tests/core/components/features/customers/customer_test_data.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_customers;
using namespace std::chrono_literals;

// What the pages asked of the shell.
struct Recorder
{
    // Customer id and the animal the details should open at; nullopt stands for the customer as a
    // whole.
    QList<std::pair<QString, std::optional<QString>>> details;
    // One entry per request for the customer dialog. nullopt means no existing customer was named,
    // which is how the add buttons ask for a new one.
    QList<std::optional<QString>> customerDialogs;
    struct AnimalDialog
    {
        QString owner;
        std::optional<QString> animal;
        bool addWeight = false;
        // Lets a test compare a whole list of recorded dialogs in one EXPECT_EQ.
        bool operator==(const AnimalDialog&) const = default;
    };
    QList<AnimalDialog> animalDialogs;
    int leaves = 0;
    // The animal's id, appended on each build of a treatments page. The size therefore counts
    // builds, which shows whether a page was rebuilt or kept.
    QList<QString> treatmentPages;

    // The callbacks capture this recorder by address, so it must stay in place for as long as a
    // widget holds them. As a fixture member it outlives the pages, which are locals of the test
    // bodies.
    CustomersNavigation navigation()
    {
        CustomersNavigation n;
        n.openCustomerDetails = [this](const PatientOwnerId& id, const std::optional<UniqueId>& active) {
            details.append({id.value(), active ? std::optional(active->value()) : std::nullopt});
        };
        n.editCustomer = [this](const std::optional<PatientOwnerId>& id) {
            customerDialogs.append(id ? std::optional(id->value()) : std::nullopt);
        };
        n.editAnimal = [this](const PatientOwnerId& id, const std::optional<TypedAnimalId>& animal, bool addWeight) {
            animalDialogs.append({id.value(), animal ? std::optional(animal->value()) : std::nullopt, addWeight});
        };
        n.leave = [this] { ++leaves; };
        // Stands in for the real treatments page with a blank widget. It is parented to the widget
        // handed in, which takes over ownership, and the patient must not be null because its id
        // is read here.
        n.treatmentsPage = [this](const PatientOwnerPtr&, const PatientPtr& patient, QWidget* parent) {
            treatmentPages.append(patient->id().value());
            return new QWidget(parent);
        };
        return n;
    }
};

class CustomersWidgetTest : public ::testing::Test
{
protected:
    // Several tests compare labels such as "Add client now" or "Close" literally, so the English
    // texts have to be loaded before a widget is built.
    void SetUp() override { L10n::load(u"en"); }

    // The repositories are shared, so answers scripted after this call still reach the widgets.
    // The change stream is passed as a plain address and has to outlive whatever was built from
    // it.
    CustomersDependencies dependencies() { return {owners, patients, search, &changes}; }

    std::shared_ptr<ScriptedOwners> owners = std::make_shared<ScriptedOwners>();
    std::shared_ptr<ScriptedPatients> patients = std::make_shared<ScriptedPatients>();
    std::shared_ptr<ScriptedSearch> search = std::make_shared<ScriptedSearch>();
    TestChangeStream changes;
    Recorder recorder;
};

// Searches the whole tree below root and returns null when nothing matches. Hidden widgets are
// found too, so a non-null result does not prove that something is on screen.
template<class T = QWidget>
T* named(const QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

// --- customers page -------------------------------------------------------------------------

TEST_F(CustomersWidgetTest, EmptyPracticeOffersTheFirstClientFromBothButtons)
{
    // owners->all stays empty here: the first page is read successfully and holds no ids, which is
    // the case for the empty view and not for the error view.
    auto delay = std::make_shared<testing::ManualAsyncDelay>();
    CustomersPage page(dependencies(), recorder.navigation(), delay);
    page.resize(1400, 900);
    page.show();
    QTRY_VERIFY(named(&page, QStringLiteral("customersEmptyView")) != nullptr);
    auto* alert = named(&page, QStringLiteral("customersEmptyView"))->findChild<MovraAlert*>();
    ASSERT_TRUE(alert && alert->actionButton());
    EXPECT_EQ(alert->actionButton()->options().label.value_or(QString()), QStringLiteral("Add client now"));
    QTest::mouseClick(alert->actionButton(), Qt::LeftButton);
    auto* topBar = named<MovraTopBar>(&page, QStringLiteral("customersTopBar"));
    ASSERT_TRUE(topBar && topBar->actionButton());
    QTest::mouseClick(topBar->actionButton(), Qt::LeftButton);
    // One entry per click, the alert's button first and the top bar's second, both without an
    // existing customer.
    EXPECT_EQ(recorder.customerDialogs, (QList<std::optional<QString>>{std::nullopt, std::nullopt}));
}

TEST_F(CustomersWidgetTest, TypingSearchesOnceAfterThePauseAndShowsNoResults)
{
    // One customer is enough for the list to appear, so the search starts from a filled page and
    // not from the empty view.
    owners->all = {PatientOwnerId(QStringLiteral("o-1"))};
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"))));
    auto delay = std::make_shared<testing::ManualAsyncDelay>();
    CustomersPage page(dependencies(), recorder.navigation(), delay);
    page.resize(1400, 900);
    page.show();
    QTRY_VERIFY(named(&page, QStringLiteral("customerListLoadedItem")) != nullptr);

    auto* edit = named<MovraTopBar>(&page, QStringLiteral("customersTopBar"))->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    // Three key strokes change the text three times while the manual clock stands still. A search
    // per stroke would raise the count checked below to three.
    QTest::keyClicks(edit, QStringLiteral("zzz"));
    QCoreApplication::processEvents();
    delay->advance(300ms);
    // ownerHits is empty, so the search succeeds with no ids. That has to lead to the no-results
    // view, separate from both the empty practice and a failed search.
    QTRY_VERIFY(named(&page, QStringLiteral("customersSearchNoResultsView")) != nullptr);
    ASSERT_EQ(search->onSearchPatientOwner.count(), 1);
    // The arguments are page, page size and text: the first page of 100 for the complete input,
    // not for a part of it.
    EXPECT_EQ(search->onSearchPatientOwner.call(0), std::make_tuple(1, 100, QStringLiteral("zzz")));
    EXPECT_EQ(page.bloc()->state().query, QStringLiteral("zzz"));
}

TEST_F(CustomersWidgetTest, ACustomerCreatedHereIsFocusedOthersAreNot)
{
    for (int i = 1; i <= 150; ++i) {
        owners->all.append(PatientOwnerId(QStringLiteral("o-%1").arg(i)));
    }
    CustomersPage page(dependencies(), recorder.navigation(), std::make_shared<testing::ManualAsyncDelay>());
    // The first page must be in before the events are published; otherwise the later jump to
    // another page could not be told apart from the initial load.
    QTRY_COMPARE(page.bloc()->state().lastPageLoaded, 1);

    // Each of these two events meets one half of the condition: created, but by another client,
    // and by this client, but only an update. Neither may lead to a lookup of the customer's page.
    changes.publish(PatientOwnerId(QStringLiteral("o-140")), ChangeType::created, ChangedBy::otherClient);
    changes.publish(PatientOwnerId(QStringLiteral("o-140")), ChangeType::updated, ChangedBy::thisClient);
    QCoreApplication::processEvents();
    EXPECT_TRUE(owners->onFindPageForId.argumentList<0>().isEmpty());

    // Both halves hold now, so the page asks where the customer is. o-140 has index 139, and with
    // pages of 100 the fake answers with page 139 / 100 + 1 = 2.
    changes.publish(PatientOwnerId(QStringLiteral("o-140")), ChangeType::created, ChangedBy::thisClient);
    QTRY_COMPARE(page.bloc()->state().focusedResult, std::optional(PatientOwnerId(QStringLiteral("o-140"))));
    EXPECT_EQ(owners->onFindPageForId.argumentList<0>(),
              (QList<PatientOwnerId>{PatientOwnerId(QStringLiteral("o-140"))}));
    // The list now starts at page 2: it went straight to the page of the new customer instead of
    // loading up to it from page 1.
    EXPECT_EQ(page.bloc()->state().firstPageLoaded, 2);
}

// A large practice: the list holds entries only near what it shows, reads each customer and
// animal once for an entry in view, pages in the rest while it scrolls, and an entry built
// after that opens its customer by click, by key, and hands the focus on with the arrows.
TEST_F(CustomersWidgetTest, ALongListHoldsEntriesNearTheViewAndPagesInWhileScrolling)
{
    // With pages of 100 this makes two full pages and a last one of 50, so the end is reached
    // after more than one further load.
    constexpr int kCustomers = 250;
    for (int i = 1; i <= kCustomers; ++i) {
        const QString id = QStringLiteral("o-%1").arg(i);
        const QString animalKey = QStringLiteral("a-%1").arg(i);
        owners->all.append(PatientOwnerId(id));
        owners->reads.add(
            id, Result<PatientOwnerPtr>::success(owner(id, {animalId(animalKey)}, QStringLiteral("Novak %1").arg(i))));
        patients->reads.add(animalKey, Result<PatientPtr>::success(animal(animalKey)));
    }
    CustomersPage page(dependencies(), recorder.navigation(), std::make_shared<testing::ManualAsyncDelay>());
    page.resize(1440, 900);
    page.show();
    QTRY_VERIFY(named(&page, QStringLiteral("customerDetails")) != nullptr);
    PaginatedListView<PatientOwnerId>* list = page.view()->customersLayout()->list()->listView();
    ASSERT_TRUE(list);

    // The bounds are loose on purpose of the layout: enough entries to fill the view, yet far
    // fewer than the 100 ids of the first page, which would all have entries if the list built
    // them eagerly.
    const auto entries = page.findChildren<CustomerListItem*>();
    EXPECT_GT(entries.size(), 3);
    EXPECT_LT(entries.size(), 60);
    // Counts how often each id occurs in the log of reads. An entry built twice or reading twice
    // would show up as a count of 2.
    for (const QString& read : owners->reads.calls()) {
        EXPECT_EQ(owners->reads.calls().count(read), 1) << read.toStdString();
    }
    for (const QString& read : patients->reads.calls()) {
        EXPECT_EQ(patients->reads.calls().count(read), 1) << read.toStdString();
    }

    // Down to the end: the pages after the first come in as their last entries are reached.
    for (int round = 0; round < 20 && !(page.bloc()->state().results.size() == kCustomers &&
                                        !page.bloc()->state().hasNextPage && !page.bloc()->state().isLoading);
         ++round) {
        // The maximum is read anew in each round because it grows as pages come in. The loop ends
        // when all 250 ids are there and nothing is loading, and the limit of 20 rounds keeps a
        // list that stops paging from hanging the test.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(page.bloc()->state().results.size(), kCustomers);
    // The last page may have lengthened the range after the loop's final scroll, so the list is
    // moved to its end once more.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QTRY_VERIFY(list->itemAt(kCustomers - 1) != nullptr);
    EXPECT_EQ(list->itemAt(0), nullptr); // far above: given up
    // Widgets released with deleteLater() remain children of the page until their deferred delete
    // is delivered, and processEvents() alone does not deliver it here. Without this line the
    // count below could include entries already given up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Fewer than 125 entries may remain after scrolling past 250 customers.
    EXPECT_LT(page.findChildren<CustomerListItem*>().size(), kCustomers / 2);

    // Null both when the list has no row at the position and when the row does not show its loaded
    // customer yet, so the waits below cover both.
    const auto entryOf = [&](int position) -> QWidget* {
        QWidget* row = list->itemAt(position);
        return row ? row->findChild<QWidget*>(QStringLiteral("customerDetails")) : nullptr;
    };
    QTRY_VERIFY(entryOf(kCustomers - 2) != nullptr && entryOf(kCustomers - 1) != nullptr);
    auto* last = entryOf(kCustomers - 1)->findChild<QAbstractButton*>();
    ASSERT_TRUE(last);
    QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(40, last->height() / 2));
    // Stops here if the click recorded nothing, since last() on an empty list is invalid. Position
    // 249 holds o-250, as the ids count from 1.
    ASSERT_EQ(recorder.details.size(), 1);
    EXPECT_EQ(recorder.details.last(), std::make_pair(QStringLiteral("o-250"), std::optional<QString>()));

    auto* before = entryOf(kCustomers - 2)->findChild<QAbstractButton*>();
    ASSERT_TRUE(before);
    // The key goes to the entry above the last one, so that the arrow further down still has a row
    // to move to.
    before->setFocus();
    QTRY_VERIFY(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Return);
    ASSERT_EQ(recorder.details.size(), 2);
    EXPECT_EQ(recorder.details.last(), std::make_pair(QStringLiteral("o-249"), std::optional<QString>()));
    QTest::keyClick(before, Qt::Key_Down);
    // The focus lands on some widget inside the next row, not on the row itself, hence the check
    // for an ancestor.
    QTRY_VERIFY(list->itemAt(kCustomers - 1)->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(CustomersWidgetTest, AFailedSearchShowsTheFailuresOwnText)
{
    // A copy with just the search replaced: the list still loads normally, and the failure can
    // come from nowhere but the search.
    CustomersDependencies deps = dependencies();
    auto failingSearch = std::make_shared<testing::FakeElasticSearchRepository>();
    failingSearch->onSearchPatientOwner.fails(serverDown());
    deps.search = failingSearch;
    auto delay = std::make_shared<testing::ManualAsyncDelay>();
    CustomersPage page(deps, recorder.navigation(), delay);
    // Adds the search to the bloc directly, without the text field. The pause still applies, so
    // the clock has to be advanced as it is after typing.
    page.bloc()->add(PaginatedSearchEvent{QStringLiteral("x")});
    QCoreApplication::processEvents();
    delay->advance(300ms);
    QTRY_VERIFY(named(&page, QStringLiteral("customersErrorView")) != nullptr);

    // The failure's own key decides the text; without one the generic description.
    const auto texts = [](QWidget* view) {
        // Gathers the texts of the view's MovraText widgets, so the checks do not depend on which
        // of them carries the description.
        QStringList all;
        for (const MovraText* text : view->findChildren<MovraText*>()) {
            all << text->text();
        }
        return all;
    };
    // The view is created without a parent, so the test has to own and delete it.
    std::unique_ptr<QWidget> own(customersErrorView(
        std::make_shared<const GrpcFailure>(3, QStringLiteral("x"), QStringLiteral("error_StandardNotFound"))));
    // Makes sure the key has a text of its own. With an empty one, the next check could pass by
    // matching some blank text in the view.
    ASSERT_FALSE(L10n::message(QStringLiteral("error_StandardNotFound")).isEmpty());
    EXPECT_TRUE(texts(own.get()).contains(L10n::message(QStringLiteral("error_StandardNotFound"))));
    // A null failure is accepted as well and leads to the text of the default error code.
    std::unique_ptr<QWidget> generic(customersErrorView(nullptr));
    EXPECT_TRUE(texts(generic.get()).contains(L10n::message(Failure::defaultErrorCode())));
}

// --- entries --------------------------------------------------------------------------------

TEST_F(CustomersWidgetTest, EntryOpensDetailsAtAnAnimalAndAddsAnimals)
{
    owners->reads.add(QStringLiteral("o-1"),
                      Result<PatientOwnerPtr>::success(owner(
                          QStringLiteral("o-1"), {animalId(QStringLiteral("a-1")), animalId(QStringLiteral("a-2"))})));
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::success(animal(QStringLiteral("a-1"), "Bello")));
    patients->reads.add(QStringLiteral("a-2"), Result<PatientPtr>::success(animal(QStringLiteral("a-2"), "Mia")));
    // The extra callback records into the same list but without an animal. Should pressing an
    // animal go through it, the last record would end in nullopt and the check for a-2 would fail.
    CustomerListItem item(PatientOwnerId(QStringLiteral("o-1")), dependencies(), recorder.navigation(),
                          [this](const PatientOwnerId& id) {
                              recorder.details.append({id.value(), std::nullopt});
                          });
    item.resize(1400, 200);
    item.show();
    // Each animal has a read of its own, so the test waits for both tiles before it picks one by
    // position.
    QTRY_COMPARE(item.findChildren<QWidget*>(QStringLiteral("animalItemLoaded")).size(), 2);

    // The animals in the customer's order; choosing one opens the details at it.
    auto* second = item.findChildren<QWidget*>(QStringLiteral("animalItemLoaded")).at(1);
    auto* press = second->findChild<MovraButton*>();
    ASSERT_TRUE(press);
    QTest::mouseClick(press, Qt::LeftButton);
    ASSERT_FALSE(recorder.details.isEmpty());
    EXPECT_EQ(recorder.details.last(), std::make_pair(QStringLiteral("o-1"), std::optional(QStringLiteral("a-2"))));

    auto* actions = named<MovraListTileActions>(&item, QStringLiteral("customerActions"));
    ASSERT_TRUE(actions);
    auto* add = actions->findChild<MovraButton*>();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->options().label.value_or(QString()), QStringLiteral("Add animal"));
    QTest::mouseClick(add, Qt::LeftButton);
    // No animal id and no weight: the request is for a new animal of o-1.
    EXPECT_EQ(recorder.animalDialogs, (QList<Recorder::AnimalDialog>{{QStringLiteral("o-1"), std::nullopt, false}}));
}

// "Add animal" keeps its 220 pixels beside a wide entry and takes the tile's whole width in a
// small window, where the animals above it spread over the row too.
TEST_F(CustomersWidgetTest, AddAnimalTakesTheTilesWidthOnlyInASmallWindow)
{
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(
                                                 owner(QStringLiteral("o-1"), {animalId(QStringLiteral("a-1"))})));
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::success(animal(QStringLiteral("a-1"), "Bello")));
    CustomerListItem item(PatientOwnerId(QStringLiteral("o-1")), dependencies(), recorder.navigation(), {});
    // Looks the button up on each call instead of keeping a pointer, so that a button rebuilt for
    // another width is found as well.
    const auto addButton = [&item]() -> MovraButton* {
        auto* actions = named<MovraListTileActions>(&item, QStringLiteral("customerActions"));
        return actions ? actions->findChild<MovraButton*>() : nullptr;
    };
    // 0 while there is no tile. The comparison with the tile's width then holds for nothing, but
    // the wait below still demands more than 220 pixels.
    const auto tileWidth = [&item] {
        auto* tile = item.findChild<QWidget*>(QStringLiteral("customerTile"));
        return tile ? tile->width() : 0;
    };
    item.resize(1400, 200);
    item.show();
    QTRY_VERIFY(addButton() != nullptr && addButton()->isVisible());
    QTRY_COMPARE(addButton()->width(), 220);

    // If the tile filled the 480 pixels, the button would have to be at least 480 - 48 = 432 wide,
    // which its fixed 220 could not satisfy.
    item.resize(480, 400);
    // As wide as the tile within its padding.
    QTRY_VERIFY(addButton() != nullptr && addButton()->isVisible() && addButton()->width() > 220 &&
                addButton()->width() >= tileWidth() - 48);
}

TEST_F(CustomersWidgetTest, EntryFollowsItsCustomersEventsOnly)
{
    // Two answers for the same id are handed out in order: the first read gives Novak, the next
    // one Horak. The new name thus proves a second read and not just a repaint.
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"))));
    owners->reads.add(QStringLiteral("o-1"),
                      Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"), {}, QStringLiteral("Horak"))));
    CustomerListItem item(PatientOwnerId(QStringLiteral("o-1")), dependencies(), recorder.navigation(), {});
    // Needs no waiting: an answer without a gate completes during construction, and the entry has
    // not even been shown.
    EXPECT_EQ(item.cubit()->state().kind, CustomerState::Kind::loaded);

    changes.publish(PatientOwnerId(QStringLiteral("o-2")), ChangeType::updated);
    // Still the one read from the construction: the event of o-2 was ignored.
    EXPECT_EQ(owners->reads.calls().size(), 1);
    changes.publish(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated);
    EXPECT_EQ(item.cubit()->state().patientOwner->lastName(), QStringLiteral("Horak"));

    // The deletion changes the entry without asking the repository again, so the count of reads
    // stays at the 2 reached by the update.
    changes.publish(PatientOwnerId(QStringLiteral("o-1")), ChangeType::deleted, ChangedBy::thisClient);
    QTRY_VERIFY(named(&item, QStringLiteral("customerListDeletedItem")) != nullptr);
    auto* deleted = named<ListTileDeleted>(&item, QStringLiteral("customerListDeletedItem"));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(owners->reads.calls().size(), 2);
}

// The customer arrives after the entry shows: the loaded entry takes the placeholder's place at
// once and laid out, never an empty or squeezed entry that a list would measure meanwhile.
TEST_F(CustomersWidgetTest, AnEntryWhoseCustomerArrivesLaterShowsItLaidOutAtOnce)
{
    testing::ManualEvent arrives;
    // The gate holds the answer back until arrives.set(), which keeps the entry in its loading
    // state for as long as the test needs.
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"))), arrives);
    CustomerListItem item(PatientOwnerId(QStringLiteral("o-1")), dependencies(), recorder.navigation(), {});
    item.resize(1400, 200);
    item.show();
    QTRY_VERIFY(named(&item, QStringLiteral("customerListLoadingItem")) != nullptr);

    arrives.set();
    // Checked straight after set() without running the event loop. Waiting here would hide the
    // intermediate state this test is about, as a later layout pass could repair it unnoticed.
    ASSERT_EQ(item.cubit()->state().kind, CustomerState::Kind::loaded);
    QWidget* details = named(&item, QStringLiteral("customerDetails"));
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->isVisible());
    EXPECT_GT(details->height(), 0);
    // The placeholder must be out of the tree and not merely hidden, because the search by name
    // would still find a hidden one.
    EXPECT_FALSE(named(&item, QStringLiteral("customerListLoadingItem")));
}

TEST_F(CustomersWidgetTest, AFailedEntryRetriesWhenTapped)
{
    // The first read fails and the second succeeds, so the loaded entry at the end can come only
    // from a retry.
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::failure(notFound()));
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"))));
    CustomerListItem item(PatientOwnerId(QStringLiteral("o-1")), dependencies(), recorder.navigation(), {});
    item.resize(1000, 200);
    item.show();
    QTRY_VERIFY(named(&item, QStringLiteral("customerListFailureItem")) != nullptr);
    auto* frame =
        named<ListTileFailure>(&item, QStringLiteral("customerListFailureItem"))->findChild<MovraTileBuilder*>();
    ASSERT_TRUE(frame);
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
    QTRY_VERIFY(named(&item, QStringLiteral("customerListLoadedItem")) != nullptr);
}

// --- details page ---------------------------------------------------------------------------

class CustomerDetailsPageTest : public CustomersWidgetTest
{
protected:
    // Scripts o-1 with these animals, and each animal under a name made from its id, such as "Pet
    // a-1". It has to run before open(), as an id without an answer gives a failure. The last
    // answer repeats, so later reloads get the same customer.
    void givenCustomer(QList<TypedAnimalId> animals)
    {
        owners->reads.add(QStringLiteral("o-1"),
                          Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"), animals)));
        for (const TypedAnimalId& id : animals) {
            patients->reads.add(id.value(),
                                Result<PatientPtr>::success(animal(id.value(), QStringLiteral("Pet ") + id.value())));
        }
    }

    // Opens o-1 on a large display, already shown but not necessarily loaded; tests wait for
    // loaded() or a named widget. activeId picks the animal to start with, and nullopt starts with
    // the overview.
    std::unique_ptr<CustomerDetailsPage> open(std::optional<QString> activeId)
    {
        auto page = std::make_unique<CustomerDetailsPage>(PatientOwnerId(QStringLiteral("o-1")), activeId,
                                                          dependencies(), recorder.navigation());
        page->resize(1400, 900);
        page->show();
        return page;
    }
};

TEST_F(CustomerDetailsPageTest, AnAnimalNamedByTheAddressOpensItsTreatments)
{
    givenCustomer({animalId(QStringLiteral("a-1")), animalId(QStringLiteral("a-2"))});
    auto page = open(QStringLiteral("a-2"));
    // loaded() is null until the customer has been read, so nothing below it may be touched
    // earlier.
    QTRY_VERIFY(page->view()->loaded() != nullptr);
    EXPECT_EQ(page->view()->loaded()->selectedPatientId(), std::optional(QStringLiteral("a-2")));
    QTRY_COMPARE(recorder.treatmentPages, (QList<QString>{QStringLiteral("a-2")}));

    // The assertions inside return from this lambda and not from the test. After a failed press
    // the test goes on, and the checks that follow it fail too.
    const auto press = [&page](const QString& item) {
        auto* sidebar = page->view()->loaded()->sidebar();
        auto* entry = sidebar->findChild<QWidget*>(item);
        ASSERT_TRUE(entry) << item.toStdString();
        // The entry's current tile: one replaced by a rebuild is hidden until it is deleted, and
        // a new one shows, with its height, once the event loop has run its layout.
        const auto currentTile = [entry]() -> MovraTileBuilder* {
            for (MovraTileBuilder* tile : entry->findChildren<MovraTileBuilder*>()) {
                if (tile->isVisible() && tile->height() > 0) {
                    return tile;
                }
            }
            return nullptr;
        };
        QTRY_VERIFY(currentTile() != nullptr);
        MovraTileBuilder* frame = currentTile();
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(20, frame->height() / 2));
    };
    // Choosing the customer shows the overview; the treatments page is not built again.
    press(QStringLiteral("patientOwnerSidebarItem"));
    // The customer's own id serves as the active id for the overview, next to the ids of the
    // animals.
    EXPECT_EQ(page->cubit()->state().activeId, QStringLiteral("o-1"));
    QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("customerOverview")) != nullptr);
    EXPECT_EQ(recorder.treatmentPages.size(), 1);
    // Choosing the other animal builds a new treatments page for it.
    press(QStringLiteral("patientSidebarItem-a-1"));
    EXPECT_EQ(page->cubit()->state().activeId, QStringLiteral("a-1"));
    QTRY_COMPARE(recorder.treatmentPages, (QList<QString>{QStringLiteral("a-2"), QStringLiteral("a-1")}));
    // Changing the selection twice did not read the customer again.
    EXPECT_EQ(owners->reads.calls().size(), 1);
}

// The animal's treatments page is built inside the page, so it finds what the application
// provides above the page (its repositories) from the first tab on.
TEST_F(CustomerDetailsPageTest, TheTreatmentsPageFindsWhatTheApplicationProvides)
{
    // An empty type local to the test, used as the key of the lookup, so nothing else can have
    // provided it.
    struct Provided
    {
    };
    givenCustomer({animalId(QStringLiteral("a-1"))});
    QWidget root;
    // Provided on the root before the page exists, as the application would do it above its pages.
    ProviderScope::of(&root)->provide(std::make_shared<Provided>());
    QList<bool> found;
    CustomersNavigation navigation = recorder.navigation();
    navigation.treatmentsPage = [&found](const PatientOwnerPtr&, const PatientPtr&, QWidget* parent) {
        // The lookup runs while the treatments page is being built. It succeeds only if the parent
        // handed in already hangs below root; a page built apart and inserted later would record
        // false here.
        found.append(findProvided<Provided>(parent) != nullptr);
        return new QWidget(parent);
    };
    // Owned by root through the parent, so there is no pointer to keep.
    new CustomerDetailsPage(PatientOwnerId(QStringLiteral("o-1")), QStringLiteral("a-1"), dependencies(), navigation,
                            &root);
    root.resize(1400, 900);
    root.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !found.isEmpty(); }));
    // Exactly one entry: the treatments page was built once, and its first build already found the
    // provided object.
    EXPECT_EQ(found, QList<bool>{true});
}

TEST_F(CustomerDetailsPageTest, TheOverviewShowsTheCustomersAnimalsAndLeadsToTheirTreatments)
{
    givenCustomer({animalId(QStringLiteral("a-1")), animalId(QStringLiteral("a-2"))});
    auto page = open(std::nullopt);
    QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("customerOverview")) != nullptr);
    auto* overview = page->findChild<QWidget*>(QStringLiteral("customerOverview"));
    EXPECT_EQ(overview->findChild<QWidget*>(QStringLiteral("customerNoAnimalsAlert")), nullptr);
    for (const QString& id : {QStringLiteral("a-1"), QStringLiteral("a-2")}) {
        auto* card = overview->findChild<MovraAvatarAccordion*>(QStringLiteral("customerOverviewAnimal-") + id);
        ASSERT_TRUE(card) << id.toStdString();
        // A card has no height until its layout has run, so being visible alone would not be
        // enough.
        QTRY_VERIFY(card->isVisible() && card->height() > 0);
        EXPECT_FALSE(card->findChildren<MovraText*>().isEmpty());
    }
    // Showing the overview must not build treatments pages ahead for the animals listed in it.
    EXPECT_TRUE(recorder.treatmentPages.isEmpty());

    // Pressing an animal's card shows its treatments, as its sidebar entry does.
    auto* card = overview->findChild<MovraAvatarAccordion*>(QStringLiteral("customerOverviewAnimal-a-2"));
    MovraTileBuilder* tile = nullptr;
    // The search for a shown tile with a height is repeated by the wait until the card is laid
    // out, and the tile it found is kept for the click.
    QTRY_VERIFY((tile = [card]() -> MovraTileBuilder* {
                    for (MovraTileBuilder* t : card->findChildren<MovraTileBuilder*>()) {
                        if (t->isVisible() && t->height() > 0) {
                            return t;
                        }
                    }
                    return nullptr;
                }()) != nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, tile->height() / 2));
    EXPECT_EQ(page->cubit()->state().activeId, QStringLiteral("a-2"));
    QTRY_COMPARE(recorder.treatmentPages, (QList<QString>{QStringLiteral("a-2")}));
}

TEST_F(CustomerDetailsPageTest, WithoutAnimalsTheOverviewSaysSoAndOffersTheFirstAnimal)
{
    givenCustomer({});
    auto page = open(std::nullopt);
    QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("customerNoAnimalsAlert")) != nullptr);
    EXPECT_TRUE(recorder.treatmentPages.isEmpty());
    auto* add = page->findChild<MovraButton*>(QStringLiteral("addFirstAnimalButton"));
    ASSERT_TRUE(add);
    add->click();
    EXPECT_EQ(recorder.animalDialogs, (QList<Recorder::AnimalDialog>{{QStringLiteral("o-1"), std::nullopt, false}}));
}

TEST_F(CustomerDetailsPageTest, SmallDisplaysShowTheSelectedAnimalAndADropdownOfAll)
{
    givenCustomer({animalId(QStringLiteral("a-1")), animalId(QStringLiteral("a-2")), animalId(QStringLiteral("a-3"))});
    auto page = open(QStringLiteral("a-2"));
    // The page opens at 1400 pixels and shrinks afterwards, so the change to the compact layout is
    // covered as well.
    page->resize(600, 900);
    QTRY_VERIFY(page->view()->loaded() != nullptr);
    QTRY_VERIFY(page->view()->loaded()->masterDetail()->isCompact());
    auto* compact = page->findChild<QWidget*>(QStringLiteral("customerDetailsCompactSidebar"));
    ASSERT_TRUE(compact);
    // Of the three animals the compact sidebar lists just the selected a-2; the others are left to
    // the dropdown.
    QTRY_COMPARE(compact->findChildren<MovraAvatarAccordion*>(QStringLiteral("patientSidebarItem-a-2")).size(), 1);
    EXPECT_TRUE(compact->findChildren<MovraAvatarAccordion*>(QStringLiteral("patientSidebarItem-a-1")).isEmpty());
    auto* section = compact->findChild<MovraSidebarSection*>(QStringLiteral("animalSection"));
    ASSERT_TRUE(section && section->subtitle());
    EXPECT_TRUE(section->subtitle()->dropdown() != nullptr);

    // On large displays every animal is listed and there is no dropdown.
    auto* wide = page->view()->loaded()->sidebar();
    auto* wideSection = wide->findChild<MovraSidebarSection*>(QStringLiteral("animalSection"));
    ASSERT_TRUE(wideSection);
    EXPECT_EQ(wideSection->findChildren<MovraAvatarAccordion*>().size(), 3);
    EXPECT_TRUE(wideSection->subtitle()->dropdown() == nullptr);
}

TEST_F(CustomerDetailsPageTest, FollowsTheCustomerItsAnimalsAndUsers)
{
    givenCustomer({animalId(QStringLiteral("a-1"))});
    auto page = open(std::nullopt);
    QTRY_VERIFY(page->view()->loaded() != nullptr);
    struct Step
    {
        std::function<void()> publish;
        // Total reads of the customer expected after the step, counting the first load as 1. A
        // step that repeats the previous number expects its event to be ignored.
        int reads;
    };
    // The order matters because the counts add up. Ignored are an animal of someone else, the
    // creation of an animal and another customer; an update of its own animal, of a user or of the
    // customer itself each adds one read, from 1 to 4.
    const QList<Step> steps = {
        {[&] { changes.publish(animalId(QStringLiteral("a-9")), ChangeType::updated); }, 1},
        {[&] { changes.publish(animalId(QStringLiteral("a-1")), ChangeType::created); }, 1},
        {[&] { changes.publish(PatientOwnerId(QStringLiteral("o-2")), ChangeType::updated); }, 1},
        {[&] { changes.publish(animalId(QStringLiteral("a-1")), ChangeType::updated); }, 2},
        {[&] { changes.publish(UserId(QStringLiteral("u-1")), ChangeType::updated); }, 3},
        {[&] { changes.publish(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated); }, 4},
    };
    for (int i = 0; i < steps.size(); ++i) {
        // Names the step in a failure message, since the steps share the same check.
        SCOPED_TRACE(i);
        steps[i].publish();
        QCoreApplication::processEvents();
        EXPECT_EQ(owners->reads.calls().size(), steps[i].reads);
    }
    // The layout stayed on screen throughout.
    EXPECT_TRUE(page->view()->loaded() != nullptr);
    EXPECT_EQ(recorder.leaves, 0);
}

TEST_F(CustomerDetailsPageTest, DeletionsHereLeaveDeletionsElsewhereTellTheUser)
{
    givenCustomer({animalId(QStringLiteral("a-1"))});
    auto page = open(std::nullopt);
    QTRY_VERIFY(page->view()->loaded() != nullptr);

    changes.publish(PatientOwnerId(QStringLiteral("o-1")), ChangeType::deleted, ChangedBy::otherClient);
    DialogNavigator* navigator = DialogNavigator::of(page.get());
    ASSERT_TRUE(navigator->top() != nullptr);
    // The user is told first; leaving has to wait until the box is closed.
    EXPECT_EQ(recorder.leaves, 0);
    EXPECT_EQ(page->cubit()->state().deletedBy, ChangedBy::otherClient);
    // Closing the box leaves the page of the deleted customer.
    auto* box = page->findChild<MovraMessageBox*>();
    ASSERT_TRUE(box);
    MovraButton* close = nullptr;
    // The box may hold several buttons, so the one to press is found by its English label.
    for (MovraButton* button : box->findChildren<MovraButton*>()) {
        if (button->options().label == QStringLiteral("Close")) {
            close = button;
        }
    }
    ASSERT_TRUE(close);
    close->click();
    QTRY_COMPARE(recorder.leaves, 1);

    // Recorder::leave merely counts, so the same page is still there to receive a second event. A
    // deletion made here leaves at once, without a box, which is why nothing is awaited.
    changes.publish(PatientOwnerId(QStringLiteral("o-1")), ChangeType::deleted, ChangedBy::thisClient);
    EXPECT_EQ(recorder.leaves, 2);
}

TEST_F(CustomerDetailsPageTest, AFailedLoadShowsTheErrorBoxAndClosingItLeaves)
{
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::failure(serverDown()));
    auto page = open(std::nullopt);
    // No customer ever arrives, so the page shows its loading widget under the error box instead
    // of a loaded layout.
    QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("customerDetailsLoading")) != nullptr);
    DialogNavigator* navigator = DialogNavigator::of(page.get());
    QTRY_VERIFY(navigator->top() != nullptr);
    EXPECT_EQ(recorder.leaves, 0);
    // Pops the dialog directly instead of pressing a button: leaving is tied to the box being
    // closed, whichever way that happens.
    navigator->top()->pop();
    QTRY_COMPARE(recorder.leaves, 1);
}

TEST(CustomerSidebarTextsTest, ContactRowsAndAnimalText)
{
    // This test has no fixture, so it loads the texts itself; the captions below depend on them.
    L10n::load(u"en");
    PatientOwnerBuildArguments args;
    args.id = PatientOwnerId(QStringLiteral("o-1"));
    EXPECT_TRUE(customerContactRows(*PatientOwner::build(args)).isEmpty());

    PhoneNumber phone;
    phone.countryCallingCode = QStringLiteral("+43");
    phone.number = QStringLiteral("1234");
    EMail mail;
    mail.address = QStringLiteral("jana@example.org");
    // The same number twice and one address: three contacts go in and two rows come out, the phone
    // before the mail.
    args.phoneNumbers = {phone, phone};
    args.emailAddresses = {mail};
    const QList<CustomerContactRow> rows = customerContactRows(*PatientOwner::build(args));
    // Ends the test on a wrong count, before the rows are accessed by index.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].glyph, IconGlyph(57470));
    EXPECT_EQ(rows[0].caption, QStringLiteral("Phone"));
    EXPECT_EQ(rows[1].glyph, IconGlyph(57360));
    EXPECT_EQ(rows[1].value, QStringLiteral("jana@example.org"));
    // The caption of a mail row comes from the name of its type, here the one a default EMail
    // carries.
    EXPECT_EQ(rows[1].caption, mail.typeReference.name());

    // Empty parts leave no stray separators.
    EXPECT_FALSE(patientSidebarText(*animal(QStringLiteral("a-1"))).startsWith(QStringLiteral(",")));
}

} // namespace
} // namespace movra
