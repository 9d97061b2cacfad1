/*
 * Checks how the cubits for a customer, an animal and the details page turn repository answers and
 * change events into states. The repository doubles hold scripted answers by id and record each
 * read; a load takes the next answer, and a change event passed to refresh() may start another
 * read. An answer without a gate is there when the call returns, so states are checked at once,
 * while a ManualEvent holds an answer back until set() and lets a test choose the order of
 * arrival. Two rules recur: "not found" means deleted only after a change event, and an older read
 * never replaces newer data.
 */
#include "core/components/features/customers/customer_cubits.h"
#include "core/components/features/customers/customer_details_cubit.h"
#include "tests/core/components/features/customers/customer_test_data.h"

#include <QCoreApplication>

#include <stdexcept>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_customers;
using Kind = CustomerState::Kind;

// Chooses the stream from the id's runtime type: an animal id gives patientAnimal, a user id gives
// tenantUser, and anything else is rebuilt as a customer id on patientOwner. A new kind of id
// therefore needs its own branch, or it would pass as a customer. The date is fixed so that events
// do not depend on the clock.
ChangeEvent eventOf(const UniqueId& id, ChangeType type, ChangedBy by = ChangedBy::otherClient)
{
    // A cast on a pointer gives null for another type, so a mismatch falls through to the next
    // check instead of throwing.
    if (const auto* typed = dynamic_cast<const TypedAnimalId*>(&id)) {
        return ChangeEvent::of(*typed, type, QString(), by, DateTime::utc(2026, 1, 1), StreamType::patientAnimal);
    }
    if (const auto* user = dynamic_cast<const UserId*>(&id)) {
        return ChangeEvent::of(*user, type, QString(), by, DateTime::utc(2026, 1, 1), StreamType::tenantUser);
    }
    return ChangeEvent::of(PatientOwnerId(id.value()), type, QString(), by, DateTime::utc(2026, 1, 1),
                           StreamType::patientOwner);
}

// --- one customer entry ---------------------------------------------------------------------

TEST(CustomerCubitTest, FirstReadShowsTheCustomerOrTheFailureNeverDeleted)
{
    auto owners = std::make_shared<ScriptedOwners>();
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"))));
    owners->reads.add(QStringLiteral("o-2"), Result<PatientOwnerPtr>::failure(notFound()));

    CustomerCubit found(PatientOwnerId(QStringLiteral("o-1")), owners);
    // The returned task is not awaited. The coroutine starts at the call, and with no gate in its
    // way it has finished before the next line.
    found.loadCustomer();
    EXPECT_EQ(found.state(), CustomerState::loaded(owner(QStringLiteral("o-1"))));

    // Not found on the first read (and on a retry) is a failure, not a deletion.
    CustomerCubit missing(PatientOwnerId(QStringLiteral("o-2")), owners);
    missing.loadCustomer();
    EXPECT_EQ(missing.state().kind, Kind::error);
    // Loading again without a change event is a plain retry, so the meaning of "not found" stays
    // the same.
    missing.loadCustomer();
    EXPECT_EQ(missing.state().kind, Kind::error);
}

TEST(CustomerCubitTest, ChangeEventsRereadMarkDeletedOrAreIgnored)
{
    struct Case
    {
        ChangeType type;
        // The answer waiting for a second read. It is scripted even where no second read is
        // expected, so an unwanted one would succeed and show up in the count.
        Result<PatientOwnerPtr> reread;
        Kind expected;
        // Total reads including the first load: 2 means that the event caused another read, 1 that
        // it was handled without one.
        int reads;
    };
    // Differs from the first answer in the last name, which makes a successful re-read visible in
    // the state.
    const PatientOwnerPtr renamed = owner(QStringLiteral("o-1"), {}, QStringLiteral("Horak"));
    const QList<Case> cases = {
        {ChangeType::updated, Result<PatientOwnerPtr>::success(renamed), Kind::loaded, 2},
        {ChangeType::created, Result<PatientOwnerPtr>::success(renamed), Kind::loaded, 2},
        // Not found after a change event: the customer was deleted.
        {ChangeType::updated, Result<PatientOwnerPtr>::failure(notFound()), Kind::deleted, 2},
        {ChangeType::updated, Result<PatientOwnerPtr>::failure(serverDown()), Kind::error, 2},
        // A deletion needs no read.
        {ChangeType::deleted, Result<PatientOwnerPtr>::success(renamed), Kind::deleted, 1},
        {ChangeType::unknown, Result<PatientOwnerPtr>::success(renamed), Kind::loaded, 1},
        {ChangeType::streamConnected, Result<PatientOwnerPtr>::success(renamed), Kind::loaded, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.type).toStdString());
        auto owners = std::make_shared<ScriptedOwners>();
        owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"))));
        owners->reads.add(QStringLiteral("o-1"), c.reread);
        CustomerCubit cubit(PatientOwnerId(QStringLiteral("o-1")), owners);
        cubit.loadCustomer();
        // The first load has already succeeded here, so "not found" can now mean that a known
        // customer has gone.
        cubit.refresh(eventOf(PatientOwnerId(QStringLiteral("o-1")), c.type));
        EXPECT_EQ(cubit.state().kind, c.expected);
        EXPECT_EQ(owners->reads.calls().size(), c.reads);
        // Only a re-read that succeeded must show the renamed customer. Ignored events also end as
        // loaded, but with one read and no new data.
        if (c.expected == Kind::loaded && c.reads == 2) {
            EXPECT_EQ(cubit.state().patientOwner, renamed);
        }
    }
}

