/*
 * Checks the list of earlier accounts on its whole way, from the JSON text under the key "user" to
 * the states of PreviousUsersCubit. The fixture stacks a repository on a data source on an
 * in-memory store; tests write through the top and inspect or disturb the store at the bottom, by
 * setting an entry, refusing writes or making it fail. Coroutines are run to their end with
 * QCoro::waitFor, so steps happen in the order written. The last test adds a delayed store and a
 * prefetching one, where the moment at which a read starts and ends matters.
 */
#include "core/authentication/failures/authentication_failures.h"
#include "core/authentication/previous_accounts/in_memory_secure_store.h"
#include "core/authentication/previous_accounts/local_user_repository_secure_storage.h"
#include "core/authentication/previous_accounts/prefetching_secure_store.h"
#include "core/authentication/previous_accounts/previous_users_cubit.h"
#include "core/authentication/previous_accounts/user_data_source_secure_storage.h"
#include "tests/core/authentication/fake_clock.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace movra {
namespace {

SignedInUser person(int n)
{
    return SignedInUser{UserId(QStringLiteral("id-%1").arg(n)), QStringLiteral("user%1@example.test").arg(n),
                        QStringLiteral("First%1").arg(n), QStringLiteral("Last%1").arg(n)};
}

// Keeps the order of the list, so one comparison covers order, length and duplicates.
QStringList idsOf(const QList<User>& users)
{
    QStringList ids;
    for (const User& user : users) {
        ids.append(user.id.value());
    }
    return ids;
}

class PreviousAccountsTest : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared, and each one is built from the one
    // before it, so this order has to stay. GoogleTest makes a new fixture for each test, which
    // therefore starts with an empty store.
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<UserDataSourceSecureStorage> dataSource = std::make_shared<UserDataSourceSecureStorage>(store);
    std::shared_ptr<LocalUserRepositorySecureStorage> repository =
        std::make_shared<LocalUserRepositorySecureStorage>(dataSource);

    QList<User> readAll()
    {
        const Result<QList<User>> result = QCoro::waitFor(repository->readAll());
        EXPECT_TRUE(result.isSuccess());
        // A failed read gives an empty list so that the caller can go on; the expectation above
        // has already marked the test as failed, so it can't pass for "no accounts".
        return result.isSuccess() ? result.data() : QList<User>{};
    }
    void add(int n) { EXPECT_TRUE(QCoro::waitFor(repository->create(person(n))).isSuccess()); }
};

TEST_F(PreviousAccountsTest, FirstSignInStoresOneElementArrayInExactFormat)
{
    EXPECT_TRUE(readAll().isEmpty()); // a missing entry reads as no accounts
    const SignedInUser user{UserId(QStringLiteral("u-1")), QStringLiteral("a\"b@example.test"), QStringLiteral("Zoë"),
                            QStringLiteral("O'Neil")};
    const Result<UserId> created = QCoro::waitFor(repository->create(user));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_EQ(created.data(), UserId(QStringLiteral("u-1")));
    // In the raw literal \" is the two-character JSON escape of the quote in the address. The ë
    // and the apostrophe are stored as they are, and the order of the members is part of the
    // expected text.
    EXPECT_EQ(store->entry(QStringLiteral("user")),
              QStringLiteral(R"([{"id":"u-1","email":"a\"b@example.test","firstName":"Zoë","lastName":"O'Neil"}])"));
    const QList<User> users = readAll();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users.first(), User::fromSignedInUser(user));
}

TEST_F(PreviousAccountsTest, NewestFirstNoDuplicatesAtMostFive)
{
    for (int n = 1; n <= 3; ++n) {
        add(n);
    }
    EXPECT_EQ(idsOf(readAll()), (QStringList{"id-3", "id-2", "id-1"}));
    add(1); // the third moves to the front, the others keep their order
    EXPECT_EQ(idsOf(readAll()), (QStringList{"id-1", "id-3", "id-2"}));
    for (int n = 4; n <= 6; ++n) {
        add(n);
    }
    // Starting from 1, 3, 2, adding 4 and 5 gives 5, 4, 1, 3, 2, which is full; adding 6 pushes
    // out 2.
    EXPECT_EQ(idsOf(readAll()), (QStringList{"id-6", "id-5", "id-4", "id-1", "id-3"}));
    // Account 2 was dropped by the step before, so it comes in as a new one and 3, now last, has
    // to go.
    add(2); // the oldest is pushed out
    EXPECT_EQ(idsOf(readAll()), (QStringList{"id-2", "id-6", "id-5", "id-4", "id-1"}));
}

