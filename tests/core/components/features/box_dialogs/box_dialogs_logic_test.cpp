/*
 * Drives the state holders behind the box dialogs against fake stores, without opening a dialog,
 * and covers the configuration step, the network and display step, and the create dialog that
 * joins them. Input reaches a cubit either as key presses in a section's fields or through its
 * update methods, and the tests then read the cubit's state and the calls the fake store recorded.
 * Coroutines run to their end with QCoro::waitFor before anything is checked. The English texts
 * must be loaded first, since several checks compare translated messages.
 */
#include "core/components/features/box_dialogs/box_configuration_cubit.h"
#include "core/components/features/box_dialogs/box_sections.h"
#include "core/components/features/box_dialogs/create_box_cubit.h"
#include "core/components/features/box_dialogs/network_language_settings_cubit.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/box_dialogs/fake_reference_repositories.h"
#include "tests/core/components/features/device_management/box_store.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QLineEdit>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;
using testing::BoxStore;
using testing::grpcFailure;
using testing::makeBox;
using testing::ReferenceFixture;
using testing::serialsOf;

// Replaces the field's content with key events, so the form and its cubit see the edit as they
// would from a user. An empty text sends just the Backspace, which leaves the field empty.
void type(MovraTextFormField* field, const QString& text)
{
    QLineEdit* edit = field->textField()->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// --- configuration step ------------------------------------------------------------------------

class BoxConfigurationTest : public ::testing::Test
{
protected:
    // The section gets host as its parent, so the fixture keeps a plain pointer and does not
    // delete it.
    void SetUp() override
    {
        L10n::load(u"en");
        section = new BoxConfigurationSection(&cubit, false, {}, &host);
    }
    void TearDown() override { cubit.close(); }

    // The order of these members matters. The cubit is built from boxes and key, so they come
    // first, and host follows the cubit so that the section is destroyed while the cubit it points
    // to still exists.
    std::shared_ptr<BoxStore> boxes = std::make_shared<BoxStore>();
    FormKey key;
    BoxConfigurationCubit cubit{boxes, key};
    QWidget host;
    BoxConfigurationSection* section = nullptr;
};

// Runs validate() once per row. Each stage is reached only if the one before it passed, so the
// recorded calls show where the chain stopped.
TEST_F(BoxConfigurationTest, ConnectChecksTheFormThenTheSerialNumberThenTheOnlineState)
{
    struct Case
    {
        const char* name;
        QString boxName;
        QString serial;
        Result<bool> valid;
        Result<bool> online;
        bool expected;
        // The serial numbers the store is expected to have been asked about, in order. An empty
        // list means that check must not be called at all.
        QStringList serialChecks;
        QStringList onlineChecks;
        // Empty when no failure belongs in the state. That covers the rows the form itself turns
        // down, since those show their message at the field.
        std::optional<qint64> failureCode;
    };
    const auto yes = Result<bool>::success(true);
    const auto no = Result<bool>::success(false);
    // An ordinary failure has to pass through with its own code, which the two rows using it
    // expect as 14.
    const auto broken = Result<bool>::failure(grpcFailure(QStringLiteral("error_box_unavailable")));
    // This failure is the exception: when the online check does not know the box, the cubit
    // replaces it with BoxOfflineFailure, so code 5 must not reach the state.
    const auto unknownBox =
        Result<bool>::failure(std::make_shared<const GrpcEntityNotFoundFailure>(5, QStringLiteral("box not found")));
    // The trailing blank is deliberate: the serial number has to reach both checks exactly as
    // typed, without trimming. A name of three blanks, by contrast, counts as missing.
    const QStringList typed{QStringLiteral("QB 17 ")};
    const std::vector<Case> cases{
        {"empty serial: no call", QStringLiteral("Lab"), QString(), yes, yes, false, {}, {}, std::nullopt},
        {"blank name: no call", QStringLiteral("   "), QStringLiteral("QB 17 "), yes, yes, false, {}, {}, std::nullopt},
        {"invalid serial: no online check",
         QStringLiteral("Lab"),
         QStringLiteral("QB 17 "),
         no,
         yes,
         false,
         typed,
         {},
         SerialNumberInvalidFailure::kCode},
        {"offline", QStringLiteral("Lab"), QStringLiteral("QB 17 "), yes, no, false, typed, typed,
         BoxOfflineFailure::kCode},
        {"serial check fails", QStringLiteral("Lab"), QStringLiteral("QB 17 "), broken, yes, false, typed, {}, 14},
        {"online check fails", QStringLiteral("Lab"), QStringLiteral("QB 17 "), yes, broken, false, typed, typed, 14},
        {"box unknown to the online check: offline, not deleted", QStringLiteral("Lab"), QStringLiteral("QB 17 "), yes,
         unknownBox, false, typed, typed, BoxOfflineFailure::kCode},
        {"valid and online", QStringLiteral("Lab"), QStringLiteral("QB 17 "), yes, yes, true, typed, typed,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each row keeps the recorded calls of one row out of the next.
        auto repository = std::make_shared<BoxStore>();
        repository->onIsSerialNumberValid.answers(c.valid);
        repository->onReadBoxIsOnlineAsync.answers(c.online);
        // The holder is declared before the form, so the form and the view inside it are destroyed
        // first.
        BoxConfigurationCubit holder(repository, FormKey());
        QWidget form;
        // The view has to exist before validate() runs, because the fields to be checked and typed
        // into belong to it.
        auto* view = new BoxConfigurationSection(&holder, false, {}, &form);
        type(view->nameField(), c.boxName);
        type(view->serialNumberField(), c.serial);
        // waitFor spins the event loop until the coroutine has finished, so the store's calls and
        // the final state can be read right after it.
        EXPECT_EQ(QCoro::waitFor(holder.validate()), c.expected);
        EXPECT_EQ(serialsOf(repository->onIsSerialNumberValid), c.serialChecks);
        EXPECT_EQ(serialsOf(repository->onReadBoxIsOnlineAsync), c.onlineChecks);
        EXPECT_EQ(holder.state().isComplete, c.expected);
        EXPECT_FALSE(holder.state().isLoading);
        // Must be an assertion that stops the test, because the code check below dereferences the
        // failure.
        ASSERT_EQ(holder.state().failure != nullptr, c.failureCode.has_value());
        if (c.failureCode) {
            EXPECT_EQ(holder.state().failure->code(), *c.failureCode);
        }
        holder.close();
    }
}

// message() is a fixed text, while errorCode() is the key for the translated one. The lookups make
// sure that both keys have an English text.
TEST_F(BoxConfigurationTest, TheTwoCheckFailuresCarryTheirOwnTexts)
{
    const SerialNumberInvalidFailure invalid;
    EXPECT_EQ(invalid.message(), QStringLiteral("Tavrinbox failure: serial number invalid"));
    EXPECT_EQ(invalid.errorCode(), QStringLiteral("error_tavrin_box_dialog_configuration_serialnumber_error"));
    EXPECT_EQ(invalid.titleCode(), Failure::defaultTitleCode());
    EXPECT_FALSE(L10n::message(invalid.errorCode()).isEmpty());
    const BoxOfflineFailure offline;
    EXPECT_EQ(offline.message(), QStringLiteral("Box is offline"));
    EXPECT_EQ(offline.errorCode(), QStringLiteral("error_tavrin_box_dialog_configuration_box_offline_error"));
    EXPECT_FALSE(L10n::message(offline.errorCode()).isEmpty());
}

TEST_F(BoxConfigurationTest, TypingMarksTheStepIncompleteAndTracksChangesAgainstTheStart)
{
    // Starts from a complete step; otherwise the reset caused by typing could not be told from the
    // initial state.
    cubit.emitIsComplete(true);
    type(section->nameField(), QStringLiteral("L"));
    EXPECT_TRUE(cubit.state().hasDataChanged);
    EXPECT_FALSE(cubit.state().isComplete);
    // Back at the empty starting name there is no change left to save, yet the step stays
    // incomplete: undoing an edit does not bring the earlier confirmation back.
    type(section->nameField(), QString());
    EXPECT_FALSE(cubit.state().hasDataChanged);
    EXPECT_FALSE(cubit.state().isComplete);
    type(section->serialNumberField(), QStringLiteral("QB-9"));
    EXPECT_EQ(cubit.state().serialNumber, BoxSerialNumber(QStringLiteral("QB-9")));
    EXPECT_TRUE(cubit.state().hasDataChanged);
}

// With a box passed in, the starting point for change tracking is that box's name instead of an
// empty field, so "Back office" counts as a change and "Front desk" does not.
TEST_F(BoxConfigurationTest, AnExistingBoxStartsCompleteWithItsFixedSerialNumber)
{
    Box box = makeBox(QStringLiteral("QB-1"), BoxMode::online, QStringLiteral("Front desk"));
    BoxConfigurationCubit edit(boxes, FormKey(), box);
    QWidget form;
    // The second argument is true for an existing box and locks the serial number field.
    auto* view = new BoxConfigurationSection(&edit, true, {}, &form);
    EXPECT_TRUE(edit.state().isComplete);
    EXPECT_EQ(edit.state().name, QStringLiteral("Front desk"));
    EXPECT_FALSE(view->serialNumberField()->isFieldEnabled());
    type(view->nameField(), QStringLiteral("Back office"));
    EXPECT_TRUE(edit.state().hasDataChanged);
    type(view->nameField(), QStringLiteral("Front desk"));
    EXPECT_FALSE(edit.state().hasDataChanged);
    // The locked serial number field must not keep the form from being valid.
    EXPECT_TRUE(edit.isFormValid());
    edit.close();
}

// --- network and display ----------------------------------------------------------------------

class NetworkSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }

    // Builds the starting data of an edit from the fake lists. Country, language and time zone are
    // the first entries of their lists, which lets a test restore the start by choosing index 0
    // again.
    NetworkLanguageSettingsInit editInit()
    {
        Box box = makeBox(QStringLiteral("QB-1"), BoxMode::online);
        box.config.ipAddress = QStringLiteral("10.0.0.2");
        box.config.subnetMask = QStringLiteral("255.255.255.0");
        box.config.gateway = QStringLiteral("10.0.0.1");
        box.config.dns = QStringLiteral("10.0.0.1");
        NetworkLanguageSettingsInit init;
        init.editBox = box;
        init.countries = refs.countries->result.data();
        init.boxLanguages = refs.languageList;
        init.boxTimezones = refs.timezoneList;
        init.initialCountry = init.countries.first();
        init.initialLanguage = init.boxLanguages.first();
        init.initialTimezone = init.boxTimezones.first();
        // The display half gets a form key of its own here, apart from the one passed to the cubit
        // for the addresses.
        init.languageFormKey = FormKey();
        return init;
    }

    ReferenceFixture refs;
};

