/*
 * Checks the lab devices of one box, from the cubits up to the page. LabDevicesCubit reads the
 * device identifiers and then the box, LabDeviceCubit follows a single device, and the page ties
 * both to a change stream, so events lead to new reads or to a card marked as deleted. The stores
 * script the answers and count the calls, which shows when the backend must not be asked. Tests
 * that overlap reads rely on delays and on waiting for the slower one before they check. The route
 * queries at the end need no fixture.
 */
#include "core/bloc/provider_scope.h"
#include "core/components/features/device_management/device_management_routes.h"
#include "core/components/features/device_management/lab_devices_page.h"
#include "core/design/buttons/movra_button.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/device_management/box_store.h"
#include "testing/fakes/test_change_stream.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace std::chrono_literals;
using testing::BoxStore;
using testing::grpcFailure;
using testing::LabDeviceStore;
using testing::makeBox;
using testing::notFound;
using testing::serialsOf;
using testing::TestChangeStream;

const QString kSerial = QStringLiteral("QB-1");

class LabDevicesTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }

    // The stream is passed as a plain pointer and stays owned by the fixture. The root widget in
    // the page tests is a local variable, so its page is gone before the stream is.
    LabDevicesDependencies dependencies() { return {labDevices, boxes, &changeStream}; }

    std::shared_ptr<LabDeviceStore> labDevices = std::make_shared<LabDeviceStore>();
    std::shared_ptr<BoxStore> boxes = std::make_shared<BoxStore>();
    TestChangeStream changeStream;
};

TEST_F(LabDevicesTest, FetchReadsTheIdentifiersThenTheBox)
{
    labDevices->onReadLabDeviceIds.answers(Result<QList<LabDeviceId>>::success({LabDeviceId(QStringLiteral("d1"))}));
    boxes->setBox(makeBox(kSerial, BoxMode::online));
    LabDevicesCubit cubit(BoxSerialNumber(kSerial), labDevices, boxes);
    // Holds before fetch() is called, so a new cubit starts out as loading.
    EXPECT_TRUE(cubit.state().isLoading);
    QCoro::waitFor(cubit.fetch());
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_EQ(cubit.state().labDeviceIds, QList<LabDeviceId>{LabDeviceId(QStringLiteral("d1"))});
    ASSERT_TRUE(cubit.state().box);
    EXPECT_EQ(cubit.state().box->config.serialNumber.value(), kSerial);
    EXPECT_FALSE(cubit.state().failure);

    // A failed re-read drops the old values and keeps the failure.
    boxes->failBox(kSerial, grpcFailure(QStringLiteral("error_box")));
    QCoro::waitFor(cubit.fetch());
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_FALSE(cubit.state().box);
    EXPECT_FALSE(cubit.state().labDeviceIds);
    ASSERT_TRUE(cubit.state().failure);
    EXPECT_EQ(cubit.state().failure->errorCode(), "error_box");

    // The box still fails with error_box from the step above, so error_ids in the state shows that
    // the identifiers came first and ended the read.
    labDevices->onReadLabDeviceIds.answers(
        Result<QList<LabDeviceId>>::failure(grpcFailure(QStringLiteral("error_ids"))));
    const int boxReads = boxes->onRead.count();
    QCoro::waitFor(cubit.fetch());
    EXPECT_EQ(cubit.state().failure->errorCode(), "error_ids");
    EXPECT_EQ(boxes->onRead.count(), boxReads) << "no box read after the identifiers failed";
}

// The old answer takes 60 ms and the new one 10 ms, so the older read ends last and would win if
// the cubit simply took whatever arrives.
TEST_F(LabDevicesTest, AnOlderReadNeverOverwritesANewerOne)
{
    labDevices->onReadLabDeviceIds.answers(Result<QList<LabDeviceId>>::success({LabDeviceId(QStringLiteral("old"))}))
        .after(60ms);
    boxes->setBox(makeBox(kSerial, BoxMode::online));
    LabDevicesCubit cubit(BoxSerialNumber(kSerial), labDevices, boxes);
    // Starts at once and takes the "old" answer with it. The task is kept so that it can be
    // awaited after the newer read.
    auto first = cubit.fetch();
    labDevices->onReadLabDeviceIds.answers(Result<QList<LabDeviceId>>::success({LabDeviceId(QStringLiteral("new"))}))
        .after(10ms);
    QCoro::waitFor(cubit.fetch());
    // Makes sure the late answer has arrived; without it the check could pass just because "old"
    // was still on its way.
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(cubit.state().labDeviceIds, QList<LabDeviceId>{LabDeviceId(QStringLiteral("new"))});
}

