#pragma once

#include "core/repositories/user/domain/movra_user.h"
#include "tulm_api/failures/failure.h"
#include "tulm_api/result/result.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace movra {

// The backend answered with a user of another class than the caller asked for.
class UnknownEntityTypeFailure : public Failure
{
public:
    static constexpr qint64 kCode = 501;
    explicit UnknownEntityTypeFailure(const QString& className, QString userId = {})
        : Failure(kCode, QStringLiteral("Unknown entity type: ") + className)
        , m_className(className)
        , m_userId(std::move(userId))
    {
    }
    const QString& className() const { return m_className; }
    // The user that is of the other class (empty when not known).
    const QString& userId() const { return m_userId; }

private:
    QString m_className;
    QString m_userId;
};


// The user classes a read can ask for; a read fails when the backend's user is not of it.
enum class MovraUserKind { any, human, tenant, partner, tenantSystem, partnerSystem };

template<class T>
constexpr MovraUserKind movraUserKindOf()
{
    if constexpr (std::is_same_v<T, MovraUserTenant>)
        return MovraUserKind::tenant;
    else if constexpr (std::is_same_v<T, MovraUserPartner>)
        return MovraUserKind::partner;
    else if constexpr (std::is_same_v<T, MovraUserHuman>)
        return MovraUserKind::human;
    else if constexpr (std::is_same_v<T, MovraUserTenantSystem>)
        return MovraUserKind::tenantSystem;
    else if constexpr (std::is_same_v<T, MovraUserPartnerSystem>)
        return MovraUserKind::partnerSystem;
    else {
        static_assert(std::is_same_v<T, MovraUser>, "T must be a user class");
        return MovraUserKind::any;
    }
}

// True when `user` is of the class `kind` names (or a subclass of it).
bool isOfKind(const MovraUser& user, MovraUserKind kind);

// The one access to the backend's users.
class MovraUserRepository
{
public:
    virtual ~MovraUserRepository() = default;

    // The signed-in user as a T (with the access token during sign-in, before a session exists).
    template<class T = MovraUser>
    QCoro::Task<Result<std::shared_ptr<const T>>> readCurrentUser(std::optional<QString> accessToken = std::nullopt)
    {
        return narrowed<T>(readCurrentUserOfKind(movraUserKindOf<T>(), std::move(accessToken)));
    }
    // One user as a T, through the cache when the repository has one.
    template<class T = MovraUser>
    QCoro::Task<Result<std::shared_ptr<const T>>> readUser(UserId userId)
    {
        return narrowed<T>(readUserOfKind(std::move(userId), movraUserKindOf<T>()));
    }

    // The kind-checked reads behind the two templates; the user returned is of `kind`.
    virtual QCoro::Task<Result<MovraUserPtr>> readCurrentUserOfKind(MovraUserKind kind,
                                                                    std::optional<QString> accessToken) = 0;
    virtual QCoro::Task<Result<MovraUserPtr>> readUserOfKind(UserId userId, MovraUserKind kind) = 0;

    virtual QCoro::Task<Result<QList<UserId>>> readAllUsers() = 0;
    virtual QCoro::Task<Result<QList<TenantState>>> readAllTenantsForCurrentUser(QString accessToken) = 0;
    virtual QCoro::Task<Result<UserId>> updateCurrentUser(QString firstName, QString lastName, Salutation salutation,
                                                          QString title) = 0;
    virtual QCoro::Task<Result<UserId>> updateCurrentUserSettings(SystemColor systemColor,
                                                                  SystemLanguageReference systemLanguage) = 0;
    // The new password first, then the old one.
    virtual QCoro::Task<Result<UserId>> updateCurrentUserPassword(QString newPassword, QString oldPassword) = 0;
    virtual QCoro::Task<Result<UserId>> updateUserType(TenantId tenantId, UserId userId,
                                                       MovraTenantUserType tenantUserType) = 0;
    virtual QCoro::Task<Result<void>> deleteUserFromTenant(TenantId tenantId, UserId userId) = 0;
    virtual QCoro::Task<Result<UserId>> inviteUser(InviteDataTenant inviteData, TenantId tenantId) = 0;
    virtual QCoro::Task<Result<InviteCode>> resendUserInvite(QString email, TenantId tenantId) = 0;
    virtual QCoro::Task<Result<AntechUserAuthenticationAccess>> readUagAccess() = 0;
    virtual QCoro::Task<Result<AntechUserAuthenticationAccess>> requestUagAccess() = 0;
    virtual QCoro::Task<Result<AntechUserAuthenticationAccess>> renewUagAccess() = 0;
    virtual QCoro::Task<Result<QString>> readWebApiKey() = 0;

private:
    template<class T>
    static QCoro::Task<Result<std::shared_ptr<const T>>> narrowed(QCoro::Task<Result<MovraUserPtr>> pending)
    {
        const Result<MovraUserPtr> result = co_await std::move(pending);
        if (result.isFailure())
            co_return Result<std::shared_ptr<const T>>::failure(result.failure());
        co_return Result<std::shared_ptr<const T>>::success(std::dynamic_pointer_cast<const T>(result.data()));
    }
};

} // namespace movra