// Compares each entry with its neighbour. Equal names are in order, and a list with fewer than two
// entries passes without any comparison.
template<class T>
bool sortedByName(const QList<T>& list)
{
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (list[i - 1].reference.compareLexicalTo(list[i].reference) > 0) {
            return false;
        }
    }
    return true;
}

TEST_F(NetworkSettingsTest, InitializeOffersOnlyTheProductsCountriesAndSortsEveryListByName)
{
    NetworkLanguageSettingsCubit cubit(refs.languages, refs.timezones, refs.countries, FormKey());
    // An unfinished address, entered before initialize(), shows whether loading the lists
    // overwrites the input.
    cubit.updateIpAddress(QStringLiteral("10.0.0."));
    QCoro::waitFor(cubit.initialize());
    const NetworkLanguageSettingsState& state = cubit.state();
    // The fake notes one flag per read, so this demands exactly one read of the countries, with
    // the restriction switched on.
    EXPECT_EQ(refs.countries->askedOnlyBrolo(), std::vector<bool>{true});
    EXPECT_EQ(state.countries.size(), 4);
    for (const CountryEntity& country : state.countries) {
        EXPECT_TRUE(country.isBroloCountry);
        EXPECT_TRUE(country.countryStateReferences.has_value());
    }
    EXPECT_TRUE(sortedByName(state.countries));
    EXPECT_TRUE(sortedByName(state.boxLanguages));
    EXPECT_TRUE(sortedByName(state.boxTimezones));
    EXPECT_EQ(state.boxLanguages.size(), 5);
    EXPECT_FALSE(state.isLoading);
    // Having the lists is not enough to complete the step.
    EXPECT_FALSE(state.isComplete);
    // What was typed before the lists arrived stays.
    EXPECT_EQ(state.ipAddress, QStringLiteral("10.0.0."));
    cubit.close();
}