// Runs one device through four situations. A device that is not found is a failure when fetch()
// asks and a deletion when an update event asks, and a deletion event settles the matter without
// asking.
TEST_F(LabDevicesTest, DeviceCardFollowsDeletionAndNotFound)
{
    // One row of the table: whether the device still exists after a first successful read, which
    // event follows, and what the state and the read count should then be.
    struct Case
    {
        const char* name;
        bool present;
        std::optional<ChangeType> event; // none: the first read
        bool expectDeleted;
        bool expectFailure;
        int expectedReads;
    };
    const Case cases[] = {
        {"first read not found: failure", false, std::nullopt, false, true, 1},
        {"deletion event: deleted without a read", true, ChangeType::deleted, true, false, 1},
        {"update then not found: deleted", false, ChangeType::updated, true, false, 2},
        {"update of a present device: re-read", true, ChangeType::updated, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each row, so that its read count starts at zero.
        auto repository = std::make_shared<LabDeviceStore>();
        repository->setDevice(QStringLiteral("d1"), QStringLiteral("Chemie"));
        LabDeviceCubit cubit(LabDeviceId(QStringLiteral("d1")), repository);
        QCoro::waitFor(cubit.fetch());
        int ignoredReads = 0;
        if (!c.present) {
            repository->clearDevices();
            if (!c.event) {
                // Here the device has vanished and no event tells of it, so the plain read has to
                // report a failure.
                QCoro::waitFor(cubit.fetch());
                ignoredReads = 1; // the read that found the device
            }
        }
        if (c.event) {
            QCoro::waitFor(
                cubit.refresh(ChangeEvent::of(LabDeviceId(QStringLiteral("d1")), *c.event, QString(),
                                              ChangedBy::otherClient, DateTime::utc(2026), StreamType::labDevice)));
        }
        EXPECT_EQ(cubit.state().isDeleted, c.expectDeleted);
        EXPECT_EQ(bool(cubit.state().failure), c.expectFailure)
            << (cubit.state().failure ? typeid(*cubit.state().failure).name() : "");
        EXPECT_FALSE(cubit.state().isLoading);
        // The row without an event reads twice, and one of these is left out: 2 - 1 = 1. The
        // deletion event leaves the count at 1, and an update event adds a second read, giving 2.
        EXPECT_EQ(repository->onRead.count() - ignoredReads, c.expectedReads);
    }
}

TEST_F(LabDevicesTest, ADeletionWhileAReadRunsStaysDeleted)
{
    // The delay keeps the read open while the deletion comes in.
    labDevices->setDevice(QStringLiteral("d1"), QStringLiteral("Chemie"), 40ms);
    LabDeviceCubit cubit(LabDeviceId(QStringLiteral("d1")), labDevices);
    auto reading = cubit.fetch();
    QCoro::waitFor(cubit.refresh(ChangeEvent::of(LabDeviceId(QStringLiteral("d1")), ChangeType::deleted, QString(),
                                                 ChangedBy::otherClient, DateTime::utc(2026), StreamType::labDevice)));
    // The read now ends with a device that was found, and this late success must not bring the
    // card back.
    QCoro::waitFor(std::move(reading));
    EXPECT_TRUE(cubit.state().isDeleted);
    // A fetch() started after the deletion must not revive the device either, although the store
    // still has it.
    QCoro::waitFor(cubit.fetch());
    EXPECT_TRUE(cubit.state().isDeleted) << "deleted is final";
}

TEST_F(LabDevicesTest, AlertsFollowTheBoxMode)
{
    // The first three fields describe the mode and the alert for a box without devices; aboveGrid
    // is the alert over existing devices, empty where none is shown.
    struct Case
    {
        BoxMode mode;
        AlertStyle noDevicesStyle;
        QString noDevicesText;
        std::optional<AlertStyle> aboveGrid;
    };
    const L10nInternal& l10n = L10n::current();
    const Case cases[] = {
        {BoxMode::online, AlertStyle::info,
         QStringLiteral("No lab devices have been added to the Movra Tavrin box \"Labor\" yet."), std::nullopt},
        {BoxMode::update, AlertStyle::info, l10n.tenant_partner_lab_device_non_connected(u"Labor"), std::nullopt},
        {BoxMode::warningOutdated, AlertStyle::info, l10n.tenant_partner_lab_device_non_connected(u"Labor"),
         std::nullopt},
        {BoxMode::maintenance, AlertStyle::info, l10n.tenant_partner_lab_device_non_connected_maintenance(),
         AlertStyle::info},
        {BoxMode::offline, AlertStyle::error, l10n.tenant_partner_lab_device_non_connected_offline(),
         AlertStyle::error},
        {BoxMode::errorNotReachable, AlertStyle::error, l10n.tenant_partner_lab_device_non_connected_offline(),
         AlertStyle::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.mode).toStdString());
        // No name is passed, yet the expected texts contain "Labor", so the test depends on that
        // being the default name in makeBox.
        const Box box = makeBox(kSerial, c.mode);
        EXPECT_EQ(noLabDevicesAlertContent(box), (LabDevicesAlertContent{c.noDevicesStyle, c.noDevicesText}));
        const auto above = labDevicesAlertContent(box);
        EXPECT_EQ(above.has_value(), c.aboveGrid.has_value());
        // EXPECT does not stop the test, so both optionals are checked again before they are
        // dereferenced. Just the style is compared here, not the text above the grid.
        if (above && c.aboveGrid) {
            EXPECT_EQ(above->style, *c.aboveGrid);
        }
    }
}

