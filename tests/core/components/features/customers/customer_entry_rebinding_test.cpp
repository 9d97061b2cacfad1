// The customers page reuses the entries its list gives up: an entry rebound to another customer
// must look and act exactly like an entry made for that customer.
#include "core/components/features/customers/customer_list_item.h"
#include "core/components/features/customers/customers_page.h"
#include "core/components/paged_list/paginated_list_focus_indicator_item.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/icons/movra_icon.h"
#include "core/design/text/movra_text.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "kivo_localization/l10n.h"
#include "tests/core/bloc/base/manual_async_delay.h"
#include "tests/core/components/features/customers/customer_test_data.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace movra {
namespace {

using namespace testing_customers;

// Species with glyphs of their own, and one unknown to the glyph table.
const char* const kSpecies[] = {"9008e7c6-e8bb-41b9-8dac-0cd0da5847cc", "46d26b3e-04cd-4b18-abb7-08be3a0dc7d2",
                                "8fd64ca1-d917-44a4-87d2-043e330be4d3", "not-a-species"};

// Customer i of a practice: people and companies (some without a contact person, whose entry
// shows no initials), with 0 to 6 animals of changing species.
PatientOwnerPtr practiceCustomer(int i, const QList<TypedAnimalId>& animals)
{
    PatientOwnerBuildArguments o;
    o.id = PatientOwnerId(QStringLiteral("o-%1").arg(i));
    o.isPerson = i % 5 != 0;
    if (i % 10 != 0) {
        const QString firsts[] = {QStringLiteral("Jana"), QStringLiteral("Petr"), QStringLiteral("Eva"),
                                  QStringLiteral("Ondřej")};
        o.firstName = firsts[i % 4];
        o.lastName = QStringLiteral("Novak %1").arg(i);
    }
    if (!o.isPerson) {
        o.companyName = QStringLiteral("Farm %1 and Sons of a rather long company name").arg(i);
    }
    o.street = QStringLiteral("Street %1").arg(i * 7);
    o.zipCode = QStringLiteral("%1").arg(10000 + i);
    o.city = i % 3 == 0 ? QStringLiteral("Brno") : QStringLiteral("Ostrava");
    o.animalIds = animals;
    return PatientOwner::build(o);
}

int animalCountOf(int customer)
{
    return (customer * 5) % 7;
}

struct Recorder
{
    QList<std::pair<QString, std::optional<QString>>> details;
    QList<QString> addAnimal;

    CustomersNavigation navigation()
    {
        CustomersNavigation n;
        n.openCustomerDetails = [this](const PatientOwnerId& id, const std::optional<UniqueId>& animal) {
            details.append({id.value(), animal ? std::optional(animal->value()) : std::nullopt});
        };
        n.editAnimal = [this](const PatientOwnerId& id, const std::optional<TypedAnimalId>&, bool) {
            addAnimal.append(id.value());
        };
        return n;
    }
};

class CustomerEntryRebindingTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }

    CustomersDependencies dependencies() { return {owners, patients, search, &changes}; }

    void seedPractice(int count)
    {
        for (int i = 1; i <= count; ++i) {
            QList<TypedAnimalId> animals;
            for (int k = 0; k < animalCountOf(i); ++k) {
                const QString id = QStringLiteral("a-%1-%2").arg(i).arg(k);
                animals << animalId(id);
                PatientBuildArguments p;
                p.id = PatientId(id);
                p.patientOwnerId = PatientOwnerId(QStringLiteral("o-%1").arg(i));
                p.name = QStringLiteral("Pet %1 of %2").arg(k).arg(i);
                p.speciesReference = AnimalSpeciesReference(QString::fromLatin1(kSpecies[(i + k) % 4]));
                p.breedReference = AnimalBreedReference(QStringLiteral("breed-%1").arg(k));
                patients->reads.add(id, Result<PatientPtr>::success(Patient::build(p, DateTime::utc(2026, 1, 1))));
            }
            const QString id = QStringLiteral("o-%1").arg(i);
            owners->all.append(PatientOwnerId(id));
            owners->reads.add(id, Result<PatientOwnerPtr>::success(practiceCustomer(i, animals)));
        }
    }

    std::shared_ptr<ScriptedOwners> owners = std::make_shared<ScriptedOwners>();
    std::shared_ptr<ScriptedPatients> patients = std::make_shared<ScriptedPatients>();
    std::shared_ptr<ScriptedSearch> search = std::make_shared<ScriptedSearch>();
    TestChangeStream changes;
    Recorder recorder;
};

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Everything an entry shows, one line per shown widget in the order of the screen: kind, name,
// place, size, the accessible name, texts, glyphs and the press and focus states. Hover is left
// out: it follows wherever the pointer of earlier tests was left.
QStringList lookOf(QWidget* entry)
{
    QStringList lines;
    const std::function<void(QWidget*, int)> walk = [&](QWidget* widget, int depth) {
        QString line = QString(depth, u' ') + QString::fromLatin1(widget->metaObject()->className()) + u'#' +
                       widget->objectName();
        if (depth > 0) {
            line += QStringLiteral(" at %1,%2").arg(widget->x()).arg(widget->y());
        }
        line += QStringLiteral(" %1x%2").arg(widget->width()).arg(widget->height());
        if (!widget->accessibleName().isEmpty()) {
            line += QStringLiteral(" named '%1'").arg(widget->accessibleName());
        }
        if (auto* text = qobject_cast<MovraText*>(widget)) {
            line += QStringLiteral(" text '%1'").arg(text->text());
        }
        if (auto* text = qobject_cast<MovraTextWithTrailing*>(widget)) {
            line += QStringLiteral(" text '%1'").arg(text->text());
        }
        if (auto* icon = qobject_cast<MovraIcon*>(widget)) {
            line += QStringLiteral(" glyph %1").arg(uint(icon->iconData()));
        }
        if (auto* tile = qobject_cast<MovraTileBuilder*>(widget)) {
            const TileStates s = tile->states();
            line += QStringLiteral(" pressed %1 focused %2 selected %3").arg(s.pressed).arg(s.focused).arg(s.selected);
        }
        if (auto* button = qobject_cast<MovraButton*>(widget)) {
            const InteractionStates s = button->states();
            line += QStringLiteral(" pressed %1 focused %2").arg(s.pressed).arg(s.focused);
        }
        lines << line;
        QList<QWidget*> children;
        for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden()) {
                children << child;
            }
        }
        std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
            return std::make_pair(a->y(), a->x()) < std::make_pair(b->y(), b->x());
        });
        for (QWidget* child : std::as_const(children)) {
            walk(child, depth + 1);
        }
    };
    walk(entry, 0);
    return lines;
}