// A failed read of one list costs just that list: the languages still arrive, and the state
// reports no failure that would interrupt the user.
TEST_F(NetworkSettingsTest, AListThatCannotBeReadIsOfferedEmptyWithoutAFailure)
{
    refs.timezones->onReadAll.fails(grpcFailure(QStringLiteral("error_x")));
    NetworkLanguageSettingsCubit cubit(refs.languages, refs.timezones, refs.countries, FormKey());
    QCoro::waitFor(cubit.initialize());
    EXPECT_TRUE(cubit.state().boxTimezones.isEmpty());
    EXPECT_EQ(cubit.state().boxLanguages.size(), 5);
    EXPECT_EQ(cubit.state().failure, nullptr);
    cubit.close();
}

TEST_F(NetworkSettingsTest, ChangesAreTrackedAgainstTheBoxAndOnlyAddressesAskForConfirmation)
{
    NetworkLanguageSettingsCubit cubit(refs.languages, refs.timezones, refs.countries, FormKey(), editInit());
    EXPECT_TRUE(cubit.state().isComplete);
    EXPECT_EQ(cubit.state().ipAddress, QStringLiteral("10.0.0.2"));
    EXPECT_FALSE(cubit.state().hasDataChanged);

    cubit.updateIpAddress(QStringLiteral("10.0.0.3"));
    EXPECT_TRUE(cubit.state().hasDataChanged);
    EXPECT_TRUE(cubit.didNetworkSettingsChange());
    cubit.updateIpAddress(QStringLiteral("10.0.0.2"));
    EXPECT_FALSE(cubit.state().hasDataChanged);
    EXPECT_FALSE(cubit.didNetworkSettingsChange());

    // Index 1 differs from the starting country at index 0. That is a change to save but not one
    // to confirm.
    cubit.updateCountry(refs.countries->result.data()[1]);
    EXPECT_TRUE(cubit.state().hasDataChanged);
    EXPECT_FALSE(cubit.didNetworkSettingsChange());
    // The starting country is put back first, so the cleared time zone is the sole difference in
    // the checks that follow.
    cubit.updateCountry(refs.countries->result.data()[0]);
    cubit.updateBoxTimezoneReference(std::nullopt);
    EXPECT_TRUE(cubit.state().hasDataChanged);
    EXPECT_FALSE(cubit.state().currentBoxTimezone().has_value());
    EXPECT_FALSE(cubit.didNetworkSettingsChange());
    EXPECT_TRUE(cubit.state().isComplete);

    // Resetting the failure also takes back completion, even with no failure present, so the step
    // has to be confirmed again.
    QCoro::waitFor(cubit.resetFailure());
    EXPECT_FALSE(cubit.state().isComplete);
    cubit.close();
}