// Counts widgets that would be visible if the page itself were. A hidden one left in the tree is
// found by findChildren but not counted.
int countShown(QWidget* page, const QString& name)
{
    int count = 0;
    for (QWidget* widget : page->findChildren<QWidget*>(name)) {
        count += widget->isVisibleTo(page) ? 1 : 0;
    }
    return count;
}

// The edit control of each card: its top-right link button.
QList<MovraButton*> editButtons(QWidget* page)
{
    // The buttons come in the order in which findChildren meets the cards. The page test takes
    // index 1 to be the card of d2.
    QList<MovraButton*> buttons;
    for (QWidget* card : page->findChildren<QWidget*>(QStringLiteral("labDeviceCard"))) {
        if (card->isVisibleTo(page))
            buttons.append(card->findChildren<MovraButton*>());
    }
    return buttons;
}

TEST_F(LabDevicesTest, PageShowsCardsAlertsAndOpensTheEditDialog)
{
    struct Pushed
    {
        QString name;
        RouteQuery query;
    };
    // Declared before the routes, whose function holds a reference to it.
    std::vector<Pushed> pushed;
    // Takes the place of real navigation: it notes the route and finishes at once with an empty
    // result, so no dialog opens. As it never suspends, the references it is given stay valid
    // while it runs.
    auto routes = std::make_shared<DeviceManagementRoutes>(
        [&pushed](const QString& name, const RouteQuery& query) -> QCoro::Task<QVariant> {
            pushed.push_back({name, query});
            co_return QVariant();
        });
    // The two modes are opposites: offline shows the alert and disables editing, update shows no
    // alert and leaves editing enabled.
    for (BoxMode mode : {BoxMode::offline, BoxMode::update}) {
        SCOPED_TRACE(toString(mode).toStdString());
        pushed.clear();
        labDevices->onReadLabDeviceIds.answers(Result<QList<LabDeviceId>>::success(
            {LabDeviceId(QStringLiteral("d1")), LabDeviceId(QStringLiteral("d2")), LabDeviceId(QStringLiteral("d3"))}));
        for (const char* id : {"d1", "d2", "d3"}) {
            labDevices->setDevice(QString::fromLatin1(id), QString::fromLatin1(id));
        }
        boxes->setBox(makeBox(kSerial, mode, QStringLiteral("Labor"), QStringLiteral("4.1.0")));
        QWidget root;
        // Provided on root before the page exists, so the page can find the routes through its
        // parent.
        ProviderScope::of(&root)->provide(routes);
        auto* page = new LabDevicesPage(BoxSerialNumber(kSerial), dependencies(), &root);
        root.resize(1400, 900);
        root.show();
        // The cards appear after their own device reads, so the test waits for all three instead
        // of for the list alone.
        ASSERT_TRUE(testing::processUntil([&] { return countShown(page, QStringLiteral("labDeviceCard")) == 3; }));
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("labDevicesAlert")) != nullptr, mode == BoxMode::offline);
        const QList<MovraButton*> buttons = editButtons(page);
        // Also states that a visible card has exactly one MovraButton; a second one would give 6
        // here. It is an ASSERT because index 1 is used below.
        ASSERT_EQ(buttons.size(), 3);
        for (MovraButton* button : buttons) {
            EXPECT_EQ(button->isEnabled(), mode == BoxMode::update);
        }
        if (mode == BoxMode::update) {
            buttons[1]->click();
            ASSERT_EQ(pushed.size(), 1u);
            EXPECT_EQ(pushed[0].name, QStringLiteral("AddLaboratoryDeviceDialog"));
            // The values are tied to the scripts above: 4.1.0 is the version given to makeBox, and
            // d2 is the second device of the list.
            EXPECT_EQ(pushed[0].query, (RouteQuery{{"boxSerialNumber", kSerial},
                                                   {"boxVersion", "4.1.0"},
                                                   {"isUpdatePossible", "true"},
                                                   {"labDeviceId", "d2"}}));
        }
    }
}

