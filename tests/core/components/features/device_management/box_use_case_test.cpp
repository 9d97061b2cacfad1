/*
 * Tests reading and updating boxes at two levels. The seeded tests run the real repositories
 * against a scriptable backend with known data and check values, error codes and the log. The
 * others use a fake repository whose reads finish after a few milliseconds each, to show that
 * readAll starts the reads together, waits for all of them and reports the failure that came
 * first. Each coroutine runs to its end in QCoro::waitFor, which keeps the event loop going so
 * that timers can fire.
 */
#include "core/components/features/device_management/box_use_case.h"
#include "core/components/features/device_management/lab_devices_cubit.h"
#include "core/components/features/device_management/remote_box_access.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/repositories/box/data/box_repository_tulm_api.h"
#include "core/repositories/lab_device/data/lab_device_repository_tulm_api.h"
#include "kivo_localization/l10n.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/fakes/fake_box_repository.h"
#include "tests/core/components/features/device_management/box_fixtures.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"

#include <gtest/gtest.h>

#include <QHash>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace movra {
namespace {

using namespace std::chrono_literals;
namespace seed = fake::seed;
using testing::grpcFailure;
using testing::makeBox;

// Boxes read by serial number, each answering after its own delay; the reads that finished are
// kept in the order they finished.
struct BoxesBySerial
{
    std::shared_ptr<testing::FakeBoxRepository> repository = std::make_shared<testing::FakeBoxRepository>();
    QHash<QString, testing::Reply<Box>> answers;
    QStringList finished;

    // The lambda captures this, so an object of this type must stay where it was built while its
    // repository is in use.
    BoxesBySerial()
    {
        // The serial number is taken by value because the coroutine may suspend, and a reference
        // could outlive the caller's object.
        repository->onRead.runs([this](BoxSerialNumber serialNumber) -> QCoro::Task<Result<Box>> {
            const QString serial = serialNumber.value();
            // The reply is copied before the wait, so a change to the hash in the meantime does
            // not affect a read under way.
            const testing::Reply<Box> reply =
                answers.value(serial, testing::Reply<Box>{Result<Box>::failure(testing::notFound()), {}});
            // A reply without a delay finishes at once, without a turn of the event loop.
            if (reply.delay.count() > 0) {
                co_await QCoro::sleepFor(reply.delay);
            }
            // Appended after the wait, so this list has the order of finishing, while reads() has
            // the order in which the reads were asked for.
            finished.append(serial);
            co_return reply.result;
        });
    }
    QStringList reads() const
    {
        QStringList serials;
        for (const BoxSerialNumber& serial : repository->onRead.arguments<0>()) {
            serials.append(serial.value());
        }
        return serials;
    }
};

// --- against the seeded backend ----------------------------------------------------------------

class BoxUseCaseSeededTest : public testing::SeededBackendTest
{
protected:
    // Both repositories keep their cache in memory and take the time from the fixture's clock.
    std::shared_ptr<BoxRepositoryTulmApi> boxes = std::make_shared<BoxRepositoryTulmApi>(
        std::make_shared<BoxDataSourceTulmApi>(config()), std::make_shared<CacheDataSourceInMemory<Box>>(clock));
    std::shared_ptr<LabDeviceServiceRepositoryTulmApi> labDevices = std::make_shared<LabDeviceServiceRepositoryTulmApi>(
        std::make_shared<LabDeviceServiceDataSourceTulmApi>(config()),
        std::make_shared<CacheDataSourceInMemory<LabDevice>>(clock));
    // Built from the box repository, so it has to be declared after it.
    BoxUseCase useCase{boxes};
};

TEST_F(BoxUseCaseSeededTest, ReadsEveryBoxOfThePracticeWithStatusAndConfiguration)
{
    const auto result = QCoro::waitFor(useCase.readAll(TenantId(QString::fromLatin1(seed::kPracticeStadtpark))));
    ASSERT_TRUE(result.isSuccess());
    ASSERT_EQ(result.data().size(), 2);
    EXPECT_EQ(result.data()[0].config.serialNumber.value(), seed::kBoxStadtparkLab);
    EXPECT_EQ(result.data()[0].config.name, "Labor");
    EXPECT_EQ(result.data()[0].status.mode, BoxMode::online);
    EXPECT_EQ(result.data()[1].config.serialNumber.value(), seed::kBoxStadtparkReception);
    EXPECT_EQ(result.data()[1].status.mode, BoxMode::update);
    EXPECT_EQ(result.data()[1].status.version, "4.1.0");

    // Forgets the requests of the first practice, so the counts below cover only the practice
    // without boxes.
    backend->clearCalls();
    const auto none = QCoro::waitFor(useCase.readAll(TenantId(QString::fromLatin1(seed::kPracticeFarm))));
    ASSERT_TRUE(none.isSuccess());
    EXPECT_TRUE(none.data().isEmpty());
    // An empty list of serial numbers leads to no request for a single box, neither for its status
    // nor for its configuration.
    EXPECT_EQ(callCount("/BoxService/ReadBoxStatus") + callCount("/BoxService/ReadBox"), 0u);
}

// The first cubit gives the ids of the devices and the box itself; each device is then fetched by
// a cubit of its own.
TEST_F(BoxUseCaseSeededTest, TheLabBoxServesDevicesOfSeveralClasses)
{
    LabDevicesCubit cubit(BoxSerialNumber(QString::fromLatin1(seed::kBoxStadtparkLab)), labDevices, boxes);
    QCoro::waitFor(cubit.fetch());
    ASSERT_FALSE(cubit.state().failure);
    ASSERT_TRUE(cubit.state().labDeviceIds && cubit.state().box);
    EXPECT_EQ(cubit.state().box->config.name, "Labor");
    QList<DeviceClass> classes;
    for (const LabDeviceId& id : *cubit.state().labDeviceIds) {
        LabDeviceCubit device(id, labDevices);
        QCoro::waitFor(device.fetch());
        ASSERT_TRUE(device.state().labDevice) << id.value().toStdString();
        classes.append(device.state().labDevice->deviceClass);
    }
    // The order in which the backend lists the devices does not matter here: after sorting, the
    // classes stand in the order of DeviceClass, as in the expected list.
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (QList<DeviceClass>{DeviceClass::com, DeviceClass::ip, DeviceClass::http}));
}

