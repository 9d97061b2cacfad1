/*
 * Tests the editing of lab orders at two levels: the form cubit on its own, and the dialog page
 * that hosts it. Both run against the fake repositories gathered in one LabWorld, so a test
 * arranges data or failures there, acts, and then reads back what the fakes recorded. A cubit
 * takes its repositories when it is built, which means the world has to be arranged before loading
 * unless a test is about late changes. Treatment ids passed to the helpers select edit mode, and
 * leaving them out selects create mode. The dialog fixture extends the cubit fixture and so shares
 * its world and helpers.
 */
#include "core/components/features/lab_orders/lab_profile_edit_cubit.h"
#include "core/components/features/lab_orders/lab_profile_edit_dialog.h"

#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/combo_box_domain/movra_lab_profile_combo_box_content.h"
#include "core/components/features/lab_orders/lab_profile_combo_box.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/lab_orders/fake_lab_order_repositories.h"
#include "tests/core/components/features/lab_orders/lab_order_dialog_host.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_lab_orders;

// The injected clock always returns this instant, so the date of a created treatment can be
// compared exactly.
const DateTime kNow = DateTime::utc(2026, 5, 4, 10, 30, 0);

// All parameters share group "g-1" and group sort key 1, so only the key passed in can change
// their order. A key of 10 gives the sort text "1_10".
LabProfileParameter reportParameter(const QString& shortName, qint64 key)
{
    LabProfileParameter p;
    p.shortName = shortName;
    p.labParameterId = LabProfileParameterReferenceId(QStringLiteral("p-") + shortName);
    p.deviceSpecificName = QStringLiteral("dev-") + shortName;
    p.siUnit = QStringLiteral("mmol/l");
    p.parameterGroupId = ParameterGroupReferenceId(QStringLiteral("g-1"));
    p.parameterGroupSortKey = 1;
    p.sortKey = key;
    p.includedInKivoProfile = true;
    return p;
}

// Each identifier gets its own prefix in front of the same id, so a check can tell which one was
// copied: for "5" the order must carry "dsi-5" and the report "kivo-5", and a mix-up with "own-5"
// would show.
LabProfile profile(const QString& id, QList<LabProfileParameter> parameters = {})
{
    LabProfile value;
    value.kivoProfileReferenceId = KivoProfileReferenceId(QStringLiteral("kivo-") + id);
    value.labProfileReferenceId = LabProfileReferenceId(QStringLiteral("own-") + id);
    value.profileName = QStringLiteral("Profile ") + id;
    value.deviceSpecificIdentifier = QStringLiteral("dsi-") + id;
    value.boxName = QStringLiteral("Front desk");
    value.deviceName = QStringLiteral("Analyser");
    value.boxSerialNumber = BoxSerialNumber(QStringLiteral("QB-1"));
    value.deviceTypeId = DeviceTypeId(QStringLiteral("type-1"));
    value.parameters = std::move(parameters);
    return value;
}

// Builds a stored treatment for edit mode. Its reason and user are parameters because the tests
// choose values that differ from those of the case, which shows where the form took them from.
MedicalTreatment internalTreatment(const QString& id, const QString& reason, const QString& userId)
{
    LabOrder order;
    order.boxConfiguredName = QStringLiteral("Front desk");
    order.labDeviceConfiguredName = QStringLiteral("Analyser");
    order.labReport.name = QStringLiteral("Liver");
    order.labReport.labReportLines = {LabReportLine{}};
    MedicalTreatment treatment = MedicalTreatmentInternal::create(
        order, MedicalCaseId(QStringLiteral("c-1")), UserId(userId), TypedAnimalId(QStringLiteral("a-1"), false),
        PatientOwnerId(QStringLiteral("o-1")), reason, kNow);
    // The factory call above takes no treatment id, so it is set afterwards. It has to equal the
    // key under which the test inserts the treatment into the fake, since loading and deleting go
    // by that id.
    treatment.id = MedicalTreatmentId(id);
    return treatment;
}

// Holds the fake world and builds cubits on it. GoogleTest creates a new fixture object for each
// test, so changes to the world do not carry over from one test to the next.
class LabProfileEditCubitTest : public ::testing::Test
{
protected:
    // Fixes the language before a cubit or dialog exists, so that translated texts do not depend
    // on the machine running the tests.
    void SetUp() override { L10n::load(u"en"); }

