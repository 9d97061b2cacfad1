/*
 * Checks adding and editing a laboratory device on three levels: the cubit that holds the entries,
 * the functions that parse numbers, and the page with its connection form. A fake repository
 * supplies the stored device and the list of supported types and records what is saved. Cubit
 * tests wait for loading to finish, set values and run a save to its end; page tests change the
 * same cubit through the page, or type into a field, and look at the resulting widgets. What the
 * repository should answer on loading has to be set before the cubit or page is created.
 */
#include "core/components/features/lab_device_dialog/add_laboratory_device_dialog.h"
#include "core/components/features/lab_device_dialog/add_laboratory_device_forms.h"

#include "core/bloc/provider_scope.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_lab_device_repository.h"
#include "testing/fakes/test_change_stream.h"
#include "tests/support/qt_wait.h"
#include "tulm_api/failures/grpc_failure.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

const BoxSerialNumber kBox(QStringLiteral("QB-7"));
// The id of the stored device. Passing it to a cubit or page means editing; leaving it out means a
// new device.
const LabDeviceId kDeviceId(QStringLiteral("0f3b1c5e-1111-4a4a-8b8b-000000000001"));

// An entry of the supported list: a type with class and version, but no display name and no
// connection settings.
LabDevice supported(const QString& type, DeviceClass deviceClass, const QString& version = QStringLiteral("1.0"))
{
    return LabDevice::create(kBox, deviceClass, type, QString(), version);
}

// A different failure type from the not-found one by which the reconnection test signals a removed
// device.
FailurePtr backendFailure()
{
    return makeFailure<GrpcFailure>(13, QStringLiteral("internal"), QStringLiteral("error_Internal"));
}

using testing::FakeLabDeviceRepository;

LabDevice storedDevice(const QString& serverIp)
{
    LabDeviceSettings settings;
    settings.id = kDeviceId;
    settings.deviceIp = QStringLiteral("10.0.0.5");
    settings.devicePort = 4000;
    settings.serverIp = serverIp;
    settings.serverPort = 5000;
    settings.directoryDeviceId = 77;
    settings.password = QStringLiteral("secret");
    return LabDevice::create(kBox, DeviceClass::ip, QStringLiteral("vetscan"), QStringLiteral("Lab 1"),
                             QStringLiteral("1.0"), settings);
}

class LabDeviceDialogTest : public ::testing::Test
{
protected:
    // No stored device (its read fails); the box supports five device types; saves echo the device.
    void SetUp() override
    {
        L10n::load(u"en");
        repository->onRead.fails(backendFailure());
        const auto echo = [](const LabDevice& sent) { return Result<LabDeviceId>::success(sent.id); };
        repository->onCreate.answersWith(echo);
        repository->onUpdate.answersWith(echo);
        repository->onDeleteLabDevice.returns(true);
        repository->onReadLabDeviceIds.returns({});
        // The order matters: the list is unsorted, and "vetscan" appears twice, as ip and later as
        // folder. The sorting test and the lookup by type name rely on both.
        repository->onReadSupportedLabDeviceList.returns(
            {supported(QStringLiteral("vetscan"), DeviceClass::ip),
             supported(QStringLiteral("Catalyst"), DeviceClass::idexx),
             supported(QStringLiteral("analyser"), DeviceClass::com),
             supported(QStringLiteral("Web"), DeviceClass::httpOneTimePassword),
             supported(QStringLiteral("vetscan"), DeviceClass::folder, QStringLiteral("2.0"))});
    }

    // Fails both ways of saving, so a test need not know which one applies, and replaces the echo
    // answers from here on.
    void failSaves()
    {
        repository->onCreate.fails(backendFailure());
        repository->onUpdate.fails(backendFailure());
    }
    // Counts calls from zero and needs that call to have happened, so tests assert the count
    // first.
    const LabDevice& created(int index) const { return std::get<0>(repository->onCreate.call(index)); }
    const LabDevice& updated(int index) const { return std::get<0>(repository->onUpdate.call(index)); }

    std::shared_ptr<FakeLabDeviceRepository> repository = std::make_shared<FakeLabDeviceRepository>();

    // Returns after initialize() has finished, so the state is settled whether the device was
    // read, could not be read or is new.
    std::unique_ptr<AddLaboratoryDeviceCubit> loadedCubit(std::optional<LabDeviceId> id = std::nullopt)
    {
        auto cubit = std::make_unique<AddLaboratoryDeviceCubit>(repository, kBox, id);
        QCoro::waitFor(cubit->initialize());
        return cubit;
    }
};

