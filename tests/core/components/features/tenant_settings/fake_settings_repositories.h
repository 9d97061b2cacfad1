#pragma once

// Hand-set answers for the repositories the settings use, each call recorded. A delay makes the
// answers arrive later on the event loop, so tests can act while calls are pending.

#include "core/repositories/notification/domain/notification_repository.h"
#include "core/repositories/tenant/domain/tenant_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace movra::testing {

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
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

inline FailurePtr grpcFailure(const QString& message, std::optional<QString> errorCode = std::nullopt)
{
    return std::make_shared<GrpcFailure>(13, message, std::move(errorCode));
}

inline std::shared_ptr<const MovraUserTenant> practiceMember(MovraTenantUserType role, const QString& id = "u-1",
                                                             bool inviteFinished = true, bool inviteExpired = false)
{
    HumanUserData person;
    person.firstName = QStringLiteral("Anna");
    person.lastName = QStringLiteral("Berg");
    person.salutation = Salutation::female;
    person.systemLanguageId = SystemLanguageReference(QStringLiteral("lang-de"));
    person.systemColor = SystemColor::light;
    TenantUserData membership;
    membership.tenantId = TenantId(QStringLiteral("t-1"));
    membership.tenantUserType = role;
    membership.inviteFinished = inviteFinished;
    membership.inviteExpired = inviteExpired;
    return std::make_shared<const MovraUserTenant>(UniqueId(QStringLiteral("b2c")), UserId(id),
                                                   QStringLiteral("anna@praxis.example"), person, LegalData{},
                                                   membership);
}

class DelayedAnswers
{
public:
    std::chrono::milliseconds delay{0};
    // Answers handed back so far (a test waits for them so no call outlives it).
    int answered = 0;

protected:
    template<class T>
    QCoro::Task<T> answer(T value)
    {
        if (delay.count() > 0) {
            co_await QCoro::sleepFor(delay);
        }
        ++answered;
        co_return value;
    }
};

class FakeUserRepository final : public MovraUserRepository, public DelayedAnswers
{
public:
    Result<MovraUserPtr> currentUser = Result<MovraUserPtr>::success(practiceMember(MovraTenantUserType::administrator));
    Result<UserId> settingsResult = Result<UserId>::success(UserId(QStringLiteral("u-1")));
    Result<QString> webApiKey = Result<QString>::success(QStringLiteral("web-key-123"));
    Result<AntechUserAuthenticationAccess> uagRead =
        Result<AntechUserAuthenticationAccess>::success({QStringLiteral("client-1"), QStringLiteral("secret-1")});
    Result<AntechUserAuthenticationAccess> uagRequest =
        Result<AntechUserAuthenticationAccess>::success({QStringLiteral("client-2"), QStringLiteral("secret-2")});
    Result<AntechUserAuthenticationAccess> uagRenew =
        Result<AntechUserAuthenticationAccess>::success({QStringLiteral("client-1"), QStringLiteral("secret-3")});

    Result<QList<UserId>> allUsers = Result<QList<UserId>>::success({});
    std::map<QString, Result<MovraUserPtr>> members;
    Result<InviteCode> resendResult = Result<InviteCode>::success(InviteCode(QStringLiteral("c")));
    std::vector<std::pair<QString, TenantId>> resent;
    int userReads = 0;
    int currentUserReads = 0;
    int uagReads = 0;
    int uagRequests = 0;
    int uagRenewals = 0;
    int webApiKeyReads = 0;
    std::vector<std::pair<SystemColor, SystemLanguageReference>> settingsUpdates;

