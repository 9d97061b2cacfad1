/*
 * Exercises the device manager at two levels: the cubit alone against a box store, and the whole
 * page inside a shown root widget. Cubit tests wait for the returned task with QCoro::waitFor,
 * while page tests pump the event loop with processUntil, because the page starts its reads
 * itself. The scripted answers of the store are the input, so they have to be in place before the
 * read they are meant to shape. Results are read from the cubit state, the store's call counts and
 * the widgets found. The choice of the active box and the header's avatar are checked without a
 * store.
 */
#include "core/bloc/provider_scope.h"
#include "core/components/features/device_management/device_manager_page.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/box_dialogs/fake_reference_repositories.h"
#include "tests/core/components/features/device_management/box_store.h"
#include "testing/fakes/test_change_stream.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace std::chrono_literals;
using testing::BoxStore;
using testing::grpcFailure;
using testing::LabDeviceStore;
using testing::makeBox;
using testing::processUntil;
using testing::serialsOf;
using testing::TestChangeStream;

// Keeps the order of the strings. The page tests depend on it, since the first serial number
// listed becomes the active one when no better choice exists.
QList<BoxSerialNumber> serials(const QStringList& values)
{
    QList<BoxSerialNumber> list;
    for (const QString& value : values) {
        list.append(BoxSerialNumber(value));
    }
    return list;
}

// The cubit is built but not started here, so a test can still look at the state before the first
// read or change an answer beforehand.
class DeviceManagerCubitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        // The serial numbers and the boxes behind them are scripted separately. A read of the list
        // asks for both, so a test that changes one usually has to think of the other.
        boxes->onReadAll.answers(Result<QList<BoxSerialNumber>>::success(serials({"QB-1", "QB-2"})));
        boxes->setBox(makeBox(QStringLiteral("QB-1"), BoxMode::online));
        boxes->setBox(makeBox(QStringLiteral("QB-2"), BoxMode::update));
    }
    void TearDown() override { cubit.close(); }

    std::shared_ptr<BoxStore> boxes = std::make_shared<BoxStore>();
    // Has to stay below boxes: members are initialised in declaration order, and this initialiser
    // copies that pointer.
    DeviceManagerCubit cubit{BoxUseCase(boxes), TenantId(QStringLiteral("tenant-1"))};
};

// Takes one cubit through success, failure and success. The list goes from 2 boxes to the same 2
// with a failure, then to 1 box with that failure still set.
TEST_F(DeviceManagerCubitTest, TheListStaysOnceReadAndLaterFailuresOnlyLandInTheState)
{
    // Loading is already true before init() has run, so there is no moment that looks like an
    // empty, finished list.
    EXPECT_TRUE(cubit.state().isLoading);
    QCoro::waitFor(cubit.init());
    ASSERT_TRUE(cubit.state().boxes);
    EXPECT_EQ(cubit.state().boxes->size(), 2);
    EXPECT_FALSE(cubit.state().isLoading);

    // One failing box out of two fails the whole read: the state keeps both old boxes instead of a
    // list cut down to QB-1.
    boxes->failBox(QStringLiteral("QB-2"), grpcFailure(QStringLiteral("error_box_unreachable")));
    QCoro::waitFor(cubit.init());
    ASSERT_TRUE(cubit.state().boxes);
    EXPECT_EQ(cubit.state().boxes->size(), 2);
    ASSERT_NE(cubit.state().failure, nullptr);

    // A later success replaces the list and leaves the failure.
    boxes->onReadAll.answers(Result<QList<BoxSerialNumber>>::success(serials({"QB-1"})));
    // QB-2 still has its failing answer, but the list no longer names it, so this read succeeds.
    QCoro::waitFor(cubit.init());
    EXPECT_EQ(cubit.state().boxes->size(), 1);
    EXPECT_NE(cubit.state().failure, nullptr);
}

// The counterpart of the test above: with no earlier list to fall back on, boxes stays an empty
// optional, which differs from a list of size 0.
TEST_F(DeviceManagerCubitTest, AFailedFirstReadLeavesNoListAndStopsLoading)
{
    boxes->failBox(QStringLiteral("QB-1"), grpcFailure(QStringLiteral("error_box_unreachable")));
    QCoro::waitFor(cubit.init());
    EXPECT_FALSE(cubit.state().boxes);
    EXPECT_FALSE(cubit.state().isLoading);
    ASSERT_NE(cubit.state().failure, nullptr);
    EXPECT_EQ(cubit.state().failure->errorCode(), QStringLiteral("error_box_unreachable"));
}

