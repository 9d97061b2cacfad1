#include "core/components/user_avatar/user_avatar_cubit.h"

#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <exception>

namespace movra {

UserAvatarCubit::UserAvatarCubit(std::shared_ptr<MovraUserRepository> repository, QObject* parent)
    : SafeEmit<Cubit<UserAvatarState>>(UserAvatarState{}, parent)
    , m_repository(std::move(repository))
{
}

QCoro::Task<> UserAvatarCubit::fetchData()
{
    if (!m_repository || isClosed()) {
        co_return;
    }
    // A newer read supersedes an older one that is still running.
    const quint64 generation = ++m_generation;
    Result<std::shared_ptr<const MovraUserHuman>> result;
    try {
        result = co_await guard([&] { return m_repository->readCurrentUser<MovraUserHuman>(); });
    } catch (const OperationCancelled&) {
        co_return;
    } catch (...) {
        if (generation == m_generation) {
            emitState(UserAvatarState{});
        }
        co_return;
    }
    if (generation != m_generation) {
        co_return;
    }
    if (result.isFailure() || !result.data()) {
        emitState(UserAvatarState{});
        co_return;
    }
    const MovraUserHuman& user = *result.data();
    emitState(UserAvatarState{user.userId(), user.humanUserData().firstName, user.humanUserData().lastName});
}

bool UserAvatarCubit::isUpdateOf(const ChangeEvent& event, const UserId& userId)
{
    return !userId.value().isEmpty() && ChangeEventFilter::forId(userId).withChange(ChangeType::updated).matches(event);
}

} // namespace movra
