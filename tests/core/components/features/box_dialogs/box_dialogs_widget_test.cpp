/*
 * Opens the real create and edit dialogs on a visible root window and works them through fields,
 * stepper and message boxes, with fake stores behind them. The shared fixture supplies the window,
 * an error box that records failures instead of showing them, and helpers for the confirmation on
 * top; two derived fixtures push the page under test as a dialog route. Since dialogs and cubits
 * work asynchronously, the tests wait with processUntil for a visible result before checking the
 * calls the store received. Store answers and the error box must be in place before the dialog or
 * action that uses them.
 */
#include "core/bloc/provider_scope.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/features/box_dialogs/box_sections.h"
#include "core/components/features/box_dialogs/create_box_dialog.h"
#include "core/components/features/box_dialogs/edit_box_dialog.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/text/movra_text.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/box_dialogs/fake_reference_repositories.h"
#include "tests/core/components/features/device_management/box_store.h"

#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;
using testing::BoxStore;
using testing::grpcFailure;
using testing::makeBox;
using testing::processUntil;
using testing::RecordingErrorBox;
using testing::ReferenceFixture;
using testing::serialsOf;

// Selecting everything first lets a single Backspace clear the field, whatever its length. The
// text then arrives key by key, so validation and change tracking react as they do to a user.
void type(MovraTextFormField* field, const QString& text)
{
    QLineEdit* edit = field->textField()->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

class BoxDialogsWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        root.resize(1400, 900);
        // Provided at the root before any dialog is pushed, so failures reported inside a dialog
        // end up in errors->shown.
        ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(errors);
        root.show();
    }

    // The preset answer is static and would otherwise carry over into the next test. Routes that
    // are still open are closed while root exists, and the events this causes are handled before
    // the members go away.
    void TearDown() override
    {
        MovraMessageBox::setNextAnswer(std::nullopt);
        for (DialogRoute* route : DialogNavigator::of(&root)->routes()) {
            route->pop();
        }
        QCoreApplication::processEvents();
    }

    // The page shares these stores with the fixture, so a test can change an answer or read the
    // recorded calls while the dialog is open.
    BoxDialogDependencies dependencies() const { return {boxes, refs.countries, refs.languages, refs.timezones}; }

    // The message box on top of every dialog, if one is.
    MovraMessageBox* topMessageBox()
    {
        DialogRoute* top = DialogNavigator::of(&root)->top();
        // The cast gives null when the top route holds some other dialog, so a null result means
        // no confirmation is waiting, even with a page open.
        return top ? qobject_cast<MovraMessageBox*>(top->dialog()) : nullptr;
    }

    // Confirming presses the primary button, declining the secondary one. A failed assertion in
    // here leaves this helper but not the calling test.
    void answerTopMessageBox(bool confirm)
    {
        MovraMessageBox* box = topMessageBox();
        ASSERT_NE(box, nullptr);
        MovraButton* button = confirm ? box->buttonBar()->primaryButton() : box->buttonBar()->secondaryButton();
        ASSERT_NE(button, nullptr);
        button->click();
        QCoreApplication::processEvents();
    }

    QWidget root;
    std::shared_ptr<RecordingErrorBox> errors = std::make_shared<RecordingErrorBox>();
    std::shared_ptr<BoxStore> boxes = std::make_shared<BoxStore>();
    ReferenceFixture refs;
};

// --- create ------------------------------------------------------------------------------------

class CreateBoxDialogTest : public BoxDialogsWidgetTest
{
protected:
    // Pushes the create page and waits until its lists are loaded, because fillStepTwo() takes the
    // first entry of each list.
    void open()
    {
        route = DialogNavigator::of(&root)->push([this](QWidget* parent) {
            page = new CreateBoxPage(TenantId(QStringLiteral("tenant-7")), dependencies(), parent);
            return page;
        });
        ASSERT_TRUE(processUntil([this] { return !page->networkCubit()->state().isLoading; }));
    }

    // Fills in the first step and presses Connect. It relies on both store checks passing; if one
    // fails, the stepper stays at index 0 and the wait here fails.
    void connectStepOne()
    {
        auto* configuration = page->findChild<BoxConfigurationSection*>();
        type(configuration->nameField(), QStringLiteral("Front desk"));
        type(configuration->serialNumberField(), QStringLiteral("QB-17"));
        page->view()->stepper()->pressPrimary();
        ASSERT_TRUE(processUntil([this] { return page->view()->stepper()->currentIndex() == 1; }));
    }

