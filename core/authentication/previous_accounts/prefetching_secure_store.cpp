#include "core/authentication/previous_accounts/prefetching_secure_store.h"

namespace movra {

namespace {

// Keeps the store alive while the read runs, whoever drops the prefetch meanwhile.
QCoro::Task<std::optional<QString>> readFrom(std::shared_ptr<SecureStore> store, QString key)
{
    co_return co_await store->read(std::move(key));
}

} // namespace

PrefetchingSecureStore::PrefetchingSecureStore(std::shared_ptr<SecureStore> store) : m_store(std::move(store)) {}

void PrefetchingSecureStore::prefetch(const QString& key)
{
    m_prefetched.insert(key, std::make_shared<QCoro::Task<std::optional<QString>>>(readFrom(m_store, key)));
}

QCoro::Task<std::optional<QString>> PrefetchingSecureStore::read(QString key)
{
    if (auto prefetched = m_prefetched.take(key)) {
        // Ready by now, as a rule: then this completes without waiting.
        co_return co_await std::move(*prefetched);
    }
    co_return co_await m_store->read(std::move(key));
}

QCoro::Task<> PrefetchingSecureStore::write(QString key, QString value)
{
    m_prefetched.remove(key);
    co_await m_store->write(std::move(key), std::move(value));
}

QCoro::Task<> PrefetchingSecureStore::remove(QString key)
{
    m_prefetched.remove(key);
    co_await m_store->remove(std::move(key));
}

} // namespace movra
