/*
 * Checks the path of a box from wire message to repository result. The mapper tests work on plain
 * messages, while the fixture joins a repository to a seeded backend and an in-memory cache.
 * Counting the backend calls by path shows whether a read was answered by the cache or went
 * further. The combined read goes through the cache, whereas the writes and the single reads go
 * straight to the backend, so their tests expect the cache to stay empty. Failures and unusual
 * answers are scripted for one service path at a time.
 */
#include "core/repositories/box/data/box_mappers.h"
#include "core/repositories/box/data/box_repository_tulm_api.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;
using fake::FakeReply;

TEST(BoxMapper, EveryWireStatusAndUnknownOnes)
{
    // The last three rows use bare numbers that stand for no known status. They read as online, so
    // a status this client does not know is not shown as an error.
    const std::pair<int, BoxMode> table[] = {
        {READY_AND_VERSION_UP_TO_DATE, BoxMode::online},
        {READY_AND_VERSION_OUTDATED, BoxMode::update},
        {MAINTENANCE_MODE, BoxMode::maintenance},
        {OFFLINE, BoxMode::offline},
        {ERROR_NOT_REACHABLE, BoxMode::errorNotReachable},
        {WARNING_STATE_OUTDATED, BoxMode::warningOutdated},
        {6, BoxMode::online},
        {99, BoxMode::online},
        {-3, BoxMode::online},
    };
    for (const auto& [wire, mode] : table) {
        BoxStatus_BoxServiceDto message;
        // Protobuf keeps a number outside the named values in such a field, so 99 and -3 reach the
        // mapper unchanged.
        message.set_status(static_cast<::BoxStatus>(wire));
        EXPECT_EQ(BoxStatusMapper::toEntity(message).mode, mode) << wire;
    }
    const BoxStatusEntity bare = BoxStatusMapper::toEntity(BoxStatus_BoxServiceDto());
    EXPECT_EQ(bare.version, QString());
    // A message without a time reads as the start of 1970, not as an invalid date.
    EXPECT_EQ(bare.lastOnlineAtUtc, DateTime::utc(1970));
}

TEST(BoxMapper, ConfigurationSendsEveryWrapperAndTheDhcpSwitchOnlyAsRead)
{
    BoxConfig config;
    config.serialNumber = BoxSerialNumber(QStringLiteral("QB-1"));
    config.name = QStringLiteral("Labor");
    config.boxLanguage = BoxLanguageEntity{CountryReference(QStringLiteral("lang")), QString()};
    config.country = CountryReference(QStringLiteral("de"));
    config.tenantId = TenantId(QStringLiteral("t"));
    config.timezone = BoxTimezoneReference(QStringLiteral("tz"));
    const Box_BoxServiceDto message = BoxConfigMapper::toDto(config);
    // The configuration sets none of these four network values, yet each goes out as a wrapper
    // holding empty text.
    for (const auto* wrapper : {&message.ip_address(), &message.subnet_mask(), &message.gateway(), &message.dns()})
        EXPECT_EQ(wrapper->value(), "");
    // An absent wrapper also returns "" from value(), so the loop above cannot tell absent from
    // empty. Presence has to be checked separately.
    EXPECT_TRUE(message.has_ip_address() && message.has_subnet_mask() && message.has_gateway() && message.has_dns());
    // No switch was read into this configuration, so none is sent. Sending false here would turn
    // "not known" into "off".
    EXPECT_FALSE(message.has_is_dhcp_active());
    EXPECT_EQ(message.language_id().value(), "lang");
    EXPECT_EQ(BoxConfigMapper::toEntity(message), config);

    // A stored switch goes back as it was read, either way.
    for (const bool active : {false, true}) {
        // Each round starts from a copy of the message without the switch, so the value of one
        // round cannot reach the next.
        Box_BoxServiceDto stored = message;
        // The mutable accessor creates the wrapper, so a stored false is present and differs from
        // a missing switch.
        stored.mutable_is_dhcp_active()->set_value(active);
        const Box_BoxServiceDto sent = BoxConfigMapper::toDto(BoxConfigMapper::toEntity(stored));
        EXPECT_TRUE(sent.has_is_dhcp_active());
        EXPECT_EQ(sent.is_dhcp_active().value(), active);
    }

    // Absent references read as empty ones.
    const BoxConfig bare = BoxConfigMapper::toEntity(Box_BoxServiceDto());
    EXPECT_TRUE(bare.country.id().value().isEmpty());
    EXPECT_TRUE(bare.timezone.name().isEmpty());
}

