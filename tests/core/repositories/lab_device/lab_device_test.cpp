/*
 * Follows a lab device from its protobuf message through the mapper to the repository and its
 * cache. The mapper and entity tests work in memory; the repository tests run against a seeded
 * fake backend, counting calls per method path or scripting a reply to provoke a case. A
 * conversion error is an exception at the mapper but a failure with code 500 at the repository.
 * Tests that script a reply put an empty script back afterwards. The password must stay out of
 * printed devices and logged messages.
 */
#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/lab_device/data/lab_device_mapper.h"
#include "core/repositories/lab_device/data/lab_device_repository_tulm_api.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace movra {
namespace {

namespace seed = fake::seed;
using fake::FakeReply;

LabDevice sample(DeviceClass deviceClass)
{
    LabDeviceSettings settings;
    settings.comPort = 4;
    settings.deviceIp = QStringLiteral("10.0.0.2");
    settings.devicePort = 5100;
    // The largest unsigned 32-bit number, so a conversion that passes through a signed 32-bit type
    // would show up in the round trips.
    settings.directoryDeviceId = 4294967295u;
    settings.url = QStringLiteral("https://10.0.0.2");
    settings.username = QStringLiteral("box");
    settings.password = QStringLiteral("pw-device");
    // No id is passed in: a new device starts with the nil UUID, and the repository test replaces
    // it with the id that creation returns.
    return LabDevice::create(BoxSerialNumber(QString::fromLatin1(seed::kBoxStadtparkLab)), deviceClass,
                             QStringLiteral("type-1"), QStringLiteral("Analyser"), QStringLiteral("2.0"), settings);
}

TEST(LabDeviceMapper, EveryClassKeepsItsWireNumber)
{
    // 0 to 9 is the whole accepted range; the neighbours -1 and 10 are refused in the next test.
    for (int number = 0; number <= 9; ++number) {
        const DeviceClass deviceClass = LabDeviceMapper::intToDeviceClass(number);
        const LabDevice device = sample(deviceClass);
        const LabDevice_LabDeviceServiceDto message = LabDeviceMapper::toDto(device);
        EXPECT_EQ(message.device_class(), number);
        EXPECT_EQ(LabDeviceMapper::toEntity(message), device) << number;
    }
    // The loop would still pass if two classes had swapped numbers in both directions, so these
    // lines tie two of them to their fixed numbers.
    EXPECT_EQ(LabDeviceMapper::intToDeviceClass(6), DeviceClass::dteSystemLab);
    EXPECT_EQ(LabDeviceMapper::intToDeviceClass(9), DeviceClass::ipWithoutServer);
}

TEST(LabDeviceMapper, UnknownClassNumbersFail)
{
    for (qint64 number : {10LL, -1LL, 2147483647LL}) {
        try {
            LabDeviceMapper::intToDeviceClass(number);
            // Reached when nothing was thrown. The try block is used because the message text is
            // checked too, and the repository tests expect that same text at the end of their
            // failure messages.
            ADD_FAILURE() << number;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid integer for a DeviceClass: " + std::to_string(number));
        }
    }
}

TEST(LabDeviceMapper, DirectoryDeviceIdIsRangeChecked)
{
    EXPECT_EQ(LabDeviceMapper::parseDirectoryDeviceId("4294967295"), 4294967295u);
    EXPECT_EQ(LabDeviceMapper::parseDirectoryDeviceId("0"), 0u);
    // Parsing is stricter than many number parsers: signs and surrounding spaces are refused even
    // when the digits are fine. 4294967296 is one above the largest 32-bit value.
    for (const char* bad : {"", "-1", "+5", " 5", "5 ", "4294967296", "12a", "99999999999"})
        EXPECT_THROW(LabDeviceMapper::parseDirectoryDeviceId(QString::fromLatin1(bad)), std::invalid_argument) << bad;

    LabDevice_LabDeviceServiceDto message;
    message.set_directory_device_id(4294967295u);
    const LabDevice device = LabDeviceMapper::toEntity(message);
    // The entity keeps this id as text while the message carries a number, so an entity can hold a
    // text that is refused when it is written.
    EXPECT_EQ(device.directoryDeviceId.value(), "4294967295");
    EXPECT_EQ(LabDeviceMapper::toDto(device).directory_device_id(), 4294967295u);
}

// The wire carries the COM port as an unsigned 32-bit number; every one of them is read and
// written back (one above the int range used to fail the whole read).
TEST(LabDeviceMapper, ComPortTakesTheWholeUnsignedRange)
{
    // The two middle values lie on either side of the signed 32-bit limit, where a signed
    // conversion would go wrong.
    for (const quint32 port : {0u, 1u, 2147483647u, 2147483648u, 4294967295u}) {
        LabDevice_LabDeviceServiceDto message = LabDeviceMapper::toDto(sample(DeviceClass::com));
        message.set_com_port(port);
        const LabDevice device = LabDeviceMapper::toEntity(message);
        EXPECT_EQ(device.comPort, port);
        EXPECT_EQ(LabDeviceMapper::toDto(device).com_port(), port);
    }
}

TEST(LabDevice, CreateDefaultsAndSecretHandling)
{
    const LabDevice bare = LabDevice::create(BoxSerialNumber(QStringLiteral("QB")), DeviceClass::sql, "t", "n", "1");
    EXPECT_EQ(bare.id.value(), UniqueId::nilUuid());
    EXPECT_EQ(bare.comPort, 0u);
    EXPECT_EQ(bare.devicePort + bare.serverPort, 0);
    EXPECT_EQ(bare.directoryDeviceId.value(), "0");
    EXPECT_TRUE(bare.catalogFolder.isEmpty() && bare.password.isEmpty() && bare.url.isEmpty());

    LabDevice a = sample(DeviceClass::http);
    LabDevice b = a;
    b.password = QStringLiteral("other");
    // The password counts in equality although the printed form leaves it out, so two devices can
    // differ and still print alike.
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.toString().contains("pw-device"));
    std::ostringstream printed;
    // GoogleTest prints values through this function when an assertion fails, so a password shown
    // here would end up in test output.
    PrintTo(a, &printed);
    EXPECT_EQ(printed.str().find("pw-device"), std::string::npos);
}

