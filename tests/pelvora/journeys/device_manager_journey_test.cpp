// The device manager as a practice sets it up: a box added (first with the serial number of a box
// that has never reported, then with one that has), a lab device added to it and edited, and the
// box's remote access opened. The sidebar and the box's lab devices follow every change at once.
#include "tests/pelvora/journeys/journey.h"

#include "testing/tulm_fake_store/seed_ids.h"

#include <algorithm>

namespace movra::journey {
namespace {

constexpr const char* kSilentSerial = fake::seed::kBoxUnregisteredOffline; // has never reported
constexpr const char* kNewSerial = fake::seed::kBoxUnregistered;           // plugged in and reporting

class DeviceManagerJourney : public Journey
{
protected:
    QWidget* boxItem(const QString& serial)
    {
        return shown(qPrintable(QStringLiteral("boxStatusSidebarItem_") + serial), shown("boxSidebarSection"));
    }

    // The box's entry in the menu of the boxes' heading: a small window lists only the chosen box
    // and offers every box in that menu.
    QWidget* menuEntry(const QString& serial)
    {
        QWidget* menu = shown("dropdownOverlay");
        return menu ? shown(qPrintable(QStringLiteral("boxStatusSidebarItem_") + serial), menu) : nullptr;
    }

    // The box's entry in the sidebar, or in the menu of its heading, which this opens by its
    // chevron (a small window). Waits for one whose texts `shows` accepts.
    QWidget* boxEntry(const QString& serial, const std::function<bool(QWidget*)>& shows, const char* what)
    {
        QWidget* entry = nullptr;
        const bool found = waitFor(
            [&] {
                entry = boxItem(serial);
                if (entry == nullptr) {
                    entry = menuEntry(serial);
                }
                if (entry != nullptr && shows(entry)) {
                    return true;
                }
                entry = nullptr;
                QWidget* heading = shown("dropdownTrigger", shown("boxSidebarSection"));
                if (heading != nullptr && shown("dropdownOverlay") == nullptr) {
                    for (QWidget* chevron : heading->findChildren<QWidget*>()) {
                        if (chevron->inherits("movra::AnimatedRotationIcon") && showing(chevron)) {
                            QTest::mouseClick(chevron, Qt::LeftButton, {}, chevron->rect().center());
                            break;
                        }
                    }
                }
                return false;
            },
            what);
        return found ? entry : nullptr;
    }

    // The lab-device cards on the shown box's page that show `text`.
    QWidget* cardShowing(const QString& serial, const QString& text)
    {
        QWidget* page = shown(qPrintable(QStringLiteral("labDevicesPage_") + serial));
        if (page == nullptr) {
            return nullptr;
        }
        for (QWidget* card : page->findChildren<QWidget*>(QStringLiteral("labDeviceCard"))) {
            if (showing(card) && showsText(text, card)) {
                return card;
            }
        }
        return nullptr;
    }

    // Types the box's name and serial number into the first step and presses "Connect".
    void connectBox(QWidget* dialog, const QString& name, const QString& serial)
    {
        typeInto(editorIn(shown("boxNameField", dialog)), name, "the box's name");
        typeInto(editorIn(shown("boxSerialNumberField", dialog)), serial, "the box's serial number");
        shot("box-configuration");
        clickNamed("primaryButton", dialog);
    }
};

TEST_F(DeviceManagerJourney, AddsABoxAddsAndEditsALabDeviceAndOpensRemoteAccess)
{
    begin("device-manager");
    signInToFirstPractice();
    ASSERT_FALSE(HasFatalFailure());
    navigate("navigationDeviceManager", "deviceManagerPage");
    ASSERT_TRUE(waitFor(
        [&] { return shown("boxSidebarSection") && boxItem(QString::fromLatin1(fake::seed::kBoxStadtparkLab)); },
        "the practice's boxes"));
    shot("boxes");

    // A box that has never reported cannot be connected: the dialog says it is offline, and
    // nobody is blamed for deleting anything.
    clickNamed("addBoxSubtitleButton", shown("boxSidebarSection"));
    QWidget* dialog = waitForDialog(0, "the new-box dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown("boxNameField", dialog) && shown("boxSerialNumberField", dialog); },
                        "the box's configuration"));
    ASSERT_NO_FATAL_FAILURE(connectBox(dialog, QStringLiteral("Empfang 2"), QString::fromLatin1(kSilentSerial)));
    QWidget* error = nullptr;
    ASSERT_TRUE(waitFor([&] { return (error = errorBox()) != nullptr; }, "the offline message"));
    shot("box-offline");
    const QStringList offline = texts(&L10nInternal::error_tavrin_box_dialog_configuration_box_offline_error);
    EXPECT_TRUE(std::any_of(offline.cbegin(), offline.cend(), [&](const QString& text) {
        return showsText(text, error);
    })) << "the box is reported offline";
    for (const QString& deleted : texts(&L10nInternal::error_StandardNotFound)) {
        EXPECT_FALSE(showsText(deleted, error)) << "a new box blamed on someone else: " << deleted.toStdString();
    }
    const int withError = dialogs().size();
    clickNamed("primaryButton", error);
    ASSERT_TRUE(waitForDialogsClosed(withError - 1, "the message closes"));
    ASSERT_TRUE(waitFor([&] { return errorBox() == nullptr; }, "no message left"));

