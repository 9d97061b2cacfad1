/*
 * Turns the current user into the id and names an avatar needs, with a default state standing for
 * no user. fetchData makes the read, start runs it detached, and isUpdateOf tells whether an event
 * calls for another.
 */
#include "core/components/user_avatar/user_avatar_cubit.h"

#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/user/domain/movra_user_repository.h"


namespace movra {

UserAvatarCubit::UserAvatarCubit(std::shared_ptr<MovraUserRepository> repository, QObject* parent)
    : SafeEmit<Cubit<UserAvatarState>>(UserAvatarState{}, parent)
    , m_repository(std::move(repository))
{
}

QCoro::Task<> UserAvatarCubit::fetchData()
{
    // Without a repository the state simply stays as it is.
    if (!m_repository) {
        co_return;
    }
    co_await load(
        std::nullopt, [&] { return m_repository->readCurrentUser<MovraUserHuman>(); },
        [](const Result<std::shared_ptr<const MovraUserHuman>>& result) {
            // Failure and a null user both give the empty state, so a failed repeat read also
            // clears names shown before.
            if (result.isFailure() || !result.data()) {
                return UserAvatarState{};
            }
            const MovraUserHuman& user = *result.data();
            return UserAvatarState{user.userId(), user.humanUserData().firstName, user.humanUserData().lastName};
        });
}

void UserAvatarCubit::start(QCoro::Task<> task)
{
    // A read that throws shows the empty avatar, as a failed one does.
    detach(std::move(task), [](const FailurePtr&) { return UserAvatarState{}; });
}

bool UserAvatarCubit::isUpdateOf(const ChangeEvent& event, const UserId& userId)
{
    // The id is empty until a read succeeds; such a state matches no event.
    return !userId.value().isEmpty() && ChangeEventFilter::forId(userId).withChange(ChangeType::updated).matches(event);
}

} // namespace movra