    // Returns a cubit that has not loaded yet. The repositories come from the world as it is now,
    // so replacing the world afterwards would not reach a cubit built earlier.
    std::unique_ptr<LabProfileEditFormCubit> cubit(std::optional<MedicalTreatmentId> treatment = std::nullopt)
    {
        return std::make_unique<LabProfileEditFormCubit>(world.users, world.boxes, MedicalCaseId(QStringLiteral("c-1")),
                                                         world.medicalCases(), world.medicalTreatments(),
                                                         std::make_shared<UserUseCase>(world.users),
                                                         std::move(treatment), [] { return kNow; });
    }
    // Runs the load to its end and then lets remaining queued work finish. The second step matters
    // because load() does not wait for the list of all users; without it the checks on users and
    // the preselected user could run too early.
    std::unique_ptr<LabProfileEditFormCubit> loaded(std::optional<MedicalTreatmentId> treatment = std::nullopt)
    {
        auto holder = cubit(std::move(treatment));
        QCoro::waitFor(holder->load());
        settle();
        return holder;
    }

    LabWorld world;
};

// Create mode has no treatment to read from, so the starting values come from the medical case.
TEST_F(LabProfileEditCubitTest, CreateModeStartsWithTheCaseTheCaseVeterinarianAndTheCaseReason)
{
    auto holder = loaded();
    const LabProfileEditFormState& s = holder->state();
    EXPECT_FALSE(s.isLoading);
    EXPECT_FALSE(s.failure);
    ASSERT_TRUE(s.patient && s.patientOwner && s.medicalCase);
    EXPECT_EQ(s.users.size(), 2);
    ASSERT_TRUE(s.orderedByUser);
    // The case's veterinarian is "u-2", which is not the first user in the list ("u-1"), so this
    // cannot pass through the fallback to the first user.
    EXPECT_EQ(s.orderedByUser->userId().value(), QStringLiteral("u-2"));
    EXPECT_EQ(s.reason, QStringLiteral("Limping"));
    EXPECT_TRUE(s.labProfilesAvailable);
    EXPECT_FALSE(holder->hasDataChanged());

    // The comparison is by value against the starting point: "Limping" to "Other" is a change, and
    // typing "Limping" again takes it back.
    holder->setReason(QStringLiteral("Other"));
    EXPECT_TRUE(holder->hasDataChanged());
    holder->setReason(QStringLiteral("Limping"));
    EXPECT_FALSE(holder->hasDataChanged()) << "back to the first value is no change";
}

TEST_F(LabProfileEditCubitTest, AVeterinarianWhoIsNotAPracticeUserGivesTheFirstUser)
{
    // The id matches nobody in the user list, so the preselection falls back to the first entry,
    // "u-1".
    world.care->cases[QStringLiteral("c-1")].veterinarianId = UserId(QStringLiteral("u-gone"));
    auto holder = loaded();
    ASSERT_TRUE(holder->state().orderedByUser);
    EXPECT_EQ(holder->state().orderedByUser->userId().value(), QStringLiteral("u-1"));

    // The case still names "u-gone". With the list empty as well, neither the match nor the
    // fallback has a candidate, and the field must stay empty rather than fail.
    world.users->people.clear();
    auto empty = loaded();
    EXPECT_FALSE(empty->state().orderedByUser) << "no users, nobody preselected";
}

TEST_F(LabProfileEditCubitTest, UsersArrivingAfterLoadingAreNoChangeAndKeepWhatWasTyped)
{
    // Holding the call keeps the list of users unanswered, while load() can still finish. This
    // must be set before the cubit loads.
    world.users->onReadAllUsers.holds();
    auto holder = loaded();
    EXPECT_FALSE(holder->state().isLoading) << "loading waits only for the current user";
    EXPECT_TRUE(holder->state().users.isEmpty());
    holder->setReason(QStringLiteral("Typed early"));

    // Holding is switched off first, so that a later call would not be caught again; releaseAll
    // then answers the one already waiting.
    world.users->onReadAllUsers.holds(false);
    world.users->onReadAllUsers.releaseAll();
    // The released answer reaches the state through the event loop, so the check is repeated until
    // it holds.
    QTRY_COMPARE(holder->state().users.size(), 2);
    EXPECT_EQ(holder->state().reason, QStringLiteral("Typed early"));
    ASSERT_TRUE(holder->state().orderedByUser);
    // The typed reason differs from the case's "Limping", yet no change is reported: the values
    // present when the users arrive become the new starting point for the comparison.
    EXPECT_FALSE(holder->hasDataChanged());
}