class LabDeviceRepositoryTest : public testing::SeededBackendTest
{
protected:
    // Must be declared before the repository, whose initialiser uses it, because members are built
    // in declaration order. Sharing the pointer lets a test send change events to the very cache
    // the repository reads from, or look inside it.
    std::shared_ptr<CacheDataSourceInMemory<LabDevice>> cache =
        std::make_shared<CacheDataSourceInMemory<LabDevice>>(clock);
    LabDeviceServiceRepositoryTulmApi repository{std::make_shared<LabDeviceServiceDataSourceTulmApi>(config()), cache};
};

TEST_F(LabDeviceRepositoryTest, ReadThroughTheCacheUntilAChangeEvent)
{
    const LabDeviceId id(QString::fromLatin1(seed::kLabDeviceIdexx));
    // waitFor runs an event loop until the coroutine has finished, so the asynchronous repository
    // can be tested step by step.
    const auto first = QCoro::waitFor(repository.read(id));
    ASSERT_TRUE(first.isSuccess());
    EXPECT_EQ(first.data().deviceClass, DeviceClass::idexx);
    EXPECT_EQ(first.data().directoryDeviceId.value(), "4294967295");
    EXPECT_EQ(QCoro::waitFor(repository.read(id)), first);
    // Two reads have been made but one call reached the backend, so the second was answered from
    // the cache.
    EXPECT_EQ(callCount("/LabDeviceService/ReadLabDevice"), 1u);
    // An update event for this id makes the cached entry unusable, and the next read goes to the
    // backend again, raising the count from 1 to 2.
    cache->onChangeEvent(ChangeEvent::of(id, ChangeType::updated, QString(), ChangedBy::otherClient,
                                         DateTime::utc(2026), StreamType::labDevice));
    ASSERT_TRUE(QCoro::waitFor(repository.read(id)).isSuccess());
    EXPECT_EQ(callCount("/LabDeviceService/ReadLabDevice"), 2u);
}

TEST_F(LabDeviceRepositoryTest, AnUnknownClassFailsTheReadAndTheWholeList)
{
    LabDevice_LabDeviceServiceDto broken = LabDeviceMapper::toDto(sample(DeviceClass::com));
    broken.set_device_class(10);
    ReadLabDeviceResponse one;
    *one.mutable_device() = broken;
    backend->script("/LabDeviceService/ReadLabDevice", FakeReply::of(one));
    const auto read = QCoro::waitFor(repository.read(LabDeviceId(QStringLiteral("broken"))));
    // Puts an empty script back before the assertions, so that it also happens when one of them
    // ends the test early.
    backend->script("/LabDeviceService/ReadLabDevice", std::vector<FakeReply>{});
    ASSERT_TRUE(read.isFailure());
    // The mapper's exception does not reach the caller; it arrives as a failure that still ends
    // with the original text.
    EXPECT_EQ(read.failure()->code(), 500);
    EXPECT_TRUE(read.failure()->message().endsWith("Invalid integer for a DeviceClass: 10"));
    // A device that could not be converted leaves no entry behind for a later read to find.
    EXPECT_EQ(cache->getItem("broken"), nullptr);

    ReadSupportedLabDeviceListResponse list;
    *list.add_lab_devices() = LabDeviceMapper::toDto(sample(DeviceClass::ip));
    // The first device in the list is valid, so the failure shows that one bad entry costs the
    // whole list. Using -1 here and 10 above lets the message show which number was refused.
    broken.set_device_class(-1);
    *list.add_lab_devices() = broken;
    backend->script("/LabDeviceService/ReadSupportedLabDeviceList", FakeReply::of(list));
    const auto supported = QCoro::waitFor(repository.readSupportedLabDeviceList(BoxSerialNumber(QStringLiteral("x"))));
    backend->script("/LabDeviceService/ReadSupportedLabDeviceList", std::vector<FakeReply>{});
    ASSERT_TRUE(supported.isFailure());
    EXPECT_TRUE(supported.failure()->message().endsWith("Invalid integer for a DeviceClass: -1"));
}

