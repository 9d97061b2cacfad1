/*
 * Reads, creates and renews API credentials through the user repository and publishes each step as
 * a state that a view can draw. Reads run through loadInSteps() and a LoadRun, while creating and
 * renewing share one coroutine that awaits through guard(). Each operation first emits a loading
 * state built from the current one, then a state for the outcome. The kind of an Antech state
 * records how its credentials were obtained, and antechApiContent() reduces the whole state to the
 * one thing to show.
 */
#include "core/components/features/tenant_settings/integrations_cubits.h"

#include <ostream>

namespace movra {

namespace {

const char* kindName(AntechApiStateKind kind)
{
    switch (kind) {
    case AntechApiStateKind::base: return "AntechApiItemState";
    case AntechApiStateKind::read: return "AntechApiReadState";
    case AntechApiStateKind::request: return "AntechApiRequestState";
    case AntechApiStateKind::renew: return "AntechApiRenewState";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind is left out.
    return "AntechApiItemState";
}

const char* presence(const std::optional<QString>& value)
{
    return value ? "<hidden>" : "none";
}

} // namespace

void PrintTo(const MovraApiItemState& state, std::ostream* out)
{
    *out << "MovraApiItemState(isLoading: " << state.isLoading << ", failure: " << (state.failure ? "set" : "none")
         << ", webApiKey: " << presence(state.webApiKey) << ")";
}

MovraApiItemCubit::MovraApiItemCubit(std::shared_ptr<MovraUserRepository> users, QObject* parent)
    : KivoCubitBase<MovraApiItemState>(MovraApiItemState(), parent)
    , m_users(std::move(users))
{
}

QCoro::Task<> MovraApiItemCubit::init()
{
    return loadInSteps([this](const LoadRun& run) { return readItem(run); });
}

QCoro::Task<> MovraApiItemCubit::readItem(LoadRun run)
{
    // Starts from the current state, so a key or failure from an earlier load stays in it while
    // the new read runs.
    MovraApiItemState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    // The coroutine's own reference keeps the repository alive across the await, whatever happens
    // to the cubit's member.
    const auto users = m_users;
    const Result<QString> result = co_await run.read([&] { return users->readWebApiKey(); });
    // Taken afresh after the await, because the state may have moved on meanwhile. A failed read
    // leaves an earlier key in place; a successful one clears the earlier failure.
    MovraApiItemState next = state();
    next.isLoading = false;
    if (result.isFailure()) {
        next.failure = result.failure();
    } else {
        next.failure.reset();
        next.webApiKey = result.data();
    }
    emitState(std::move(next));
}

AntechApiItemState AntechApiItemState::read(QString id, QString secret)
{
    AntechApiItemState state;
    state.kind = AntechApiStateKind::read;
    state.id = std::move(id);
    state.secret = std::move(secret);
    return state;
}

// Called without arguments it gives a request state with neither id nor secret, which readAccess()
// uses for "no credentials yet". antechApiContent() then finds the secret copyable but no
// credentials, and ends at addButton.
AntechApiItemState AntechApiItemState::request(std::optional<QString> id, std::optional<QString> secret)
{
    AntechApiItemState state;
    state.kind = AntechApiStateKind::request;
    state.id = std::move(id);
    state.secret = std::move(secret);
    return state;
}

AntechApiItemState AntechApiItemState::renew(QString id, QString secret)
{
    AntechApiItemState state;
    state.kind = AntechApiStateKind::renew;
    state.id = std::move(id);
    state.secret = std::move(secret);
    return state;
}

// An absent argument keeps the present value. For the failure there are two levels: std::nullopt
// keeps it, while an optional holding a null FailurePtr clears it. As the copy is of the base
// kind, its secret no longer counts as copyable.
AntechApiItemState AntechApiItemState::copyWith(std::optional<FailurePtr> failure, std::optional<bool> isLoading) const
{
    AntechApiItemState copy;
    copy.kind = AntechApiStateKind::base;
    copy.id = id;
    copy.secret = secret;
    copy.failure = failure ? *failure : this->failure;
    copy.isLoading = isLoading.value_or(this->isLoading);
    return copy;
}

void PrintTo(const AntechApiItemState& state, std::ostream* out)
{
    *out << kindName(state.kind) << "(isLoading: " << state.isLoading
         << ", failure: " << (state.failure ? "set" : "none") << ", id: " << presence(state.id)
         << ", secret: " << presence(state.secret) << ")";
}

// The order of the tests decides: a state that both carries a failure and is loading gives
// failure. The credential results are returned only when id and secret are both present, which
// lets the view dereference them without a further check.
AntechApiContent antechApiContent(const AntechApiItemState& state)
{
    if (state.failure) {
        return AntechApiContent::failure;
    }
    if (state.isLoading) {
        return AntechApiContent::loading;
    }
    if (state.isSecretCopyable() && state.hasCredentials()) {
        return AntechApiContent::freshCredentials;
    }
    if (state.kind == AntechApiStateKind::read && state.hasCredentials()) {
        return AntechApiContent::storedCredentials;
    }
    return AntechApiContent::addButton;
}

AntechApiCubit::AntechApiCubit(std::shared_ptr<MovraUserRepository> users, QObject* parent)
    : KivoCubitBase<AntechApiItemState>(AntechApiItemState(), parent)
    , m_users(std::move(users))
{
}

QCoro::Task<> AntechApiCubit::read()
{
    return loadInSteps([this](const LoadRun& run) { return readAccess(run); });
}

QCoro::Task<> AntechApiCubit::readAccess(LoadRun run)
{
    emitState(state().copyWith(std::nullopt, true));
    const auto users = m_users;
    const Result<AntechUserAuthenticationAccess> result = co_await run.read([&] { return users->readUagAccess(); });
    if (result.isSuccess()) {
        // Built from scratch rather than with copyWith(), so no earlier failure is carried along
        // and the kind says that the credentials were read.
        emitState(AntechApiItemState::read(result.data().clientId, result.data().clientSecret));
    } else if (result.failure()->errorCode() == uagAccessNotFoundKey()) {
        // The backend's "not found" answer is an ordinary outcome here: it leads to the add
        // button, not to an error.
        emitState(AntechApiItemState::request());
    } else {
        emitState(state().copyWith(result.failure(), false));
    }
}

QCoro::Task<> AntechApiCubit::request()
{
    return create(Call::request);
}

QCoro::Task<> AntechApiCubit::renew()
{
    return create(Call::renew);
}

// No load(): a save beside the holder's read, which load() would make drop that read's answer;
// its calls are awaited through guard().
QCoro::Task<> AntechApiCubit::create(Call call)
{
    // OperationCancelled is caught below so that the task ends normally; after a cancellation no
    // further state is emitted.
    try {
        emitState(state().copyWith(std::nullopt, true));
        const auto users = m_users;
        // Each branch awaits its own task: a conditional over two task temporaries is miscompiled.
        std::optional<Result<AntechUserAuthenticationAccess>> answer;
        if (call == Call::request) {
            answer.emplace(co_await guard([&] { return users->requestUagAccess(); }));
        } else {
            answer.emplace(co_await guard([&] { return users->renewUagAccess(); }));
        }
        // Exactly one of the branches above has filled the optional, so it can be dereferenced. It
        // must outlive this reference, which points into it.
        const Result<AntechUserAuthenticationAccess>& result = *answer;
        if (result.isFailure()) {
            emitState(state().copyWith(result.failure(), false));
        } else if (call == Call::request) {
            // The two successes differ only in the kind they set. Either kind makes the secret
            // copyable until a later state replaces it.
            emitState(AntechApiItemState::request(result.data().clientId, result.data().clientSecret));
        } else {
            emitState(AntechApiItemState::renew(result.data().clientId, result.data().clientSecret));
        }
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> AntechApiCubit::resetFailure()
{
    // FailurePtr() is a present but null failure and so clears the old one; std::nullopt leaves
    // the loading flag as it is.
    emitState(state().copyWith(FailurePtr(), std::nullopt));
    co_return;
}

} // namespace movra
