#pragma once

#include "core/authentication/previous_accounts/previous_user.h"
#include "core/authentication/previous_accounts/secure_store.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <stdexcept>

namespace movra {

// The stored entry is not the expected JSON.
class StoredUsersFormatException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The previous accounts as one JSON array under the secure-store key "user",
// newest first, at most `limit` entries. Running operations keep the store
// alive, so closing the sign-in page mid-operation is safe.
class UserDataSourceSecureStorage
{
public:
    static constexpr const char* kKey = "user";

    explicit UserDataSourceSecureStorage(std::shared_ptr<SecureStore> store, int limit = 5);

    // Throws what the store throws, or StoredUsersFormatException.
    QCoro::Task<QList<UserModel>> readAll();
    // Puts `model` first (replacing an entry with its identifier) and keeps
    // the first `limit` entries.
    QCoro::Task<UserModel> create(UserModel model);

    static QList<UserModel> decode(const QString& text);
    static QString encode(const QList<UserModel>& models);

private:
    std::shared_ptr<SecureStore> m_store;
    int m_limit;
};

} // namespace movra
