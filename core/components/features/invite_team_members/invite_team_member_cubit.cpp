/*
 * Holds the rows of the invitation form and sends them. An edit copies the current state, changes
 * the copy and emits it; field edits pass through updateTeamMembersList(), which ignores an index
 * outside the list. init() ends the loading state and takes the baseline for hasDataChanged().
 * inviteTeamMember() starts the calls from a snapshot of the rows, collects the answers and emits
 * one result for the batch.
 */
#include "core/components/features/invite_team_members/invite_team_member_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

#include <optional>
#include <vector>

namespace movra {

InviteTeamMemberCubit::InviteTeamMemberCubit(std::shared_ptr<MovraUserRepository> users, TenantId tenantId,
                                             SystemLanguageReference language, QObject* parent)
    : KivoCubitBase<InviteTeamMemberState>(
          [&] {
              // Built from the parameter, because the base is initialised before m_language
              // exists.
              InviteTeamMemberState state;
              state.isLoading = true;
              state.teamMembers = {InviteDataTenant::empty(language)};
              return state;
          }(),
          parent)
    , m_users(std::move(users))
    , m_tenantId(std::move(tenantId))
    , m_language(std::move(language))
{
    m_firstState = state();
}

void InviteTeamMemberCubit::init()
{
    InviteTeamMemberState next = state();
    next.isLoading = false;
    emitState(next);
    // The baseline is taken again here, so that leaving the loading state does not count as an
    // edit.
    m_firstState = next;
}

void InviteTeamMemberCubit::addTeamMember()
{
    InviteTeamMemberState next = state();
    next.teamMembers.append(InviteDataTenant::empty(m_language));
    next.isLoading = false;
    emitState(next);
}

void InviteTeamMemberCubit::deleteTeamMember(int index)
{
    // Rows behind the deleted one move down: deleting 0 of 3 makes the former row 2 row 1.
    if (index < 0 || index >= state().teamMembers.size()) {
        return;
    }
    InviteTeamMemberState next = state();
    next.teamMembers.removeAt(index);
    emitState(next);
}

void InviteTeamMemberCubit::updateTeamMembersList(
    int index, const std::function<InviteDataTenant(const InviteDataTenant&)>& change)
{
    // With two rows, index 2 is ignored, so a callback that outlives its row changes nothing.
    if (index < 0 || index >= state().teamMembers.size()) {
        return;
    }
    InviteTeamMemberState next = state();
    next.teamMembers[index] = change(next.teamMembers[index]);
    emitState(next);
}

void InviteTeamMemberCubit::updatePerson(int index, const std::function<void(HumanUserData&)>& change)
{
    updateTeamMembersList(index, [&change](const InviteDataTenant& row) {
        HumanUserData data = row.humanUserData;
        change(data);
        return row.copyWith({}, data);
    });
}

void InviteTeamMemberCubit::updateSalutation(int index, Salutation salutation)
{
    updatePerson(index, [salutation](HumanUserData& data) { data.salutation = salutation; });
}

void InviteTeamMemberCubit::updateTitle(int index, const QString& text)
{
    updatePerson(index, [&text](HumanUserData& data) { data.title = text; });
}

void InviteTeamMemberCubit::updateFirstName(int index, const QString& text)
{
    updatePerson(index, [&text](HumanUserData& data) { data.firstName = text; });
}

void InviteTeamMemberCubit::updateLastName(int index, const QString& text)
{
    updatePerson(index, [&text](HumanUserData& data) { data.lastName = text; });
}

void InviteTeamMemberCubit::updateMail(int index, const QString& text)
{
    updateTeamMembersList(index, [text](const InviteDataTenant& row) { return row.copyWith(text); });
}

void InviteTeamMemberCubit::updateRole(int index, MovraTenantUserType role)
{
    updateTeamMembersList(index, [role](const InviteDataTenant& row) { return row.copyWith({}, {}, role); });
}

// No load(): a save beside the holder's read, which load() would make drop that read's answer;
// its calls are awaited through guard().
QCoro::Task<> InviteTeamMemberCubit::inviteTeamMember()
{
    // m_sending guards the batch rather than isLoading, which addTeamMember() clears even while
    // calls are running.
    if (isClosed() || m_sending) {
        co_return;
    }
    m_sending = true;
    InviteTeamMemberState loading = state();
    loading.isLoading = true;
    emitState(loading);

    const auto users = m_users;
    const TenantId tenantId = m_tenantId;
    // A snapshot: the indexes in sentRows stay right even if rows are edited or deleted during the
    // wait.
    const QList<InviteDataTenant> rows = state().teamMembers;
    // All invitations start at once; their answers are collected afterwards in row order.
    std::vector<OwnedTask<Result<UserId>>> calls;
    std::vector<int> sentRows;
    for (int i = 0; i < rows.size(); ++i) {
        // The whole row is compared, so one edited after its invitation counts as new. If B of A,
        // B, C fails, the next batch sends only B.
        if (m_invited.contains(rows[i])) {
            continue;
        }
        if (!users) {
            break;
        }
        InviteDataTenant row = rows[i];
        TenantId tenant = tenantId;
        calls.push_back(owned([&] { return users->inviteUser(std::move(row), std::move(tenant)); }));
        // Links a call to its row: with row 0 skipped, sentRows is {1, 2} and calls[0] belongs to
        // row 1.
        sentRows.push_back(i);
    }
    FailurePtr firstFailure;
    if (!users) {
        firstFailure =
            makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: no user repository"));
    }
    QList<InviteDataTenant> invitedNow;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        std::optional<Result<UserId>> result;
        try {
            auto guarded = guard(std::move(calls[i]));
            result.emplace(co_await guarded);
        } catch (const OperationCancelled&) {
            co_return;
        }
        // The loop goes on after a failure, so that later successes are still recorded.
        if (result->isFailure()) {
            if (!firstFailure) {
                firstFailure = result->failure();
            }
        } else {
            invitedNow.append(rows[sentRows[i]]);
        }
    }
    // Both members are updated before the emission, so a batch started in response to it is
    // accepted and skips these rows.
    m_invited.append(invitedNow);
    m_sending = false;
    // Read afresh instead of reusing `loading`, which would undo edits made during the wait.
    InviteTeamMemberState done = state();
    done.isLoading = false;
    if (firstFailure) {
        done.failure = firstFailure;
    } else {
        done.isSaved = true;
    }
    emitState(done);
}

bool InviteTeamMemberCubit::hasDataChanged() const
{
    return !(state() == m_firstState);
}

} // namespace movra