    // Types the addresses but sets the three choices directly on the cubit, without opening the
    // combo boxes. Needs the second step to be showing.
    void fillStepTwo()
    {
        auto* network = page->findChild<BoxNetworkLanguageSection*>();
        type(network->fields()->ipAddressField(), QStringLiteral("10.0.0.2"));
        type(network->fields()->subnetMaskField(), QStringLiteral("255.255.255.0"));
        type(network->fields()->gatewayField(), QStringLiteral("10.0.0.1"));
        type(network->fields()->dnsField(), QStringLiteral("10.0.0.53"));
        NetworkLanguageSettingsCubit* cubit = page->networkCubit();
        cubit->updateCountry(cubit->state().countries.first());
        cubit->updateBoxLanguage(cubit->state().boxLanguages.first());
        cubit->updateBoxTimezoneReference(cubit->state().boxTimezones.first().reference);
        // The choices reach the fields after their current frame.
        ASSERT_TRUE(processUntil([cubit] { return cubit->isFormValid(); }));
    }

    // These pointers turn null when their object is deleted. A closed dialog may be inactive or
    // already gone, which is why the tests wait for either.
    QPointer<DialogRoute> route;
    QPointer<CreateBoxPage> page;
};

TEST_F(CreateBoxDialogTest, ConnectWithEmptyFieldsShowsRequiredAndAsksNothing)
{
    open();
    EXPECT_FALSE(page->view()->isOverlayShown());
    // The press has to stop at the form, so both fields report their message and the store is not
    // asked about the serial number.
    page->view()->stepper()->pressPrimary();
    QCoreApplication::processEvents();
    auto* configuration = page->findChild<BoxConfigurationSection*>();
    EXPECT_EQ(configuration->nameField()->displayedMessage(), std::optional<QString>(QStringLiteral("Required")));
    EXPECT_EQ(configuration->serialNumberField()->displayedMessage(),
              std::optional<QString>(QStringLiteral("Required")));
    EXPECT_EQ(boxes->onIsSerialNumberValid.count(), 0);
    EXPECT_EQ(page->view()->stepper()->currentIndex(), 0);
    // Nothing typed: closing asks nothing.
    EXPECT_FALSE(page->cubit()->hasDataChanged());
}

// Passes through the confirmation twice in one dialog: declining must leave the second step open
// with nothing sent, and pressing the button again must ask anew.
TEST_F(CreateBoxDialogTest, ConfirmedSettingsCreateTheBoxAndCloseTheDialogWhileCancelSendsNothing)
{
    open();
    connectStepOne();
    EXPECT_EQ(serialsOf(boxes->onIsSerialNumberValid), QStringList{QStringLiteral("QB-17")});
    EXPECT_EQ(serialsOf(boxes->onReadBoxIsOnlineAsync), QStringList{QStringLiteral("QB-17")});
    // The finished first step must have been mirrored into the dialog's cubit, because createBox()
    // builds the box from that copy.
    ASSERT_TRUE(page->cubit()->state().boxConfigurationState);
    EXPECT_TRUE(page->cubit()->state().boxConfigurationState->isComplete);
    EXPECT_TRUE(page->cubit()->hasDataChanged());
    fillStepTwo();

    // Completing the second step does not send anything yet; it brings up the confirmation with
    // the four addresses just typed.
    page->view()->stepper()->pressPrimary();
    ASSERT_TRUE(processUntil([this] { return topMessageBox() != nullptr; }));
    EXPECT_TRUE(topMessageBox()->text().endsWith(
        QStringLiteral("IP address: 10.0.0.2\nSubnet mask: 255.255.255.0\nGateway: 10.0.0.1\nDNS: 10.0.0.53")));
    answerTopMessageBox(false);
    EXPECT_EQ(boxes->onCreateBoxConfig.count(), 0);
    EXPECT_TRUE(route && route->isActive());
    EXPECT_EQ(page->view()->stepper()->currentIndex(), 1);

    page->view()->stepper()->pressPrimary();
    ASSERT_TRUE(processUntil([this] { return topMessageBox() != nullptr; }));
    answerTopMessageBox(true);
    ASSERT_TRUE(processUntil([this] { return !route || !route->isActive(); }));
    // Exactly one call: the declined attempt must not be made up for later.
    ASSERT_EQ(boxes->onCreateBoxConfig.count(), 1);
    EXPECT_EQ(boxes->created(0).name, QStringLiteral("Front desk"));
    EXPECT_EQ(boxes->created(0).dns, QStringLiteral("10.0.0.53"));
    EXPECT_EQ(boxes->created(0).tenantId, TenantId(QStringLiteral("tenant-7")));
}

