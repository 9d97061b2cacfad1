#include "core/authentication/previous_accounts/worker_thread_secure_store.h"

#include "tulm_api/grpc/call_owner.h"

#include <QCoroFuture>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QThread>

#include <exception>
#include <type_traits>
#include <utility>

namespace movra {

namespace {

// What an operation ended with, written on the store's thread before its future finishes.
template<class T>
struct Outcome
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    QPromise<void> done;
};

template<class T, class Operation>
QCoro::Task<> settle(std::shared_ptr<SecureStore> store, Operation operation, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await operation(*store);
            outcome->value = true;
        } else {
            outcome->value = co_await operation(*store);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done.finish();
}

QCoro::Task<> finished(QFuture<void> future)
{
    co_await future;
}

// Starts `operation` on the store's thread. A plain function, not a coroutine: the operation and
// what it holds are never temporaries of an await.
template<class T, class Operation>
std::shared_ptr<Outcome<T>> startOnStoreThread(QObject* context, std::shared_ptr<SecureStore> store,
                                               Operation operation)
{
    auto outcome = std::make_shared<Outcome<T>>();
    outcome->done.start();
    const bool queued = QMetaObject::invokeMethod(
        context,
        [store = std::move(store), operation = std::move(operation), outcome]() mutable {
            settle<T>(std::move(store), std::move(operation), outcome);
        },
        Qt::QueuedConnection);
    if (!queued) {
        outcome->error = std::make_exception_ptr(SecureStoreException(QStringLiteral("the secure store is closed")));
        outcome->done.finish();
    }
    return outcome;
}

// What the finished operation gave, or the failure it threw.
template<class T>
T takeOutcome(Outcome<T>& outcome)
{
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    if (!outcome.value) {
        throw SecureStoreException(QStringLiteral("the secure store closed before it answered"));
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome.value);
    }
}

} // namespace

WorkerThreadSecureStore::WorkerThreadSecureStore(std::shared_ptr<SecureStore> store, QThread* thread)
    : m_store(std::move(store))
    , m_context(new QObject)
{
    m_context->moveToThread(thread);
}

WorkerThreadSecureStore::~WorkerThreadSecureStore()
{
    // Deleted on its thread, after the operations queued before it.
    m_context->deleteLater();
}

QCoro::Task<std::optional<QString>> WorkerThreadSecureStore::read(QString key)
{
    auto operation = [key](SecureStore& store) { return store.read(key); };
    const auto outcome = startOnStoreThread<std::optional<QString>>(m_context, m_store, std::move(operation));
    // Not a backend call: the chain goes on under the owner it had.
    const QFuture<void> answered = outcome->done.future();
    co_await keepingOwner(finished(answered));
    co_return takeOutcome(*outcome);
}

QCoro::Task<> WorkerThreadSecureStore::write(QString key, QString value)
{
    auto operation = [key, value](SecureStore& store) { return store.write(key, value); };
    const auto outcome = startOnStoreThread<void>(m_context, m_store, std::move(operation));
    const QFuture<void> answered = outcome->done.future();
    co_await keepingOwner(finished(answered));
    takeOutcome(*outcome);
}

QCoro::Task<> WorkerThreadSecureStore::remove(QString key)
{
    auto operation = [key](SecureStore& store) { return store.remove(key); };
    const auto outcome = startOnStoreThread<void>(m_context, m_store, std::move(operation));
    const QFuture<void> answered = outcome->done.future();
    co_await keepingOwner(finished(answered));
    takeOutcome(*outcome);
}

} // namespace movra