TEST_F(LabDeviceDialogTest, AnEditedDeviceOpensWithItsValuesAndTheNetworkOfItsServerAddress)
{
    const struct
    {
        QString serverIp;
        std::optional<ServerNetworkType> network;
    } cases[] = {
        {QStringLiteral("10.80.80.1"), ServerNetworkType::tavrinBoxLan},
        {QStringLiteral("192.168.137.1"), ServerNetworkType::tavrinBoxWifi},
        {QString(), ServerNetworkType::local},
        {QStringLiteral("10.80.80.2"), std::nullopt},
    };
    for (const auto& c : cases) {
        repository->onRead.returns(storedDevice(c.serverIp));
        auto cubit = loadedCubit(kDeviceId);
        const AddLaboratoryDeviceState& s = cubit->state();
        EXPECT_EQ(s.serverNetworkType, c.network) << c.serverIp.toStdString();
        EXPECT_FALSE(s.isLoading);
        EXPECT_EQ(s.name, QStringLiteral("Lab 1"));
        EXPECT_EQ(s.selectedLabDeviceType, QStringLiteral("vetscan"));
        EXPECT_EQ(s.ipAddress, QStringLiteral("10.0.0.5"));
        EXPECT_EQ(s.devicePort, 4000);
        EXPECT_EQ(s.serverPort, 5000);
        // The state's `id` is the directory device number 77, not the id under which the device is
        // stored.
        EXPECT_EQ(s.id, 77u);
        // Loading sets the basis for comparison, even when the server address matches no known
        // network.
        EXPECT_FALSE(cubit->hasDataChanged());
    }
    // Sorted by code unit: upper case first; the first of two equal types decides the class.
    auto cubit = loadedCubit(kDeviceId);
    QStringList order;
    for (const LabDevice& type : cubit->state().labDevices) {
        order << type.deviceTypeIdentifier;
    }
    EXPECT_EQ(order, (QStringList{"Catalyst", "Web", "analyser", "vetscan", "vetscan"}));
    // The ip entry was listed before the folder one, so sorting has to leave equal names in their
    // listed order.
    EXPECT_EQ(cubit->state().selectedLabDevice()->deviceClass, DeviceClass::ip);
}

// The stored device is on the box's Wi-Fi, so the LAN value in the first case can only come from
// choosing the type. Choosing "vetscan" again, although it is already selected, clears the
// connection as well.
TEST_F(LabDeviceDialogTest, ChoosingATypeClearsTheConnectionAndPreselectsTheBoxLanForNetworkClasses)
{
    repository->onRead.returns(storedDevice(QStringLiteral("192.168.137.1")));
    auto cubit = loadedCubit(kDeviceId);
    const struct
    {
        QString type;
        std::optional<ServerNetworkType> network;
    } cases[] = {{QStringLiteral("vetscan"), ServerNetworkType::tavrinBoxLan},
                 {QStringLiteral("Catalyst"), std::nullopt},
                 {QStringLiteral("analyser"), std::nullopt}};
    for (const auto& c : cases) {
        // The first round already clears the stored values; typing a password each time gives the
        // later rounds something to clear.
        cubit->setPassword(QStringLiteral("typed"));
        cubit->setSelectedLabDevice(c.type);
        const AddLaboratoryDeviceState& s = cubit->state();
        EXPECT_EQ(s.serverNetworkType, c.network) << c.type.toStdString();
        EXPECT_FALSE(s.ipAddress || s.devicePort || s.serverPort || s.password || s.id || s.comPort);
        EXPECT_EQ(s.name, QStringLiteral("Lab 1"));
        // The name and the loaded device survive the change of type, so this remains an edit of
        // the same device.
        EXPECT_TRUE(s.editLabDevice);
    }
}

// The check compares values with the starting ones and does not remember that a field was touched:
// empty, "Lab", empty again counts as unchanged.
TEST_F(LabDeviceDialogTest, ChangingAValueAndBackIsNoChange)
{
    auto cubit = loadedCubit();
    EXPECT_EQ(cubit->state().name, QString());
    cubit->setName(QStringLiteral("Lab"));
    EXPECT_TRUE(cubit->hasDataChanged());
    cubit->setName(QString());
    EXPECT_FALSE(cubit->hasDataChanged());
}