TEST_F(CreateBoxDialogTest, AFailedCreateIsShownAndTheStepMustBeConfirmedAgainWithItsValuesKept)
{
    // Set before the dialog opens, yet the serial number and online checks still pass, since this
    // affects writes alone.
    boxes->failWrites(grpcFailure(QStringLiteral("error_box_exists")));
    open();
    connectStepOne();
    fillStepTwo();
    page->view()->stepper()->pressPrimary();
    ASSERT_TRUE(processUntil([this] { return topMessageBox() != nullptr; }));
    answerTopMessageBox(true);
    // Waits for both halves of the handling: the failure has been shown, and the cubit has been
    // reset afterwards.
    ASSERT_TRUE(processUntil([this] { return !errors->shown.empty() && !page->cubit()->state().failure; }));
    EXPECT_EQ(errors->shown.front()->errorCode(), QStringLiteral("error_box_exists"));
    // The reset also reaches the network step and takes back its completion, while the typed
    // addresses stay, so a retry needs no new input.
    ASSERT_TRUE(processUntil([this] { return !page->networkCubit()->state().isComplete; }));
    EXPECT_TRUE(route && route->isActive());
    EXPECT_EQ(page->view()->stepper()->currentIndex(), 1);
    EXPECT_EQ(page->networkCubit()->state().ipAddress, QStringLiteral("10.0.0.2"));
    EXPECT_FALSE(page->view()->stepper()->entries()[1].isCompleted);
}

