#include "core/authentication/previous_accounts/previous_users_cubit.h"

#include "core/common/logging/log.h"

namespace movra {

PreviousUsersCubit::PreviousUsersCubit(std::shared_ptr<LocalUserRepositorySecureStorage> repository, QObject* parent)
    : Cubit<PreviousUsersState>(PreviousUsersEmptyState{}, parent)
    , m_repository(std::move(repository))
{
    loadAllUsers();
}

void PreviousUsersCubit::emitLogged(PreviousUsersState next)
{
    if (const auto* failure = std::get_if<PreviousUsersFailureState>(&next);
        failure && failure->failure && !std::holds_alternative<PreviousUsersFailureState>(state())) {
        logError(failure->failure->message(), failure->failure, QStringLiteral("PreviousUsersCubit"));
    }
    emitState(std::move(next));
}

QCoro::Task<> PreviousUsersCubit::loadAllUsers()
{
    const auto life = lifetime();
    emitState(PreviousUsersLoadingState{});
    const auto repository = m_repository;
    const Result<QList<User>> result = co_await owned([&] { return repository->readAll(); });
    if (!life->open) {
        co_return;
    }
    if (result.isFailure()) {
        emitLogged(PreviousUsersFailureState{result.failure()});
    } else if (result.data().isEmpty()) {
        emitState(PreviousUsersEmptyState{});
    } else {
        emitState(PreviousUsersLoadedState{result.data()});
    }
}

QCoro::Task<> PreviousUsersCubit::addUser(SignedInUser user)
{
    const auto life = lifetime();
    emitState(PreviousUsersLoadingState{});
    const auto repository = m_repository;
    const Result<UserId> result = co_await owned([&] { return repository->create(std::move(user)); });
    if (!life->open) {
        co_return;
    }
    if (result.isFailure()) {
        emitLogged(PreviousUsersFailureState{result.failure()});
        co_return;
    }
    co_await loadAllUsers();
}

} // namespace movra