TEST(CustomerCubitTest, AnswerOfAnOlderReadNeverOverwritesANewerStateOrADeletion)
{
    auto owners = std::make_shared<ScriptedOwners>();
    testing::ManualEvent slow;
    testing::ManualEvent fast;
    // Answers are handed out in the order they were added, so the first load waits on slow and the
    // re-read on fast.
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"))), slow);
    owners->reads.add(QStringLiteral("o-1"),
                      Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"), {}, QStringLiteral("Horak"))),
                      fast);
    CustomerCubit cubit(PatientOwnerId(QStringLiteral("o-1")), owners);
    cubit.loadCustomer();
    cubit.refresh(eventOf(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated));
    // Releases the newer read first. The waiting coroutine resumes inside set(), so the new name
    // can be checked on the next line.
    fast.set();
    EXPECT_EQ(cubit.state().patientOwner->lastName(), QStringLiteral("Horak"));
    slow.set(); // the first read answers last
    EXPECT_EQ(cubit.state().patientOwner->lastName(), QStringLiteral("Horak"));

    // A deletion while a re-read runs stays a deletion.
    testing::ManualEvent pending;
    owners->reads.add(QStringLiteral("o-2"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-2"))), pending);
    CustomerCubit deleted(PatientOwnerId(QStringLiteral("o-2")), owners);
    deleted.loadCustomer();
    deleted.refresh(eventOf(PatientOwnerId(QStringLiteral("o-2")), ChangeType::deleted));
    // The held read now answers with an existing customer. Were that answer accepted, the deleted
    // entry would come back.
    pending.set();
    EXPECT_EQ(deleted.state().kind, Kind::deleted);
}

TEST(CustomerCubitTest, ClosedWhileReadingStaysQuiet)
{
    auto owners = std::make_shared<ScriptedOwners>();
    testing::ManualEvent gate;
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"))), gate);
    auto cubit = std::make_unique<CustomerCubit>(PatientOwnerId(QStringLiteral("o-1")), owners);
    // The task is kept, unlike in the other tests, because its end has to be observed after the
    // cubit is gone.
    QCoro::Task<> load = cubit->loadCustomer();
    cubit->close();
    cubit.reset();
    // Closing and destroying the cubit does not finish the read; its coroutine still waits at the
    // gate.
    ASSERT_FALSE(load.isReady());
    gate.set(); // must not touch the destroyed holder
    EXPECT_TRUE(load.isReady()) << "the read must end once its answer is in, not stay suspended";
    // No coroutine may be left at the gate, and the single recorded read shows that the late
    // answer did not start another.
    EXPECT_EQ(gate.waiting(), 0);
    EXPECT_EQ(owners->reads.calls().size(), 1);
}

TEST(AnimalCubitTest, ReadsTheAnimalAndKeepsFailuresApart)
{
    auto patients = std::make_shared<ScriptedPatients>();
    // Two answers for the same id: the first load fails and the second succeeds. The final
    // comparison covers the whole state, so no trace of the failure may remain.
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::failure(serverDown()));
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::success(animal(QStringLiteral("a-1"))));
    AnimalCubit cubit(animalId(QStringLiteral("a-1")), patients);
    cubit.loadAnimal();
    EXPECT_EQ(cubit.state().kind, AnimalState::Kind::error);
    cubit.loadAnimal();
    EXPECT_EQ(cubit.state(), AnimalState::loaded(animal(QStringLiteral("a-1"))));
}

