/*
 * Declares the repository that reads and changes users through asynchronous calls to the user
 * service. Each method returns a task whose Result holds either the value or a failure, so callers
 * await it and then test the Result. The object itself holds only two shared pointers, set in the
 * constructor and not replaced afterwards; what changes between calls is the content of the cache.
 */
#pragma once

#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/failures/failure.h"

#include <memory>

namespace movra {

// MovraUserRepository on the UserService. The application's instance reads single users through
// the user cache, which the change stream also evicts; the sign-in page's has no cache.
class MovraUserRepositoryTulmApi final : public MovraUserRepository
{
public:
    static QString repositoryName() { return QStringLiteral("MovraUserRepositoryTulmApi"); }

    // Without a cache, readUserOfKind asks the service each time. The data source is used without
    // a null test and must be given.
    MovraUserRepositoryTulmApi(std::shared_ptr<const UserDataSourceTulmApi> dataSource,
                               std::shared_ptr<CacheDataSourceInMemory<MovraUser>> cache = nullptr);

    // With nullopt the call carries no token of its own; a given token is used for this call only.
    QCoro::Task<Result<MovraUserPtr>> readCurrentUserOfKind(MovraUserKind kind,
                                                            std::optional<QString> accessToken) override;
    // A user of another kind than asked for comes back as a failure, even though the service
    // answered.
    QCoro::Task<Result<MovraUserPtr>> readUserOfKind(UserId userId, MovraUserKind kind) override;
    QCoro::Task<Result<QList<UserId>>> readAllUsers() override;
    QCoro::Task<Result<QList<TenantState>>> readAllTenantsForCurrentUser(QString accessToken) override;
    QCoro::Task<Result<UserId>> updateCurrentUser(QString firstName, QString lastName, Salutation salutation,
                                                  QString title) override;
    QCoro::Task<Result<UserId>> updateCurrentUserSettings(SystemColor systemColor,
                                                          SystemLanguageReference systemLanguage) override;
    QCoro::Task<Result<UserId>> updateCurrentUserPassword(QString newPassword, QString oldPassword) override;
    QCoro::Task<Result<UserId>> updateUserType(TenantId tenantId, UserId userId,
                                               MovraTenantUserType tenantUserType) override;
    QCoro::Task<Result<void>> deleteUserFromTenant(TenantId tenantId, UserId userId) override;
    QCoro::Task<Result<UserId>> inviteUser(InviteDataTenant inviteData, TenantId tenantId) override;
    QCoro::Task<Result<InviteCode>> resendUserInvite(QString email, TenantId tenantId) override;
    QCoro::Task<Result<AntechUserAuthenticationAccess>> readUagAccess() override;
    QCoro::Task<Result<AntechUserAuthenticationAccess>> requestUagAccess() override;
    QCoro::Task<Result<AntechUserAuthenticationAccess>> renewUagAccess() override;
    QCoro::Task<Result<QString>> readWebApiKey() override;

private:
    using Api = UserService::StubInterface::async_interface;

    std::shared_ptr<const UserDataSourceTulmApi> m_dataSource;
    // May be null, so each use is guarded by a test. Entries are keyed by the text of the user id.
    std::shared_ptr<CacheDataSourceInMemory<MovraUser>> m_cache;
};

} // namespace movra