TEST_F(LabDeviceDialogTest, SavingSendsEveryValueOfTheStateAndCreatesOrUpdates)
{
    auto cubit = loadedCubit();
    cubit->setName(QStringLiteral("Front desk"));
    cubit->setSelectedLabDevice(QStringLiteral("vetscan"));
    cubit->setIpAddress(QStringLiteral("10.1.1.1"));
    cubit->setDevicePort(80);
    cubit->setServerPort(9000);
    cubit->setId(12);
    QCoro::waitFor(cubit->save(true));
    ASSERT_EQ(repository->onCreate.count(), 1);
    const LabDevice& sent = created(0);
    // A new device is sent with the nil UUID in place of an id.
    EXPECT_EQ(sent.id.value(), UniqueId::nilUuid());
    EXPECT_EQ(sent.displayName, QStringLiteral("Front desk"));
    EXPECT_EQ(sent.deviceClass, DeviceClass::ip);
    EXPECT_EQ(sent.version, QStringLiteral("1.0"));
    EXPECT_EQ(sent.boxSerialNumber, kBox);
    // No network was set by hand: choosing "vetscan" preselected the box LAN, and saving turns
    // that into this address.
    EXPECT_EQ(sent.serverIp, QStringLiteral("10.80.80.1"));
    EXPECT_EQ(sent.deviceIp, QStringLiteral("10.1.1.1"));
    EXPECT_EQ(sent.devicePort, 80);
    EXPECT_EQ(sent.serverPort, 9000);
    // Entered as the number 12, sent as the text "12".
    EXPECT_EQ(sent.directoryDeviceId.value(), QStringLiteral("12"));
    EXPECT_TRUE(cubit->state().isCompleted);

    repository->onRead.returns(storedDevice(QStringLiteral("10.80.80.1")));
    auto editing = loadedCubit(kDeviceId);
    QCoro::waitFor(editing->save(false));
    ASSERT_EQ(repository->onUpdate.count(), 1);
    EXPECT_EQ(updated(0).id, kDeviceId);
    // The password was not touched, yet it has to be in the update, because the whole device is
    // sent and not just the changes.
    EXPECT_EQ(updated(0).password, QStringLiteral("secret"));
}

TEST_F(LabDeviceDialogTest, SaveAndAddAnotherStartsEmptyAndAFailedSaveKeepsTheEntries)
{
    auto cubit = loadedCubit();
    cubit->setName(QStringLiteral("One"));
    cubit->setSelectedLabDevice(QStringLiteral("analyser"));
    cubit->setComPort(3);
    // The second argument asks for another entry after the save.
    QCoro::waitFor(cubit->save(true, true));
    EXPECT_EQ(repository->onCreate.count(), 1);
    // One read from loading and one after the save: the cubit loads afresh for the next device.
    EXPECT_EQ(repository->onReadSupportedLabDeviceList.count(), 2);
    EXPECT_EQ(cubit->state().name, QString());
    EXPECT_FALSE(cubit->state().selectedLabDeviceType);
    EXPECT_FALSE(cubit->state().isCompleted);
    // The blank entry is the new basis for comparison; the device just saved no longer counts as a
    // pending change.
    EXPECT_FALSE(cubit->hasDataChanged());

    failSaves();
    cubit->setName(QStringLiteral("Two"));
    cubit->setSelectedLabDevice(QStringLiteral("analyser"));
    QCoro::waitFor(cubit->save(true));
    EXPECT_TRUE(cubit->state().failure);
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_FALSE(cubit->state().isCompleted);
    // The entries stay after a failed save, so the user can try again without typing them anew.
    EXPECT_EQ(cubit->state().name, QStringLiteral("Two"));
}

TEST_F(LabDeviceDialogTest, ADeviceThatCouldNotBeReadIsNeverSaved)
{
    auto cubit = loadedCubit(kDeviceId); // the repository has no such device
    EXPECT_TRUE(cubit->state().failure);
    EXPECT_FALSE(cubit->state().editLabDevice);
    // Clearing the failure must not turn the edit into a new device. The cubit was given an id but
    // has no loaded device, so the save reports a failure again instead of creating a second
    // record.
    QCoro::waitFor(cubit->resetFailure());
    cubit->setName(QStringLiteral("New name"));
    cubit->setSelectedLabDevice(QStringLiteral("analyser"));
    QCoro::waitFor(cubit->save(true));
    EXPECT_EQ(repository->onCreate.count(), 0);
    EXPECT_TRUE(cubit->state().failure);
}

