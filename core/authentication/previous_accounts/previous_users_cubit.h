#pragma once

#include "core/authentication/previous_accounts/local_user_repository_secure_storage.h"
#include "core/bloc/state_holder.h"

#include <QList>

#include <QCoroTask>

#include <memory>
#include <variant>

namespace movra {

struct PreviousUsersEmptyState
{
    bool operator==(const PreviousUsersEmptyState&) const = default;
};
struct PreviousUsersLoadingState
{
    bool operator==(const PreviousUsersLoadingState&) const = default;
};
struct PreviousUsersLoadedState
{
    QList<User> users; // newest first
    bool operator==(const PreviousUsersLoadedState&) const = default;
};
struct PreviousUsersFailureState
{
    FailurePtr failure;
    bool operator==(const PreviousUsersFailureState& other) const { return sameFailure(failure, other.failure); }
};

using PreviousUsersState = std::variant<PreviousUsersEmptyState, PreviousUsersLoadingState, PreviousUsersLoadedState,
                                        PreviousUsersFailureState>;

// The accounts offered on the sign-in page. Starts loading when created.
class PreviousUsersCubit : public Cubit<PreviousUsersState>
{
public:
    explicit PreviousUsersCubit(std::shared_ptr<LocalUserRepositorySecureStorage> repository,
                                QObject* parent = nullptr);

    QCoro::Task<> loadAllUsers();
    // Remembers a user who has just signed in, then reloads the list.
    QCoro::Task<> addUser(SignedInUser user);

private:
    // `next`, with its failure logged when it is a new one.
    PreviousUsersState logged(PreviousUsersState next) const;

    std::shared_ptr<LocalUserRepositorySecureStorage> m_repository;
};

} // namespace movra
