/*
 * Reads, writes and deletes secrets through QtKeychain jobs, all of them on one shared thread. The
 * public class only forwards each call to a WorkerThreadSecureStore, which is given that thread
 * and the job-running store. There each operation builds a job, awaits its end and then turns the
 * job's error code into a result or a SecureStoreException. The thread is created with the first
 * store and ended by a routine that runs when the application object is destroyed.
 */
#include "core/authentication/previous_accounts/keychain_secure_store.h"

#include "core/authentication/previous_accounts/worker_thread_secure_store.h"
#include "tulm_api/grpc/call_owner.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QCoroSignal>
#include <QThread>

#include <memory>
#include <mutex>

namespace movra {

namespace {

// Runs a job to its end. The connection is made before start(), so a job
// that finishes at once is not missed.
template<class Job>
QCoro::Task<> run(Job* job)
{
    // Shared with the lambda, which stays connected to the job and may outlive this coroutine's
    // frame.
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done] { *done = true; });
    job->start();
    // Awaiting a signal that has already been emitted would never resume, so a job that finished
    // inside start() skips the wait.
    if (!*done) {
        co_await keepingOwner(qCoro(static_cast<QKeychain::Job*>(job), &QKeychain::Job::finished));
    }
}

template<class Job>
std::unique_ptr<Job> makeJob(const QString& service, const QString& key)
{
    auto job = std::make_unique<Job>(service);
    // The unique_ptr owns the job. With auto-delete the job would also delete itself after
    // finishing, and the callers still read its error and data then.
    job->setAutoDelete(false);
    // Never store the entry in a clear-text file when no secret store is available.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// The text holds the error code and QtKeychain's message; neither the key nor the value is added
// to it.
QString describe(const QKeychain::Job& job)
{
    return QStringLiteral("secure store error %1: %2").arg(static_cast<int>(job.error())).arg(job.errorString());
}

// The jobs themselves, run on the keychain's thread only.
class KeychainJobs final : public SecureStore
{
public:
    explicit KeychainJobs(QString service) : m_service(std::move(service)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

// Guards g_thread, which stores created on different threads may ask for at the same time.
std::mutex g_threadMutex;
QThread* g_thread = nullptr;

// Ends the keychain's thread with the application (a job still running there is not answered).
void endKeychainThread()
{
    const std::lock_guard lock(g_threadMutex);
    if (g_thread != nullptr) {
        g_thread->quit();
        // A QThread must not be destroyed while it runs, so the deletion waits for the event loop
        // to end.
        g_thread->wait();
        delete g_thread;
        g_thread = nullptr;
    }
}

QThread* keychainThread()
{
    const std::lock_guard lock(g_threadMutex);
    if (g_thread == nullptr) {
        g_thread = new QThread;
        g_thread->setObjectName(QStringLiteral("secure-store"));
        g_thread->start();
        // Registered once for each thread created. Since the routine resets g_thread to null, a
        // later store starts and registers a new one.
        qAddPostRoutine(endKeychainThread);
    }
    return g_thread;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_onItsThread(std::make_unique<WorkerThreadSecureStore>(std::make_shared<KeychainJobs>(std::move(service)),
                                                              keychainThread()))
{
}

KeychainSecureStore::~KeychainSecureStore() = default;

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    // Not a coroutine itself: the inner store's task is handed straight to the caller.
    return m_onItsThread->read(std::move(key));
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    return m_onItsThread->write(std::move(key), std::move(value));
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    return m_onItsThread->remove(std::move(key));
}

QCoro::Task<std::optional<QString>> KeychainJobs::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    // Tested before the general error check, because a missing entry is a normal answer here and
    // not a failure.
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        throw SecureStoreException(describe(*job));
    }
    co_return job->textData();
}

QCoro::Task<> KeychainJobs::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        throw SecureStoreException(describe(*job));
    }
}

QCoro::Task<> KeychainJobs::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    // A missing entry counts as removed, which is what SecureStore promises.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        throw SecureStoreException(describe(*job));
    }
}

} // namespace movra