TEST_F(BoxUseCaseSeededTest, RemoteAccessPasswordIsShownButNeverLogged)
{
    L10n::load(u"en");
    QWidget host;
    host.resize(900, 700);
    host.show();
    const BoxSerialNumber serial(QString::fromLatin1(seed::kBoxStadtparkLab));
    // Reads the access data directly first, to know which password the dialog has to show.
    const auto expected = QCoro::waitFor(boxes->readRemoteAccessBoxInformation(serial));
    ASSERT_TRUE(expected.isSuccess());
    // Every text contains the empty string, so with an empty password the check of the dialog
    // would prove nothing and the check of the log would fail.
    ASSERT_FALSE(expected.data().password.isEmpty());

    // The QPointer turns null if the route is deleted, which the wait after pop() relies on.
    QPointer<DialogRoute> route = RemoteBoxAccessDialog::show(&host, serial, boxes);
    ASSERT_TRUE(route);
    auto* view = qobject_cast<RemoteBoxAccessView*>(route->dialog());
    ASSERT_TRUE(view);
    // The dialog gets its text from a read that finishes later, so the event loop runs until the
    // password appears, for at most about ten seconds.
    ASSERT_TRUE(
        testing::processUntil([&] { return view->messageBox()->text().contains(expected.data().password); }, 10000));
    EXPECT_TRUE(view->messageBox()->text().contains(QStringLiteral("ID: ") + expected.data().user));
    route->pop();
    // A closed route may be gone or merely inactive; either ends the wait.
    ASSERT_TRUE(testing::processUntil([&] { return !route || !route->isActive(); }));

    // A failing read is logged; the password of the earlier read appears nowhere.
    backend->script("/BoxService/ReadBoxTeamviewer",
                    fake::FakeReply::failure(grpc::StatusCode::UNAVAILABLE, "down", "error_down"));
    EXPECT_TRUE(QCoro::waitFor(boxes->readRemoteAccessBoxInformation(serial)).isFailure());
    backend->script("/BoxService/ReadBoxTeamviewer", std::vector<fake::FakeReply>{});
    // Makes sure that something was logged, as the loop below would pass on an empty log.
    EXPECT_GE(errorsLoggedBy(BoxRepositoryTulmApi::repositoryName()), 1u);
    for (const DeveloperLogRecord& record : logged) {
        EXPECT_FALSE(record.message.contains(expected.data().password));
        // The error is tested first because a record may have none.
        EXPECT_FALSE(record.error && errorText(record.error).contains(expected.data().password));
    }
}

