#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace movra {

struct InviteTeamMemberState : KivoCubitBaseState
{
    bool isSaved = false;
    QList<InviteDataTenant> teamMembers;

    bool operator==(const InviteTeamMemberState&) const = default;
};

// The rows of the invitation dialog and the sending of one invitation per row, all at once.
// Every row carries the application language captured when the holder was made.
class InviteTeamMemberCubit : public KivoCubitBase<InviteTeamMemberState>
{
public:
    InviteTeamMemberCubit(std::shared_ptr<MovraUserRepository> users, TenantId tenantId,
                          SystemLanguageReference language, QObject* parent = nullptr);

    void init();
    void addTeamMember();
    void deleteTeamMember(int index);
    void updateSalutation(int index, Salutation salutation);
    void updateTitle(int index, const QString& text);
    void updateFirstName(int index, const QString& text);
    void updateLastName(int index, const QString& text);
    void updateMail(int index, const QString& text);
    void updateRole(int index, MovraTenantUserType role);

    // Sends every row not invited before, concurrently; the first failure in row order is the
    // result, else the state is saved. A second call while a batch runs does nothing.
    QCoro::Task<> inviteTeamMember();
    bool hasDataChanged() const;

private:
    void updateTeamMembersList(int index, const std::function<InviteDataTenant(const InviteDataTenant&)>& change);
    // Changes the person data of the row at `index`.
    void updatePerson(int index, const std::function<void(HumanUserData&)>& change);

    std::shared_ptr<MovraUserRepository> m_users;
    TenantId m_tenantId;
    SystemLanguageReference m_language;
    InviteTeamMemberState m_firstState;
    // Rows whose invitation went through: a later batch does not send them again.
    QList<InviteDataTenant> m_invited;
    bool m_sending = false;
};

} // namespace movra
