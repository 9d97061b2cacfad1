/*
 * Holds the editable state of one user record and sends its changes to the user repository.
 * initialize() reads the record, and initializeUser() copies it into the state and into a snapshot
 * that hasDataChanged() compares against. The change methods then alter only the state; nothing is
 * sent until save(), which picks the call from the stored role and from whether the record is the
 * signed-in user's own. Updates and removal share finish(), which reports through isLoading,
 * failure and isSaved, while m_running keeps a second one from starting meanwhile.
 */
#include "core/components/features/edit_user/edit_user_cubit.h"

#include "core/repositories/user/domain/movra_user_repository.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

FailurePtr unknown(const QString& what)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: ") + what);
}

} // namespace

EditUserCubit::EditUserCubit(std::shared_ptr<MovraUserRepository> users, std::optional<UserId> userId, QObject* parent)
    : KivoCubitBase<EditUserState>(
          [] {
              // Starts as loading, so a view built before initialize() runs shows progress and not
              // an empty form.
              EditUserState initial;
              initial.isLoading = true;
              return initial;
          }(),
          parent)
    , m_users(std::move(users))
    , m_userId(std::move(userId))
{
}

QCoro::Task<> EditUserCubit::initialize()
{
    return loadInSteps([this](const LoadRun& run) { return readUser(run); });
}

// The run is taken by value because the coroutine can outlive the callback, which only has a
// reference to it.
QCoro::Task<> EditUserCubit::readUser(LoadRun run)
{
    if (!m_users) {
        change([](EditUserState& s) {
            s.isLoading = false;
            s.failure = unknown(QStringLiteral("no user repository"));
        });
        co_return;
    }
    Result<MovraUserTenantPtr> read = Result<MovraUserTenantPtr>::failure(unknown(QStringLiteral("no user")));
    if (m_userId) {
        const UserId id = *m_userId;
        QCoro::Task<Result<MovraUserTenantPtr>> pending =
            run.read([&] { return m_users->readUser<MovraUserTenant>(id); });
        read = co_await std::move(pending);
    } else {
        QCoro::Task<Result<MovraUserTenantPtr>> pending =
            run.read([&] { return m_users->readCurrentUser<MovraUserTenant>(); });
        read = co_await std::move(pending);
    }
    // A successful answer without a user counts as a failure too, with the text "Unknown failure:
    // null", so the code further down can dereference the user.
    if (read.isFailure() || !read.data()) {
        const FailurePtr failure = read.isFailure() ? read.failure() : unknown(QStringLiteral("null"));
        change([&](EditUserState& s) {
            s.isLoading = false;
            s.failure = failure;
        });
        co_return;
    }
    const MovraUserTenantPtr user = read.data();
    // Without an identifier the record is the signed-in user's own. With one, a non-administrator
    // keeps false and costs no second read, because isMemberLayout() decides for such a record
    // without this flag.
    bool isCurrentUser = !m_userId.has_value();
    if (m_userId && user->tenantUserData().tenantUserType == MovraTenantUserType::administrator) {
        // An administrator's personal data can be changed only by that administrator: find
        // out whether this is the signed-in user's own card. Unknown counts as someone else.
        QCoro::Task<Result<MovraUserPtr>> pending = run.read([&] { return m_users->readCurrentUser<MovraUser>(); });
        const Result<MovraUserPtr> current = co_await std::move(pending);
        isCurrentUser = current.isSuccess() && current.data() && current.data()->userId() == user->userId();
    }
    initializeUser(user, isCurrentUser);
}

void EditUserCubit::initializeUser(const MovraUserTenantPtr& user, bool isCurrentUser)
{
    if (!user) {
        return;
    }
    EditUserState loaded = state();
    loaded.isLoading = false;
    loaded.salutation = user->humanUserData().salutation;
    loaded.title = user->humanUserData().title;
    loaded.firstName = user->humanUserData().firstName;
    loaded.lastName = user->humanUserData().lastName;
    loaded.email = user->email();
    loaded.role = user->tenantUserData().tenantUserType;
    loaded.teamMember = user;
    loaded.isCurrentUser = isCurrentUser;
    // The snapshot is stored before the state is emitted, so a listener that asks hasDataChanged()
    // during the emit is not told of a change that is only the load.
    m_initialState = loaded;
    emitState(std::move(loaded));
}