    QCoro::Task<Result<MovraUserPtr>> readCurrentUserOfKind(MovraUserKind, std::optional<QString>) override
    {
        ++currentUserReads;
        return answer(currentUser);
    }
    QCoro::Task<Result<MovraUserPtr>> readUserOfKind(UserId id, MovraUserKind) override
    {
        ++userReads;
        const auto found = members.find(id.value());
        return answer(found != members.end() ? found->second : currentUser);
    }
    QCoro::Task<Result<QList<UserId>>> readAllUsers() override { return answer(allUsers); }
    QCoro::Task<Result<QList<TenantState>>> readAllTenantsForCurrentUser(QString) override
    {
        return answer(Result<QList<TenantState>>::success({}));
    }
    QCoro::Task<Result<UserId>> updateCurrentUser(QString, QString, Salutation, QString) override
    {
        return answer(settingsResult);
    }
    QCoro::Task<Result<UserId>> updateCurrentUserSettings(SystemColor color, SystemLanguageReference language) override
    {
        settingsUpdates.emplace_back(color, language);
        return answer(settingsResult);
    }
    QCoro::Task<Result<UserId>> updateCurrentUserPassword(QString, QString) override { return answer(settingsResult); }
    QCoro::Task<Result<UserId>> updateUserType(TenantId, UserId, MovraTenantUserType) override
    {
        return answer(settingsResult);
    }
    QCoro::Task<Result<void>> deleteUserFromTenant(TenantId, UserId) override
    {
        return answer(Result<void>::success());
    }
    QCoro::Task<Result<UserId>> inviteUser(InviteDataTenant, TenantId) override { return answer(settingsResult); }
    QCoro::Task<Result<InviteCode>> resendUserInvite(QString email, TenantId tenantId) override
    {
        resent.emplace_back(email, tenantId);
        return answer(resendResult);
    }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> readUagAccess() override
    {
        ++uagReads;
        return answer(uagRead);
    }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> requestUagAccess() override
    {
        ++uagRequests;
        return answer(uagRequest);
    }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> renewUagAccess() override
    {
        ++uagRenewals;
        return answer(uagRenew);
    }
    QCoro::Task<Result<QString>> readWebApiKey() override
    {
        ++webApiKeyReads;
        return answer(webApiKey);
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

class FakeTenantRepository final : public TenantRepository, public DelayedAnswers
{
public:
    Result<TenantTenant> tenant = Result<TenantTenant>::success(samplePractice());
    std::vector<TenantId> reads;

    QCoro::Task<Result<TenantTenant>> readCurrentTenant() override { return answer(tenant); }
    QCoro::Task<Result<TenantTenant>> readTenant(TenantId id, std::optional<QString>) override
    {
        reads.push_back(id);
        return answer(tenant);
    }
    QCoro::Task<Result<QList<Branch>>> readAllBranchesForTenant(QString, QString) override
    {
        return answer(Result<QList<Branch>>::success({}));
    }
    QCoro::Task<Result<TenantId>> updateCurrentTenant(TenantTenant t) override
    {
        return answer(Result<TenantId>::success(t.id));
    }
    QCoro::Task<Result<std::optional<QString>>> updateLogo(std::optional<QByteArray>) override
    {
        return answer(Result<std::optional<QString>>::success(std::nullopt));
    }
    QCoro::Task<Result<void>> deleteLogo() override { return answer(Result<void>::success()); }
    QCoro::Task<Result<std::optional<QString>>> updateAvatar(std::optional<QByteArray>) override
    {
        return answer(Result<std::optional<QString>>::success(std::nullopt));
    }
    QCoro::Task<Result<void>> deleteAvatar() override { return answer(Result<void>::success()); }
};

class FakeNotificationRepository final : public NotificationRepository, public DelayedAnswers
{
public:
    Result<NotificationSettings> stored = Result<NotificationSettings>::success({true, false});
    // When set, updates fail with it; otherwise they store what was sent.
    FailurePtr updateFailure;
    std::vector<NotificationSettings> updates;
    int reads = 0;

    QCoro::Task<Result<NotificationSettings>> readNotificationSettings() override
    {
        ++reads;
        return answer(stored);
    }
    QCoro::Task<Result<NotificationSettings>> updateNotificationSettings(NotificationSettings settings) override
    {
        updates.push_back(settings);
        if (updateFailure) {
            return answer(Result<NotificationSettings>::failure(updateFailure));
        }
        stored = Result<NotificationSettings>::success(settings);
        return answer(stored);
    }
    QCoro::Task<Result<void>> registerDevice(DeviceToken) override { return answer(Result<void>::success()); }
    QCoro::Task<Result<void>> deregisterDevice(DeviceToken) override { return answer(Result<void>::success()); }
};

} // namespace movra::testing