TEST_F(CreateBoxDialogTest, AnOfflineBoxStaysOnStepOneAndTypingAfterwardsClearsItsCompletion)
{
    // The first Connect meets an offline box. The answer is switched further down, so the same
    // dialog then gets through without retyping.
    boxes->onReadBoxIsOnlineAsync.answers(Result<bool>::success(false));
    open();
    auto* configuration = page->findChild<BoxConfigurationSection*>();
    type(configuration->nameField(), QStringLiteral("Front desk"));
    type(configuration->serialNumberField(), QStringLiteral("QB-17"));
    page->view()->stepper()->pressPrimary();
    ASSERT_TRUE(processUntil([this] { return !errors->shown.empty(); }));
    EXPECT_EQ(errors->shown.front()->code(), BoxOfflineFailure::kCode);
    EXPECT_EQ(page->view()->stepper()->currentIndex(), 0);

    boxes->onReadBoxIsOnlineAsync.answers(Result<bool>::success(true));
    page->view()->stepper()->pressPrimary();
    ASSERT_TRUE(processUntil([this] { return page->view()->stepper()->currentIndex() == 1; }));
    page->view()->stepper()->pressBack();
    // Editing a confirmed step voids its confirmation, since the checks were made for the earlier
    // input.
    type(configuration->nameField(), QStringLiteral("Front desk 2"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->view()->stepper()->entries()[0].isCompleted);
    // Step 2 can be chosen only through a new Connect.
    EXPECT_FALSE(page->view()->stepper()->entries()[1].onTap);
}

// Whether two fields of a group share a line or stand one under the other, every row of the
// network and display step is as far from the next as the groups are from each other.
TEST_F(CreateBoxDialogTest, TheRowsOfTheNetworkStepStandEvenlyApartAtEverySize)
{
    open();
    connectStepOne();
    auto* network = page->findChild<BoxNetworkLanguageSection*>();
    ASSERT_NE(network, nullptr);
    BoxNetworkFields* f = network->fields();
    // Addresses and choices are measured as separate groups, so the distance between the groups
    // does not enter the gaps.
    const QList<QWidget*> fields{f->ipAddressField(), f->subnetMaskField(), f->gatewayField(), f->dnsField()};
    const QList<QWidget*> choices{f->countryField(), f->languageField(), f->timezoneField()};
    for (const QSize size : {QSize(800, 600), QSize(1280, 720), QSize(1920, 1080)}) {
        root.resize(size);
        // The condition is never true, so this just keeps handling events until the limit of 50 is
        // used up, which gives the layout time to settle after the resize.
        processUntil([] { return false; }, 50);
        for (const QList<QWidget*>& group : {fields, choices}) {
            QMap<int, int> rows; // top → bottom, in the section's coordinates
            for (QWidget* w : group) {
                const QRect r(w->mapTo(network, QPoint(0, 0)), w->size());
                // Fields with the same top form one row, and the tallest of them sets its lower
                // edge. QRect::bottom() is the last row of pixels inside, hence the 1: top 0 and
                // height 40 give bottom 39 and an edge of 40.
                rows[r.top()] = std::max(rows.value(r.top()), r.bottom() + 1);
            }
            QList<int> gaps;
            // QMap iterates by ascending key, so neighbours here are rows from top to bottom. A
            // row from 0 to 40 followed by one starting at 56 gives a gap of 56 - 40 = 16.
            for (auto it = rows.cbegin(); std::next(it) != rows.cend(); ++it) {
                gaps.append(std::next(it).key() - it.value());
            }
            // Each group must take up at least two rows at every size; with one row there would be
            // no gap, and the loop below would pass without checking anything.
            ASSERT_FALSE(gaps.isEmpty()) << size.width();
            for (int gap : gaps) {
                EXPECT_EQ(gap, 16) << size.width() << "x" << size.height() << " rows " << rows.size();
            }
        }
    }
}

// The choice fields are 300 wide in a medium or large window; in a small one they take the whole
// width, as every field of the form does there.
TEST_F(CreateBoxDialogTest, TheChoicesTakeTheWholeWidthOfASmallWindowAndThreeHundredOtherwise)
{
    open();
    connectStepOne();
    auto* network = page->findChild<BoxNetworkLanguageSection*>();
    ASSERT_NE(network, nullptr);
    BoxNetworkFields* f = network->fields();
    struct Case
    {
        QSize window;
        // True where the choices must be as wide as the address field, false where they must be
        // 300.
        bool wholeWidth;
    };
    // The last size goes from the largest window back to a small one, so the change of layout is
    // checked in both directions.
    for (const Case& c : {Case{{480, 600}, true}, Case{{700, 900}, true}, Case{{1280, 720}, false},
                          Case{{1920, 1080}, false}, Case{{480, 800}, true}}) {
        root.resize(c.window);
        // A small window puts the address fields one under the other, each across the form.
        ASSERT_TRUE(processUntil([&] {
            const int row = f->ipAddressField()->width();
            // Different vertical positions mean that the IP address and the subnet mask stand on
            // separate lines.
            const bool ipAlone = f->ipAddressField()->mapTo(network, QPoint(0, 0)).y() !=
                                 f->subnetMaskField()->mapTo(network, QPoint(0, 0)).y();
            // The address field serves as the measure for the whole width, so no width has to be
            // worked out from the window size.
            const int expected = c.wholeWidth ? row : 300;
            return ipAlone == c.wholeWidth && f->countryField()->width() == expected &&
                   f->languageField()->width() == expected && f->timezoneField()->width() == expected;
        })) << c.window.width()
            << "x" << c.window.height() << ": the address field " << f->ipAddressField()->width() << ", country "
            << f->countryField()->width() << ", language " << f->languageField()->width() << ", time zone "
            << f->timezoneField()->width();
        // In a small window the width must also exceed 300; otherwise a field stuck at its fixed
        // width could pass for one that fills the line.
        EXPECT_GT(f->countryField()->width(), c.wholeWidth ? 300 : 0) << c.window.width();
    }
}

// The preview is built with an offline box on purpose, and its text must still read Online. Any
// text among its children may carry it, so the test does not depend on the layout.
TEST_F(CreateBoxDialogTest, ThePreviewAlwaysSaysOnline)
{
    BoxDetails details(BoxMode::offline, QStringLiteral("Front desk"), QStringLiteral("QB-17"));
    const QString expected = QStringLiteral("QB-17, Online");
    bool found = false;
    for (MovraText* text : details.findChildren<MovraText*>()) {
        found = found || text->text() == expected;
    }
    EXPECT_TRUE(found);
}

// --- edit --------------------------------------------------------------------------------------

class EditBoxDialogTest : public BoxDialogsWidgetTest
{
protected:
    void SetUp() override
    {
        BoxDialogsWidgetTest::SetUp();
        Box box = makeBox(QStringLiteral("QB-1"), BoxMode::online, QStringLiteral("Front desk"));
        // Differs from the tenant passed to the page, so the saved box reveals which of the two
        // was used.
        box.config.tenantId = TenantId(QStringLiteral("tenant-read-from-the-box"));
        box.config.ipAddress = QStringLiteral("10.0.0.2");
        box.config.subnetMask = QStringLiteral("255.255.255.0");
        box.config.gateway = QStringLiteral("10.0.0.1");
        box.config.dns = QStringLiteral("10.0.0.1");
        box.config.country = CountryReference(QString::fromLatin1(seed::kBoxLanguageGerman));
        // The language carries its reference and nothing else, so it can be matched with the
        // loaded list only through that reference.
        box.config.boxLanguage = BoxLanguageEntity{CountryReference(QString::fromLatin1(seed::kBoxLanguageDutch)), {}};
        box.config.timezone = BoxTimezoneReference(QString::fromLatin1(seed::kTimezoneYangon));
        // The box has to be in the store before open(), because the page reads it while opening.
        boxes->setBox(box);
    }

    void open()
    {
        route = DialogNavigator::of(&root)->push([this](QWidget* parent) {
            page = new EditBoxPage(TenantId(QStringLiteral("tenant-of-the-dialog")),
                                   BoxSerialNumber(QStringLiteral("QB-1")), dependencies(), parent);
            return page;
        });
        // The view appears once the box has been read. The wait also ends if the page disappears,
        // which keeps the condition from using a null pointer; the next assertion then reports
        // that case.
        ASSERT_TRUE(processUntil([this] { return !page || page->view() != nullptr; }));
        ASSERT_TRUE(page);
        QCoreApplication::processEvents();
    }

    QPointer<DialogRoute> route;
    QPointer<EditBoxPage> page;
};

TEST_F(EditBoxDialogTest, SavingUnchangedAddressesSendsTheDialogsTenantWithoutConfirmation)
{
    open();
    EXPECT_FALSE(page->isLoadingShown());
    // Unlike the create dialog, editing reads the countries without the restriction.
    EXPECT_EQ(refs.countries->askedOnlyBrolo(), std::vector<bool>{false});
    const NetworkLanguageSettingsState& network = page->networkCubit()->state();
    ASSERT_TRUE(network.country);
    EXPECT_EQ(network.country->reference, CountryReference(QString::fromLatin1(seed::kBoxLanguageGerman)));
    EXPECT_TRUE(network.currentBoxTimezone().has_value());
    // The box's language is in the list only by its reference.
    ASSERT_TRUE(network.boxLanguage);
    QCoreApplication::processEvents();
    page->view()->complete();
    // No message box is answered here, so the dialog can only close if unchanged addresses are
    // saved without a question.
    ASSERT_TRUE(processUntil([this] { return !route || !route->isActive(); }));
    ASSERT_EQ(boxes->onUpdateBoxConfig.count(), 1);
    // The tenant read from the box is replaced by the one the dialog was opened with.
    EXPECT_EQ(boxes->updated(0).tenantId, TenantId(QStringLiteral("tenant-of-the-dialog")));
    EXPECT_EQ(boxes->updated(0).name, QStringLiteral("Front desk"));
}

TEST_F(EditBoxDialogTest, AChangedAddressIsConfirmedFirstAndDecliningSendsNothing)
{
    open();
    auto* section = page->findChild<BoxNetworkSettingsSection*>();
    type(section->fields()->ipAddressField(), QStringLiteral("10.0.0.9"));
    EXPECT_TRUE(page->view()->hasDataChanged());
    page->view()->complete();
    // Checked without waiting: the confirmation is already on top when complete() returns.
    ASSERT_NE(topMessageBox(), nullptr);
    EXPECT_TRUE(topMessageBox()->text().contains(QStringLiteral("IP address: 10.0.0.9\n")));
    answerTopMessageBox(false);
    EXPECT_EQ(boxes->onUpdateBoxConfig.count(), 0);
    EXPECT_TRUE(route && route->isActive());

    // The new address is still in the form after declining, so saving again asks again and then
    // sends it.
    page->view()->complete();
    answerTopMessageBox(true);
    ASSERT_TRUE(processUntil([this] { return !route || !route->isActive(); }));
    ASSERT_EQ(boxes->onUpdateBoxConfig.count(), 1);
    EXPECT_EQ(boxes->updated(0).ipAddress, QStringLiteral("10.0.0.9"));
}

// The address did change, but validation comes before the confirmation, so an incomplete DNS
// address of three numbers brings up no question and sends nothing.
TEST_F(EditBoxDialogTest, AnInvalidAddressStopsSavingWithItsMessage)
{
    open();
    auto* section = page->findChild<BoxNetworkSettingsSection*>();
    type(section->fields()->dnsField(), QStringLiteral("10.0.0"));
    page->view()->complete();
    QCoreApplication::processEvents();
    EXPECT_EQ(topMessageBox(), nullptr);
    EXPECT_EQ(boxes->onUpdateBoxConfig.count(), 0);
    EXPECT_EQ(section->fields()->dnsField()->displayedMessage(),
              std::optional<QString>(QStringLiteral("Please enter a valid IP address.")));
}

TEST_F(EditBoxDialogTest, DeletingAsksFirstAndCancelSendsNothing)
{
    open();
    // Answers the next message box in advance, so no button has to be clicked. It must be set
    // before deleteBox() opens the box, and anew for each attempt.
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::secondary);
    page->view()->deleteBox();
    ASSERT_TRUE(processUntil([this] { return topMessageBox() == nullptr; }));
    EXPECT_EQ(boxes->onDeleteBox.count(), 0);
    EXPECT_TRUE(route && route->isActive());

    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary);
    page->view()->deleteBox();
    ASSERT_TRUE(processUntil([this] { return !route || !route->isActive(); }));
    EXPECT_EQ(serialsOf(boxes->onDeleteBox), QStringList{QStringLiteral("QB-1")});
}

