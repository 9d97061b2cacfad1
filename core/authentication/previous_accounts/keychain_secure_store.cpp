#include "core/authentication/previous_accounts/keychain_secure_store.h"

#include "tulm_api/grpc/call_owner.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>

#include <memory>

namespace movra {

namespace {

// Runs a job to its end. The connection is made before start(), so a job
// that finishes at once is not missed.
template<class Job>
QCoro::Task<> run(Job* job)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [done] { *done = true; });
    job->start();
    if (!*done) {
        co_await keepingOwner(qCoro(static_cast<QKeychain::Job*>(job), &QKeychain::Job::finished));
    }
}

template<class Job>
std::unique_ptr<Job> makeJob(const QString& service, const QString& key)
{
    auto job = std::make_unique<Job>(service);
    job->setAutoDelete(false);
    // Never store the entry in a clear-text file when no secret store is available.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QString describe(const QKeychain::Job& job)
{
    return QStringLiteral("secure store error %1: %2").arg(static_cast<int>(job.error())).arg(job.errorString());
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        throw SecureStoreException(describe(*job));
    }
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        throw SecureStoreException(describe(*job));
    }
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        throw SecureStoreException(describe(*job));
    }
}

} // namespace movra