    // A box that reports: connected, its network and display set, saved; the sidebar lists it.
    ASSERT_NO_FATAL_FAILURE(connectBox(dialog, QStringLiteral("Empfang 2"), QString::fromLatin1(kNewSerial)));
    ASSERT_TRUE(waitFor([&] { return shown("boxIpAddressField", dialog) != nullptr; }, "the network step"));
    typeInto(editorIn(shown("boxIpAddressField", dialog)), QStringLiteral("192.168.10.40"), "the IP address");
    typeInto(editorIn(shown("boxSubnetMaskField", dialog)), QStringLiteral("255.255.255.0"), "the subnet mask");
    typeInto(editorIn(shown("boxGatewayField", dialog)), QStringLiteral("192.168.10.1"), "the gateway");
    typeInto(editorIn(shown("boxDnsField", dialog)), QStringLiteral("192.168.10.1"), "the DNS server");
    ASSERT_NO_FATAL_FAILURE(pick("boxCountryField", 0, dialog));
    ASSERT_NO_FATAL_FAILURE(pick("boxLanguageField", 0, dialog));
    ASSERT_NO_FATAL_FAILURE(pick("boxTimezoneField", 0, dialog));
    shot("box-network");
    clickNamed("primaryButton", dialog);
    QWidget* confirmation = nullptr;
    ASSERT_TRUE(waitFor([&] { return (confirmation = shown("boxNetworkConfirmation")) != nullptr; },
                        "the confirmation of the network values"));
    EXPECT_TRUE(showsText(QStringLiteral("192.168.10.40"), confirmation));
    shot("box-confirmation");
    clickNamed("primaryButton", confirmation);
    ASSERT_TRUE(waitForDialogsClosed(0, "the new-box dialog closes"));
    EXPECT_EQ(errorBox(), nullptr);
    QWidget* added = boxEntry(
        QString::fromLatin1(kNewSerial), [&](QWidget* entry) { return showsText(QStringLiteral("Empfang 2"), entry); },
        "the new box with its name in the sidebar");
    ASSERT_NE(added, nullptr);
    shot("box-added");

    // The new box chosen: it has no lab device yet.
    clickTile(added, "the new box");
    ASSERT_TRUE(
        waitFor([&] { return shown(qPrintable(QStringLiteral("labDevicesPage_") + QString::fromLatin1(kNewSerial))); },
                "the new box's lab devices"));
    ASSERT_TRUE(waitFor([&] { return shown("noLabDevicesAlert") != nullptr; }, "no lab device yet"));
    shot("box-chosen");