TEST(BoxEntities, RemoteAccessPasswordNeverInTextForm)
{
    const RemoteBoxAccessInfo info{QStringLiteral("tv-user"), QStringLiteral("pw-4711")};
    EXPECT_FALSE(info.toString().contains("pw-4711"));
    std::ostringstream printed;
    // GoogleTest calls PrintTo when it prints a value in a failed assertion, so this second text
    // form must leave the password out as well.
    PrintTo(info, &printed);
    EXPECT_EQ(printed.str().find("pw-4711"), std::string::npos);
}

// The test and the repository hold the same cache object. A test can therefore send it a change
// event or read its size and see the effect on the repository. The clock and config() come from
// the base class, which is constructed before these members.
class BoxRepositoryTest : public testing::SeededBackendTest
{
protected:
    std::shared_ptr<CacheDataSourceInMemory<Box>> cache = std::make_shared<CacheDataSourceInMemory<Box>>(clock);
    BoxRepositoryTulmApi repository{std::make_shared<BoxDataSourceTulmApi>(config()), cache};

    // Returns the paths in the order the calls were made. Calls to other services are left out, so
    // the counts in the tests cover box traffic alone.
    std::vector<std::string> boxCalls() const
    {
        std::vector<std::string> paths;
        // Searching backwards from position 0 can match only at the start, which makes rfind a
        // prefix test.
        for (const auto& call : backend->calls())
            if (call.path.rfind("/BoxService/", 0) == 0)
                paths.push_back(call.path);
        return paths;
    }
};

TEST_F(BoxRepositoryTest, ReadThroughTheCacheUntilAChangeEvent)
{
    const BoxSerialNumber serial(QString::fromLatin1(seed::kBoxStadtparkReception));
    const auto first = QCoro::waitFor(repository.read(serial));
    ASSERT_TRUE(first.isSuccess());
    EXPECT_EQ(first.data().status.mode, BoxMode::update);
    // The value is 1765965600 seconds followed by 123456 microseconds, so a mapper that cuts the
    // time to seconds or milliseconds fails here.
    EXPECT_EQ(first.data().status.lastOnlineAtUtc.microsecondsSinceEpoch(), 1765965600'123456LL);
    EXPECT_EQ(first.data().config.name, "Empfang");
    // One combined read costs two calls, the status first and then the configuration.
    EXPECT_EQ(boxCalls(), (std::vector<std::string>{"/BoxService/ReadBoxStatus", "/BoxService/ReadBox"}));

    // The second read gives an equal result while the count stays at two, so it came from the
    // cache.
    EXPECT_EQ(QCoro::waitFor(repository.read(serial)), first);
    EXPECT_EQ(boxCalls().size(), 2u);

    // An update event for the same serial number drops the entry. The next read makes both calls
    // again, which brings the count from 2 to 4.
    cache->onChangeEvent(ChangeEvent::of(serial, ChangeType::updated, QString(), ChangedBy::otherClient,
                                         DateTime::utc(2026), StreamType::box));
    ASSERT_TRUE(QCoro::waitFor(repository.read(serial)).isSuccess());
    EXPECT_EQ(boxCalls().size(), 4u);
}

// One row of the failure table: which of the two calls fails, and the error code the combined read
// must then report.
struct ReadFailureCase
{
    const char* name;
    bool statusFails;
    bool configFails;
    const char* expectedKey;
};

class BoxReadFailures : public BoxRepositoryTest, public ::testing::WithParamInterface<ReadFailureCase>
{
};

TEST_P(BoxReadFailures, ConfigurationFailureWinsAndBothCallsAreMade)
{
    const ReadFailureCase& c = GetParam();
    // Only the calls named by the row are scripted to fail; the other one keeps its seeded answer.
    if (c.statusFails)
        backend->script("/BoxService/ReadBoxStatus",
                        FakeReply::failure(grpc::StatusCode::UNAVAILABLE, "s", "error_status"));
    if (c.configFails)
        backend->script("/BoxService/ReadBox", FakeReply::failure(grpc::StatusCode::UNAVAILABLE, "c", "error_config"));
    const auto result = QCoro::waitFor(repository.read(BoxSerialNumber(QString::fromLatin1(seed::kBoxStadtparkLab))));
    // Both paths are given an empty list of replies before the checks, because a failing
    // ASSERT_TRUE leaves the test at once and would skip this step.
    backend->script("/BoxService/ReadBoxStatus", std::vector<FakeReply>{});
    backend->script("/BoxService/ReadBox", std::vector<FakeReply>{});
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure()->errorCode(), c.expectedKey);
    // Two calls are expected in each row, so a failed status read does not keep the configuration
    // from being asked for.
    EXPECT_EQ(boxCalls().size(), 2u);
    // A failed read leaves nothing in the cache, so the failure is not served to the next reader.
    EXPECT_EQ(cache->size(), 0);
    // Each failed sub-read logs, and the read logs its choice once more.
    EXPECT_EQ(errorsLoggedBy(BoxRepositoryTulmApi::repositoryName()), std::size_t(c.statusFails + c.configFails + 1));
}

