#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

struct TenantTeamMemberState : KivoCubitBaseState
{
    TenantTeamMemberState() { isLoading = true; }

    QList<UserId> teamMemberIds;
    bool operator==(const TenantTeamMemberState&) const = default;
};

enum class TenantTeamMemberViewKind { loaded, empty, loading, error };
TenantTeamMemberViewKind tenantTeamMemberViewKind(const TenantTeamMemberState& state);

// A change event that reloads the whole list: an update of a user made by this client.
bool reloadsTeamList(const ChangeEvent& event);

// The identifiers of the practice's users, in the backend's order.
class TenantTeamMemberCubit : public KivoCubitBase<TenantTeamMemberState>
{
public:
    explicit TenantTeamMemberCubit(std::shared_ptr<MovraUserRepository> users, QObject* parent = nullptr);

    QCoro::Task<> init();

private:
    QCoro::Task<> readTeam(LoadRun run);
    std::shared_ptr<MovraUserRepository> m_users;
};

struct TenantTeamMemberItemState : KivoCubitBaseState
{
    TenantTeamMemberItemState() { isLoading = true; }

    std::shared_ptr<const MovraUserTenant> teamMember;
    std::optional<TenantId> tenantId;
    bool isDeleted = false;
    std::shared_ptr<const MovraUserTenant> currentUser;

    bool operator==(const TenantTeamMemberItemState& other) const;
};

enum class InvitationState { expired, completed, pending };
InvitationState invitationState(const TenantUserData& data);
AvatarStyle invitationAvatarStyle(InvitationState state);

// What a member's card offers the signed-in user.
struct TeamMemberCardActions
{
    bool canEdit = false;
    bool canRemind = false;
    bool operator==(const TeamMemberCardActions&) const = default;
};
TeamMemberCardActions teamMemberCardActions(const MovraUserTenant& member, const MovraUserTenant& currentUser);

enum class TeamMemberCardKind { hidden, member, error, loading };
TeamMemberCardKind teamMemberCardKind(const TenantTeamMemberItemState& state);

// One card: the member and the signed-in user (for the card's rights).
class TenantTeamMemberItemCubit : public KivoCubitBase<TenantTeamMemberItemState>
{
public:
    explicit TenantTeamMemberItemCubit(std::shared_ptr<MovraUserRepository> users, QObject* parent = nullptr);

    QCoro::Task<> init(UserId userId);
    // A deletion hides the card for good; any other event of the member reads it again.
    QCoro::Task<> refresh(ChangeEvent event);
    // True when the reminder went out.
    QCoro::Task<bool> resendInvitation();

private:
    QCoro::Task<> readCard(LoadRun run, UserId userId);
    QCoro::Task<> loadMember(UserId userId);
    QCoro::Task<> loadCurrentUser();

    std::shared_ptr<MovraUserRepository> m_users;
};

} // namespace movra