TEST_F(LabDeviceDialogTest, OnlyADeletionMarksTheDeviceDeleted)
{
    repository->onRead.returns(storedDevice(QString()));
    auto cubit = loadedCubit(kDeviceId);
    cubit->setName(QStringLiteral("typed"));
    // Events about the open device from another client; only the kind of change differs.
    const auto event = [](ChangeType type) {
        return ChangeEvent::of(kDeviceId, type, QStringLiteral("other"), ChangedBy::otherClient, DateTime(),
                               StreamType::labDevice);
    };
    // An update made elsewhere does not replace what the user has typed.
    cubit->refresh(event(ChangeType::updated));
    EXPECT_FALSE(cubit->state().isDeleted);
    EXPECT_EQ(cubit->state().name, QStringLiteral("typed"));
    cubit->refresh(event(ChangeType::deleted));
    EXPECT_TRUE(cubit->state().isDeleted);
    EXPECT_TRUE(QCoro::waitFor(cubit->deleteLabDevice(kDeviceId)));
    // Comparing the whole argument list also shows that exactly one deletion was sent.
    EXPECT_EQ(repository->onDeleteLabDevice.arguments<0>(), std::vector<QString>{kDeviceId.value()});
}

// Leading zeros are dropped, so "0080" is 80. The port parser looks at the form and size of the
// number, not at the range of network ports: 70000 and -5 are accepted, while trailing letters,
// empty text and 99999999999 give no value.
TEST(LabDeviceNumbers, PortsAndDeviceIdsAreWholeNumbersInRange)
{
    EXPECT_EQ(parsePort(QStringLiteral("0080")), 80);
    EXPECT_EQ(parsePort(QStringLiteral("70000")), 70000);
    EXPECT_EQ(parsePort(QStringLiteral("-5")), -5);
    EXPECT_EQ(parsePort(QStringLiteral("80a")), std::nullopt);
    EXPECT_EQ(parsePort(QString()), std::nullopt);
    EXPECT_EQ(parsePort(QStringLiteral("99999999999")), std::nullopt);
    // 4294967295 is the largest unsigned 32-bit number; one more is refused and does not wrap
    // round to 0.
    EXPECT_EQ(parseDirectoryDeviceId(QStringLiteral("4294967295")), 4294967295u);
    EXPECT_EQ(parseDirectoryDeviceId(QStringLiteral("4294967296")), std::nullopt);
    EXPECT_EQ(parseDirectoryDeviceId(QStringLiteral("-1")), std::nullopt);
    EXPECT_EQ(parseDirectoryDeviceId(QString()), std::nullopt);
}

// --- the dialog ---------------------------------------------------------------------------------

class LabDeviceDialogWidgetTest : public LabDeviceDialogTest
{
protected:
    // Assigning a new host destroys the previous one together with its page. The change stream is
    // passed as a plain pointer and not owned, so the caller must keep it alive as long as the
    // page.
    AddLaboratoryDevicePage* open(bool isUpdatePossible, std::optional<LabDeviceId> id = std::nullopt,
                                  StateHolder<ChangeStreamState>* changeStream = nullptr)
    {
        host = std::make_unique<QWidget>();
        host->resize(1400, 900);
        AddLaboratoryDevicePage::Arguments arguments{kBox, QStringLiteral("3.1"), isUpdatePossible, id};
        auto* page = new AddLaboratoryDevicePage(arguments, repository, changeStream, host.get());
        page->resize(1400, 900);
        host->show();
        return page;
    }

    // Owns the page as its Qt parent; resetting it destroys both.
    std::unique_ptr<QWidget> host;
};

TEST_F(LabDeviceDialogWidgetTest, TheConnectionSectionFollowsTheChosenClass)
{
    AddLaboratoryDevicePage* page = open(true);
    ASSERT_TRUE(page->view()->dialog());
    EXPECT_FALSE(page->view()->isEditMode());
    // Shown because the page was opened with an update possible; the port test opens it without
    // and expects no hint.
    EXPECT_TRUE(page->findChild<MovraAlert*>(QStringLiteral("labDeviceUpdateHint")));
    auto* form = page->findChild<AddLaboratoryDeviceSettingsForm*>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->kind(), AddLaboratoryDeviceSettingsForm::Kind::nonSelected);
    EXPECT_TRUE(page->findChild<MovraAlert*>(QStringLiteral("labDeviceChooseTypeInfo")));

    // Just the text fields inside the connection section are counted, so the com class, which has
    // none there, gives 0.
    const struct
    {
        QString type;
        AddLaboratoryDeviceSettingsForm::Kind kind;
        int textFields;
    } cases[] = {{QStringLiteral("vetscan"), AddLaboratoryDeviceSettingsForm::Kind::ip, 3},
                 {QStringLiteral("Catalyst"), AddLaboratoryDeviceSettingsForm::Kind::idexx, 3},
                 {QStringLiteral("Web"), AddLaboratoryDeviceSettingsForm::Kind::httpOneTimePassword, 2},
                 {QStringLiteral("analyser"), AddLaboratoryDeviceSettingsForm::Kind::com, 0}};
    for (const auto& c : cases) {
        page->cubit()->setSelectedLabDevice(c.type);
        // Lets the form catch up with the new type. The form object stays the same, while its
        // connection fields are looked up again for each case.
        QCoreApplication::processEvents();
        EXPECT_EQ(form->kind(), c.kind) << c.type.toStdString();
        QWidget* fields = form->findChild<QWidget*>(QStringLiteral("labDeviceConnectionFields"));
        ASSERT_TRUE(fields);
        EXPECT_EQ(fields->findChildren<MovraTextFormField*>().size(), c.textFields) << c.type.toStdString();
    }
}