TEST_F(LabProfileEditCubitTest, EditModeTakesReasonUserAndOrderFromTheTreatment)
{
    // The treatment's reason and user differ from the case's "Limping" and "u-2", so the checks
    // below fail if edit mode falls back to the create mode defaults.
    world.care->treatments.insert(
        QStringLiteral("t-1"),
        internalTreatment(QStringLiteral("t-1"), QStringLiteral("Check liver"), QStringLiteral("u-1")));
    auto holder = loaded(MedicalTreatmentId(QStringLiteral("t-1")));
    const LabProfileEditFormState& s = holder->state();
    EXPECT_FALSE(s.failure);
    EXPECT_EQ(s.reason, QStringLiteral("Check liver"));
    ASSERT_TRUE(s.orderedByUser);
    EXPECT_EQ(s.orderedByUser->userId().value(), QStringLiteral("u-1")) << "not the case's veterinarian";
    ASSERT_TRUE(s.labOrder);
    EXPECT_EQ(s.labOrder->labReport.name, QStringLiteral("Liver"));
    EXPECT_FALSE(holder->hasDataChanged());
}

// Walks through four reads that loading depends on and breaks one at a time. In each round the
// matching error code must reach the state and the loading flag must still be cleared, or the
// dialog would show progress forever.
TEST_F(LabProfileEditCubitTest, LoadFailuresAreShownAndLoadingStillEnds)
{
    const struct
    {
        const char* name;
        std::function<void(LabWorld&)> breakIt;
        QString key;
    } cases[] = {
        {"case", [](LabWorld& w) { w.care->caseFailure = failure(QStringLiteral("error_Case")); },
         QStringLiteral("error_Case")},
        {"current user", [](LabWorld& w) { w.users->currentFailure = failure(QStringLiteral("error_Me")); },
         QStringLiteral("error_Me")},
        {"users", [](LabWorld& w) { w.users->allUsersFailure = failure(QStringLiteral("error_All")); },
         QStringLiteral("error_All")},
        {"availability", [](LabWorld& w) { w.boxes->availabilityFailure = failure(QStringLiteral("error_Boxes")); },
         QStringLiteral("error_Boxes")},
    };
    for (const auto& c : cases) {
        // Starts each round with a new world, otherwise the failure set in the round before would
        // remain and could be the one reported. The break comes next and the cubit last, because
        // loading makes the calls at once.
        world = LabWorld{};
        c.breakIt(world);
        auto holder = loaded();
        ASSERT_TRUE(holder->state().failure) << c.name;
        EXPECT_EQ(holder->state().failure->errorCode(), c.key) << c.name;
        EXPECT_FALSE(holder->state().isLoading) << c.name;
    }
}