TEST_F(NetworkSettingsTest, TheConfirmationListsTheFourAddressesAfterABlankLine)
{
    const QString text = networkConfirmationText(QStringLiteral("10.0.0.2"), QStringLiteral("255.255.255.0"),
                                                 QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Caution: ")));
    // Fixes the order, the labels and the line breaks; there is no line break after the DNS
    // address.
    EXPECT_TRUE(text.endsWith(QStringLiteral(":\n\nIP address: 10.0.0.2\nSubnet mask: 255.255.255.0\n"
                                             "Gateway: 10.0.0.1\nDNS: 10.0.0.1")))
        << text.toStdString();
}

TEST_F(NetworkSettingsTest, AddressFieldsNeedAValueAndFourNumbersUpTo255)
{
    // The other three addresses come from editInit() and are valid, so the form's verdict depends
    // on the IP address alone.
    NetworkLanguageSettingsCubit cubit(refs.languages, refs.timezones, refs.countries, FormKey(), editInit());
    QWidget host;
    auto* section = new BoxNetworkSettingsSection(&cubit, &host);
    MovraTextFormField* field = section->fields()->ipAddressField();
    const QString required = QStringLiteral("Required");
    const QString malformed = QStringLiteral("Please enter a valid IP address.");
    // Each text is paired with the message it must produce; no message means it is accepted. Four
    // numbers from 0 to 255 are needed, so 256, a leading zero as in 01, a fifth number, a closing
    // dot and a trailing blank are refused.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("192.168.1.10"), std::nullopt},
        {QStringLiteral("0.0.0.0"), std::nullopt},
        {QString(), required},
        {QStringLiteral("192.168.1"), malformed},
        {QStringLiteral("192.168.1.256"), malformed},
        {QStringLiteral("192.168.01.1"), malformed},
        {QStringLiteral("192.168.1.1."), malformed},
        {QStringLiteral("1.2.3.4.5"), malformed},
        {QStringLiteral("192.168.1.10 "), malformed},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text.toStdString());
        type(field, text);
        // The state takes over every text, refused ones included, since validity is a matter for
        // the form and not for the state.
        EXPECT_EQ(cubit.state().ipAddress, text);
        EXPECT_EQ(cubit.isFormValid(), !message.has_value());
        EXPECT_EQ(field->displayedMessage(), message);
    }
    // The create dialog has no separate display form.
    NetworkLanguageSettingsCubit create(refs.languages, refs.timezones, refs.countries, FormKey());
    EXPECT_FALSE(create.isLanguageFormValid());
    cubit.close();
    create.close();
}