TEST_F(LabDevicesTest, AnyBoxEventReReadsAndDeviceEventsReachTheirCardOnly)
{
    labDevices->onReadLabDeviceIds.answers(
        Result<QList<LabDeviceId>>::success({LabDeviceId(QStringLiteral("d1")), LabDeviceId(QStringLiteral("d2"))}));
    labDevices->setDevice(QStringLiteral("d1"), QStringLiteral("Chemie"));
    labDevices->setDevice(QStringLiteral("d2"), QStringLiteral("Blut"));
    boxes->setBox(makeBox(kSerial, BoxMode::online));
    QWidget root;
    auto* page = new LabDevicesPage(BoxSerialNumber(kSerial), dependencies(), &root);
    root.show();
    ASSERT_TRUE(testing::processUntil([&] { return countShown(page, QStringLiteral("labDeviceCard")) == 2; }));
    EXPECT_EQ(labDevices->onReadLabDeviceIds.count(), 1);

    // Another box changed: the shown box's list is read again.
    changeStream.publish(BoxSerialNumber(QStringLiteral("QB-other")), ChangeType::updated);
    ASSERT_TRUE(testing::processUntil([&] { return labDevices->onReadLabDeviceIds.count() == 2; }));
    // A change of a patient owner is no box change.
    changeStream.publish(PatientOwnerId(QStringLiteral("o1")), ChangeType::updated, ChangedBy::otherClient,
                         StreamType::patientOwner);
    QCoreApplication::processEvents();
    EXPECT_EQ(labDevices->onReadLabDeviceIds.count(), 2);
    // The read of the list may still be filling the cards; waiting for both makes the count below
    // a steady starting point.
    ASSERT_TRUE(testing::processUntil([&] { return countShown(page, QStringLiteral("labDeviceCard")) == 2; }));

    // Taken after the cards are back, so their own reads are not mistaken for one caused by the
    // deletion.
    const int reads = labDevices->onRead.count();
    changeStream.publish(LabDeviceId(QStringLiteral("d2")), ChangeType::deleted, ChangedBy::otherClient,
                         StreamType::labDevice);
    // The card of d2 changes into a deleted card, while the one of d1 stays as it was: one of
    // each.
    ASSERT_TRUE(testing::processUntil([&] { return countShown(page, QStringLiteral("deletedLabDeviceCard")) == 1; }));
    EXPECT_EQ(countShown(page, QStringLiteral("labDeviceCard")), 1);
    EXPECT_EQ(labDevices->onRead.count(), reads) << "a deletion needs no backend call";
}