// Follows two selected profiles through save(): one treatment is created per profile, in the order
// of selection. The first carries five parameters in shuffled order, the second none, so both the
// sorting and the empty report are covered.
TEST_F(LabProfileEditCubitTest, EveryProfileBecomesAPointOfCareTreatmentWithItsOwnOrderAndReport)
{
    auto holder = loaded();
    const LabProfile five =
        profile(QStringLiteral("5"), {reportParameter(QStringLiteral("E"), 10), reportParameter(QStringLiteral("A"), 1),
                                      reportParameter(QStringLiteral("C"), 3), reportParameter(QStringLiteral("B"), 2),
                                      reportParameter(QStringLiteral("D"), 20)});
    // Only the profiles are chosen here. User, reason, case and patient come from what loading
    // filled in, which is why "u-2" and "Limping" are expected below.
    holder->selectedProfileChanged({five, profile(QStringLiteral("2"))});
    EXPECT_TRUE(QCoro::waitFor(holder->save()));
    ASSERT_EQ(world.care->created().size(), 2);
    const MedicalTreatment sent = world.care->created().first();
    EXPECT_EQ(sent.type, MedicalTreatmentType::pointOfCareLab);
    EXPECT_EQ(sent.detailedType, MedicalTreatmentDetailedType::pointOfCareLabUnknown);
    EXPECT_EQ(sent.resultRating, MedicalTreatmentResultRating::neutral);
    EXPECT_TRUE(sent.unread);
    EXPECT_EQ(sent.treatmentDateUtc, kNow);
    EXPECT_EQ(sent.medicalCaseId.value(), QStringLiteral("c-1"));
    EXPECT_EQ(sent.patientId.value(), QStringLiteral("a-1"));
    EXPECT_EQ(sent.userId.value(), QStringLiteral("u-2"));
    EXPECT_EQ(sent.reason, QStringLiteral("Limping"));
    ASSERT_TRUE(sent.labOrder());
    const LabOrder& order = *sent.labOrder();
    // A new order is sent with the empty UUID as its id.
    EXPECT_TRUE(order.id.isEmptyUuid());
    EXPECT_EQ(order.initiator, QStringLiteral("Bea Vet"));
    EXPECT_EQ(order.boxConfiguredName, QStringLiteral("Front desk"));
    EXPECT_EQ(order.labDeviceTypeSpecificLabProfileIdentifier, QStringLiteral("dsi-5"));
    EXPECT_EQ(order.labReport.name, QStringLiteral("Profile 5"));
    EXPECT_EQ(order.labReport.kivoProfileId, KivoProfileReferenceId(QStringLiteral("kivo-5")));
    QStringList lines;
    for (const LabReportLine& line : order.labReport.labReportLines) {
        lines << line.labDeviceTypeSpecificLabParameterIdentifier;
    }
    // As the entry lists them: group and sort key compared as text ("1_10" before "1_2").
    EXPECT_EQ(lines, (QStringList{QStringLiteral("A"), QStringLiteral("E"), QStringLiteral("B"), QStringLiteral("D"),
                                  QStringLiteral("C")}));
    EXPECT_EQ(order.labReport.labReportLines.first().unit, QStringLiteral("mmol/l"));
    // A profile without parameters still produces an order with a report, only without lines.
    EXPECT_TRUE(world.care->created()[1].labOrder()->labReport.labReportLines.isEmpty());
}

TEST_F(LabProfileEditCubitTest, APartlyFailedSaveReportsTheFailureAndASecondSaveSendsOnlyWhatFailed)
{
    auto holder = loaded();
    holder->selectedProfileChanged(
        {profile(QStringLiteral("1")), profile(QStringLiteral("2")), profile(QStringLiteral("3"))});
    // The numbers are zero-based positions in the sequence of create calls, so 1 hits the second
    // call, the one for profile "2".
    world.care->failingCreates = {1};
    EXPECT_FALSE(QCoro::waitFor(holder->save()));
    // The fake records failed calls too. Three entries therefore mean that the failure of the
    // second did not keep the third from being sent.
    EXPECT_EQ(world.care->created().size(), 3);
    ASSERT_TRUE(holder->state().failure);
    EXPECT_EQ(holder->state().failure->errorCode(), QStringLiteral("error_Create1"));
    EXPECT_FALSE(holder->state().isLoading);

    QCoro::waitFor(holder->resetFailure());
    // The retry is call number 3, which is not in failingCreates, so it succeeds without changing
    // the fake. The total becomes 4: three from the first save and one for "2".
    EXPECT_TRUE(QCoro::waitFor(holder->save()));
    ASSERT_EQ(world.care->created().size(), 4) << "the two created treatments are not created twice";
    EXPECT_EQ(world.care->created().last().labOrder()->labDeviceTypeSpecificLabProfileIdentifier,
              QStringLiteral("dsi-2"));
}

