/*
 * Translates between the stored account models and the entities used elsewhere, and between
 * exceptions and results. Both operations await the data source inside a try block, keep whatever
 * is thrown as an exception_ptr and turn it into a failure after the handler, so callers check a
 * Result and need no catch of their own.
 */
#include "core/authentication/previous_accounts/local_user_repository_secure_storage.h"

#include "core/authentication/failures/authentication_failures.h"
#include "core/common/error_object.h"

#include <exception>

namespace movra {

namespace {

// Rethrows the exception to find out its type: a std::exception is converted with its details,
// anything else becomes an unknown error. The pointer must not be null.
FailurePtr storageFailure(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return makeFailure<StorageFailure>(ExceptionError::fromException(e));
    } catch (...) {
        return makeFailure<StorageFailure>(ExceptionError::unknown());
    }
}

} // namespace

LocalUserRepositorySecureStorage::LocalUserRepositorySecureStorage(
    std::shared_ptr<UserDataSourceSecureStorage> dataSource)
    : m_dataSource(std::move(dataSource))
{
}

QCoro::Task<Result<QList<User>>> LocalUserRepositorySecureStorage::readAll()
{
    // The copy in the coroutine frame keeps the data source alive if the repository is destroyed
    // during the wait.
    const auto dataSource = m_dataSource;
    std::exception_ptr error;
    try {
        const QList<UserModel> models = co_await dataSource->readAll();
        QList<User> users;
        users.reserve(models.size());
        for (const UserModel& model : models) {
            users.append(User{UserId(model.id), model.email, model.firstName, model.lastName});
        }
        co_return Result<QList<User>>::success(users);
    } catch (...) {
        error = std::current_exception();
    }
    co_return Result<QList<User>>::failure(storageFailure(error));
}

QCoro::Task<Result<UserId>> LocalUserRepositorySecureStorage::create(SignedInUser user)
{
    const auto dataSource = m_dataSource;
    std::exception_ptr error;
    try {
        const User entity = User::fromSignedInUser(user);
        // A named value, not a braced temporary: GCC 12 destroys aggregate
        // temporaries of a co_await expression twice.
        UserModel model{entity.id.value(), entity.email, entity.firstName, entity.lastName};
        co_await dataSource->create(std::move(model));
        // Reached only after the write has succeeded, so an id in the result means that the
        // account is stored.
        co_return Result<UserId>::success(entity.id);
    } catch (...) {
        error = std::current_exception();
    }
    co_return Result<UserId>::failure(storageFailure(error));
}

} // namespace movra
