#pragma once

#include "core/repositories/user/domain/movra_user_repository.h"

#include <QList>

#include <memory>

namespace movra {

using MovraUserHumanPtr = std::shared_ptr<const MovraUserHuman>;

// Loads the people of a practice for the screens that list them.
class UserUseCase
{
public:
    // At most this many user reads are outstanding at once in loadUsers.
    static constexpr int kBatchSize = 100;

    explicit UserUseCase(std::shared_ptr<MovraUserRepository> repository) : m_repository(std::move(repository)) {}

    // Every person of the practice, in the backend's order; its technical accounts are left out.
    // Any other failed read fails the whole list: the failure returned is that of the last failed
    // read in identifier order.
    QCoro::Task<Result<QList<MovraUserHumanPtr>>> loadUsers() const;
    // The given users, all read at once; failures as for loadUsers.
    QCoro::Task<Result<QList<MovraUserHumanPtr>>> loadUsersFromIds(QList<UserId> ids) const;

private:
    std::shared_ptr<MovraUserRepository> m_repository;
};

// Whether a read of a person failed because the user is of another class (a practice's
// technical account, say): such users are left out of lists of people.
bool isOtherKindOfUser(const FailurePtr& failure);

// Leaves a user of a class the lists do not show out of a list: true for such a failure, which is
// then logged, once per class for the whole run (not per row, not per reload of a list).
bool leaveOutOtherKindOfUser(const FailurePtr& failure);
// The same for a user that was read: true (and logged once per class) unless it is a `Shown`.
template<class Shown>
bool leaveOutUserOtherThan(const MovraUserPtr& user);
void noteLeftOutUserClass(const QString& className, const QString& userId);

template<class Shown>
bool leaveOutUserOtherThan(const MovraUserPtr& user)
{
    if (!user || std::dynamic_pointer_cast<const Shown>(user))
        return false;
    noteLeftOutUserClass(user->className(), user->userId().value());
    return true;
}

} // namespace movra