// Covers both write operations of edit mode: success marks the state complete, while a failure
// leaves it incomplete, ends loading and keeps the failure in the state.
TEST_F(LabProfileEditCubitTest, UpdateAndDeleteCompleteOrShowTheirFailure)
{
    world.care->treatments.insert(
        QStringLiteral("t-1"),
        internalTreatment(QStringLiteral("t-1"), QStringLiteral("Check"), QStringLiteral("u-1")));
    auto holder = loaded(MedicalTreatmentId(QStringLiteral("t-1")));
    holder->setReason(QStringLiteral("Check again"));
    QCoro::waitFor(holder->updateMedicalTreatment());
    ASSERT_EQ(world.care->updates().size(), 1);
    EXPECT_EQ(world.care->updates().first().reason, QStringLiteral("Check again"));
    EXPECT_EQ(world.care->updates().first().user, QStringLiteral("u-1"));
    EXPECT_TRUE(holder->state().isComplete);

    // A second cubit is used because the first one is already complete. The failure is set only
    // after it has loaded.
    auto deleting = loaded(MedicalTreatmentId(QStringLiteral("t-1")));
    world.care->writeFailure = failure(QStringLiteral("error_Delete"));
    QCoro::waitFor(deleting->deleteMedicalTreatment());
    // The fake notes the request even though it answers with a failure, so this shows that the id
    // was sent, not that the treatment is gone.
    EXPECT_EQ(world.care->deleted(), QStringList{QStringLiteral("t-1")});
    EXPECT_FALSE(deleting->state().isComplete);
    ASSERT_TRUE(deleting->state().failure);
    EXPECT_FALSE(deleting->state().isLoading);

    deleting->setOrderedByUser(nullptr);
    // With the fake accepting writes again, the failure expected below can only come from the
    // missing user.
    world.care->writeFailure = nullptr;
    QCoro::waitFor(deleting->updateMedicalTreatment());
    // The count still stands at 1 from the first cubit's update, so the call was stopped before it
    // reached the repository.
    EXPECT_EQ(world.care->updates().size(), 1) << "no update without a responsible user";
    ASSERT_TRUE(deleting->state().failure);
    // The text also tells this failure apart from the "error_Delete" left by the attempt before.
    EXPECT_EQ(deleting->state().failure->message(), QStringLiteral("Unknown failure: null"));
}

// --- the dialog ---------------------------------------------------------------------------------

class LabProfileEditDialogTest : public LabProfileEditCubitTest, protected LabOrderDialogHost<LabProfileEditPage>
{
protected:
    // Loads the language first, then prepares the host that the dialogs are pushed onto.
    void SetUp() override
    {
        LabProfileEditCubitTest::SetUp();
        hostDialogs();
    }
    // TearDown runs before the fixture's members are destroyed, so open dialogs are closed while
    // the world they use still exists.
    void TearDown() override { closeDialogs(); }

    // Pushes the page as the application would, with the fakes as its dependencies. The factory
    // captures copies of the treatment id and the dependencies, so it does not rely on this
    // function's locals. Since the page starts loading on its own, tests arrange the world before
    // calling it.
    void open(std::optional<MedicalTreatmentId> treatment = std::nullopt)
    {
        LabProfileEditDependencies dependencies;
        dependencies.users = world.users;
        dependencies.boxes = world.boxes;
        dependencies.medicalCases = world.medicalCases();
        dependencies.medicalTreatments = world.medicalTreatments();
        dependencies.now = [] { return kNow; };
        push([=](QWidget* parent) {
            return new LabProfileEditPage(MedicalCaseId(QStringLiteral("c-1")), treatment, dependencies, parent);
        });
    }
};

// With no profiles to offer, the dialog shows the alert, disables the profile input and disables
// the primary button. Create mode also has no secondary button, as there is nothing to delete yet.
TEST_F(LabProfileEditDialogTest, WithoutOfferedProfilesCreateModeWarnsAndCannotSend)
{
    world.boxes->available = false;
    open();
    ASSERT_TRUE(page && page->view()->dialog());
    EXPECT_TRUE(page->findChild<MovraAlert*>(QStringLiteral("labProfileNoDevices")));
    auto* profiles = page->findChild<LabProfileComboBox*>(QStringLiteral("labProfileProfiles"));
    ASSERT_TRUE(profiles);
    EXPECT_FALSE(profiles->multiSelect()->comboBox()->inlineTextField()->lineEdit()->isEnabled());
    ASSERT_TRUE(buttons() && buttons()->primaryButton());
    EXPECT_FALSE(buttons()->primaryButton()->isEnabled());
    EXPECT_FALSE(buttons()->secondaryButton());
}

