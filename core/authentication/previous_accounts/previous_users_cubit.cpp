/*
 * Turns the repository's results into states for the list of remembered accounts. Construction
 * starts a first load, and adding a user stores the account and then loads the list again, so the
 * shown order comes from the store. Failures pass through logged() on their way to becoming the
 * state.
 */
#include "core/authentication/previous_accounts/previous_users_cubit.h"

#include "core/common/logging/log.h"

namespace movra {

PreviousUsersCubit::PreviousUsersCubit(std::shared_ptr<LocalUserRepositorySecureStorage> repository, QObject* parent)
    : Cubit<PreviousUsersState>(PreviousUsersEmptyState{}, parent)
    , m_repository(std::move(repository))
{
    detach(loadAllUsers(), [](FailurePtr failure) { return PreviousUsersFailureState{std::move(failure)}; });
}

PreviousUsersState PreviousUsersCubit::logged(PreviousUsersState next) const
{
    // Compares with the state still in place, so it has to run before the new state is emitted; a
    // failure that follows a failure is not logged again.
    if (const auto* failure = std::get_if<PreviousUsersFailureState>(&next);
        failure && failure->failure && !std::holds_alternative<PreviousUsersFailureState>(state())) {
        logError(failure->failure->message(), failure->failure, QStringLiteral("PreviousUsersCubit"));
    }
    return next;
}

QCoro::Task<> PreviousUsersCubit::loadAllUsers()
{
    const auto repository = m_repository;
    co_await load(
        PreviousUsersLoadingState{}, [&] { return repository->readAll(); },
        [this](const Result<QList<User>>& result) -> PreviousUsersState {
            if (result.isFailure()) {
                return logged(PreviousUsersFailureState{result.failure()});
            }
            // A loaded state therefore always holds at least one user.
            if (result.data().isEmpty()) {
                return PreviousUsersEmptyState{};
            }
            return PreviousUsersLoadedState{result.data()};
        });
}

// Storing the account is a write the list's read follows, not a read of its own: it is no load(),
// so that it never drops the answer of the list's read.
QCoro::Task<> PreviousUsersCubit::addUser(SignedInUser user)
{
    const auto life = lifetime();
    emitState(PreviousUsersLoadingState{});
    const auto repository = m_repository;
    const Result<UserId> result = co_await owned([&] { return repository->create(std::move(user)); });
    // The cubit may have been closed during the wait; then no state may be emitted and no member
    // touched.
    if (!life->open) {
        co_return;
    }
    if (result.isFailure()) {
        emitState(logged(PreviousUsersFailureState{result.failure()}));
        co_return;
    }
    co_await loadAllUsers();
}

} // namespace movra