TEST_F(PreviousAccountsTest, UnreadableEntriesFailWithStorageFailure)
{
    // One case for each level of the format: no JSON at all, an object in place of the array, an
    // element that is no object, a missing lastName, and an id that is a number instead of a
    // string.
    const struct
    {
        const char* stored;
    } cases[] = {
        {"not json"},
        {R"({"id":"x"})"},
        {R"([1])"},
        {R"([{"id":"x","email":"e","firstName":"f"}])"},
        {R"([{"id":7,"email":"e","firstName":"f","lastName":"l"}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store->setEntry(QStringLiteral("user"), QString::fromUtf8(c.stored));
        const Result<QList<User>> result = QCoro::waitFor(repository->readAll());
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.failure()->code(), 1500);
        EXPECT_TRUE(result.failure()->message().startsWith(QStringLiteral("Secure storage failure: ")));
        // A sign-in must not overwrite what it could not read.
        EXPECT_TRUE(QCoro::waitFor(repository->create(person(1))).isFailure());
        // The text is compared as a whole, so even a rewrite with the same meaning would be
        // noticed.
        EXPECT_EQ(store->entry(QStringLiteral("user")), QString::fromUtf8(c.stored));
    }
    // Extra members are ignored; "[]" is no accounts.
    store->setEntry(QStringLiteral("user"),
                    QStringLiteral(R"([{"id":"a","email":"e","firstName":"f","lastName":"l","x":1}])"));
    // Goes through readAll() of the fixture, which also expects success: the unknown member "x"
    // must not turn the entry into a failure.
    EXPECT_EQ(readAll().size(), 1);
    store->setEntry(QStringLiteral("user"), QStringLiteral("[]"));
    EXPECT_TRUE(readAll().isEmpty());
}

TEST_F(PreviousAccountsTest, StoreErrorsBecomeStorageFailuresAndKeepTheList)
{
    // Puts one account in place first, so there is something that the refused write could lose.
    add(1);
    store->setFailWrites(true);
    const Result<UserId> failed = QCoro::waitFor(repository->create(person(2)));
    ASSERT_TRUE(failed.isFailure());
    // The part after the prefix is the store's own error text, carried up through the data source
    // and the repository.
    EXPECT_EQ(failed.failure()->message(), QStringLiteral("Secure storage failure: write refused"));
    store->setFailWrites(false);
    EXPECT_EQ(idsOf(readAll()), QStringList{"id-1"}) << "a failed write must not lose the stored accounts";

    // Unlike setFailWrites(), this makes reads fail too.
    store->setFailing(true);
    const Result<QList<User>> locked = QCoro::waitFor(repository->readAll());
    ASSERT_TRUE(locked.isFailure());
    EXPECT_EQ(locked.failure()->message(), QStringLiteral("Secure storage failure: secure store is locked"));
    // The error box tells the user that the data could not be loaded because of their own system.
    EXPECT_EQ(locked.failure()->titleCode(), QStringLiteral("error_loading_reference_data_title"));
    EXPECT_EQ(locked.failure()->errorCode(), QStringLiteral("error_StandardDatabaseService"));
}

TEST_F(PreviousAccountsTest, CubitLoadsAtOnceAndReloadsAfterAdding)
{
    std::vector<PreviousUsersState> seen;
    // The constructor starts the first load itself; nothing else here asks for one before the
    // state is checked.
    auto cubit = std::make_unique<PreviousUsersCubit>(repository);
    // The in-memory store answers at once, so the first load has already finished.
    EXPECT_TRUE(std::holds_alternative<PreviousUsersEmptyState>(cubit->state()));
    // Subscribed after the first load, so the states collected begin with those caused by
    // addUser().
    cubit->subscribe(nullptr, [&](const auto&, const PreviousUsersState& current) { seen.push_back(current); });

    QCoro::waitFor(cubit->addUser(person(1)));
    ASSERT_TRUE(std::holds_alternative<PreviousUsersLoadedState>(cubit->state()));
    EXPECT_EQ(idsOf(std::get<PreviousUsersLoadedState>(cubit->state()).users), QStringList{"id-1"});
    // Adding has to pass through at least Loading and Loaded. The assertion also guards
    // seen.front() below, which must not be called on an empty vector.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<PreviousUsersLoadingState>(seen.front()));

    store->setFailing(true);
    QCoro::waitFor(cubit->loadAllUsers());
    ASSERT_TRUE(std::holds_alternative<PreviousUsersFailureState>(cubit->state()));
    EXPECT_EQ(std::get<PreviousUsersFailureState>(cubit->state()).failure->code(), StorageFailure::kCode);

    cubit->close();
    // With the store working again, a load that still emitted would replace the failure by the
    // list with id-1. That the failure stays is what shows the effect of close().
    store->setFailing(false);
    QCoro::waitFor(cubit->loadAllUsers()); // nothing is emitted after close
    EXPECT_TRUE(std::holds_alternative<PreviousUsersFailureState>(cubit->state()));
}