TEST(AnimalCubitTest, NotFoundIsADeletionOnlyForAReadAfterAChangeEvent)
{
    struct Case
    {
        const char* name;
        // Empty for a plain load, otherwise who made the change that caused the read. The first
        // two rows get the same "not found" and differ only here: error without a value, deleted
        // with one.
        std::optional<ChangedBy> changedBy;
        Result<PatientPtr> answer;
        AnimalState::Kind expected;
    };
    const QList<Case> cases = {
        {"first read", std::nullopt, Result<PatientPtr>::failure(notFound()), AnimalState::Kind::error},
        {"after a change here", ChangedBy::thisClient, Result<PatientPtr>::failure(notFound()),
         AnimalState::Kind::deleted},
        {"after a change elsewhere", ChangedBy::otherClient, Result<PatientPtr>::failure(notFound()),
         AnimalState::Kind::deleted},
        {"other failure after a change", ChangedBy::otherClient, Result<PatientPtr>::failure(serverDown()),
         AnimalState::Kind::error},
        {"found after a change", ChangedBy::otherClient, Result<PatientPtr>::success(animal(QStringLiteral("a-1"))),
         AnimalState::Kind::loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto patients = std::make_shared<ScriptedPatients>();
        patients->reads.add(QStringLiteral("a-1"), c.answer);
        AnimalCubit cubit(animalId(QStringLiteral("a-1")), patients);
        cubit.loadAnimal(c.changedBy);
        EXPECT_EQ(cubit.state().kind, c.expected);
        // The failure is set exactly when the state is an error, so a deletion carries none even
        // though it began as a failed read.
        EXPECT_EQ(cubit.state().failure != nullptr, c.expected == AnimalState::Kind::error);
    }
}

TEST(AnimalCubitTest, AReadNobodyAwaitsThatThrowsShowsTheFailure)
{
    // Nothing is scripted, because the exception comes from the task passed to start() and no read
    // is made.
    AnimalCubit cubit(animalId(QStringLiteral("a-1")), std::make_shared<ScriptedPatients>());
    cubit.start([]() -> QCoro::Task<> {
        throw std::runtime_error("broken mapper");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the lambda's call directly, before start() had a task to watch.
        co_return;
    }());
    EXPECT_EQ(cubit.state().kind, AnimalState::Kind::error);
    ASSERT_TRUE(cubit.state().failure);
}

// --- the details page -----------------------------------------------------------------------

class CustomerDetailsCubitTest : public ::testing::Test
{
protected:
    std::shared_ptr<ScriptedOwners> owners = std::make_shared<ScriptedOwners>();
    std::shared_ptr<ScriptedPatients> patients = std::make_shared<ScriptedPatients>();
    // The customer lists its animals in this order, and the page has to show them in the same
    // order.
    const QList<TypedAnimalId> ids{animalId(QStringLiteral("a-1")), animalId(QStringLiteral("a-2"))};

    void SetUp() override
    {
        // The customer's first read succeeds in every test of this fixture. Answers that a test
        // adds for "o-1" queue behind it and serve later reads.
        owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"), ids)));
    }
};

TEST_F(CustomerDetailsCubitTest, ReadsAllAnimalsAtOnceAndKeepsTheCustomersOrder)
{
    testing::ManualEvent first;
    testing::ManualEvent second;
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::success(animal(QStringLiteral("a-1"), "Bello")),
                        first);
    patients->reads.add(QStringLiteral("a-2"), Result<PatientPtr>::success(animal(QStringLiteral("a-2"), "Mia")),
                        second);
    CustomerDetailsCubit cubit(PatientOwnerId(QStringLiteral("o-1")), owners, patients);
    // Before anything is loaded the page counts as loading, and the customer's own id is the
    // active one.
    EXPECT_EQ(cubit.state().activeId, QStringLiteral("o-1"));
    EXPECT_TRUE(cubit.state().isLoading);
    cubit.loadCustomerDetails(QStringLiteral("a-2"));
    // Both reads run before either answers.
    EXPECT_EQ(patients->reads.calls(), (QStringList{"a-1", "a-2"}));
    // The second animal answers first. Nothing is shown yet, because the list is published only
    // when both reads have answered.
    second.set();
    EXPECT_FALSE(cubit.state().patients.has_value());
    first.set();
    const CustomerDetailsState& state = cubit.state();
    ASSERT_TRUE(state.patients.has_value());
    ASSERT_EQ(state.patients->size(), 2);
    // Bello comes first although Mia's answer arrived earlier: the order follows the customer's
    // ids, not the arrival.
    EXPECT_EQ(state.patients->at(0)->name(), QStringLiteral("Bello"));
    EXPECT_EQ(state.patients->at(1)->name(), QStringLiteral("Mia"));
    EXPECT_FALSE(state.isLoading);
    EXPECT_EQ(state.activeId, QStringLiteral("a-2"));
    EXPECT_EQ(state.activePatient()->name(), QStringLiteral("Mia"));
    EXPECT_EQ(state.headerPatient()->name(), QStringLiteral("Mia"));

    // Choosing changes only the active identifier; an unknown value shows the first animal.
    cubit.changeActiveId(QStringLiteral("elsewhere"));
    // "elsewhere" matches neither a-1 nor a-2, so the customer counts as active while the header
    // falls back to the first animal.
    EXPECT_TRUE(cubit.state().isCustomerActive());
    EXPECT_EQ(cubit.state().headerPatient()->name(), QStringLiteral("Bello"));
    // Still the one read from the load: changing the active id works on data already held.
    EXPECT_EQ(owners->reads.calls().size(), 1);
}