TEST_F(DeviceManagerCubitTest, AnUpdateRequestDoesNotReadTheBoxesAgain)
{
    QCoro::waitFor(cubit.init());
    // Taken after init(), so that the comparison below sees just the reads an update request would
    // cause.
    const int reads = boxes->onReadAll.count();
    QCoro::waitFor(cubit.updateBoxVersion(BoxSerialNumber(QStringLiteral("QB-2"))));
    EXPECT_EQ(serialsOf(boxes->onUpdateBoxVersion), QStringList{QStringLiteral("QB-2")});
    EXPECT_EQ(boxes->onReadAll.count(), reads);
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_EQ(cubit.state().failure, nullptr);

    // The refused update uses the same failure field as a failed read, and must leave the two
    // boxes and the loading flag alone.
    boxes->onUpdateBoxVersion.fails(grpcFailure(QStringLiteral("error_update_refused")));
    QCoro::waitFor(cubit.updateBoxVersion(BoxSerialNumber(QStringLiteral("QB-2"))));
    ASSERT_NE(cubit.state().failure, nullptr);
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_EQ(cubit.state().boxes->size(), 2);
}

TEST_F(DeviceManagerCubitTest, ANewerReadWinsOverAnOlderOneThatAnswersLater)
{
    // The delay holds the first read open long enough for the second one to start and finish
    // before it.
    boxes->setBox(makeBox(QStringLiteral("QB-1"), BoxMode::online, QStringLiteral("old")), 100ms);
    boxes->onReadAll.answers(Result<QList<BoxSerialNumber>>::success(serials({"QB-1"})));
    // The task is not awaited on purpose: a QCoro task starts at once and runs on after its handle
    // is dropped, so the slow read is now under way with the name "old".
    cubit.init();
    boxes->setBox(makeBox(QStringLiteral("QB-1"), BoxMode::online, QStringLiteral("new")));
    QCoro::waitFor(cubit.init());
    ASSERT_TRUE(cubit.state().boxes);
    EXPECT_EQ(cubit.state().boxes->first().config.name, QStringLiteral("new"));
    // Without this wait the test could end before the slow answer arrives, and the last check
    // would prove nothing. Two answers means the new read and the old one.
    ASSERT_TRUE(processUntil([this] { return boxes->onRead.answered() == 2; }));
    // The store counts its answer before the cubit has necessarily resumed; one more pass gives a
    // late overwrite the chance to show.
    QCoreApplication::processEvents();
    EXPECT_EQ(cubit.state().boxes->first().config.name, QStringLiteral("new"));
}

TEST(DeviceManagerActiveBox, StaysWhileListedElseTheFirst)
{
    const QList<Box> two{makeBox(QStringLiteral("QB-1"), BoxMode::online),
                         makeBox(QStringLiteral("QB-2"), BoxMode::online)};
    const BoxSerialNumber first(QStringLiteral("QB-1"));
    const BoxSerialNumber second(QStringLiteral("QB-2"));
    // An empty list wins over a remembered serial number: QB-2 was active, but nothing is listed,
    // so the result is no box at all.
    EXPECT_EQ(activeBoxFor({}, second), std::nullopt);
    EXPECT_EQ(activeBoxFor(two, std::nullopt), first);
    EXPECT_EQ(activeBoxFor(two, second), second);
    // A serial number that has left the list falls back to the first entry, here QB-1, just as if
    // none had been chosen.
    EXPECT_EQ(activeBoxFor(two, BoxSerialNumber(QStringLiteral("QB-gone"))), first);
}

// --- the page ----------------------------------------------------------------------------------

class DeviceManagerPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        root.resize(1400, 900);
        root.show();
    }

    // Call it once per test and after the store is scripted, as building the page starts the first
    // read. It returns when loading has ended, with success or failure. The ASSERT inside leaves
    // this helper and not the calling test, so tests check loaded() themselves before using it.
    void open()
    {
        LabDevicesDependencies dependencies{labDevices, boxes, &changeStream};
        DeviceManagerActions actions;
        actions.tenantId = [] { return TenantId(QStringLiteral("tenant-1")); };
        page = new DeviceManagerPage(actions, dependencies, &root);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        ASSERT_TRUE(processUntil([this] { return !page->cubit()->state().isLoading; }));
        // Lets work queued by the last state change run, so that the widgets match the state when
        // the test looks for them.
        QCoreApplication::processEvents();
    }

    QWidget root;
    std::shared_ptr<BoxStore> boxes = std::make_shared<BoxStore>();
    std::shared_ptr<LabDeviceStore> labDevices = std::make_shared<LabDeviceStore>();
    TestChangeStream changeStream;
    // Does not own the page, which is a child of root; the pointer turns null if the page is
    // destroyed.
    QPointer<DeviceManagerPage> page;
};

TEST_F(DeviceManagerPageTest, APracticeWithoutBoxesShowsTheAddButtonTheNoBoxHeaderAndTheAlert)
{
    // No answer is scripted, so the test leans on the store's default of an empty list. That
    // counts as a successful read, which is why loaded() exists and no error view takes its place.
    open();
    DeviceManagerLoaded* loaded = page->view()->loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->activeSerialNumber(), std::nullopt);
    EXPECT_EQ(loaded->labDevicesPage(), nullptr);
    EXPECT_NE(loaded->findChild<QWidget*>(QStringLiteral("deviceManagerNoBoxes")), nullptr);
    EXPECT_NE(loaded->sidebarSection()->addBoxButton(), nullptr);
    EXPECT_EQ(loaded->collapsedHeader()->title(), QStringLiteral("No Movra Tavrin box yet"));
    EXPECT_EQ(loaded->collapsedHeader()->avatarStyle(), AvatarStyle::standard);
}

TEST_F(DeviceManagerPageTest, EveryBoxEventReadsAllBoxesAgainAndTheActiveBoxFollowsTheList)
{
    boxes->onReadAll.answers(Result<QList<BoxSerialNumber>>::success(serials({"QB-1", "QB-2"})));
    boxes->setBox(makeBox(QStringLiteral("QB-1"), BoxMode::online));
    boxes->setBox(makeBox(QStringLiteral("QB-2"), BoxMode::maintenance));
    open();
    DeviceManagerLoaded* loaded = page->view()->loaded();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->activeSerialNumber(), BoxSerialNumber(QStringLiteral("QB-1")));
    // Watched through a QPointer because selecting another box may destroy this page, and a plain
    // pointer would then dangle.
    QPointer<LabDevicesPage> firstPage = loaded->labDevicesPage();
    ASSERT_TRUE(firstPage);

    loaded->select(BoxSerialNumber(QStringLiteral("QB-2")));
    QCoreApplication::processEvents();
    // A change of box brings a different page instead of pointing the old one at new data. If the
    // old page is already deleted, firstPage.data() is null and this checks that a page is there.
    EXPECT_NE(loaded->labDevicesPage(), firstPage.data());
    // The info style belongs to maintenance, the mode of QB-2, so the header has followed the
    // selection too.
    EXPECT_EQ(loaded->collapsedHeader()->avatarStyle(), AvatarStyle::info);
    QPointer<LabDevicesPage> secondPage = loaded->labDevicesPage();

    // Another box's event, even of a box not listed: all boxes are read again; the active one
    // keeps its page.
    const int reads = boxes->onReadAll.count();
    changeStream.publish(BoxSerialNumber(QStringLiteral("QB-unlisted")), ChangeType::created);
    ASSERT_TRUE(processUntil([&] { return boxes->onReadAll.count() == reads + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded->activeSerialNumber(), BoxSerialNumber(QStringLiteral("QB-2")));
    EXPECT_EQ(loaded->labDevicesPage(), secondPage.data());

    // A lab device event must not reach the box list: the count stays at the one extra read caused
    // by the box event.
    changeStream.publish(LabDeviceId(QStringLiteral("d1")), ChangeType::updated, ChangedBy::otherClient,
                         StreamType::labDevice);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes->onReadAll.count(), reads + 1);

    // The active box deleted by someone else: the first becomes active; then no box at all.
    boxes->onReadAll.answers(Result<QList<BoxSerialNumber>>::success(serials({"QB-1"})));
    // The new list is scripted before the event goes out, because the event only triggers the read
    // and the list read decides what is active. QB-2 is missing from it, so the choice falls to
    // QB-1.
    changeStream.publish(BoxSerialNumber(QStringLiteral("QB-2")), ChangeType::deleted);
    ASSERT_TRUE(processUntil([&] { return loaded->activeSerialNumber() == BoxSerialNumber(QStringLiteral("QB-1")); }));
    boxes->onReadAll.answers(Result<QList<BoxSerialNumber>>::success({}));
    changeStream.publish(BoxSerialNumber(QStringLiteral("QB-1")), ChangeType::deleted);
    ASSERT_TRUE(processUntil([&] { return !loaded->activeSerialNumber().has_value(); }));
    EXPECT_EQ(loaded->labDevicesPage(), nullptr);
}