// The first update succeeds and returns the serial number. The second finds nothing left to
// update, and the backend's error code reaches the caller unchanged.
TEST_F(BoxUseCaseSeededTest, VersionUpdatePassesTheBackendsAnswerOn)
{
    const BoxSerialNumber serial(QString::fromLatin1(seed::kBoxStadtparkReception));
    const auto updated = QCoro::waitFor(useCase.updateBoxVersion(serial));
    ASSERT_TRUE(updated.isSuccess());
    EXPECT_EQ(updated.data(), serial);
    const auto again = QCoro::waitFor(useCase.updateBoxVersion(serial));
    ASSERT_TRUE(again.isFailure());
    EXPECT_EQ(again.failure()->errorCode(), "error_BoxNoUpdateAvailable");
}

// --- concurrency and failure choice, with answers timed by the test -----------------------------

QList<BoxSerialNumber> serials(std::initializer_list<const char*> values)
{
    QList<BoxSerialNumber> list;
    for (const char* value : values) {
        list.append(BoxSerialNumber(QString::fromLatin1(value)));
    }
    return list;
}

// Without failures A, B and C take 20, 10 and 30 ms, so they finish as B, A, C. In the second case
// A fails after 40 ms and C after 5 ms: C's error is reported, although A comes first in the list.
TEST(BoxUseCaseTest, TheFirstFailureInTimeAfterEveryReadHasFinished)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, std::chrono::milliseconds>> failing; // serial, delay
        const char* expectedKey;
    };
    const Case cases[] = {
        {"second of three fails", {{"B", 10ms}}, "error_B"},
        {"two fail: the earlier in time wins", {{"A", 40ms}, {"C", 5ms}}, "error_C"},
        {"none fails", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxesBySerial boxes;
        boxes.repository->onReadAll.returns(serials({"A", "B", "C"}));
        boxes.answers.insert(QStringLiteral("A"), {Result<Box>::success(makeBox("A", BoxMode::online)), 20ms});
        boxes.answers.insert(QStringLiteral("B"), {Result<Box>::success(makeBox("B", BoxMode::offline)), 10ms});
        boxes.answers.insert(QStringLiteral("C"), {Result<Box>::success(makeBox("C", BoxMode::update)), 30ms});
        // Replaces the success set above, delay included; boxes not named in the case keep theirs.
        for (const auto& [serial, delay] : c.failing) {
            boxes.answers.insert(QString::fromLatin1(serial),
                                 {Result<Box>::failure(grpcFailure(QStringLiteral("error_") + serial)), delay});
        }
        // The temporary use case lives until the end of this statement, and so through the whole
        // wait.
        const auto result = QCoro::waitFor(BoxUseCase(boxes.repository).readAll(TenantId(QStringLiteral("t"))));
        EXPECT_EQ(boxes.reads(), (QStringList{"A", "B", "C"})) << "one read per box, in order";
        // Holds for the failing cases too: with C failing at 5 ms, readAll still waits for A at 40
        // ms.
        EXPECT_EQ(boxes.finished.size(), 3) << "every read has finished";
        if (c.expectedKey) {
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.failure()->errorCode(), c.expectedKey);
        } else {
            ASSERT_TRUE(result.isSuccess());
            ASSERT_EQ(result.data().size(), 3);
            // The results follow the list of serial numbers, not the order in which the reads
            // finished.
            EXPECT_EQ(result.data()[0].config.serialNumber.value(), "A");
            EXPECT_EQ(result.data()[2].config.serialNumber.value(), "C");
            // Read one after another, A would finish first; started together, B is done at 10 ms
            // and A only at 20 ms.
            EXPECT_NE(boxes.finished.first(), "A") << "the reads ran together, not one after another";
        }
    }
}

// The failure of the list itself is passed on with its own code, and no read of a box is started.
TEST(BoxUseCaseTest, AFailedListOfSerialNumbersReadsNoBox)
{
    BoxesBySerial boxes;
    boxes.repository->onReadAll.fails(grpcFailure(QStringLiteral("error_list")));
    const auto result = QCoro::waitFor(BoxUseCase(boxes.repository).readAll(TenantId(QStringLiteral("t"))));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure()->errorCode(), "error_list");
    EXPECT_TRUE(boxes.reads().isEmpty());
}

} // namespace
} // namespace movra
