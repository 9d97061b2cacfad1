/*
 * Loads the team list and the single cards, and derives from their states which view, avatar
 * colour and buttons to show. The list cubit reads the ids first and then the users behind them,
 * to drop those that are no team members; a card cubit reads its member and the signed-in user
 * side by side. Results are written into a fresh copy of the current state, so parts that arrive
 * separately do not undo each other. The free functions only decide from the values they are given
 * and read nothing themselves.
 */
#include "core/components/features/tenant_settings/team_member_cubits.h"

#include "core/repositories/user/domain/user_use_case.h"

#include <vector>

namespace movra {

namespace {

bool sameUser(const std::shared_ptr<const MovraUserTenant>& a, const std::shared_ptr<const MovraUserTenant>& b)
{
    // Two null pointers are equal, a null and a user are not. Separate objects with the same
    // content count as the same user.
    return a == b || (a && b && *a == *b);
}

} // namespace

TenantTeamMemberViewKind tenantTeamMemberViewKind(const TenantTeamMemberState& state)
{
    // With a failure and isLoading both set the answer is loading; error is left for a failure
    // that remains after loading has ended. An empty list is reported only without a failure.
    if (!state.failure && !state.isLoading) {
        return state.teamMemberIds.isEmpty() ? TenantTeamMemberViewKind::empty : TenantTeamMemberViewKind::loaded;
    }
    if (state.isLoading) {
        return TenantTeamMemberViewKind::loading;
    }
    return TenantTeamMemberViewKind::error;
}

bool reloadsTeamList(const ChangeEvent& event)
{
    return ChangeEventFilter::ofType<UserId>()
        .withChange(ChangeType::updated)
        .withOrigin(ChangedBy::thisClient)
        .matches(event);
}

TenantTeamMemberCubit::TenantTeamMemberCubit(std::shared_ptr<MovraUserRepository> users, QObject* parent)
    : KivoCubitBase<TenantTeamMemberState>(TenantTeamMemberState(), parent)
    , m_users(std::move(users))
{
}

QCoro::Task<> TenantTeamMemberCubit::init()
{
    return loadInSteps([this](const LoadRun& run) { return readTeam(run); });
}

// The run is taken by value because a coroutine keeps its parameters in its own frame; a reference
// could dangle after the first suspension.
QCoro::Task<> TenantTeamMemberCubit::readTeam(LoadRun run)
{
    TenantTeamMemberState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    // This copy of the pointer keeps the repository alive across the awaits, even if the cubit is
    // destroyed in the meantime.
    const auto users = m_users;
    const Result<QList<UserId>> result = co_await run.read([&] { return users->readAllUsers(); });
    QList<UserId> shown;
    if (result.isSuccess()) {
        // The practice's technical accounts are users too, but no team members: they are left
        // out (and said so once). The reads fill the user cache, so the cards read from it; a
        // user that cannot be read keeps its card, which shows the failure.
        std::vector<OwnedTask<Result<MovraUserPtr>>> reads;
        reads.reserve(std::size_t(result.data().size()));
        // The reads are all begun before the first one is awaited, so they need not wait for each
        // other. The read at position i belongs to the id at position i, which the loop below
        // relies on.
        for (const UserId& id : result.data()) {
            reads.push_back(run.begin([&] { return users->readUser<MovraUser>(id); }));
        }
        for (qsizetype i = 0; i < result.data().size(); ++i) {
            // Awaiting by position keeps the order of the ids, whichever answer comes first. With
            // ids A, B and C, where B is a technical account, shown becomes A, C.
            const Result<MovraUserPtr> user = co_await run.read(std::move(reads[std::size_t(i)]));
            if (user.isFailure() || !leaveOutUserOtherThan<MovraUserTenant>(user.data())) {
                shown.append(result.data().at(i));
            }
        }
    }
    // The state is copied again after the awaits, since the first copy was moved away and may be
    // out of date by now.
    TenantTeamMemberState next = state();
    next.isLoading = false;
    // After a failed read the ids of the last good one stay in the state.
    if (result.isFailure()) {
        next.failure = result.failure();
    } else {
        next.teamMemberIds = shown;
    }
    emitState(std::move(next));
}

bool TenantTeamMemberItemState::operator==(const TenantTeamMemberItemState& other) const
{
    // A defaulted comparison would compare the addresses held by the shared pointers, so an
    // unchanged user that was read again would count as a change.
    return KivoCubitBaseState::operator==(other) && sameUser(teamMember, other.teamMember) &&
           tenantId == other.tenantId && isDeleted == other.isDeleted && sameUser(currentUser, other.currentUser);
}

InvitationState invitationState(const TenantUserData& data)
{
    // Expiry is asked first, so an invitation marked both expired and finished counts as expired.
    if (data.inviteExpired) {
        return InvitationState::expired;
    }
    return data.inviteFinished ? InvitationState::completed : InvitationState::pending;
}

AvatarStyle invitationAvatarStyle(InvitationState state)
{
    switch (state) {
    case InvitationState::expired: return AvatarStyle::error;
    case InvitationState::completed: return AvatarStyle::success;
    case InvitationState::pending: return AvatarStyle::warning;
    }
    // Only a value outside the enum gets here. Leaving out a default case lets the compiler warn
    // when a new state is not handled above.
    return AvatarStyle::warning;
}

TeamMemberCardActions teamMemberCardActions(const MovraUserTenant& member, const MovraUserTenant& currentUser)
{
    // An administrator gets exactly one of the two actions, and other users get none: editing
    // needs a finished invitation, a reminder an unfinished one. An expired invitation that is not
    // finished can therefore still be reminded of.
    const bool admin = currentUser.tenantUserData().tenantUserType == MovraTenantUserType::administrator;
    const bool finished = member.tenantUserData().inviteFinished;
    return TeamMemberCardActions{admin && finished, admin && !finished};
}

TeamMemberCardKind teamMemberCardKind(const TenantTeamMemberItemState& state)
{
    // The order of the checks matters. A deletion hides the card whatever else is set, and a
    // complete card wins over a failure once loading has ended. While loading still runs, a
    // failure already gives the error card.
    if (state.isDeleted) {
        return TeamMemberCardKind::hidden;
    }
    if (!state.isLoading && state.teamMember && state.currentUser) {
        return TeamMemberCardKind::member;
    }
    if (state.failure) {
        return TeamMemberCardKind::error;
    }
    // This is also the answer when loading has ended without a failure but one of the two users is
    // missing.
    return TeamMemberCardKind::loading;
}

TenantTeamMemberItemCubit::TenantTeamMemberItemCubit(std::shared_ptr<MovraUserRepository> users, QObject* parent)
    : KivoCubitBase<TenantTeamMemberItemState>(TenantTeamMemberItemState(), parent)
    , m_users(std::move(users))
{
}

QCoro::Task<> TenantTeamMemberItemCubit::init(UserId userId)
{
    return loadInSteps([this, userId = std::move(userId)](const LoadRun& run) { return readCard(run, userId); });
}

QCoro::Task<> TenantTeamMemberItemCubit::readCard(LoadRun run, UserId userId)
{
    TenantTeamMemberItemState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    auto member = run.begin([&] { return loadMember(std::move(userId)); });
    auto current = run.begin([&] { return loadCurrentUser(); });
    // Both end quietly when the card's holder goes away; this frame may outlive it.
    co_await run.read(std::move(member));
    co_await run.read(std::move(current));
    // Loading ends only after both parts, which have by then emitted their own user or failure.
    // The state must be copied here and not earlier, or their results would be overwritten.
    TenantTeamMemberItemState done = state();
    done.isLoading = false;
    emitState(std::move(done));
}

// A part of the card's load (begun by readCard() through its run): it ends quietly with the holder.
QCoro::Task<> TenantTeamMemberItemCubit::loadMember(UserId userId)
{
    try {
        const auto users = m_users;
        const Result<std::shared_ptr<const MovraUserTenant>> result =
            co_await guard([&] { return users->readUser<MovraUserTenant>(std::move(userId)); });
        // Taken after the await, because loadCurrentUser() may have emitted in the meantime; an
        // older copy would wipe out its user. A successful answer without a user changes nothing.
        TenantTeamMemberItemState next = state();
        if (result.isFailure()) {
            next.failure = result.failure();
        } else if (result.data()) {
            next.teamMember = result.data();
            next.tenantId = result.data()->tenantUserData().tenantId;
        }
        emitState(std::move(next));
    } catch (const OperationCancelled&) {
    }
}

// A part of the card's load (begun by readCard() through its run): it ends quietly with the holder.
QCoro::Task<> TenantTeamMemberItemCubit::loadCurrentUser()
{
    try {
        const auto users = m_users;
        const Result<std::shared_ptr<const MovraUserTenant>> result =
            co_await guard([&] { return users->readCurrentUser<MovraUserTenant>(); });
        TenantTeamMemberItemState next = state();
        if (result.isFailure()) {
            next.failure = result.failure();
        } else if (result.data()) {
            next.currentUser = result.data();
        }
        emitState(std::move(next));
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> TenantTeamMemberItemCubit::refresh(ChangeEvent event)
{
    // Only the flag is set, and nothing is read. No load in this class resets it, so a later
    // init() leaves the card hidden.
    if (event.changeType() == ChangeType::deleted) {
        TenantTeamMemberItemState next = state();
        next.isDeleted = true;
        emitState(std::move(next));
        co_return;
    }
    // Without a loaded member there is no id to read by, and the event is dropped.
    if (state().teamMember) {
        co_await init(state().teamMember->userId());
    }
}

// No load(): the caller awaits its answer, which load() does not give; its calls are
// awaited through guard().
QCoro::Task<bool> TenantTeamMemberItemCubit::resendInvitation()
{
    try {
        // The request needs the member's address and tenant, both set by loadMember(). Before that
        // the answer is false and nothing is sent.
        if (!state().teamMember || !state().tenantId) {
            co_return false;
        }
        const auto users = m_users;
        const Result<InviteCode> result =
            co_await guard([&] { return users->resendUserInvite(state().teamMember->email(), *state().tenantId); });
        // The caller learns only that it did not work; the reason goes into the state, from which
        // the card shows it.
        if (result.isFailure()) {
            TenantTeamMemberItemState next = state();
            next.failure = result.failure();
            emitState(std::move(next));
            co_return false;
        }
        co_return true;
    } catch (const OperationCancelled&) {
    }
    // Reached after a cancellation, which answers like a failure but leaves the state as it was.
    co_return false;
}

} // namespace movra