// The customer's entry built anew, `width` wide, in a window as wide as `windowWidth`, laid out
// as the list lays out its entries.
QStringList freshLookOf(const QString& id, int width, QWidget& window, const CustomersDependencies& dependencies,
                        Recorder& recorder)
{
    std::unique_ptr<CustomerListItem> entry(
        new CustomerListItem(PatientOwnerId(id), dependencies, recorder.navigation(), {}, &window));
    entry->show();
    for (int round = 0; round < 3; ++round) {
        entry->setGeometry(0, 0, width, entry->heightForWidth(width));
        settle();
    }
    return lookOf(entry.get());
}

CustomerListItem* entryAt(PaginatedListView<PatientOwnerId>* list, int position)
{
    PaginatedListFocusIndicatorItem* row = list->itemAt(position);
    return row ? qobject_cast<CustomerListItem*>(row->content()) : nullptr;
}

// Down a long list at each display size, one step after the other: every entry in view shows
// what an entry built for its customer would, and most of them are entries given up further up
// and rebound, some of them more than once.
TEST_F(CustomerEntryRebindingTest, EveryEntryRecycledWhileScrollingShowsWhatANewEntryWould)
{
    constexpr int kCustomers = 180;
    seedPractice(kCustomers);
    for (const int windowWidth : {1440, 1000, 700}) {
        SCOPED_TRACE(windowWidth);
        CustomersPage page(dependencies(), recorder.navigation(), std::make_shared<testing::ManualAsyncDelay>());
        page.resize(windowWidth, 900);
        page.show();
        QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("customerDetails")) != nullptr);
        PaginatedListView<PatientOwnerId>* list = page.view()->customersLayout()->list()->listView();
        ASSERT_TRUE(list);

        // Entries built anew go into a window of the page's width, shown without taking the
        // focus, which their tile would otherwise take as the window's first focusable widget.
        QWidget freshWindow;
        freshWindow.resize(windowWidth, 900);
        freshWindow.setAttribute(Qt::WA_ShowWithoutActivating);
        freshWindow.setFocusPolicy(Qt::StrongFocus);
        freshWindow.show();
        freshWindow.setFocus();
        QHash<QString, QStringList> fresh;
        QHash<CustomerListItem*, QString> shownBy;
        int rebound = 0;
        int compared = 0;
        for (int step = 0; step < 400; ++step) {
            QScrollBar* bar = list->verticalScrollBar();
            const int first = list->firstVisiblePosition();
            if (first >= kCustomers - 12 || (bar->value() == bar->maximum() && !page.bloc()->state().hasNextPage)) {
                break;
            }
            bar->setValue(bar->value() + 150);
            settle();
            for (int position = list->firstVisiblePosition(); position < list->firstVisiblePosition() + 12;
                 ++position) {
                CustomerListItem* entry = entryAt(list, position);
                if (!entry) {
                    continue;
                }
                const QString id = page.bloc()->state().results.at(position).value();
                ASSERT_EQ(entry->cubit()->patientOwnerId().value(), id);
                if (shownBy.contains(entry) && shownBy.value(entry) != id) {
                    ++rebound;
                }
                shownBy.insert(entry, id);
                if (!fresh.contains(id)) {
                    fresh.insert(id, freshLookOf(id, entry->width(), freshWindow, dependencies(), recorder));
                }
                ASSERT_EQ(lookOf(entry).join(u'\n').toStdString(), fresh.value(id).join(u'\n').toStdString())
                    << id.toStdString();
                ++compared;
            }
        }
        EXPECT_GE(list->firstVisiblePosition(), kCustomers - 20);
        EXPECT_GT(rebound, 60);
        EXPECT_GT(compared, 300);
    }
}