TEST_F(CustomerDetailsCubitTest, AFailingAnimalFailsTheLoadAndKeepsEarlierData)
{
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::success(animal(QStringLiteral("a-1"))));
    // The answers for a-2 are first the animal and then a failure, so the load succeeds and the
    // refresh after it fails.
    patients->reads.add(QStringLiteral("a-2"), Result<PatientPtr>::success(animal(QStringLiteral("a-2"))));
    patients->reads.add(QStringLiteral("a-2"), Result<PatientPtr>::failure(serverDown()));
    CustomerDetailsCubit cubit(PatientOwnerId(QStringLiteral("o-1")), owners, patients);
    cubit.loadCustomerDetails();
    ASSERT_TRUE(cubit.state().patients.has_value());

    cubit.refresh(eventOf(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated));
    const CustomerDetailsState& state = cubit.state();
    EXPECT_TRUE(sameFailure(state.failure, serverDown()));
    // After this failed refresh isLoading stays true beside the failure, so the flag alone does
    // not tell that a read is still running.
    EXPECT_TRUE(state.isLoading);
    ASSERT_TRUE(state.patients.has_value());
    // Both animals from the first load are kept; the failed refresh adds its failure without
    // clearing them.
    EXPECT_EQ(state.patients->size(), 2);
    EXPECT_FALSE(state.deletedBy);
}

TEST_F(CustomerDetailsCubitTest, NotFoundAfterAChangeRecordsTheDeletionWithoutAFailure)
{
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::success(animal(QStringLiteral("a-1"))));
    patients->reads.add(QStringLiteral("a-2"), Result<PatientPtr>::success(animal(QStringLiteral("a-2"))));
    // Queued behind the customer from SetUp, so the load finds the customer and the refresh does
    // not.
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::failure(notFound()));
    CustomerDetailsCubit cubit(PatientOwnerId(QStringLiteral("o-1")), owners, patients);
    cubit.loadCustomerDetails();
    cubit.refresh(eventOf(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated, ChangedBy::thisClient));
    // The event's origin is passed on into deletedBy. thisClient is given explicitly because
    // eventOf would otherwise use otherClient.
    EXPECT_EQ(cubit.state().deletedBy, ChangedBy::thisClient);
    EXPECT_FALSE(cubit.state().failure);
    // The customer loaded earlier stays in the state after the deletion is recorded.
    EXPECT_TRUE(cubit.state().patientOwner);

    // Without a change event "not found" is an ordinary failure.
    CustomerDetailsCubit first(PatientOwnerId(QStringLiteral("o-1")), owners, patients);
    // A new cubit has no earlier data, so its failed first load leaves the customer unset, in
    // contrast to the cubit above.
    first.loadCustomerDetails();
    EXPECT_TRUE(first.state().failure);
    EXPECT_FALSE(first.state().deletedBy);
    EXPECT_FALSE(first.state().patientOwner);

    // A deletion event only records who deleted.
    first.refresh(eventOf(PatientOwnerId(QStringLiteral("o-1")), ChangeType::deleted));
    // otherClient is the default of eventOf. It is recorded even though this cubit never managed
    // to load the customer.
    EXPECT_EQ(first.state().deletedBy, ChangedBy::otherClient);
}

