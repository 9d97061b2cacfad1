#pragma once

#include "core/authentication/previous_accounts/secure_store.h"

#include <QHash>
#include <QString>

#include <memory>

namespace movra {

// A secure store that can start a read before anyone asks for it. The platform's store answers
// over IPC some tens of milliseconds later; started while the loading page runs, the read of the
// saved accounts is done when the sign-in page is built, which then shows them in its first
// frame instead of a waiting box. The first read of a prefetched key takes the prefetched
// answer (or failure); a write or removal of the key drops it, and every later read goes to the
// store.
class PrefetchingSecureStore final : public SecureStore
{
public:
    explicit PrefetchingSecureStore(std::shared_ptr<SecureStore> store);

    void prefetch(const QString& key);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    std::shared_ptr<SecureStore> m_store;
    QHash<QString, std::shared_ptr<QCoro::Task<std::optional<QString>>>> m_prefetched;
};

} // namespace movra
