/*
 * Supplies the tenant settings tests with repositories that answer sensibly without any setup,
 * plus helpers for building members and failures and for waiting. Each repository class installs
 * its default answers in its constructor; a test then replaces single answers or changes the
 * public fields that some answers read at call time. The ids agree across the fakes: the signed-in
 * user is u-1 and belongs to practice t-1, which is also the id of the sample practice.
 */
#pragma once

// The shared repository fakes set up with a practice, its administrator and stored notification
// settings. `answerAfter` makes a repository's answers arrive later on the event loop, so tests can
// act while calls are pending.

#include "testing/fakes/fake_movra_user_repository.h"
#include "testing/fakes/fake_notification_repository.h"
#include "testing/fakes/fake_tenant_repository.h"
#include "tulm_api/failures/grpc_failure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace movra::testing {

// Runs the event loop in slices of at most 5 ms until the condition holds. The condition is
// checked before the time limit, so one that already holds returns true without processing any
// event. The 1 ms sleep keeps the loop from using a full core.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The status code is the same for every failure made here, so tests tell failures apart by message
// or by the optional error code.
inline FailurePtr grpcFailure(const QString& message, std::optional<QString> errorCode = std::nullopt)
{
    return std::make_shared<GrpcFailure>(13, message, std::move(errorCode));
}

// Name, salutation, language and practice are fixed; the parameters cover what the tests vary.
// With the defaults this is the signed-in user u-1 with a finished invitation that has not
// expired.
inline std::shared_ptr<const MovraUserTenant> practiceMember(
    MovraTenantUserType role, const QString& id = "u-1", bool inviteFinished = true, bool inviteExpired = false,
    SystemColor color = SystemColor::light, const QString& email = QStringLiteral("anna@praxis.example"))
{
    HumanUserData person;
    person.firstName = QStringLiteral("Anna");
    person.lastName = QStringLiteral("Berg");
    person.salutation = Salutation::female;
    person.systemLanguageId = SystemLanguageReference(QStringLiteral("lang-de"));
    person.systemColor = color;
    TenantUserData membership;
    membership.tenantId = TenantId(QStringLiteral("t-1"));
    membership.tenantUserType = role;
    membership.inviteFinished = inviteFinished;
    membership.inviteExpired = inviteExpired;
    return std::make_shared<const MovraUserTenant>(UniqueId(QStringLiteral("b2c")), UserId(id), email, person,
                                                   LegalData{}, membership);
}

// The signed-in administrator with their keys; every write succeeds. A member listed in `members`
// reads as given, any other reads as the current user.
class SettingsUsers final : public FakeMovraUserRepository
{
public:
    // Read by the answers at each call, so a test can assign another user after the repository has
    // been handed to a cubit.
    Result<MovraUserPtr> currentUser =
        Result<MovraUserPtr>::success(practiceMember(MovraTenantUserType::administrator));
    // Keyed by user id. An entry may hold a failure, which makes reading that one member fail
    // while the others still succeed.
    std::map<QString, Result<MovraUserPtr>> members;

    SettingsUsers()
    {
        const auto saved = Result<UserId>::success(UserId(QStringLiteral("u-1")));
        // The answers capture `this`, so the object must not be copied or moved once built; the
        // tests hold it through a shared pointer.
        onReadCurrentUserOfKind.answersWith(
            [this](const MovraUserKind&, const std::optional<QString>&) { return currentUser; });
        onReadUserOfKind.answersWith([this](const UserId& id, const MovraUserKind&) {
            const auto found = members.find(id.value());
            return found != members.end() ? found->second : currentUser;
        });
        onReadAllUsers.returns({});
        onReadAllTenantsForCurrentUser.returns({});
        onUpdateCurrentUser.answers(saved);
        onUpdateCurrentUserSettings.answers(saved);
        onUpdateCurrentUserPassword.answers(saved);
        onUpdateUserType.answers(saved);
        onDeleteUserFromTenant.succeeds();
        onInviteUser.answers(saved);
        onResendUserInvite.returns(InviteCode(QStringLiteral("c")));
        // Read, request and renew give different secrets, so a test can see from the state which
        // call supplied it. Renewing keeps client-1 and changes secret-1 to secret-3, while a
        // request gives a new client as well.
        onReadUagAccess.returns({QStringLiteral("client-1"), QStringLiteral("secret-1")});
        onRequestUagAccess.returns({QStringLiteral("client-2"), QStringLiteral("secret-2")});
        onRenewUagAccess.returns({QStringLiteral("client-1"), QStringLiteral("secret-3")});
        onReadWebApiKey.returns(QStringLiteral("web-key-123"));
    }
};

inline TenantTenant samplePractice()
{
    TenantTenant tenant;
    tenant.id = TenantId(QStringLiteral("t-1"));
    tenant.name = QStringLiteral("Tierarztpraxis am Park");
    tenant.avatarLink = QStringLiteral("https://images.example/avatar.png");
    return tenant;
}

// The sample practice; every write succeeds.
class SettingsTenants final : public FakeTenantRepository
{
public:
    SettingsTenants()
    {
        onReadCurrentTenant.returns(samplePractice());
        onReadTenant.returns(samplePractice());
        onReadAllBranchesForTenant.returns({});
        // Returns the id of the practice it was given, so a test that saves another practice gets
        // that id back.
        onUpdateCurrentTenant.answersWith(
            [](const TenantTenant& tenant) { return Result<TenantId>::success(tenant.id); });
        onUpdateLogo.returns(std::nullopt);
        onDeleteLogo.succeeds();
        onUpdateAvatar.returns(std::nullopt);
        onDeleteAvatar.succeeds();
    }
};

// Stored settings that an update replaces, unless `updateFailure` is set.
class SettingsNotifications final : public FakeNotificationRepository
{
public:
    Result<NotificationSettings> stored = Result<NotificationSettings>::success({true, false});
    // Null means updates succeed. Once set, every update fails with it until it is reset.
    FailurePtr updateFailure;

    SettingsNotifications()
    {
        onReadNotificationSettings.answersWith([this] { return stored; });
        // A failed update returns before `stored` is assigned, so the next read still gives the
        // old settings. A successful one is seen by later reads.
        onUpdateNotificationSettings.answersWith([this](const NotificationSettings& settings) {
            if (updateFailure) {
                return Result<NotificationSettings>::failure(updateFailure);
            }
            stored = Result<NotificationSettings>::success(settings);
            return stored;
        });
        onRegisterDevice.succeeds();
        onDeregisterDevice.succeeds();
    }
};

} // namespace movra::testing
