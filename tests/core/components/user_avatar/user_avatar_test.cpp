#include "core/bloc/provider_scope.h"
#include "core/components/features/change_stream/change_stream_bloc.h"
#include "core/components/user_avatar/movra_user_avatar.h"
#include "core/components/user_avatar/user_avatar_cubit.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "tests/core/bloc/manual_event.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace movra {
namespace {

FailurePtr failure()
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("read failed"));
}

MovraUserPtr human(const QString& id, const QString& first, const QString& last)
{
    HumanUserData data;
    data.firstName = first;
    data.lastName = last;
    return std::make_shared<const MovraUserHuman>(UniqueId(QStringLiteral("b2c")), UserId(id),
                                                  QStringLiteral("a@b.c"), data, LegalData{});
}

// Answers the current-user read with `next`; with `holdReads` the answer waits for release().
class FakeUserRepository final : public MovraUserRepository
{
public:
    QCoro::Task<Result<MovraUserPtr>> readCurrentUserOfKind(MovraUserKind, std::optional<QString>) override
    {
        ++reads;
        if (holdReads) {
            testing::ManualEvent pending = gate; // copies share the state
            co_await pending;
        }
        co_return next;
    }
    void release() { gate.set(); }

    Result<MovraUserPtr> next = Result<MovraUserPtr>::failure(failure());
    bool holdReads = false;
    int reads = 0;
    testing::ManualEvent gate;

    // Not used by the avatar.
    QCoro::Task<Result<MovraUserPtr>> readUserOfKind(UserId, MovraUserKind) override { co_return failed<MovraUserPtr>(); }
    QCoro::Task<Result<QList<UserId>>> readAllUsers() override { co_return failed<QList<UserId>>(); }
    QCoro::Task<Result<QList<TenantState>>> readAllTenantsForCurrentUser(QString) override
    {
        co_return failed<QList<TenantState>>();
    }
    QCoro::Task<Result<UserId>> updateCurrentUser(QString, QString, Salutation, QString) override
    {
        co_return failed<UserId>();
    }
    QCoro::Task<Result<UserId>> updateCurrentUserSettings(SystemColor, SystemLanguageReference) override
    {
        co_return failed<UserId>();
    }
    QCoro::Task<Result<UserId>> updateCurrentUserPassword(QString, QString) override { co_return failed<UserId>(); }
    QCoro::Task<Result<UserId>> updateUserType(TenantId, UserId, MovraTenantUserType) override
    {
        co_return failed<UserId>();
    }
    QCoro::Task<Result<void>> deleteUserFromTenant(TenantId, UserId) override { co_return failed<void>(); }
    QCoro::Task<Result<UserId>> inviteUser(InviteDataTenant, TenantId) override { co_return failed<UserId>(); }
    QCoro::Task<Result<InviteCode>> resendUserInvite(QString, TenantId) override { co_return failed<InviteCode>(); }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> readUagAccess() override
    {
        co_return failed<AntechUserAuthenticationAccess>();
    }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> requestUagAccess() override
    {
        co_return failed<AntechUserAuthenticationAccess>();
    }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> renewUagAccess() override
    {
        co_return failed<AntechUserAuthenticationAccess>();
    }
    QCoro::Task<Result<QString>> readWebApiKey() override { co_return failed<QString>(); }

private:
    template<class T>
    static Result<T> failed()
    {
        return Result<T>::failure(failure());
    }
};

ChangeStreamState withEvent(const QString& id, ChangeType type)
{
    ChangeStreamState state;
    state.changeEvent = ChangeEvent::of(UserId(id), type, QStringLiteral("client"), ChangedBy::otherClient,
                                        DateTime::utc(2026, 3, 1), StreamType::tenantUser);
    return state;
}

template<class Predicate>
bool waitUntil(Predicate predicate, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return predicate();
}

TEST(UserAvatarCubitTest, ShowsTheUsersNamesOrNothingAfterAFailure)
{
    auto repository = std::make_shared<FakeUserRepository>();
    repository->next = Result<MovraUserPtr>::success(human(QStringLiteral("u1"), QStringLiteral("Ada"),
                                                           QStringLiteral("Byron")));
    UserAvatarCubit cubit(repository);
    QCoro::waitFor(cubit.fetchData());
    EXPECT_EQ(cubit.state(), (UserAvatarState{UserId(QStringLiteral("u1")), QStringLiteral("Ada"),
                                              QStringLiteral("Byron")}));

    repository->next = Result<MovraUserPtr>::failure(failure());
    QCoro::waitFor(cubit.fetchData());
    EXPECT_EQ(cubit.state(), UserAvatarState{});
}