// A failed save closes the edit dialog, whereas a failed create keeps its dialog open for another
// try. The counts make sure that the failure is shown once and the write is not repeated.
TEST_F(EditBoxDialogTest, AFailedSaveIsShownAndThenClosesTheDialog)
{
    boxes->failWrites(grpcFailure(QStringLiteral("error_box_busy")));
    open();
    page->view()->complete();
    ASSERT_TRUE(processUntil([this] { return !route || !route->isActive(); }));
    ASSERT_EQ(errors->shown.size(), 1u);
    EXPECT_EQ(errors->shown.front()->errorCode(), QStringLiteral("error_box_busy"));
    EXPECT_EQ(boxes->onUpdateBoxConfig.count(), 1);
}

TEST_F(EditBoxDialogTest, AFailedBoxReadShowsItsFailureThenClosesTheDialog)
{
    boxes->failBox(QStringLiteral("QB-1"), grpcFailure(QStringLiteral("error_box_unreachable")));
    // Pushed by hand because open() insists on a page with a finished view, and a failed read ends
    // with the route closed instead.
    route = DialogNavigator::of(&root)->push([this](QWidget* parent) {
        page = new EditBoxPage(TenantId(QStringLiteral("tenant-of-the-dialog")),
                               BoxSerialNumber(QStringLiteral("QB-1")), dependencies(), parent);
        return page;
    });
    ASSERT_TRUE(processUntil([this] { return !route || !route->isActive(); }));
    // The dialog must not close silently: by the time the route is gone, the read failure has been
    // passed to the error box.
    ASSERT_FALSE(errors->shown.empty());
    EXPECT_EQ(errors->shown.front()->errorCode(), QStringLiteral("error_box_unreachable"));
    EXPECT_EQ(boxes->onUpdateBoxConfig.count(), 0);
}

} // namespace
} // namespace movra
