/*
 * Stands in for the user repository in tests: each overridden method passes its arguments to a
 * FakeCall member and returns the task that member gives back. A test sets up the members it
 * needs, then hands the fake to code that works through the base class. The overrides hold no
 * logic of their own, and since each has its own member, scripting one call leaves the others as
 * they were. `answerAfter` and `answered` act on the whole set and name the members one by one.
 */
#pragma once

// Users of the practice, each call scriptable and recorded.

#include "core/repositories/user/domain/movra_user_repository.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

// A new repository method needs a FakeCall member, an override that forwards to it, and an entry
// in both `answerAfter` and `answered`. The compiler can ask for the override at most; a forgotten
// entry in the two lists goes unnoticed.
class FakeMovraUserRepository : public MovraUserRepository
{
public:
    // The first template argument is what the Result carries, the rest are the override's
    // parameters in order: a kind and an optional token go in, a Result of MovraUserPtr comes out.
    // The text names the interface method, not this class.
    FakeCall<MovraUserPtr, MovraUserKind, std::optional<QString>> onReadCurrentUserOfKind{
        QStringLiteral("MovraUserRepository::readCurrentUserOfKind")};
    FakeCall<MovraUserPtr, UserId, MovraUserKind> onReadUserOfKind{
        QStringLiteral("MovraUserRepository::readUserOfKind")};
    FakeCall<QList<UserId>> onReadAllUsers{QStringLiteral("MovraUserRepository::readAllUsers")};
    FakeCall<QList<TenantState>, QString> onReadAllTenantsForCurrentUser{
        QStringLiteral("MovraUserRepository::readAllTenantsForCurrentUser")};
    // First name, last name, salutation, title. The two names are both QString, so swapping them
    // still compiles.
    FakeCall<UserId, QString, QString, Salutation, QString> onUpdateCurrentUser{
        QStringLiteral("MovraUserRepository::updateCurrentUser")};
    FakeCall<UserId, SystemColor, SystemLanguageReference> onUpdateCurrentUserSettings{
        QStringLiteral("MovraUserRepository::updateCurrentUserSettings")};
    // New password first, then the old one. Both are QString, so a script or check that reads them
    // the other way round still compiles.
    FakeCall<UserId, QString, QString> onUpdateCurrentUserPassword{
        QStringLiteral("MovraUserRepository::updateCurrentUserPassword")};
    FakeCall<UserId, TenantId, UserId, MovraTenantUserType> onUpdateUserType{
        QStringLiteral("MovraUserRepository::updateUserType")};
    // With void as the answer type the Result carries no value, only success or failure.
    FakeCall<void, TenantId, UserId> onDeleteUserFromTenant{
        QStringLiteral("MovraUserRepository::deleteUserFromTenant")};
    FakeCall<UserId, InviteDataTenant, TenantId> onInviteUser{QStringLiteral("MovraUserRepository::inviteUser")};
    FakeCall<InviteCode, QString, TenantId> onResendUserInvite{QStringLiteral("MovraUserRepository::resendUserInvite")};
    // Read, request and renew answer the same type but are separate members, so a test can let the
    // read fail and the renewal succeed.
    FakeCall<AntechUserAuthenticationAccess> onReadUagAccess{QStringLiteral("MovraUserRepository::readUagAccess")};
    FakeCall<AntechUserAuthenticationAccess> onRequestUagAccess{
        QStringLiteral("MovraUserRepository::requestUagAccess")};
    FakeCall<AntechUserAuthenticationAccess> onRenewUagAccess{QStringLiteral("MovraUserRepository::renewUagAccess")};
    FakeCall<QString> onReadWebApiKey{QStringLiteral("MovraUserRepository::readWebApiKey")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        // Sets the delay on each member in turn, so a test can still give one call a different
        // delay by calling `after` on it afterwards.
        onReadCurrentUserOfKind.after(delay);
        onReadUserOfKind.after(delay);
        onReadAllUsers.after(delay);
        onReadAllTenantsForCurrentUser.after(delay);
        onUpdateCurrentUser.after(delay);
        onUpdateCurrentUserSettings.after(delay);
        onUpdateCurrentUserPassword.after(delay);
        onUpdateUserType.after(delay);
        onDeleteUserFromTenant.after(delay);
        onInviteUser.after(delay);
        onResendUserInvite.after(delay);
        onReadUagAccess.after(delay);
        onRequestUagAccess.after(delay);
        onRenewUagAccess.after(delay);
        onReadWebApiKey.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const
    {
        // A plain sum over the members: two answered reads and one answered invite give 3. A
        // member left out would make a waiting test stop too early.
        return onReadCurrentUserOfKind.answered() + onReadUserOfKind.answered() + onReadAllUsers.answered() +
               onReadAllTenantsForCurrentUser.answered() + onUpdateCurrentUser.answered() +
               onUpdateCurrentUserSettings.answered() + onUpdateCurrentUserPassword.answered() +
               onUpdateUserType.answered() + onDeleteUserFromTenant.answered() + onInviteUser.answered() +
               onResendUserInvite.answered() + onReadUagAccess.answered() + onRequestUagAccess.answered() +
               onRenewUagAccess.answered() + onReadWebApiKey.answered();
    }

    QCoro::Task<Result<MovraUserPtr>> readCurrentUserOfKind(MovraUserKind kind,
                                                            std::optional<QString> accessToken) override
    {
        // Not a coroutine itself: the call reaches the member at once, and the task returned is
        // the member's own. The parameters end with this function, so they are moved on.
        return onReadCurrentUserOfKind(std::move(kind), std::move(accessToken));
    }
    QCoro::Task<Result<MovraUserPtr>> readUserOfKind(UserId userId, MovraUserKind kind) override
    {
        return onReadUserOfKind(std::move(userId), std::move(kind));
    }
    QCoro::Task<Result<QList<UserId>>> readAllUsers() override { return onReadAllUsers(); }
    QCoro::Task<Result<QList<TenantState>>> readAllTenantsForCurrentUser(QString accessToken) override
    {
        return onReadAllTenantsForCurrentUser(std::move(accessToken));
    }
    QCoro::Task<Result<UserId>> updateCurrentUser(QString firstName, QString lastName, Salutation salutation,
                                                  QString title) override
    {
        return onUpdateCurrentUser(std::move(firstName), std::move(lastName), std::move(salutation), std::move(title));
    }
    QCoro::Task<Result<UserId>> updateCurrentUserSettings(SystemColor systemColor,
                                                          SystemLanguageReference systemLanguage) override
    {
        return onUpdateCurrentUserSettings(std::move(systemColor), std::move(systemLanguage));
    }
    QCoro::Task<Result<UserId>> updateCurrentUserPassword(QString newPassword, QString oldPassword) override
    {
        return onUpdateCurrentUserPassword(std::move(newPassword), std::move(oldPassword));
    }
    QCoro::Task<Result<UserId>> updateUserType(TenantId tenantId, UserId userId,
                                               MovraTenantUserType tenantUserType) override
    {
        // The tenant comes before the user, as in `deleteUserFromTenant`; `inviteUser` and
        // `resendUserInvite` take the tenant last.
        return onUpdateUserType(std::move(tenantId), std::move(userId), std::move(tenantUserType));
    }
    QCoro::Task<Result<void>> deleteUserFromTenant(TenantId tenantId, UserId userId) override
    {
        return onDeleteUserFromTenant(std::move(tenantId), std::move(userId));
    }
    QCoro::Task<Result<UserId>> inviteUser(InviteDataTenant inviteData, TenantId tenantId) override
    {
        return onInviteUser(std::move(inviteData), std::move(tenantId));
    }
    QCoro::Task<Result<InviteCode>> resendUserInvite(QString email, TenantId tenantId) override
    {
        return onResendUserInvite(std::move(email), std::move(tenantId));
    }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> readUagAccess() override { return onReadUagAccess(); }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> requestUagAccess() override { return onRequestUagAccess(); }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> renewUagAccess() override { return onRenewUagAccess(); }
    QCoro::Task<Result<QString>> readWebApiKey() override { return onReadWebApiKey(); }
};

} // namespace movra::testing
