/*
 * Follows the current user's names from the repository through a cubit to the avatar widget, with
 * fakes in place of the user and change-stream repositories. The cubit tests look at the state
 * after a success, a failure and a late answer, and at the rule that decides which change events
 * matter. The widget test then joins all parts: an event pushed into the stream has to lead to a
 * second read only when it is an update of the user shown. Everything runs on the event loop of
 * the test's thread, so waiting means processing events.
 */
#include "core/bloc/provider_scope.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/user_avatar/movra_user_avatar.h"
#include "core/components/user_avatar/user_avatar_cubit.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "testing/fakes/fake_change_stream_repository.h"
#include "testing/fakes/fake_movra_user_repository.h"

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

// Only the id and the two names vary, since they make up the avatar's state. The other values are
// fillers.
MovraUserPtr human(const QString& id, const QString& first, const QString& last)
{
    HumanUserData data;
    data.firstName = first;
    data.lastName = last;
    return std::make_shared<const MovraUserHuman>(UniqueId(QStringLiteral("b2c")), UserId(id), QStringLiteral("a@b.c"),
                                                  data, LegalData{});
}

ChangeEvent userEvent(const QString& id, ChangeType type)
{
    return ChangeEvent::of(UserId(id), type, QStringLiteral("client"), ChangedBy::otherClient,
                           DateTime::utc(2026, 3, 1), StreamType::tenantUser);
}

// Keeps the event loop turning, up to 20 ms a pass, until the condition holds or the time is up.
// The condition is asked once more at the end, so one that came true in the last pass still
// counts. The long limit costs time only when a test fails.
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
    auto repository = std::make_shared<testing::FakeMovraUserRepository>();
    repository->onReadCurrentUserOfKind.returns(
        human(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("Byron")));
    UserAvatarCubit cubit(repository);
    QCoro::waitFor(cubit.fetchData());
    EXPECT_EQ(cubit.state(),
              (UserAvatarState{UserId(QStringLiteral("u1")), QStringLiteral("Ada"), QStringLiteral("Byron")}));

    repository->onReadCurrentUserOfKind.fails(failure());
    QCoro::waitFor(cubit.fetchData());
    // A failure clears the names instead of keeping the last good ones: the state equals a fresh
    // one, not "Ada Byron".
    EXPECT_EQ(cubit.state(), UserAvatarState{});
}

TEST(UserAvatarCubitTest, AReadCompletingAfterCloseChangesNothing)
{
    auto repository = std::make_shared<testing::FakeMovraUserRepository>();
    repository->onReadCurrentUserOfKind
        .returns(human(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("Byron")))
        .holds();
    // On the heap so that the moment of deletion is explicit: only after the held read has been
    // answered.
    auto* cubit = new UserAvatarCubit(repository);
    cubit->fetchData();
    // Closing while the answer is held back and releasing it afterwards is the order under test.
    // Released first, the read would simply succeed.
    cubit->close();
    repository->onReadCurrentUserOfKind.releaseAll();
    // Proves that the answer was really given. Without it the state below would be empty just
    // because nothing had arrived yet.
    ASSERT_TRUE(waitUntil([&] { return repository->answered() == 1; }));
    EXPECT_EQ(cubit->state(), UserAvatarState{});
    delete cubit;
}

TEST(UserAvatarCubitTest, OnlyAnUpdateOfThisUserAsksForANewRead)
{
    const UserId me(QStringLiteral("u1"));
    struct Case
    {
        ChangeEvent event;
        bool expected;
    };
    const Case cases[] = {
        {userEvent(QStringLiteral("u1"), ChangeType::updated), true},
        {userEvent(QStringLiteral("u2"), ChangeType::updated), false},
        {userEvent(QStringLiteral("u1"), ChangeType::created), false},
        {userEvent(QStringLiteral("u1"), ChangeType::deleted), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserAvatarCubit::isUpdateOf(c.event, me), c.expected);
    }
    // Before the first read the avatar has no user: nothing is "this user".
    EXPECT_FALSE(UserAvatarCubit::isUpdateOf(userEvent(QString(), ChangeType::updated), UserId(QString())));
}

TEST(MovraUserAvatarTest, ShowsInitialsAndRereadsOnAnUpdateOfTheUser)
{
    auto users = std::make_shared<testing::FakeMovraUserRepository>();
    users->onReadCurrentUserOfKind.returns(human(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("Byron")));
    auto changes = std::make_shared<testing::FakeChangeStreamRepository>();
    QWidget root;
    ChangeStreamBloc bloc(changes, ChangeStreamBloc::applicationStreamTypes(), [] { return true; });
    // Both are provided before the avatar exists, because the avatar is given nothing but its
    // parent and has to find them there.
    ProviderScope::of(&root)->provide<MovraUserRepository>(users);
    ProviderScope::of(&root)->provide<ChangeStreamBloc>(&bloc);
    bloc.add(ChangeStreamStart{});
    // The pushes below go to the latest registration, so there must be one.
    ASSERT_EQ(changes->registrations(), 1);

    auto* avatar = new MovraUserAvatarProvider(&root);
    ASSERT_TRUE(waitUntil([&] { return avatar->cubit()->state().firstName == QStringLiteral("Ada"); }));
    EXPECT_EQ(users->onReadCurrentUserOfKind.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return avatar->avatar() && avatar->avatar()->isVisibleTo(&root); }));

    auto push = [&](const QString& id, ChangeType type) {
        changes->latest().addData(Result<ChangeEvent>::success(
            ChangeEvent::of(UserId(id), type, QStringLiteral("client"), ChangedBy::otherClient,
                            DateTime::utc(2026, 3, 1), StreamType::tenantUser)));
    };
    // Another user's update and this user's deletion do not re-read.
    push(QStringLiteral("u2"), ChangeType::updated);
    push(QStringLiteral("u1"), ChangeType::deleted);
    // Waits until an event has got through the bloc. Otherwise the unchanged count could mean only
    // that nothing was delivered.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().changeEvent.has_value(); }));
    QElapsedTimer settle;
    settle.start();
    // That something does not happen cannot be waited for, so the loop runs 300 ms longer to give
    // an unwanted read time to show.
    waitUntil([&] { return settle.elapsed() > 300; });
    EXPECT_EQ(users->onReadCurrentUserOfKind.count(), 1);

    // Set before the push, since the event starts the read. In the other order the read could
    // still return "Ada".
    users->onReadCurrentUserOfKind.returns(
        human(QStringLiteral("u1"), QStringLiteral("Grace"), QStringLiteral("Hopper")));
    push(QStringLiteral("u1"), ChangeType::updated);
    ASSERT_TRUE(waitUntil([&] { return avatar->cubit()->state().firstName == QStringLiteral("Grace"); }));
    EXPECT_EQ(users->onReadCurrentUserOfKind.count(), 2);
    // The locals are destroyed in reverse order, the bloc before the root widget. As a child of
    // the root, the avatar would outlive the bloc it listens to, so it is deleted by hand first.
    delete avatar;
    bloc.close();
}

} // namespace
} // namespace movra