// --- the create dialog's state holder ------------------------------------------------------------

class CreateBoxCubitTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }

    // A finished first step, as the create dialog would mirror it into its cubit.
    BoxConfigurationState configuration()
    {
        BoxConfigurationState state;
        state.name = QStringLiteral("Front desk");
        state.serialNumber = BoxSerialNumber(QStringLiteral("QB-17"));
        state.isComplete = true;
        return state;
    }

    // A finished second step. DNS and gateway differ on purpose, so a mix-up of the two would show
    // in the box that is sent.
    NetworkLanguageSettingsState network()
    {
        NetworkLanguageSettingsState state;
        state.ipAddress = QStringLiteral("10.0.0.2");
        state.subnetMask = QStringLiteral("255.255.255.0");
        state.gateway = QStringLiteral("10.0.0.1");
        state.dns = QStringLiteral("10.0.0.53");
        state.country = testing::country(seed::kBoxLanguageGerman);
        state.boxLanguage = testing::boxLanguage(seed::kBoxLanguageEnglish);
        state.boxTimezoneReference = BoxTimezoneReference(QString::fromLatin1(seed::kTimezoneYangon));
        state.isComplete = true;
        return state;
    }

    std::shared_ptr<BoxStore> boxes = std::make_shared<BoxStore>();
    CreateBoxCubit cubit{boxes, TenantId(QStringLiteral("tenant-7"))};
};