TEST_F(LabDevicesTest, AReconnectionReadsTheListAndEveryCardAgainAndKeepsTheGridInPlace)
{
    labDevices->onReadLabDeviceIds.answers(
        Result<QList<LabDeviceId>>::success({LabDeviceId(QStringLiteral("d1")), LabDeviceId(QStringLiteral("d2"))}));
    labDevices->setDevice(QStringLiteral("d1"), QStringLiteral("Chemie"));
    labDevices->setDevice(QStringLiteral("d2"), QStringLiteral("Blut"));
    boxes->setBox(makeBox(kSerial, BoxMode::online));
    QWidget root;
    auto* page = new LabDevicesPage(BoxSerialNumber(kSerial), dependencies(), &root);
    root.show();
    ASSERT_TRUE(testing::processUntil([&] { return countShown(page, QStringLiteral("labDeviceCard")) == 2; }));
    // Tracked by a QPointer: if the grid were replaced and deleted, this would turn null and the
    // comparison below would fail, where a plain pointer might match a reused address.
    const QPointer<QWidget> grid = page->view()->content();
    const int reads = labDevices->onRead.count();

    // While the stream was down one device was renamed and the other removed.
    labDevices->clearDevices();
    labDevices->setDevice(QStringLiteral("d1"), QStringLiteral("Chemie neu"));
    // Comes after the store has changed, since the reconnection is what makes the page look again.
    changeStream.reconnect();
    ASSERT_TRUE(testing::processUntil([&] { return labDevices->onReadLabDeviceIds.count() == 2; }));
    ASSERT_TRUE(testing::processUntil([&] { return countShown(page, QStringLiteral("deletedLabDeviceCard")) == 1; }));
    // Two cards with one read each give reads + 2. The read for d2 finds nothing, which turns its
    // card into a deleted one.
    EXPECT_EQ(labDevices->onRead.count(), reads + 2) << "each card read its device once";
    EXPECT_EQ(page->view()->content(), grid.data()) << "the same list stays, with its scroll position";
    // Cards that are read again keep their content, and do not fall back to the loading state.
    EXPECT_EQ(countShown(page, QStringLiteral("labDeviceLoading")), 0);
    QStringList names;
    for (DashboardLabDevice* device : page->findChildren<DashboardLabDevice*>()) {
        // A deleted card may still hold its last device, so isDeleted is checked as well;
        // otherwise the old name of d2 could slip into the list.
        if (device->cubit()->state().labDevice && !device->cubit()->state().isDeleted) {
            names.append(device->cubit()->state().labDevice->displayName);
        }
    }
    EXPECT_EQ(names, QStringList{QStringLiteral("Chemie neu")});
}

TEST_F(LabDevicesTest, AFailedBoxReadShowsTheErrorBoxInsteadOfLoading)
{
    labDevices->onReadLabDeviceIds.answers(Result<QList<LabDeviceId>>::success({LabDeviceId(QStringLiteral("d1"))}));
    // The identifiers are read successfully and just the box fails, so one failed half is enough
    // for the error to replace the loading view.
    boxes->failBox(kSerial, grpcFailure(QStringLiteral("error_unknown_key_for_this_test")));
    QWidget root;
    auto* page = new LabDevicesPage(BoxSerialNumber(kSerial), dependencies(), &root);
    root.show();
    ASSERT_TRUE(testing::processUntil([&] { return page->findChild<QWidget*>(QStringLiteral("labDevicesError")); }));
    // Passes when the loading widget is absent or hidden. The first lookup guards the second,
    // which would otherwise call isVisible() on a null pointer.
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("labDevicesLoading")) &&
                 page->findChild<QWidget*>(QStringLiteral("labDevicesLoading"))->isVisible());
}

// Checks the argument structs against the query they produce, as the dialogs receive their input
// in this form.
TEST(DeviceManagementRoutesTest, QueriesOfTheBoxDialogs)
{
    const BoxSerialNumber serial(QStringLiteral("QB-9"));
    const TenantId tenant(QStringLiteral("t1"));
    EXPECT_EQ(routes::CreateBoxArguments{tenant}.query(), (RouteQuery{{"tenantId", "t1"}}));
    EXPECT_EQ((routes::EditBoxArguments{tenant, serial}.query()),
              (RouteQuery{{"tenantId", "t1"}, {"boxSerialNumber", "QB-9"}}));
    // A device that does not exist yet keeps its key with an empty value instead of dropping the
    // key, and the flag travels as the text "false".
    const RouteQuery newDevice{
        {"boxSerialNumber", "QB-9"}, {"boxVersion", "4.2"}, {"isUpdatePossible", "false"}, {"labDeviceId", ""}};
    EXPECT_EQ((routes::AddLabDeviceArguments{serial, QStringLiteral("4.2"), false, std::nullopt}.query()), newDevice);
    EXPECT_EQ((routes::AddLabDeviceArguments{serial, QStringLiteral("4.2"), false, LabDeviceId(QString())}.query()),
              newDevice)
        << "an empty identifier is no identifier";
}

} // namespace
} // namespace movra