TEST_F(DeviceManagerPageTest, AFailedFirstReadShowsTheReloadWhichReplacesItByTheList)
{
    boxes->onReadAll.answers(Result<QList<BoxSerialNumber>>::success(serials({"QB-1"})));
    // The list of serial numbers is read fine here; the one box that cannot be read is enough to
    // bring up the error view.
    boxes->failBox(QStringLiteral("QB-1"), grpcFailure(QStringLiteral("error_box_unreachable")));
    open();
    EXPECT_EQ(page->view()->loaded(), nullptr);
    auto* error = page->findChild<DeviceManagerErrorView*>();
    ASSERT_NE(error, nullptr);
    auto* alert = error->findChild<MovraAlert*>();
    ASSERT_NE(alert, nullptr);
    ASSERT_NE(alert->actionButton(), nullptr);
    // The box must be readable before the click, since the click starts the new read.
    boxes->setBox(makeBox(QStringLiteral("QB-1"), BoxMode::online));
    alert->actionButton()->click();
    ASSERT_TRUE(processUntil([this] { return page->view()->loaded() != nullptr; }));
}

TEST_F(DeviceManagerPageTest, AFailedSoftwareUpdateIsShownWhileAFailedReReadIsNot)
{
    auto errors = std::make_shared<testing::RecordingErrorBox>();
    // Provided before the page is opened, so that failures end up in this recorder, where the test
    // can count them.
    ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(errors);
    boxes->onReadAll.answers(Result<QList<BoxSerialNumber>>::success(serials({"QB-1"})));
    boxes->setBox(makeBox(QStringLiteral("QB-1"), BoxMode::update));
    open();
    boxes->failBox(QStringLiteral("QB-1"), grpcFailure(QStringLiteral("error_box_unreachable")));
    // This failure reaches the cubit state like that of an update, yet the recorder stays empty
    // and the loaded view remains.
    QCoro::waitFor(page->cubit()->init());
    EXPECT_TRUE(errors->shown.empty());
    ASSERT_NE(page->view()->loaded(), nullptr);

    boxes->onUpdateBoxVersion.fails(grpcFailure(QStringLiteral("error_update_refused")));
    // Started from the sidebar item, which hands back no task to wait for; the recorder filling up
    // is the sign that the answer has arrived.
    page->view()->loaded()->sidebarSection()->list()->items().first()->updateVersion();
    ASSERT_TRUE(processUntil([&] { return !errors->shown.empty(); }));
    EXPECT_EQ(errors->shown.front()->errorCode(), QStringLiteral("error_update_refused"));
    EXPECT_EQ(serialsOf(boxes->onUpdateBoxVersion), QStringList{QStringLiteral("QB-1")});
    MovraMessageBox::setNextAnswer(std::nullopt);
}

TEST(BoxDetailsCollapsedHeaderTest, TheAvatarFollowsTheBoxMode)
{
    L10n::load(u"en");
    const std::vector<std::pair<BoxMode, AvatarStyle>> cases{
        {BoxMode::online, AvatarStyle::success},          {BoxMode::update, AvatarStyle::warning},
        {BoxMode::warningOutdated, AvatarStyle::warning}, {BoxMode::maintenance, AvatarStyle::info},
        {BoxMode::offline, AvatarStyle::error},           {BoxMode::errorNotReachable, AvatarStyle::error},
    };
    for (const auto& [mode, style] : cases) {
        BoxDetailsCollapsedHeader header(makeBox(QStringLiteral("QB-1"), mode, QStringLiteral("Front desk")));
        // All modes run in one loop, so the mode is printed to tell which pair failed.
        EXPECT_EQ(header.avatarStyle(), style) << toString(mode).toStdString();
        EXPECT_EQ(header.title(), QStringLiteral("Front desk"));
    }
}

} // namespace
} // namespace movra