// The steps are handed over by hand here, as no dialog is there to mirror them. createBox() merges
// both into one BoxConfig and adds the tenant given to the constructor.
TEST_F(CreateBoxCubitTest, CreatesTheBoxFromBothStepsForThePractice)
{
    cubit.onBoxConfigStateChanged(configuration());
    cubit.onNetworkStateChanged(network());
    QCoro::waitFor(cubit.createBox());
    ASSERT_EQ(boxes->onCreateBoxConfig.count(), 1);
    const BoxConfig& sent = boxes->created(0);
    EXPECT_EQ(sent.serialNumber, BoxSerialNumber(QStringLiteral("QB-17")));
    EXPECT_EQ(sent.name, QStringLiteral("Front desk"));
    EXPECT_EQ(sent.ipAddress, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(sent.subnetMask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(sent.gateway, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(sent.dns, QStringLiteral("10.0.0.53"));
    // The country travels as its bare reference, while the language below is sent as the whole
    // entity.
    EXPECT_EQ(sent.country, CountryReference(QString::fromLatin1(seed::kBoxLanguageGerman)));
    EXPECT_EQ(sent.boxLanguage, testing::boxLanguage(seed::kBoxLanguageEnglish));
    EXPECT_EQ(sent.timezone, BoxTimezoneReference(QString::fromLatin1(seed::kTimezoneYangon)));
    EXPECT_EQ(sent.tenantId, TenantId(QStringLiteral("tenant-7")));
    EXPECT_TRUE(cubit.state().isComplete);
    EXPECT_FALSE(cubit.state().isLoading);
}

// Goes through three failures in turn: no step present, a step with a gap, and a refusal by the
// store. Just the last one may reach the store.
TEST_F(CreateBoxCubitTest, AFailedCreateKeepsTheFailureUntilResetAndAMissingStepSendsNothing)
{
    QCoro::waitFor(cubit.createBox());
    EXPECT_EQ(boxes->onCreateBoxConfig.count(), 0);
    ASSERT_NE(cubit.state().failure, nullptr);
    EXPECT_EQ(cubit.state().failure->code(), UnknownFailure::kCode);
    EXPECT_EQ(cubit.state().failure->message(),
              QStringLiteral("Unknown failure: BoxConfigState or NetworkLanguageSettingsState is null"));
    EXPECT_FALSE(cubit.state().isLoading);

    // Clears the old failure so that the next check can only be met by a new one.
    QCoro::waitFor(cubit.resetFailure());
    cubit.onBoxConfigStateChanged(configuration());
    NetworkLanguageSettingsState withoutTimezone = network();
    // A step marked complete but lacking its time zone is still stopped before the store is
    // called.
    withoutTimezone.boxTimezoneReference.reset();
    cubit.onNetworkStateChanged(withoutTimezone);
    QCoro::waitFor(cubit.createBox());
    EXPECT_EQ(boxes->onCreateBoxConfig.count(), 0);
    EXPECT_NE(cubit.state().failure, nullptr);

    QCoro::waitFor(cubit.resetFailure());
    cubit.onNetworkStateChanged(network());
    boxes->failWrites(grpcFailure(QStringLiteral("error_box_exists")));
    QCoro::waitFor(cubit.createBox());
    // The count is 1 and not 3 because the two attempts before were stopped locally.
    EXPECT_EQ(boxes->onCreateBoxConfig.count(), 1);
    ASSERT_NE(cubit.state().failure, nullptr);
    EXPECT_EQ(cubit.state().failure->errorCode(), QStringLiteral("error_box_exists"));
    EXPECT_FALSE(cubit.state().isComplete);
    QCoro::waitFor(cubit.resetFailure());
    EXPECT_EQ(cubit.state().failure, nullptr);
    EXPECT_FALSE(cubit.state().isComplete);
}

// A change in one mirrored step is enough for the whole dialog to count as changed, and a step
// that is still checking makes the dialog's state report loading.
TEST_F(CreateBoxCubitTest, DataChangedAndLoadingFollowTheMirroredSteps)
{
    EXPECT_FALSE(cubit.hasDataChanged());
    NetworkLanguageSettingsState typed = network();
    typed.hasDataChanged = true;
    cubit.onNetworkStateChanged(typed);
    EXPECT_TRUE(cubit.hasDataChanged());
    BoxConfigurationState checking = configuration();
    checking.isLoading = true;
    cubit.onBoxConfigStateChanged(checking);
    EXPECT_TRUE(cubit.state().isStepLoading());
}

} // namespace
} // namespace movra