// The "Both" row settles which error wins: with two failures the configuration's code is reported.
// The name of each row becomes part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Reads, BoxReadFailures,
                         ::testing::Values(ReadFailureCase{"StatusOnly", true, false, "error_status"},
                                           ReadFailureCase{"ConfigOnly", false, true, "error_config"},
                                           ReadFailureCase{"Both", true, true, "error_config"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes one box through its whole life, so the order of the steps matters: the practice starts
// without boxes, the box is created, listed, read, renamed and deleted, and reading it at the end
// fails.
TEST_F(BoxRepositoryTest, RegisterUpdateAndRemoveABox)
{
    const auto none = QCoro::waitFor(repository.readAll(TenantId(QString::fromLatin1(seed::kPracticeFarm))));
    ASSERT_TRUE(none.isSuccess());
    EXPECT_TRUE(none.data().isEmpty());

    const BoxSerialNumber serial(QString::fromLatin1(seed::kBoxUnregistered));
    EXPECT_TRUE(QCoro::waitFor(repository.isSerialNumberValid(serial)).data());
    EXPECT_FALSE(QCoro::waitFor(repository.isSerialNumberValid(BoxSerialNumber(QStringLiteral("nonsense")))).data());
    BoxConfig config;
    config.serialNumber = serial;
    config.name = QStringLiteral("Stall");
    config.tenantId = TenantId(QString::fromLatin1(seed::kPracticeFarm));
    // The later steps need the registered box, so the test stops here if creating it fails.
    ASSERT_EQ(QCoro::waitFor(repository.createBoxConfig(config)).data(), serial);
    EXPECT_EQ(QCoro::waitFor(repository.readAll(config.tenantId)).data(), QList<BoxSerialNumber>{serial});
    // The new box reports (it passed the online check) and reads like any other.
    EXPECT_TRUE(QCoro::waitFor(repository.readBoxIsOnlineAsync(serial)).data());
    const auto added = QCoro::waitFor(repository.readBoxStatus(serial));
    ASSERT_TRUE(added.isSuccess());
    EXPECT_EQ(added.data().mode, BoxMode::online);
    EXPECT_TRUE(QCoro::waitFor(repository.readRemoteAccessBoxInformation(serial)).isSuccess());
    // Before registration the online check answers for any serial number, never "not found".
    const auto unreachable = QCoro::waitFor(
        repository.readBoxIsOnlineAsync(BoxSerialNumber(QString::fromLatin1(seed::kBoxUnregisteredOffline))));
    // An offline box is a successful answer of false, not a failure, so the two are checked one
    // after the other.
    ASSERT_TRUE(unreachable.isSuccess());
    EXPECT_FALSE(unreachable.data());
    const auto fresh =
        QCoro::waitFor(repository.readBoxIsOnlineAsync(BoxSerialNumber(QStringLiteral("QB-2026-000950"))));
    ASSERT_TRUE(fresh.isSuccess());
    EXPECT_TRUE(fresh.data());
    // The serial number stays the same and identifies the box to update; only the name changes.
    config.name = QStringLiteral("Stall 2");
    ASSERT_TRUE(QCoro::waitFor(repository.updateBoxConfig(config)).isSuccess());
    EXPECT_EQ(QCoro::waitFor(repository.readBoxConfig(serial)).data().name, "Stall 2");
    EXPECT_EQ(cache->size(), 0); // writes and direct reads never touch the cache
    ASSERT_EQ(QCoro::waitFor(repository.deleteBox(serial)).data(), serial);
    EXPECT_TRUE(QCoro::waitFor(repository.readBoxConfig(serial)).isFailure());
}

TEST_F(BoxRepositoryTest, VersionUpdateAndRemoteAccess)
{
    const BoxSerialNumber serial(QString::fromLatin1(seed::kBoxStadtparkReception));
    EXPECT_TRUE(QCoro::waitFor(repository.readBoxIsOnlineAsync(serial)).data());
    const auto remote = QCoro::waitFor(repository.readRemoteAccessBoxInformation(serial));
    ASSERT_TRUE(remote.isSuccess());
    EXPECT_FALSE(remote.data().password.isEmpty());
    EXPECT_EQ(cache->size(), 0);
    // This box is seeded with an update waiting, as the cached read test above shows by its update
    // mode. The first call therefore succeeds and brings the box online, and the second finds
    // nothing left to update.
    ASSERT_TRUE(QCoro::waitFor(repository.updateBoxVersion(serial)).isSuccess());
    EXPECT_EQ(QCoro::waitFor(repository.readBoxStatus(serial)).data().mode, BoxMode::online);
    const auto again = QCoro::waitFor(repository.updateBoxVersion(serial));
    ASSERT_TRUE(again.isFailure());
    EXPECT_EQ(again.failure()->errorCode(), "error_BoxNoUpdateAvailable");
    // Runs last so that it covers what the calls above logged. An empty password would be found in
    // any message, which is why it is checked to be non-empty first.
    for (const auto& record : logged)
        EXPECT_FALSE(record.message.contains(remote.data().password));
}

TEST_F(BoxRepositoryTest, LabProfilesAvailableOnlyWithDeviceProfiles)
{
    EXPECT_TRUE(QCoro::waitFor(repository.labProfilesAvailable()).data());
    const auto seeded = QCoro::waitFor(repository.readAvailableLabProfileGroups());
    ASSERT_TRUE(seeded.isSuccess());
    ASSERT_EQ(seeded.data().size(), 2);
    EXPECT_EQ(seeded.data()[0].groupType, LabProfileGroupType::kivo);
    EXPECT_EQ(seeded.data()[1].groupType, LabProfileGroupType::single);

    ReadAvailableLabProfilesV2Response emptyGroups;
    // Builds two groups without a single profile in them, the second without even a group type.
    emptyGroups.add_lab_profiles()->set_group_type(SINGLE);
    emptyGroups.add_lab_profiles();
    backend->script("/BoxService/ReadAvailableLabProfilesV2", FakeReply::of(emptyGroups));
    // Availability depends on the profiles inside the groups: two empty groups still count as none
    // available, although the list below returns both.
    EXPECT_FALSE(QCoro::waitFor(repository.labProfilesAvailable()).data());
    EXPECT_EQ(QCoro::waitFor(repository.readAvailableLabProfileGroups()).data().size(), 2);
    // One scripted reply answers both reads below: the second also comes back empty, while the
    // seeded answer has two groups.
    backend->script("/BoxService/ReadAvailableLabProfilesV2", FakeReply::of(ReadAvailableLabProfilesV2Response()));
    EXPECT_FALSE(QCoro::waitFor(repository.labProfilesAvailable()).data());
    EXPECT_TRUE(QCoro::waitFor(repository.readAvailableLabProfileGroups()).data().isEmpty());
    backend->script("/BoxService/ReadAvailableLabProfilesV2", std::vector<FakeReply>{});
}

} // namespace
} // namespace movra
