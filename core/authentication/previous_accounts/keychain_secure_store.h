#pragma once

#include "core/authentication/previous_accounts/secure_store.h"

#include <QString>

namespace movra {

// The platform's secret store through QtKeychain (Credential Manager on
// Windows, Secret Service on Linux).
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("movra_quarro"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

} // namespace movra