// A rebound entry acts for its new customer: the click on the customer, on an animal and on
// "Add animal", and the keyboard (Return opens, the arrow moves on to the next entry). The hover
// of an entry scrolled away from under the pointer does not come back with it.
TEST_F(CustomerEntryRebindingTest, ARecycledEntryOpensItsNewCustomerByClickAndKeyAndLosesTheHover)
{
    seedPractice(150);
    CustomersPage page(dependencies(), recorder.navigation(), std::make_shared<testing::ManualAsyncDelay>());
    page.resize(1440, 900);
    page.show();
    QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("customerDetails")) != nullptr);
    PaginatedListView<PatientOwnerId>* list = page.view()->customersLayout()->list()->listView();
    ASSERT_TRUE(list);

    // The pointer over the first entry.
    CustomerListItem* first = entryAt(list, 0);
    ASSERT_TRUE(first);
    QPointer<MovraTileBuilder> hovered = first->findChild<MovraTileBuilder*>();
    ASSERT_TRUE(hovered);
    // The pointer entered it, and the wheel scrolls the list from under the still pointer:
    // nothing tells the entry that the pointer left.
    QEnterEvent enter(hovered->rect().center(), hovered->mapTo(&page, hovered->rect().center()),
                      hovered->mapToGlobal(hovered->rect().center()));
    QApplication::sendEvent(hovered, &enter);
    ASSERT_TRUE(hovered->states().hovered);

    QHash<CustomerListItem*, QString> shownBy;
    QList<CustomerListItem*> recycled;
    bool hoveredRebound = false;
    for (int step = 0; step < 200 && list->firstVisiblePosition() < 100; ++step) {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 150);
        settle();
        for (int position = 0; position < list->itemCount(); ++position) {
            CustomerListItem* entry = entryAt(list, position);
            if (!entry) {
                continue;
            }
            const QString id = entry->cubit()->patientOwnerId().value();
            if (shownBy.contains(entry) && shownBy.value(entry) != id) {
                recycled << entry;
                if (hovered && entry->isAncestorOf(hovered)) {
                    hoveredRebound = true;
                    EXPECT_FALSE(hovered->states().hovered);
                }
            }
            shownBy.insert(entry, id);
        }
    }
    EXPECT_TRUE(hoveredRebound);

    // An entry in view that showed another customer before, and the one below it.
    const int top = list->firstVisiblePosition() + 2;
    CustomerListItem* entry = entryAt(list, top);
    ASSERT_TRUE(entry && recycled.contains(entry));
    const QString id = page.bloc()->state().results.at(top).value();
    const QString next = page.bloc()->state().results.at(top + 1).value();
    const int number = id.mid(2).toInt();
    ASSERT_GT(animalCountOf(number), 0) << "the entry shows animals";

    auto* details = entry->findChild<QWidget*>(QStringLiteral("customerDetails"))->findChild<QAbstractButton*>();
    ASSERT_TRUE(details);
    QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(40, details->height() / 2));
    ASSERT_FALSE(recorder.details.isEmpty());
    EXPECT_EQ(recorder.details.last(), std::make_pair(id, std::optional<QString>()));

    auto* animal = entry->findChild<QWidget*>(QStringLiteral("animalItemLoaded"))->findChild<QAbstractButton*>();
    ASSERT_TRUE(animal);
    QTest::mouseClick(animal, Qt::LeftButton, {}, QPoint(40, animal->height() / 2));
    EXPECT_EQ(recorder.details.last(), std::make_pair(id, std::optional(QStringLiteral("a-%1-0").arg(number))));

    auto* add = entry->findChild<QWidget*>(QStringLiteral("customerActions"))->findChild<MovraButton*>();
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(recorder.addAnimal, QList<QString>{id});

    details->setFocus();
    QTRY_VERIFY(details->hasFocus());
    QTest::keyClick(details, Qt::Key_Return);
    EXPECT_EQ(recorder.details.last(), std::make_pair(id, std::optional<QString>()));
    QTest::keyClick(details, Qt::Key_Down);
    QTRY_VERIFY(list->itemAt(top + 1) && list->itemAt(top + 1)->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(recorder.details.last(), std::make_pair(next, std::optional<QString>()));
}