// The platform's store answers over IPC, a turn of the event loop or more later.
class SlowSecureStore final : public SecureStore
{
public:
    explicit SlowSecureStore(std::shared_ptr<InMemorySecureStore> inner) : m_inner(std::move(inner)) {}
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Counted before the first suspension. A QCoro task runs at once up to that point, so the
        // count has gone up by the time the caller gets the task back.
        ++started;
        // Gives control back to the caller. The inner store is read only after the pause, so the
        // answer is its content at that later moment.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        auto value = co_await m_inner->read(std::move(key));
        // Reached only when the inner read has given a value; a read that throws leaves this count
        // behind the other.
        ++finished;
        co_return value;
    }
    // Handed straight to the inner store with no pause, so only reads are slow.
    QCoro::Task<> write(QString key, QString value) override { return m_inner->write(key, value); }
    QCoro::Task<> remove(QString key) override { return m_inner->remove(key); }

    int started = 0;
    int finished = 0;

private:
    std::shared_ptr<InMemorySecureStore> m_inner;
};

// Read ahead while the loading page runs, the saved accounts are there when the sign-in page's
// holder is made: its first state is the list, not a wait. The prefetched answer is taken once;
// a write drops it, and a failure read ahead arrives as the failure.
TEST_F(PreviousAccountsTest, AccountsReadAheadAreShownWithoutWaiting)
{
    // Uses the fixture's own repository, which writes to the inner store directly and leaves both
    // counters at 0.
    add(1);
    auto slow = std::make_shared<SlowSecureStore>(store);
    auto prefetching = std::make_shared<PrefetchingSecureStore>(slow);
    prefetching->prefetch(QStringLiteral("user"));
    EXPECT_EQ(slow->started, 1);
    // Runs the event loop until the delayed read is through; WaitForMoreEvents sleeps until the
    // timer fires instead of spinning.
    while (slow->finished < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    auto cubit = std::make_unique<PreviousUsersCubit>(
        std::make_shared<LocalUserRepositorySecureStorage>(std::make_shared<UserDataSourceSecureStorage>(prefetching)));
    // Nothing is awaited between making the cubit and this check, so the list must have arrived
    // inside the constructor. Going to the slow store would have left the state at loading.
    ASSERT_TRUE(std::holds_alternative<PreviousUsersLoadedState>(cubit->state()));
    EXPECT_EQ(idsOf(std::get<PreviousUsersLoadedState>(cubit->state()).users), QStringList{"id-1"});
    // Still one read: the cubit was served from the answer read ahead.
    EXPECT_EQ(slow->started, 1);

    // Later reads go to the store again.
    add(2);
    // add(2) went to the inner store, past the prefetching one. The answer read ahead has been
    // used up, so this read has to go down again and return the new list, which brings the count
    // to 2.
    EXPECT_EQ(QCoro::waitFor(prefetching->read(QStringLiteral("user"))), store->entry(QStringLiteral("user")));
    EXPECT_EQ(slow->started, 2);
    cubit->close();

    prefetching->prefetch(QStringLiteral("user"));
    // The event loop has not run since the prefetch began, so the write comes while that read is
    // still on its way. The read that follows must give the text written here.
    QCoro::waitFor(prefetching->write(QStringLiteral("user"), QStringLiteral("[]")));
    EXPECT_EQ(QCoro::waitFor(prefetching->read(QStringLiteral("user"))), QStringLiteral("[]"));

    // Built on the in-memory store, which answers at once, so the failure occurs within prefetch()
    // itself.
    PrefetchingSecureStore direct(store);
    store->setFailing(true);
    direct.prefetch(QStringLiteral("user"));
    // The store works again before anyone reads, so an exception seen later can come only from the
    // answer read ahead.
    store->setFailing(false);
    // Captures nothing and takes the store as a parameter, which hides the fixture's member of the
    // same name. The reference has to stay valid until the task ends, and waitFor() below sees to
    // that. Catching inside the coroutine turns the exception into a plain bool.
    const auto throws = [](PrefetchingSecureStore& store) -> QCoro::Task<bool> {
        try {
            co_await store.read(QStringLiteral("user"));
        } catch (const SecureStoreException&) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(QCoro::waitFor(throws(direct)));
    // The failure is handed out once, like a value. This second read reaches the store and finds
    // the "[]" written above.
    EXPECT_EQ(QCoro::waitFor(direct.read(QStringLiteral("user"))), QStringLiteral("[]"));
}

} // namespace
} // namespace movra
