/*
 * Checks one entry of the case list from the inside out: the choice of tile status and actions
 * from the treatments, then the cubit that reads a case and drops late answers, then the widget
 * that turns the cubit's state into tiles and buttons. Fixture ties the parts together: its fakes
 * feed a real MedicalCaseUseCase, its change stream brings events to the entries, and its
 * callbacks record dialogs and confirmations. A test fills the store before the read it wants to
 * influence, then waits for the state or tile, because the answer may come after the call returns.
 */
#include "core/components/features/patient_manager/medical_case_list_item.h"
#include "core/components/features/patient_manager/medical_case_list_item_cubit.h"
#include "core/components/paged_list/list_tiles.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/tiles/movra_list_tile.h"
#include "fake_case_repositories.h"
#include "kivo_localization/l10n.h"

#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>


// QtTest's own waiting checks only return from the test when they fail; these fail it.
#define WAIT_TRUE(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 20000)) << #condition
// Both macros evaluate their expressions again at every poll, for up to 20000 ms, so the
// expressions must have no side effects. ASSERT_TRUE returns from the enclosing function, which
// therefore has to return void.
#define WAIT_EQ(actual, expected)                                                                                      \
    ASSERT_TRUE(QTest::qWaitFor([&] { return (actual) == (expected); }, 20000)) << #actual " == " #expected