TEST_F(LabDeviceDialogWidgetTest, APortFieldKeepsTheStoredNumber)
{
    AddLaboratoryDevicePage* page = open(false);
    EXPECT_FALSE(page->findChild<MovraAlert*>(QStringLiteral("labDeviceUpdateHint")));
    page->cubit()->setSelectedLabDevice(QStringLiteral("vetscan"));
    QCoreApplication::processEvents();
    auto* form = page->findChild<AddLaboratoryDeviceSettingsForm*>();
    QList<MovraTextFormField*> fields =
        form->findChild<QWidget*>(QStringLiteral("labDeviceConnectionFields"))->findChildren<MovraTextFormField*>();
    ASSERT_EQ(fields.size(), 3);
    QLineEdit* port = fields.at(1)->textField()->lineEdit(); // device IP, device port, server port
    port->setFocus();
    // The keys arrive one by one, and the field is brought back to the stored number, so 80 ends
    // up in the state and "80" without the zeros in the field.
    QTest::keyClicks(port, QStringLiteral("0080"));
    EXPECT_EQ(page->cubit()->state().devicePort, 80);
    EXPECT_EQ(port->text(), QStringLiteral("80"));
    // The text becomes "80a", which is no number: the port is unset and the field is emptied to
    // match.
    QTest::keyClicks(port, QStringLiteral("a"));
    EXPECT_EQ(page->cubit()->state().devicePort, std::nullopt);
    EXPECT_EQ(port->text(), QString());
    // The port is already unset, so this key changes nothing in the state and the text is left as
    // typed.
    QTest::keyClicks(port, QStringLiteral("b"));
    EXPECT_EQ(port->text(), QStringLiteral("b"));
    EXPECT_EQ(page->cubit()->state().devicePort, std::nullopt);

    // Nothing is sent while a field fails: the port is unset and the name is blank.
    page->view()->save(false);
    EXPECT_EQ(repository->onCreate.count(), 0);
}

TEST_F(LabDeviceDialogWidgetTest, AReconnectionMarksADeviceRemovedMeanwhileDeletedAndKeepsWhatWasTyped)
{
    const struct
    {
        const char* name;
        bool removedMeanwhile;
    } cases[] = {{"still stored", false}, {"removed meanwhile", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        repository->onRead.returns(storedDevice(QString()));
        testing::TestChangeStream changes;
        AddLaboratoryDevicePage* page = open(true, kDeviceId, &changes);
        // Typing must wait until the stored device has loaded.
        QTRY_VERIFY(page->view()->dialog() && page->cubit()->state().editLabDevice);
        page->cubit()->setName(QStringLiteral("typed"));
        // Loading has already read the device, so the reconnection is measured against this count.
        const int reads = repository->onRead.count();
        // Set after loading, so that the first read succeeds and the one after the reconnection
        // finds nothing.
        if (c.removedMeanwhile) {
            repository->onRead.fails(std::make_shared<const GrpcEntityNotFoundFailure>(5, QStringLiteral("gone")));
        }
        changes.reconnect();
        QTRY_VERIFY(repository->onRead.count() == reads + 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(page->cubit()->state().isDeleted, c.removedMeanwhile);
        // In the "still stored" case the new read returns "Lab 1", and it must not replace the
        // typed name.
        EXPECT_EQ(page->cubit()->state().name, QStringLiteral("typed"));
        EXPECT_TRUE(page->view()->dialog()) << "the dialog stays open";
        // The page was given a pointer to `changes`, which ends with this round of the loop, so
        // the page has to go first.
        host.reset();
    }
}

} // namespace
} // namespace movra
