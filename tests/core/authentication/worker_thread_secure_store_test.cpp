/*
 * Checks that a secure store moved onto a worker thread does its work there while callers wait for
 * the answers on their own thread. A call goes from the worker-thread store to a wrapper that
 * notes the operation and its thread, and from there to the in-memory store that holds the
 * entries. The notes are written on the worker and read by the test, so a mutex guards them. The
 * test touches the in-memory store directly only while no operation is under way. The
 * worker-thread store has to be destroyed before its thread is stopped.
 */
#include "core/authentication/previous_accounts/in_memory_secure_store.h"
#include "core/authentication/previous_accounts/worker_thread_secure_store.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>

namespace movra {
namespace {

// The in-memory store, noting the thread each operation runs on and pausing on that thread's
// event loop before it answers, as the platform's store does over IPC.
class ThreadNotingStore final : public SecureStore
{
public:
    explicit ThreadNotingStore(std::shared_ptr<InMemorySecureStore> inner) : m_inner(std::move(inner)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Noted before the pause, so the lists hold the order in which operations begin and the
        // thread they begin on.
        note(QStringLiteral("read ") + key);
        // The timer needs a running event loop on the current thread to resume the coroutine; on a
        // thread without one the operation would never answer.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return co_await m_inner->read(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        note(QStringLiteral("write ") + key);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await m_inner->write(key, value);
    }
    QCoro::Task<> remove(QString key) override
    {
        note(QStringLiteral("remove ") + key);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await m_inner->remove(key);
    }

    QStringList operations() const
    {
        // The copy is made under the lock, so the caller can walk through it without holding the
        // mutex.
        const std::lock_guard lock(m_mutex);
        return m_operations;
    }
    QList<QThread*> threads() const
    {
        const std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    void note(const QString& operation)
    {
        // One lock covers both lists, so entries at the same index describe the same operation.
        const std::lock_guard lock(m_mutex);
        m_operations << operation;
        m_threads << QThread::currentThread();
    }

    std::shared_ptr<InMemorySecureStore> m_inner;
    mutable std::mutex m_mutex;
    QStringList m_operations;
    QList<QThread*> m_threads;
};

struct Fixture
{
    // The members are already built when this body runs, so the store is given a thread that has
    // not started yet. QThread's default run() then provides the event loop the pauses need.
    Fixture() { thread.start(); }
    ~Fixture()
    {
        // The store goes first: it hands its context to the thread's last turn.
        store.reset();
        // quit() asks the event loop to end and wait() blocks until the thread has finished;
        // destroying a QThread that still runs aborts the process.
        thread.quit();
        thread.wait();
    }
    // Declared first because the initialisers below build on one another: the wrapper needs the
    // memory store, and the worker-thread store needs the wrapper and this thread's address.
    QThread thread;
    std::shared_ptr<InMemorySecureStore> memory = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<ThreadNotingStore> noting = std::make_shared<ThreadNotingStore>(memory);
    std::unique_ptr<WorkerThreadSecureStore> store = std::make_unique<WorkerThreadSecureStore>(noting, &thread);
};

// Every operation runs on the store's thread, in the order asked, and the caller goes on on its
// own thread with the answer.
TEST(WorkerThreadSecureStore, RunsEachOperationOnItsThreadAndAnswersOnTheCallers)
{
    Fixture fixture;
    fixture.memory->setEntry(QStringLiteral("user"), QStringLiteral("[1]"));
    QThread* const caller = QThread::currentThread();
    QList<QThread*> resumedOn;

    // The coroutine reaches its captures through the lambda object, so the lambda is named and
    // outlives the wait; a temporary would leave the references dangling after the first
    // suspension.
    const auto work = [&]() -> QCoro::Task<QList<std::optional<QString>>> {
        QList<std::optional<QString>> seen;
        seen << co_await fixture.store->read(QStringLiteral("user"));
        resumedOn << QThread::currentThread();
        co_await fixture.store->write(QStringLiteral("user"), QStringLiteral("[2]"));
        resumedOn << QThread::currentThread();
        seen << co_await fixture.store->read(QStringLiteral("user"));
        co_await fixture.store->remove(QStringLiteral("user"));
        seen << co_await fixture.store->read(QStringLiteral("user"));
        resumedOn << QThread::currentThread();
        co_return seen;
    };
    // waitFor() runs an event loop on the calling thread, which lets the answers from the worker
    // resume the coroutine here.
    const QList<std::optional<QString>> seen = QCoro::waitFor(work());

    // The entry starts as "[1]", reads "[2]" after the write and has no value after the removal: a
    // missing key is an empty answer, not a failure.
    EXPECT_EQ(seen, (QList<std::optional<QString>>{QStringLiteral("[1]"), QStringLiteral("[2]"), std::nullopt}));
    EXPECT_EQ(fixture.noting->operations(),
              (QStringList{QStringLiteral("read user"), QStringLiteral("write user"), QStringLiteral("read user"),
                           QStringLiteral("remove user"), QStringLiteral("read user")}));
    for (QThread* thread : fixture.noting->threads()) {
        EXPECT_EQ(thread, &fixture.thread);
    }
    EXPECT_EQ(resumedOn, (QList<QThread*>{caller, caller, caller}));
    EXPECT_FALSE(fixture.memory->entry(QStringLiteral("user")).has_value());
}

// A failure of the platform's store reaches the caller as that failure, whatever the operation,
// and the store goes on answering afterwards.
TEST(WorkerThreadSecureStore, AFailureOnItsThreadReachesTheCallerUnchanged)
{
    struct Case
    {
        const char* name;
        std::function<void(InMemorySecureStore&)> breakStore;
        std::function<QCoro::Task<>(SecureStore&)> operation;
        const char* message;
    };
    // The read is wrapped in a coroutine that drops its value, because this column holds tasks
    // without a result; write and remove already return such a task.
    const QList<Case> cases{
        {"a read of a locked store", [](InMemorySecureStore& s) { s.setFailing(true); },
         [](SecureStore& s) -> QCoro::Task<> { co_await s.read(QStringLiteral("user")); }, "secure store is locked"},
        {"a refused write", [](InMemorySecureStore& s) { s.setFailWrites(true); },
         [](SecureStore& s) { return s.write(QStringLiteral("user"), QStringLiteral("[]")); }, "write refused"},
        {"a removal from a locked store", [](InMemorySecureStore& s) { s.setFailing(true); },
         [](SecureStore& s) { return s.remove(QStringLiteral("user")); }, "secure store is locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        fixture.memory->setEntry(QStringLiteral("user"), QStringLiteral("[1]"));
        c.breakStore(*fixture.memory);
        // Turns the outcome into text: the exception's message, or an empty string when nothing
        // was thrown, which matches none of the expected messages.
        const auto attempt = [&]() -> QCoro::Task<QString> {
            try {
                co_await c.operation(*fixture.store);
            } catch (const SecureStoreException& failure) {
                co_return QString::fromStdString(failure.what());
            }
            co_return QString();
        };
        EXPECT_EQ(QCoro::waitFor(attempt()), QLatin1String(c.message));

        // Both flags are cleared whichever one the case set. Reading "[1]" afterwards also shows
        // that the refused write of "[]" and the failed removal left the entry alone.
        fixture.memory->setFailing(false);
        fixture.memory->setFailWrites(false);
        EXPECT_EQ(QCoro::waitFor(fixture.store->read(QStringLiteral("user"))), QStringLiteral("[1]"));
    }
}

} // namespace
} // namespace movra