TEST_F(LabProfileEditDialogTest, EditModeShowsTheOrderedProfileReadOnlyAndDeletesAfterConfirmation)
{
    world.care->treatments.insert(
        QStringLiteral("t-1"),
        internalTreatment(QStringLiteral("t-1"), QStringLiteral("Check"), QStringLiteral("u-1")));
    // Availability is off here on purpose: in create mode this brings up the alert and blocks
    // saving, and edit mode must do neither.
    world.boxes->available = false;
    open(MedicalTreatmentId(QStringLiteral("t-1")));
    ASSERT_TRUE(page && page->view()->dialog());
    // Searching by type without a name covers the whole page, so no selectable profile box may
    // exist anywhere in it. The ordered profile appears in a display-only widget instead.
    EXPECT_FALSE(page->findChild<LabProfileComboBox*>());
    EXPECT_FALSE(page->findChild<MovraAlert*>(QStringLiteral("labProfileNoDevices")));
    EXPECT_TRUE(page->findChild<MovraLabProfileComboBoxContent*>(QStringLiteral("labProfileOrdered")));
    ASSERT_TRUE(buttons());
    EXPECT_TRUE(buttons()->primaryButton()->isEnabled()) << "edit mode can always save";
    ASSERT_TRUE(buttons()->secondaryButton());

    QTest::mouseClick(buttons()->secondaryButton(), Qt::LeftButton);
    settle();
    // The secondary button does not delete directly but puts a question on top of the stack. The
    // route must differ from the page's own, otherwise the confirm button looked up next would be
    // the page's save button.
    DialogRoute* question = DialogNavigator::of(&root)->top();
    ASSERT_NE(question, route.data());
    auto* confirm = question->dialog()->findChild<MovraBottomButtonBar*>()->primaryButton();
    QTest::mouseClick(confirm, Qt::LeftButton);
    settle();
    EXPECT_EQ(world.care->deleted(), QStringList{QStringLiteral("t-1")});
    EXPECT_TRUE(closed);
    // An invalid result lets the caller tell a deletion from a save, which returns a
    // LabProfileEditDialogResult.
    EXPECT_FALSE(result.isValid()) << "a deletion returns nothing";
}

TEST_F(LabProfileEditDialogTest, ADialogClosedWhileTheUsersAreReadIgnoresTheirLateArrival)
{
    // The users must still be pending when the dialog closes, so the hold comes before opening.
    world.users->onReadAllUsers.holds();
    open();
    ASSERT_TRUE(page && page->view()->dialog());
    route->pop();
    settle();
    // Processing events does not by itself guarantee that objects passed to deleteLater are
    // destroyed, so their deletion is forced here. The page has to be gone before the answer is
    // released, or the late arrival would find a living receiver and the test would prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(page);
    world.users->onReadAllUsers.holds(false);
    world.users->onReadAllUsers.releaseAll();
    settle();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(result.isValid());
}

TEST_F(LabProfileEditDialogTest, ACreateClosesWithItsResultAndAFailureKeepsTheDialogOpen)
{
    open();
    ASSERT_TRUE(page);
    // The selection goes straight to the cubit, so the test does not depend on operating the combo
    // box.
    page->cubit()->selectedProfileChanged({profile(QStringLiteral("1"))});
    settle();
    // Only create call 0 fails. The retry below is call 1 and succeeds with the same selection,
    // which shows that the failed save kept it.
    world.care->failingCreates = {0};
    page->view()->saveOrUpdate();
    settle();
    EXPECT_FALSE(closed);
    // Comparing the whole list also proves that the failure was presented once, not repeatedly.
    EXPECT_EQ(presenter->shown, QStringList{QStringLiteral("error_Create0")});

    page->view()->saveOrUpdate();
    settle();
    ASSERT_TRUE(closed);
    // The result type is checked before its value is read, because QVariant::value returns a
    // default object when the conversion is impossible.
    ASSERT_TRUE(result.canConvert<LabProfileEditDialogResult>());
    EXPECT_TRUE(result.value<LabProfileEditDialogResult>().value);
}

} // namespace
} // namespace movra