bool EditUserCubit::hasDataChanged() const
{
    // Compares by value: with all else equal, a title changed from "Dr." to "Prof." gives true,
    // and typing "Dr." again gives false.
    return !m_initialState || !(*m_initialState == state());
}

bool EditUserCubit::isMemberLayout() const
{
    // Judged by the role as read, not by the one chosen in the form: picking another role for an
    // employee changes state().role but leaves the layout, and the branch save() takes, as they
    // were.
    const MovraUserTenantPtr& member = state().teamMember;
    return m_userId && member && member->tenantUserData().tenantUserType != MovraTenantUserType::administrator;
}

bool EditUserCubit::isReadOnly() const
{
    const MovraUserTenantPtr& member = state().teamMember;
    return m_userId && member && member->tenantUserData().tenantUserType == MovraTenantUserType::administrator &&
           !state().isCurrentUser;
}

void EditUserCubit::changeSalutation(Salutation salutation)
{
    change([salutation](EditUserState& s) { s.salutation = salutation; });
}

void EditUserCubit::changeTitle(const QString& text)
{
    change([&](EditUserState& s) { s.title = text; });
}

void EditUserCubit::changeFirstName(const QString& text)
{
    change([&](EditUserState& s) { s.firstName = text; });
}

void EditUserCubit::changeLastName(const QString& text)
{
    change([&](EditUserState& s) { s.lastName = text; });
}

void EditUserCubit::changeRole(MovraTenantUserType role)
{
    change([role](EditUserState& s) { s.role = role; });
}

// No load(): a save beside the holder's read, which load() would make drop that read's answer;
// its calls are awaited through guard().
template<class T>
QCoro::Task<> EditUserCubit::finish(OwnedTask<Result<T>> pending)
{
    // Set before the first suspension, so an update or removal started meanwhile returns at its
    // own m_running check.
    m_running = true;
    change([](EditUserState& s) { s.isLoading = true; });
    try {
        QCoro::Task<Result<T>> guarded = guard(std::move(pending));
        const Result<T> result = co_await std::move(guarded);
        // Cleared before the state goes out, so a listener may start the next operation. A failure
        // leaves the edited values in the state.
        m_running = false;
        change([&](EditUserState& s) {
            s.isLoading = false;
            if (result.isFailure()) {
                s.failure = result.failure();
            } else {
                s.isSaved = true;
            }
        });
    } catch (const OperationCancelled&) {
        co_return;
    }
}

QCoro::Task<> EditUserCubit::save()
{
    // With an identifier whose record has not been read, no branch applies and nothing is sent.
    if (!m_userId) {
        co_await updateCurrentUser();
    } else if (isMemberLayout()) {
        co_await updateTeamMember();
    } else if (state().teamMember && state().isCurrentUser) {
        co_await updateCurrentUser();
    } else if (state().teamMember) {
        // Another administrator: nothing here may change that record, so nothing is sent.
        change([](EditUserState& s) { s.isSaved = true; });
    }
}

QCoro::Task<> EditUserCubit::updateCurrentUser()
{
    if (m_running || !m_users) {
        co_return;
    }
    const EditUserState& s = state();
    // Role and email are left out: this call carries personal data only.
    auto pending = owned([&] { return m_users->updateCurrentUser(s.firstName, s.lastName, s.salutation, s.title); });
    co_await finish(std::move(pending));
}

QCoro::Task<> EditUserCubit::updateTeamMember()
{
    const MovraUserTenantPtr member = state().teamMember;
    if (m_running || !m_users || !member || !m_userId) {
        co_return;
    }
    // The tenant comes from the record as read, the role from the form; edited names are not sent.
    auto pending =
        owned([&] { return m_users->updateUserType(member->tenantUserData().tenantId, *m_userId, state().role); });
    co_await finish(std::move(pending));
}

QCoro::Task<> EditUserCubit::removeTeamMember()
{
    const MovraUserTenantPtr member = state().teamMember;
    if (m_running || !m_users || !member || !m_userId) {
        co_return;
    }
    // Success sets isSaved just as an update does, so whoever watches the state needs no separate
    // signal for a removal.
    auto pending = owned([&] { return m_users->deleteUserFromTenant(member->tenantUserData().tenantId, *m_userId); });
    co_await finish(std::move(pending));
}

} // namespace movra