    // The new box renamed from its edit control (saved with Ctrl+Enter): the sidebar follows.
    // The sidebar is built anew on every change of a box: the item is looked up for each step.
    const auto newBox = [&] { return boxItem(QString::fromLatin1(kNewSerial)); };
    clickAction(texts(&L10nInternal::tooltip_edit_medical_treatment), newBox);
    dialog = waitForDialog(0, "the box dialog");
    ASSERT_NE(dialog, nullptr);
    QLineEdit* boxName = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            return (boxName = editorIn(shown("boxNameField", dialog))) &&
                   boxName->text() == QStringLiteral("Empfang 2");
        },
        "the box's name in the dialog"));
    typeInto(boxName, QStringLiteral("Empfang Nord"), "the box's name");
    shot("box-edit");
    QTest::keyClick(boxName, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitForDialogsClosed(0, "the box dialog closes"));
    EXPECT_EQ(errorBox(), nullptr);
    ASSERT_TRUE(
        waitFor([&] { return showsText(QStringLiteral("Empfang Nord"), boxItem(QString::fromLatin1(kNewSerial))); },
                "the box's new name in the sidebar"));
    ASSERT_TRUE(waitFor([&] { return showsText(QStringLiteral("Empfang Nord"), shown("noLabDevicesAlert")); },
                        "the box's new name over its lab devices"));
    shot("box-renamed");

    // A lab device added from the box's item: its card appears at once.
    clickAction(texts(&L10nInternal::box_status_add_laboratory_device_button_label), newBox);
    dialog = waitForDialog(0, "the lab device dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown("labDeviceNameField", dialog) && shown("labDeviceTypeComboBox", dialog); },
                        "the lab device's data"));
    typeInto(editorIn(shown("labDeviceNameField", dialog)), QStringLiteral("Chemie Empfang"), "the device's name");
    ASSERT_NO_FATAL_FAILURE(pick("labDeviceTypeComboBox", 0, dialog));
    ASSERT_NO_FATAL_FAILURE(pick("labDeviceComPort", 2, dialog));
    shot("lab-device-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the lab device dialog closes"));
    EXPECT_EQ(errorBox(), nullptr);
    ASSERT_TRUE(waitFor([&] { return cardShowing(QString::fromLatin1(kNewSerial), QStringLiteral("Chemie Empfang")); },
                        "the new lab device's card"));
    shot("lab-device-added");

    // The lab device edited from its card: the card shows the new name at once.
    QAbstractButton* edit = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            QWidget* card = cardShowing(QString::fromLatin1(kNewSerial), QStringLiteral("Chemie Empfang"));
            return card &&
                   (edit = buttonLabelled(texts(&L10nInternal::box_edit_labor_device_dialog_anchor_label), card));
        },
        "the card's edit control"));
    click(edit, "the card's edit control");
    dialog = waitForDialog(0, "the lab device dialog for the device");
    ASSERT_NE(dialog, nullptr);
    QLineEdit* name = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            return (name = editorIn(shown("labDeviceNameField", dialog))) &&
                   name->text() == QStringLiteral("Chemie Empfang");
        },
        "the device's name in the dialog"));
    typeInto(name, QStringLiteral("Chemie Labor 2"), "the device's name");
    shot("lab-device-edit");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the lab device dialog closes"));
    EXPECT_EQ(errorBox(), nullptr);
    ASSERT_TRUE(waitFor([&] { return cardShowing(QString::fromLatin1(kNewSerial), QStringLiteral("Chemie Labor 2")); },
                        "the edited lab device's card"));
    EXPECT_EQ(cardShowing(QString::fromLatin1(kNewSerial), QStringLiteral("Chemie Empfang")), nullptr);
    shot("lab-device-edited");

    // Remote access of the new box: its access data, then closed with Escape.
    clickAction(texts(&L10nInternal::box_status_remote_access_button_label), newBox);
    dialog = waitForDialog(0, "the remote access dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return showsText(QStringLiteral("tv-") + QString::fromLatin1(kNewSerial), dialog); },
                        "the box's remote access data"));
    shot("remote-access");
    QWidget* remote = shown("remoteBoxAccessMessageBox", dialog);
    ASSERT_NE(remote, nullptr);
    QTest::keyClick(remote, Qt::Key_Escape);
    ASSERT_TRUE(waitForDialogsClosed(0, "the remote access dialog closes"));
    EXPECT_TRUE(boxItem(QString::fromLatin1(kNewSerial)) != nullptr);
    finish();
}

} // namespace
} // namespace movra::journey
