/*
 * Declares the asynchronous repository through which remembered accounts are listed and added.
 */
#pragma once

#include "core/authentication/previous_accounts/previous_user.h"
#include "core/authentication/previous_accounts/user_data_source_secure_storage.h"
#include "core/authentication/sign_in/signed_in_user.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <QCoroTask>

#include <memory>

namespace movra {

// The previous accounts as entities; every error becomes a StorageFailure.
class LocalUserRepositorySecureStorage
{
public:
    explicit LocalUserRepositorySecureStorage(std::shared_ptr<UserDataSourceSecureStorage> dataSource);

    QCoro::Task<Result<QList<User>>> readAll();
    // Gives back only the id of the stored account; a caller that shows the list has to call
    // readAll() again.
    QCoro::Task<Result<UserId>> create(SignedInUser user);

private:
    // Shared, because a running operation holds its own reference.
    std::shared_ptr<UserDataSourceSecureStorage> m_dataSource;
};

} // namespace movra