TEST_F(LabDeviceRepositoryTest, ListsKeepTheBackendsOrder)
{
    const BoxSerialNumber lab(QString::fromLatin1(seed::kBoxStadtparkLab));
    const auto ids = QCoro::waitFor(repository.readLabDeviceIds(lab));
    ASSERT_TRUE(ids.isSuccess());
    EXPECT_EQ(ids.data(), (QList<LabDeviceId>{LabDeviceId(QString::fromLatin1(seed::kLabDeviceChemistry)),
                                              LabDeviceId(QString::fromLatin1(seed::kLabDeviceHaematology)),
                                              LabDeviceId(QString::fromLatin1(seed::kLabDeviceWebAnalyser))}));
    const auto supported = QCoro::waitFor(repository.readSupportedLabDeviceList(lab));
    ASSERT_TRUE(supported.isSuccess());
    // Stops the test before index 2 is used on a shorter list.
    ASSERT_EQ(supported.data().size(), 4);
    EXPECT_EQ(supported.data()[2].deviceClass, DeviceClass::sql);
    // A box the backend does not know yields an empty list of ids.
    EXPECT_TRUE(
        QCoro::waitFor(repository.readLabDeviceIds(BoxSerialNumber(QStringLiteral("no-box")))).data().isEmpty());
}

TEST_F(LabDeviceRepositoryTest, CreateUpdateDeleteWithoutTouchingTheCache)
{
    LabDevice device = sample(DeviceClass::ipWithoutClient);
    const auto created = QCoro::waitFor(repository.create(device));
    ASSERT_TRUE(created.isSuccess());
    // The update has to carry the id the backend assigned, since the sample device still has the
    // nil one.
    device.id = created.data();
    device.displayName = QStringLiteral("Renamed");
    EXPECT_EQ(QCoro::waitFor(repository.update(device)).data(), created.data());
    // This would return the old name if creation had cached the device and the update had left
    // that entry in place.
    EXPECT_EQ(QCoro::waitFor(repository.read(created.data())).data().displayName, "Renamed");
    EXPECT_TRUE(QCoro::waitFor(repository.deleteLabDevice(created.data().value())).data());
    // The first deletion removed the device, so repeating it is a failure and not a success with
    // false.
    EXPECT_TRUE(QCoro::waitFor(repository.deleteLabDevice(created.data().value())).isFailure());

    DeleteLabDeviceResponse other;
    other.set_id("someone-else");
    backend->script("/LabDeviceService/DeleteLabDevice", FakeReply::of(other));
    const auto mismatch = QCoro::waitFor(repository.deleteLabDevice(QStringLiteral("asked-for")));
    backend->script("/LabDeviceService/DeleteLabDevice", std::vector<FakeReply>{});
    ASSERT_TRUE(mismatch.isSuccess());
    // The result says whether the id in the reply matches the one asked for. A reply naming
    // another device is a completed call with the answer false.
    EXPECT_FALSE(mismatch.data());
}

TEST_F(LabDeviceRepositoryTest, AnInvalidDirectoryDeviceIdFailsBeforeAnyCall)
{
    for (const char* bad : {"", "-1"}) {
        LabDevice device = sample(DeviceClass::idexx);
        // The entity accepts both texts; they are refused when the device is converted to a
        // message, which happens before a request is sent.
        device.directoryDeviceId = DirectoryDeviceId(QString::fromLatin1(bad));
        const auto created = QCoro::waitFor(repository.create(device));
        const auto updated = QCoro::waitFor(repository.update(device));
        ASSERT_TRUE(created.isFailure() && updated.isFailure()) << bad;
        EXPECT_EQ(created.failure()->code(), 500);
    }
    // Both counts are unsigned, so a sum of 0 means that neither method was called.
    EXPECT_EQ(callCount("/LabDeviceService/CreateLabDevice") + callCount("/LabDeviceService/UpdateLabDevice"), 0u);
    // The rejected devices carried the sample password, so this checks that reporting the failures
    // did not write it to the log.
    for (const auto& record : logged)
        EXPECT_FALSE(record.message.contains("pw-device"));
}

} // namespace
} // namespace movra