namespace movra {
namespace {

// Clicks the visible button with that label; false when there is none.
bool press(QWidget* root, const QString& label)
{
    for (auto* button : root->findChildren<MovraButton*>()) {
        // isVisibleTo() asks whether the button would show if root were shown, so buttons hidden
        // inside the tree are passed over. The loop ends at the first match, because a click may
        // rebuild the tile and the other collected pointers could then be stale.
        if (button->isVisibleTo(root) && button->options().label == label) {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

using namespace testing_cases;
using Action = MedicalCaseListItemAction;
using Progress = MedicalTreatmentProgressState;

// One row of the table below: treatments and case status go in, the tile status and the two
// actions must come out. The name appears in the message when a row fails.
struct ConfigurationCase
{
    const char* name;
    QList<MedicalTreatment> treatments;
    MedicalCaseStatus status;
    MovraTileStatus tileStatus;
    Action primary;
    Action secondary;
};

TEST(MedicalCaseListEntryConfigurationTest, StatusAndActionsFollowTheTreatments)
{
    // The rows pin down a ranking. A treatment not started leads to openDetails whether it stands
    // before or after a completed one. An unread completed treatment turns the tile to warning,
    // even in a checked-out case, which then has no second action. Completed and read allows
    // checkOut, and a proceeding treatment beside it does not hold that back. Proceeding or partly
    // completed treatments alone count like no treatments at all: createLabOrder and deleteCase.
    const QList<ConfigurationCase> cases = {
        {"not started and completed unread",
         {treatment("a", Progress::notStarted), treatment("b", Progress::completed, true)},
         MedicalCaseStatus::checkedIn,
         MovraTileStatus::warning,
         Action::openDetails,
         Action::createLabOrder},
        {"not started after completed",
         {treatment("a", Progress::completed), treatment("b", Progress::notStarted)},
         MedicalCaseStatus::checkedIn,
         MovraTileStatus::standard,
         Action::openDetails,
         Action::createLabOrder},
        {"completed with unread",
         {treatment("a", Progress::completed, true)},
         MedicalCaseStatus::checkedIn,
         MovraTileStatus::warning,
         Action::openDetails,
         Action::createLabOrder},
        {"all completed and read",
         {treatment("a", Progress::completed), treatment("b", Progress::proceeding)},
         MedicalCaseStatus::checkedIn,
         MovraTileStatus::standard,
         Action::checkOut,
         Action::openDetails},
        {"checked out with unread",
         {treatment("a", Progress::completed, true)},
         MedicalCaseStatus::checkedOut,
         MovraTileStatus::warning,
         Action::openDetails,
         Action::none},
        {"no treatments",
         {},
         MedicalCaseStatus::checkedIn,
         MovraTileStatus::standard,
         Action::createLabOrder,
         Action::deleteCase},
        {"only proceeding",
         {treatment("a", Progress::proceeding)},
         MedicalCaseStatus::opened,
         MovraTileStatus::standard,
         Action::createLabOrder,
         Action::deleteCase},
        {"only partial",
         {treatment("a", Progress::partialCompleted)},
         MedicalCaseStatus::opened,
         MovraTileStatus::standard,
         Action::createLabOrder,
         Action::deleteCase},
    };
    for (const ConfigurationCase& c : cases) {
        // EXPECT keeps the loop going after a mismatch, so a single run reports all failing rows,
        // and the trace tells them apart.
        SCOPED_TRACE(c.name);
        const MedicalCaseListEntryConfiguration configuration =
            medicalCaseListEntryConfiguration(assignedCase(QStringLiteral("c"), c.treatments, c.status));
        EXPECT_EQ(configuration.status, c.tileStatus);
        EXPECT_EQ(configuration.primaryAction, c.primary);
        EXPECT_EQ(configuration.secondaryAction, c.secondary);
    }
}

TEST(MedicalCaseListEntryConfigurationTest, HighestStateIsNoneForCheckedOutOrEmptyCases)
{
    EXPECT_FALSE(highestTreatmentState(assignedCase("c", {})).has_value());
    // The case does hold a treatment here, so it is the checkedOut status that empties the result.
    EXPECT_FALSE(
        highestTreatmentState(assignedCase("c", {treatment("a", Progress::notStarted)}, MedicalCaseStatus::checkedOut))
            .has_value());
    // The highest state is the one that ranks first for the tile, not the furthest progress: of
    // notStarted and completed it is notStarted.
    EXPECT_EQ(highestTreatmentState(
                  assignedCase("c", {treatment("a", Progress::notStarted), treatment("b", Progress::completed)})),
              Progress::notStarted);
}

// The state a test shares with its entries. The callbacks from actions() capture this fixture and
// the change stream is passed by address, so the fixture must outlive the entries built from it.
// Declaring it first in a test is enough, as locals are destroyed in reverse order.
struct Fixture
{
    std::shared_ptr<FakeCare> care = std::make_shared<FakeCare>();
    std::shared_ptr<FakePatients> patients = std::make_shared<FakePatients>();
    std::shared_ptr<FakeOwners> owners = std::make_shared<FakeOwners>();
    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    testing::TestChangeStream changes;
    QList<std::pair<QString, PatientManagerActions::Query>> dialogs;
    QList<std::tuple<QString, PatientManagerActions::PathParameters, PatientManagerActions::Query>> goes;
    QList<QString> confirmations;

    // The tests compare button labels in English, so the language has to be loaded before an entry
    // builds its buttons.
    Fixture() { L10n::load(u"en"); }

    std::shared_ptr<MedicalCaseUseCase> useCase() const
    {
        // Each call makes a new use case over the same four fakes, so all entries of a test share
        // one store and one count of reads.
        return std::make_shared<MedicalCaseUseCase>(care, patients, owners, users);
    }

    PatientManagerActions actions()
    {
        PatientManagerActions a;
        // The body never suspends: it copies the arguments while the references are valid, then
        // finishes with an invalid QVariant, so code awaiting the dialog can go on without anyone
        // closing it.
        a.pushDialog = [this](const QString& name, const PatientManagerActions::Query& query) -> QCoro::Task<QVariant> {
            dialogs.append({name, query});
            co_return QVariant();
        };
        a.goNamed = [this](const QString& name, const PatientManagerActions::PathParameters& path,
                           const PatientManagerActions::Query& query) {
            goes.append({name, path, query});
        };
        a.changeStream = &changes;
        // The word before the identifier tells the two kinds of confirmation apart in the one
        // list, as in "delete c-1". Nothing is changed in the store, so the case is still there
        // afterwards.
        a.confirmCheckOut = [this](QWidget*, const MedicalCaseId& id) {
            confirmations.append("checkOut " + id.value());
        };
        a.confirmDelete = [this](QWidget*, const MedicalCaseId& id) { confirmations.append("delete " + id.value()); };
        return a;
    }
};

TEST(MedicalCaseListItemCubitTest, ReadsTheCaseWithItsPeopleAndConfiguration)
{
    Fixture f;
    f.care->cases.insert("c-1",
                         Result<MedicalCase>::success(assignedCase("c-1", {treatment("t", Progress::completed)})));
    MedicalCaseListItemCubit cubit(MedicalCaseId("c-1"), f.useCase());
    // Loading is already set by construction; init() has not been called yet.
    EXPECT_TRUE(cubit.state().isLoading);
    // waitFor() runs an event loop until the task has finished, so the state read below is the
    // settled one.
    QCoro::waitFor(cubit.init());
    const auto& state = cubit.state();
    EXPECT_FALSE(state.isLoading);
    ASSERT_TRUE(state.hasContent());
    ASSERT_TRUE(state.patient && state.patientOwner && state.veterinarian);
    EXPECT_EQ(state.patientOwner->id().value(), QStringLiteral("o-1"));
    // A single completed treatment without unread results in a checked-in case puts checkOut first
    // and openDetails second, in line with the table above.
    EXPECT_EQ(state.primaryAction, Action::checkOut);
    EXPECT_EQ(state.secondaryAction, Action::openDetails);
}

TEST(MedicalCaseListItemCubitTest, UnassignedCaseCarriesNoPeople)
{
    Fixture f;
    MedicalCase unassigned =
        assignedCase("c-1", {treatment("t", Progress::completed, true)}, MedicalCaseStatus::unassigned);
    unassigned.patientOwnerName = QStringLiteral("Jana Novak");
    f.care->cases.insert("c-1", Result<MedicalCase>::success(unassigned));
    MedicalCaseListItemCubit cubit(MedicalCaseId("c-1"), f.useCase());
    QCoro::waitFor(cubit.init());
    EXPECT_TRUE(cubit.state().hasContent());
    EXPECT_FALSE(cubit.state().patient);
    EXPECT_FALSE(cubit.state().veterinarian);
    // assignedCase() still fills in patient p-1 and owner o-1, so the unassigned status alone must
    // prevent the lookup. A count of 0 shows that the patient was never asked for, rather than
    // read and then dropped.
    EXPECT_EQ(f.patients->onRead.count(), 0);
}

TEST(MedicalCaseListItemCubitTest, FailedReadDropsEarlierDataAndDeletionKeepsIt)
{
    Fixture f;
    f.care->cases.insert("c-1", Result<MedicalCase>::success(assignedCase("c-1")));
    MedicalCaseListItemCubit cubit(MedicalCaseId("c-1"), f.useCase());
    QCoro::waitFor(cubit.init());
    ASSERT_TRUE(cubit.state().hasContent());

    // A deletion marks the state but leaves the loaded case in it, which is why hasContent() holds
    // beside isDeleted.
    cubit.refresh(ChangeEvent::of(MedicalCaseId("c-1"), ChangeType::deleted, {}, ChangedBy::otherClient,
                                  DateTime::utc(2026), StreamType::medicalCase));
    EXPECT_TRUE(cubit.state().isDeleted);
    EXPECT_TRUE(cubit.state().hasContent());

    // insert() replaces the entry under c-1, so the second init() fails. The failure clears the
    // case, the patient and the deletion mark together, so nothing from the earlier read is left
    // beside it.
    f.care->cases.insert("c-1", Result<MedicalCase>::failure(makeFailure<UnknownFailure>(500, "down")));
    QCoro::waitFor(cubit.init());
    EXPECT_TRUE(cubit.state().failure);
    EXPECT_FALSE(cubit.state().isDeleted);
    EXPECT_FALSE(cubit.state().medicalCase);
    EXPECT_FALSE(cubit.state().patient);
}

TEST(MedicalCaseListItemCubitTest, StaleReadNeverOverwritesANewerOneOrADeletion)
{
    Fixture f;
    // Must come before the first init(): a read answered at once could not overlap with the next
    // one.
    f.care->onReadMedicalCase.holds();
    f.care->cases.insert("c-1", Result<MedicalCase>::success(assignedCase("c-1")));
    MedicalCaseListItemCubit cubit(MedicalCaseId("c-1"), f.useCase());

    // Two reads in flight; the newer one answers first, the older one with the old reason last.
    cubit.init();
    // Swapping the stored case between the two reads gives each its own answer: the first, already
    // made, carries "Limping", the second "Vaccination".
    MedicalCase changed = assignedCase("c-1");
    changed.reason = QStringLiteral("Vaccination");
    f.care->cases.insert("c-1", Result<MedicalCase>::success(changed));
    cubit.refresh(ChangeEvent::of(MedicalCaseId("c-1"), ChangeType::updated, {}, ChangedBy::otherClient,
                                  DateTime::utc(2026), StreamType::medicalCase));
    ASSERT_EQ(f.care->onReadMedicalCase.held(), 2);
    // Held reads are numbered in the order they were made, so 1 is the newer and 0 the older.
    // Releasing them the other way round would not produce a stale answer.
    f.care->onReadMedicalCase.release(1);
    WAIT_TRUE(cubit.state().hasContent());
    f.care->onReadMedicalCase.release(0);
    // The stale answer has arrived and was dropped.
    WAIT_TRUE(f.care->onReadMedicalCase.answered() == 2);
    // answered() speaks for the fake; the cubit may still have to take up the answer, so pending
    // events run before its state is checked. Without the guard against old reads the reason would
    // now be "Limping".
    QCoreApplication::processEvents();
    EXPECT_EQ(cubit.state().medicalCase->reason, QStringLiteral("Vaccination"));
    EXPECT_FALSE(cubit.state().isLoading);

    // A deletion while a re-read runs stays deleted.
    cubit.init();
    // The third read is still held when the deletion arrives, so its successful answer comes after
    // it. That answer must not clear isDeleted, and the deletion must not leave isLoading set.
    cubit.refresh(ChangeEvent::of(MedicalCaseId("c-1"), ChangeType::deleted, {}, ChangedBy::otherClient,
                                  DateTime::utc(2026), StreamType::medicalCase));
    f.care->onReadMedicalCase.releaseAll();
    // A fixed wait, as the test is that nothing changes and there is no condition to poll for.
    QTest::qWait(20);
    EXPECT_TRUE(cubit.state().isDeleted);
    EXPECT_FALSE(cubit.state().isLoading);
}

TEST(MedicalCaseListItemCubitTest, ClosedHolderIgnoresALateAnswer)
{
    Fixture f;
    f.care->onReadMedicalCase.holds();
    f.care->cases.insert("c-1", Result<MedicalCase>::success(assignedCase("c-1")));
    auto cubit = std::make_unique<MedicalCaseListItemCubit>(MedicalCaseId("c-1"), f.useCase());
    cubit->init();
    // Closed and destroyed while its read is held, so the answer released below finds no cubit.
    cubit->close();
    cubit.reset();
    // The same for an entry that leaves the list while its read is pending.
    auto item = std::make_unique<MedicalCaseListItem>(MedicalCaseId("c-1"), f.useCase(), f.actions());
    item->show();
    // One read from the cubit and one from the entry. Both must be pending before the entry is
    // destroyed, or the late answer would not be exercised.
    ASSERT_EQ(f.care->onReadMedicalCase.held(), 2);
    item.reset();
    f.care->onReadMedicalCase.releaseAll();
    QTest::qWait(20);
    // Reaching this line shows that the late answers touched nothing that was destroyed in a way
    // that ends the test; the count of 2 shows that neither holder asked again.
    EXPECT_EQ(f.care->reads(), 2);
}

TEST(MedicalCaseListItemTest, TilesFollowTheStateAndActionsOpenTheirRoutes)
{
    Fixture f;
    f.care->cases.insert(
        "c-1", Result<MedicalCase>::success(assignedCase(
                   "c-1", {treatment("t-1", Progress::notStarted), treatment("t-2", Progress::completed, true)})));
    MedicalCaseListItem item(MedicalCaseId("c-1"), f.useCase(), f.actions());
    item.resize(1200, 200);
    item.show();
    WAIT_TRUE(item.findChild<MedicalCaseListItemLoaded*>() != nullptr);
    auto* loaded = item.findChild<MedicalCaseListItemLoaded*>();
    // Labels come with the primary action first: openDetails reads "Show treatment" here, and
    // createLabOrder reads "Edit case".
    EXPECT_EQ(loaded->actionLabels(), (QStringList{"Show treatment", "Edit case"}));

    // The event goes straight to the cubit, without the change stream, so this part depends just
    // on the tile following the state. The entry exchanges its tile, so the pointer loaded is not
    // used from here on.
    item.cubit()->refresh(ChangeEvent::of(MedicalCaseId("c-1"), ChangeType::deleted, {}, ChangedBy::otherClient,
                                          DateTime::utc(2026), StreamType::medicalCase));
    WAIT_TRUE(item.tile() && item.tile()->objectName() == QStringLiteral("medicalCaseListItemDeleted"));
    auto* deleted = qobject_cast<ListTileDeleted*>(item.tile());
    ASSERT_NE(deleted, nullptr);
}

TEST(MedicalCaseListItemTest, FailureTileRetriesAndEventsOfPatientOrOwnerReRead)
{
    Fixture f;
    f.care->cases.insert("c-1", Result<MedicalCase>::failure(makeFailure<UnknownFailure>(500, "down")));
    MedicalCaseListItem item(MedicalCaseId("c-1"), f.useCase(), f.actions());
    item.resize(1200, 200);
    item.show();
    WAIT_TRUE(qobject_cast<ListTileFailure*>(item.tile()) != nullptr);
    auto* failure = qobject_cast<ListTileFailure*>(item.tile());

    // The store is put right before the retry, because a read takes its answer at the moment it is
    // made.
    f.care->cases.insert("c-1", Result<MedicalCase>::success(assignedCase("c-1")));
    const int before = f.care->reads();
    // Return on the inner tile starts the retry, which must make exactly one more read.
    QTest::keyClick(failure->tile()->tile(), Qt::Key_Return);
    WAIT_TRUE(item.findChild<MedicalCaseListItemLoaded*>() != nullptr);
    EXPECT_EQ(f.care->reads(), before + 1);
    EXPECT_EQ(item.findChild<MedicalCaseListItemLoaded*>()->actionLabels(), (QStringList{"Edit case", "Remove case"}));

    // The owner's and the patient's events re-read the entry; another owner's do not.
    int reads = f.care->reads();
    // The entry was given nothing but the case identifier, so it knows o-1 and p-1 from the case
    // it has read. This part therefore has to follow the successful load. Waiting after each event
    // lets every added read be put down to one cause.
    f.changes.publish(PatientOwnerId("o-1"), ChangeType::updated);
    WAIT_EQ(f.care->reads(), reads + 1);
    f.changes.publish(PatientId("p-1"), ChangeType::updated);
    WAIT_EQ(f.care->reads(), reads + 2);
    f.changes.publish(PatientOwnerId("o-2"), ChangeType::updated);
    f.changes.publish(MedicalCaseId("c-2"), ChangeType::updated);
    // Time for a wrong re-read to show itself: an entry that listened to o-2 or c-2 would push the
    // count beyond reads + 2.
    QTest::qWait(20);
    EXPECT_EQ(f.care->reads(), reads + 2);
    // The case's own update re-reads too.
    f.changes.publish(MedicalCaseId("c-1"), ChangeType::updated);
    WAIT_EQ(f.care->reads(), reads + 3);
}

TEST(MedicalCaseListItemTest, ButtonsRunTheirEffects)
{
    Fixture f;
    f.care->cases.insert("c-1", Result<MedicalCase>::success(assignedCase("c-1")));
    MedicalCaseListItem item(MedicalCaseId("c-1"), f.useCase(), f.actions());
    item.resize(1400, 200);
    item.show();
    WAIT_TRUE(item.findChild<MedicalCaseListItemLoaded*>() != nullptr);
    ASSERT_TRUE(press(&item, "Edit case"));
    ASSERT_EQ(f.dialogs.size(), 1);
    EXPECT_EQ(f.dialogs[0].first, QStringLiteral("createEditMedicalCase"));
    // contains() checks single parameters, so this does not depend on their order or on further
    // ones in the query.
    EXPECT_TRUE(f.dialogs[0].second.contains({"medicalCaseId", "c-1"}));
    EXPECT_TRUE(f.dialogs[0].second.contains({"readOnlyMode", "false"}));
    ASSERT_TRUE(press(&item, "Remove case"));
    // Removal goes through confirmDelete and not through a dialog route, so dialogs keeps its one
    // item and the request shows up here.
    EXPECT_EQ(f.confirmations, QList<QString>{"delete c-1"});
}

TEST(MedicalCaseListItemTest, UnassignedCaseOffersAssignAndShowResultForItsNewestTreatment)
{
    Fixture f;
    // Two unread completed treatments a year apart; both buttons must work on "new", the one dated
    // 2026.
    MedicalCase unassigned = assignedCase("c-1",
                                          {treatment("old", Progress::completed, true, DateTime::utc(2025)),
                                           treatment("new", Progress::completed, true, DateTime::utc(2026))},
                                          MedicalCaseStatus::unassigned);
    f.care->cases.insert("c-1", Result<MedicalCase>::success(unassigned));
    MedicalCaseListItem item(MedicalCaseId("c-1"), f.useCase(), f.actions());
    item.resize(1400, 200);
    item.show();
    WAIT_TRUE(item.findChild<MedicalCaseListItemLoadedUnassigned*>() != nullptr);
    auto* tile = item.findChild<MedicalCaseListItemLoadedUnassigned*>();
    EXPECT_EQ(tile->actionLabels(), (QStringList{"Assign case", "Show result"}));
    // The buttons are pressed in label order, so dialogs[0] belongs to "Assign case" and
    // dialogs[1] to "Show result".
    for (const QString& label : tile->actionLabels()) {
        EXPECT_TRUE(press(&item, label));
    }
    ASSERT_EQ(f.dialogs.size(), 2);
    EXPECT_EQ(f.dialogs[0].first, QStringLiteral("labResultConnect"));
    // The two routes expect the treatment under different parameter names. Whole queries are
    // compared, so an additional parameter would fail as well.
    EXPECT_EQ(f.dialogs[0].second, (PatientManagerActions::Query{{"medicalTreatmentIdQueryParam", "new"}}));
    EXPECT_EQ(f.dialogs[1].first, QStringLiteral("medicalTreatmentDialogPage"));
    EXPECT_EQ(f.dialogs[1].second, (PatientManagerActions::Query{{"medicalTreatmentId", "new"}}));
}

// A tile never stands there without names or buttons: the device's names, else "Lab result";
// a case that holds no result any more can only be removed.
TEST(MedicalCaseListItemTest, UnassignedCaseShowsItsNamesAndWithoutResultsOffersRemoval)
{
    Fixture f;
    MedicalCase named =
        assignedCase("c-1", {treatment("t-1", Progress::completed, true)}, MedicalCaseStatus::unassigned);
    named.patientOwnerName = QStringLiteral("Anna Schmidt");
    named.patientName = QStringLiteral("Bello");
    f.care->cases.insert("c-1", Result<MedicalCase>::success(named));
    // This case also refers to p-1 and o-1, yet neither Bello nor Jana Novak may appear: the tile
    // of an unassigned case takes its names from the case itself, and here these are not set.
    f.care->cases.insert("c-2", Result<MedicalCase>::success(assignedCase("c-2", {}, MedicalCaseStatus::unassigned)));
    const struct
    {
        const char* id;
        QStringList texts;
        QStringList labels;
    } cases[] = {
        {"c-1", {"AS", "Anna Schmidt", "Bello"}, {"Assign case", "Show result"}}, // initials in the avatar
        {"c-2", {"Lab result"}, {"Remove case"}},
    };
    for (const auto& c : cases) {
        MedicalCaseListItem item(MedicalCaseId(QString::fromLatin1(c.id)), f.useCase(), f.actions());
        item.resize(1400, 200);
        item.show();
        WAIT_TRUE(item.findChild<MedicalCaseListItemLoadedUnassigned*>() != nullptr);
        auto* tile = item.findChild<MedicalCaseListItemLoadedUnassigned*>();
        EXPECT_EQ(tile->actionLabels(), c.labels) << c.id;
        QStringList shown;
        for (QWidget* text :
             tile->findChild<QWidget*>(QStringLiteral("medicalCaseUnassignedNames"))->findChildren<QWidget*>()) {
            // The classes are matched by their full name as text. Renaming one or moving it to
            // another namespace still compiles, but its texts would then be missing from shown.
            if (text->inherits("movra::MovraTextWithTrailing") || text->inherits("movra::MovraText")) {
                shown << text->accessibleName();
            }
        }
        // The lists are compared in order, so c-1 must give the initials first, then the owner,
        // then the patient.
        EXPECT_EQ(shown, c.texts) << c.id;
    }
    MedicalCaseListItem empty(MedicalCaseId("c-2"), f.useCase(), f.actions());
    empty.show();
    WAIT_TRUE(empty.findChild<MedicalCaseListItemLoadedUnassigned*>() != nullptr);
    ASSERT_TRUE(press(&empty, "Remove case"));
    EXPECT_EQ(f.confirmations, QList<QString>{"delete c-2"});
}

// A reason and names of thousands of characters: the tile keeps the height of its lines at every
// display size, and each cut text shows whole in the tooltip of the text under the mouse.
TEST(MedicalCaseListItemTest, LongTextsKeepTheTilesHeight)
{
    const QString huge(5000, QLatin1Char('W'));
    Fixture f;
    // Replaces the answer that FakePatients set up in its constructor. The string is captured by
    // value, so the lambda does not depend on the local variable.
    f.patients->onRead.answersWith([huge](const TypedAnimalId& id) {
        PatientBuildArguments p;
        p.id = PatientId(id.value());
        p.patientOwnerId = PatientOwnerId(QStringLiteral("o-1"));
        p.name = huge;
        return Result<PatientPtr>::success(Patient::build(p));
    });
    // The two cases get their long texts by different ways: c-1 from its reason and the patient
    // that is read, c-2 from the names stored on the unassigned case.
    MedicalCase assigned = assignedCase("c-1", {treatment("t-1", Progress::notStarted)});
    assigned.reason = huge;
    MedicalCase unassigned =
        assignedCase("c-2", {treatment("t-2", Progress::completed, true)}, MedicalCaseStatus::unassigned);
    unassigned.patientOwnerName = huge;
    unassigned.patientName = huge;
    f.care->cases.insert("c-1", Result<MedicalCase>::success(assigned));
    f.care->cases.insert("c-2", Result<MedicalCase>::success(unassigned));
    for (int width : {700, 1000, 1400}) {
        for (const char* id : {"c-1", "c-2"}) {
            QWidget window;
            window.resize(width, 800);
            // The window owns the entry, so both go at the end of the round and the next width
            // starts with a new entry.
            auto* item =
                new MedicalCaseListItem(MedicalCaseId(QString::fromLatin1(id)), f.useCase(), f.actions(), &window);
            item->setGeometry(0, 0, width, 400);
            window.show();
            WAIT_TRUE(item->findChild<MedicalCaseListItemLoaded*>() ||
                      item->findChild<MedicalCaseListItemLoadedUnassigned*>());
            // The entry first stands in 400 pixels and must ask for less. It then gets exactly the
            // height it asked for, and events run so that the texts are measured in their final
            // layout.
            const int height = item->heightForWidth(width);
            EXPECT_LT(height, 400) << id << " at " << width;
            item->setGeometry(0, 0, width, height);
            QCoreApplication::processEvents();
            int cut = 0;
            for (QWidget* text : item->findChildren<QWidget*>()) {
                // The accessible name carries the full text even where the display is cut, so it
                // finds the texts to be measured; hidden ones and short ones are skipped.
                if (!(text->inherits("movra::MovraText") || text->inherits("movra::MovraTextWithTrailing")) ||
                    !text->isVisible() || !text->accessibleName().contains(huge)) {
                    continue;
                }
                ++cut;
                EXPECT_LE(text->height(), 48) << id << " at " << width;
                QString tip;
                const QPoint point = text->mapTo(&window, text->rect().center());
                // Qt offers a tooltip event to the widget under the mouse and then to its parents.
                // The loop does the same from the deepest child at the text's centre and stops at
                // the first tooltip that is not empty.
                for (QWidget* at = window.childAt(point); at && tip.isEmpty(); at = at->parentWidget()) {
                    tip = at->toolTip();
                }
                EXPECT_TRUE(tip.contains(huge)) << id << " at " << width;
            }
            // If no text had matched, the loop above would have checked nothing and still passed.
            EXPECT_GE(cut, 1) << id << " at " << width;
        }
    }
}

} // namespace
} // namespace movra