TEST_F(CustomerDetailsCubitTest, AnAnimalNotFoundAfterAChangeFailsTheLoadButDeletesNoCustomer)
{
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::success(animal(QStringLiteral("a-1"))));
    patients->reads.add(QStringLiteral("a-2"), Result<PatientPtr>::success(animal(QStringLiteral("a-2"))));
    owners->reads.add(QStringLiteral("o-1"), Result<PatientOwnerPtr>::success(owner(QStringLiteral("o-1"), ids)));
    // The customer is found again on the refresh and only a-1 is missing. This separates a lost
    // animal from a lost customer, although both reads give the same kind of failure.
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::failure(notFound()));
    CustomerDetailsCubit cubit(PatientOwnerId(QStringLiteral("o-1")), owners, patients);
    cubit.loadCustomerDetails();
    cubit.refresh(eventOf(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated));
    EXPECT_FALSE(cubit.state().deletedBy);
    ASSERT_TRUE(cubit.state().failure);
    // The cast succeeds only for the "not found" type, which shows that the animal's failure
    // reached the state as it was.
    EXPECT_TRUE(std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(cubit.state().failure));
}

TEST_F(CustomerDetailsCubitTest, ANewerLoadWinsOverAnOlderOneThatAnswersLater)
{
    testing::ManualEvent slow;
    // Only the first read of a-1 is held. The first load stops there while the refresh takes the
    // next answer, "New", and finishes.
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::success(animal(QStringLiteral("a-1"), "Old")), slow);
    patients->reads.add(QStringLiteral("a-1"), Result<PatientPtr>::success(animal(QStringLiteral("a-1"), "New")));
    patients->reads.add(QStringLiteral("a-2"), Result<PatientPtr>::success(animal(QStringLiteral("a-2"))));
    CustomerDetailsCubit cubit(PatientOwnerId(QStringLiteral("o-1")), owners, patients);
    cubit.loadCustomerDetails();
    cubit.refresh(eventOf(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated));
    ASSERT_TRUE(cubit.state().patients.has_value());
    EXPECT_EQ(cubit.state().patients->at(0)->name(), QStringLiteral("New"));
    // Lets the first load finish last with "Old". Its result must be dropped, and it must not set
    // isLoading again either.
    slow.set();
    EXPECT_EQ(cubit.state().patients->at(0)->name(), QStringLiteral("New"));
    EXPECT_FALSE(cubit.state().isLoading);
}

TEST(CustomerDetailsEventsTest, WhichEventsConcernThePage)
{
    CustomerDetailsState state;
    // The state lists just a-1. The check for animal events depends on this list, so a-7 counts as
    // foreign.
    state.patients = QList<PatientPtr>{animal(QStringLiteral("a-1"))};
    const PatientOwnerId shown(QStringLiteral("o-1"));
    struct Case
    {
        ChangeEvent event;
        bool concerns;
    };
    // User events concern the page whatever their id. Customer events count only for the shown
    // "o-1", and animal events only as updates of a listed animal: a-1 updated is true, a-1
    // deleted and a-7 updated are false.
    const QList<Case> cases = {
        {eventOf(UserId(QStringLiteral("u-9")), ChangeType::updated), true},
        {eventOf(UserId(QStringLiteral("u-9")), ChangeType::deleted), true},
        {eventOf(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated), true},
        {eventOf(PatientOwnerId(QStringLiteral("o-1")), ChangeType::deleted, ChangedBy::thisClient), true},
        {eventOf(PatientOwnerId(QStringLiteral("o-2")), ChangeType::updated), false},
        {eventOf(animalId(QStringLiteral("a-1")), ChangeType::updated), true},
        // Created or deleted animals reach the page through the customer's own event.
        {eventOf(animalId(QStringLiteral("a-1")), ChangeType::created), false},
        {eventOf(animalId(QStringLiteral("a-1")), ChangeType::deleted), false},
        {eventOf(animalId(QStringLiteral("a-7")), ChangeType::updated), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.toString().toStdString());
        // The decision needs only the event, the shown id and the state, so the table runs without
        // a cubit or a repository.
        EXPECT_EQ(concernsCustomerDetails(c.event, shown, state), c.concerns);
    }
}

} // namespace
} // namespace movra
