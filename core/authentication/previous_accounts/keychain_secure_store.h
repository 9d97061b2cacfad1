#pragma once

#include "core/authentication/previous_accounts/secure_store.h"

#include <QString>

#include <memory>

namespace movra {

// The platform's secret store through QtKeychain (Credential Manager on
// Windows, Secret Service on Linux). Its jobs run on one thread of the
// process, the same for every instance (QtKeychain keeps a queue of jobs
// for the whole process and is used from that thread only), and answer on
// the caller's thread: the Secret Service's D-Bus round trips and its
// session's key exchange then run beside the caller's event loop, not in it.
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("movra_quarro"));
    ~KeychainSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    std::unique_ptr<SecureStore> m_onItsThread;
};

} // namespace movra
