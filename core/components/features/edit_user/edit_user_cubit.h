#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/repositories/reference_data/domain/salutation.h"
#include "core/repositories/user/domain/movra_user.h"
#include "core/repositories/user/domain/user_types.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/result/result.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

class MovraUserRepository;

using MovraUserTenantPtr = std::shared_ptr<const MovraUserTenant>;

struct EditUserState : KivoCubitBaseState
{
    bool isSaved = false; // the last save or removal succeeded: the dialog closes
    Salutation salutation = Salutation::male;
    QString title;
    QString firstName;
    QString lastName;
    QString email; // shown, never changed
    MovraTenantUserType role = MovraTenantUserType::employee;
    MovraUserTenantPtr teamMember; // the user as read
    // The record read is the signed-in user's own (always so without a user identifier).
    bool isCurrentUser = false;

    bool operator==(const EditUserState& other) const
    {
        const bool sameMember = teamMember == other.teamMember ||
                                (teamMember && other.teamMember && *teamMember == *other.teamMember);
        return KivoCubitBaseState::operator==(other) && isSaved == other.isSaved && salutation == other.salutation &&
               title == other.title && firstName == other.firstName && lastName == other.lastName &&
               email == other.email && role == other.role && sameMember && isCurrentUser == other.isCurrentUser;
    }
};

// The signed-in user's own record (its personal data), or a team member's record (its role,
// or its removal from the practice).
class EditUserCubit : public KivoCubitBase<EditUserState>
{
public:
    EditUserCubit(std::shared_ptr<MovraUserRepository> users, std::optional<UserId> userId, QObject* parent = nullptr);

    const std::optional<UserId>& userId() const { return m_userId; }

    QCoro::Task<> initialize();
    void initializeUser(const MovraUserTenantPtr& user, bool isCurrentUser);
    // True while the record has not been read, else whether the state differs from it.
    bool hasDataChanged() const;

    // The form follows the member's role: a member who is no administrator gets the role choice
    // and removal, everyone else the personal data.
    bool isMemberLayout() const;
    // Another administrator's record: nothing of it can be changed here.
    bool isReadOnly() const;

    void changeSalutation(Salutation salutation);
    void changeTitle(const QString& text);
    void changeFirstName(const QString& text);
    void changeLastName(const QString& text);
    void changeRole(MovraTenantUserType role);

    QCoro::Task<> save();
    QCoro::Task<> updateCurrentUser();
    QCoro::Task<> updateTeamMember();
    QCoro::Task<> removeTeamMember();

private:
    QCoro::Task<> readUser(LoadRun run);
    template<class Change>
    void change(Change&& apply)
    {
        EditUserState next = state();
        apply(next);
        emitState(std::move(next));
    }
    template<class T>
    QCoro::Task<> finish(OwnedTask<Result<T>> pending);

    std::shared_ptr<MovraUserRepository> m_users;
    std::optional<UserId> m_userId;
    std::optional<EditUserState> m_initialState;
    bool m_running = false;
};

} // namespace movra