// An entry rebound while reads are still under way: it shows what a new entry would (the loading
// tile until its customer comes), an answer for the customer or animal it showed before never
// lands in it, and it follows the change events of its new customer only.
TEST_F(CustomerEntryRebindingTest, AReboundEntryDropsTheReadsAndEventsOfItsFormerCustomer)
{
    testing::ManualEvent firstArrives;
    testing::ManualEvent animalArrives;
    testing::ManualEvent thirdArrives;
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"))),
                      firstArrives);
    owners->reads.add(QStringLiteral("o-2"),
                      Result<PatientOwnerPtr>::success(
                          owner(QStringLiteral("o-2"), {animalId(QStringLiteral("a-2"))}, QStringLiteral("Horak"))));
    owners->reads.add(QStringLiteral("o-3"),
                      Result<PatientOwnerPtr>::success(
                          owner(QStringLiteral("o-3"), {animalId(QStringLiteral("a-3"))}, QStringLiteral("Dvorak"))),
                      thirdArrives);
    patients->reads.add(QStringLiteral("a-2"), Result<PatientPtr>::success(animal(QStringLiteral("a-2"), "Rex")),
                        animalArrives);
    patients->reads.add(QStringLiteral("a-3"), Result<PatientPtr>::success(animal(QStringLiteral("a-3"), "Mia")));

    CustomerListItem item(PatientOwnerId(QStringLiteral("o-1")), dependencies(), recorder.navigation(), {});
    item.resize(1400, 200);
    item.show();
    QTRY_VERIFY(item.findChild<QWidget*>(QStringLiteral("customerListLoadingItem")) != nullptr);
    const auto texts = [&item] {
        QStringList all;
        for (const MovraTextWithTrailing* text : item.findChildren<MovraTextWithTrailing*>()) {
            if (text->isVisibleTo(&item)) {
                all << text->text();
            }
        }
        return all;
    };
    const auto shows = [&item](const char* name) {
        const QWidget* widget = item.findChild<QWidget*>(QString::fromLatin1(name));
        return widget != nullptr && widget->isVisibleTo(&item);
    };

    // o-2 at once, its animal still under way.
    item.bind(PatientOwnerId(QStringLiteral("o-2")));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Horak, Jana")});
    EXPECT_TRUE(shows("animalItemLoading"));
    firstArrives.set(); // o-1's answer comes too late
    settle();
    EXPECT_EQ(item.cubit()->patientOwnerId().value(), QStringLiteral("o-2"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Horak, Jana")});

    // o-3, whose read waits: the loading tile, not o-2's entry; o-2's animal answers meanwhile.
    item.bind(PatientOwnerId(QStringLiteral("o-3")));
    EXPECT_TRUE(shows("customerListLoadingItem"));
    EXPECT_FALSE(shows("customerDetails"));
    animalArrives.set();
    settle();
    EXPECT_FALSE(shows("customerDetails"));
    thirdArrives.set();
    settle();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Dvorak, Jana"), QStringLiteral("Mia")}));
    EXPECT_FALSE(shows("customerListLoadingItem"));

    // Events of the customers shown before are not its business any more.
    const int reads = int(owners->reads.calls().size());
    changes.publish(PatientOwnerId(QStringLiteral("o-2")), ChangeType::updated);
    changes.publish(PatientOwnerId(QStringLiteral("o-1")), ChangeType::deleted, ChangedBy::thisClient);
    settle();
    EXPECT_EQ(owners->reads.calls().size(), reads);
    EXPECT_TRUE(shows("customerDetails"));
    changes.publish(PatientOwnerId(QStringLiteral("o-3")), ChangeType::updated);
    settle();
    EXPECT_EQ(owners->reads.calls().size(), reads + 1);
    EXPECT_EQ(owners->reads.calls().last(), QStringLiteral("o-3"));
}

} // namespace
} // namespace movra
