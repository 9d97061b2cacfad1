#pragma once

#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace movra {

class MovraUserRepository;
class ChangeEvent;

struct UserAvatarState
{
    UserId userId{QString()};
    QString firstName;
    QString lastName;

    bool operator==(const UserAvatarState&) const = default;
};

// The signed-in user's names for the avatar. A read that fails shows the empty avatar; a read
// that completes after the holder was closed changes nothing.
class UserAvatarCubit : public SafeEmit<Cubit<UserAvatarState>>
{
public:
    explicit UserAvatarCubit(std::shared_ptr<MovraUserRepository> repository, QObject* parent = nullptr);

    QCoro::Task<> fetchData();
    // Runs a read nobody awaits (the avatar's own): an exception it ends with is logged.
    void start(QCoro::Task<> task);

    // Whether a change event asks for a new read: an update of this user.
    static bool isUpdateOf(const ChangeEvent& event, const UserId& userId);

private:
    std::shared_ptr<MovraUserRepository> m_repository;
};

} // namespace movra