TEST(UserAvatarCubitTest, AReadCompletingAfterCloseChangesNothing)
{
    auto repository = std::make_shared<FakeUserRepository>();
    repository->holdReads = true;
    repository->next = Result<MovraUserPtr>::success(human(QStringLiteral("u1"), QStringLiteral("Ada"),
                                                           QStringLiteral("Byron")));
    auto* cubit = new UserAvatarCubit(repository);
    cubit->fetchData();
    cubit->close();
    repository->release();
    EXPECT_EQ(cubit->state(), UserAvatarState{});
    delete cubit;
}

TEST(UserAvatarCubitTest, OnlyAnUpdateOfThisUserAsksForANewRead)
{
    const UserId me(QStringLiteral("u1"));
    struct Case
    {
        ChangeStreamState changes;
        bool expected;
    };
    const Case cases[] = {
        {withEvent(QStringLiteral("u1"), ChangeType::updated), true},
        {withEvent(QStringLiteral("u2"), ChangeType::updated), false},
        {withEvent(QStringLiteral("u1"), ChangeType::created), false},
        {withEvent(QStringLiteral("u1"), ChangeType::deleted), false},
        {ChangeStreamState{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserAvatarCubit::isUpdateOf(c.changes, me), c.expected);
    }
    // Before the first read the avatar has no user: nothing is "this user".
    EXPECT_FALSE(UserAvatarCubit::isUpdateOf(withEvent(QString(), ChangeType::updated), UserId(QString())));
}

// Hands out a stream the test feeds by hand.
class FakeChangeStreamRepository final : public ChangeStreamRepository
{
public:
    ChangeStreamAndCache registerChangeStreams(const QList<StreamType>&) override
    {
        stream = ChangeEventStream::create();
        return ChangeStreamAndCache{stream, ChangeStreamCaches{}};
    }
    std::shared_ptr<ChangeEventStream> stream;
};

TEST(MovraUserAvatarTest, ShowsInitialsAndRereadsOnAnUpdateOfTheUser)
{
    auto users = std::make_shared<FakeUserRepository>();
    users->next = Result<MovraUserPtr>::success(human(QStringLiteral("u1"), QStringLiteral("Ada"),
                                                      QStringLiteral("Byron")));
    auto changes = std::make_shared<FakeChangeStreamRepository>();
    QWidget root;
    ChangeStreamBloc bloc(changes, ChangeStreamBloc::applicationStreamTypes(), [] { return true; });
    ProviderScope::of(&root)->provide<MovraUserRepository>(users);
    ProviderScope::of(&root)->provide<ChangeStreamBloc>(&bloc);
    bloc.add(ChangeStreamStart{});
    ASSERT_TRUE(changes->stream);

    auto* avatar = new MovraUserAvatarProvider(&root);
    ASSERT_TRUE(waitUntil([&] { return avatar->cubit()->state().firstName == QStringLiteral("Ada"); }));
    EXPECT_EQ(users->reads, 1);
    ASSERT_TRUE(waitUntil([&] { return avatar->avatar() && avatar->avatar()->isVisibleTo(&root); }));

    auto push = [&](const QString& id, ChangeType type) {
        changes->stream->addData(Result<ChangeEvent>::success(ChangeEvent::of(
            UserId(id), type, QStringLiteral("client"), ChangedBy::otherClient, DateTime::utc(2026, 3, 1),
            StreamType::tenantUser)));
    };
    // Another user's update and this user's deletion do not re-read.
    push(QStringLiteral("u2"), ChangeType::updated);
    push(QStringLiteral("u1"), ChangeType::deleted);
    ASSERT_TRUE(waitUntil([&] { return bloc.state().changeEvent.has_value(); }));
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > 300; });
    EXPECT_EQ(users->reads, 1);

    users->next = Result<MovraUserPtr>::success(human(QStringLiteral("u1"), QStringLiteral("Grace"),
                                                      QStringLiteral("Hopper")));
    push(QStringLiteral("u1"), ChangeType::updated);
    ASSERT_TRUE(waitUntil([&] { return avatar->cubit()->state().firstName == QStringLiteral("Grace"); }));
    EXPECT_EQ(users->reads, 2);
    delete avatar;
    bloc.close();
}

} // namespace
} // namespace movra
