/*
 * Ties the change stream to the authentication session. Each transition of the session first
 * passes `changesSessionData`, which decides whether the data read so far must go, and then
 * becomes a start or stop event for the bloc. The session check lets the bloc ask for itself
 * whether credentials exist.
 */
#include "core/components/change_stream/change_stream_session_link.h"

#include <QPointer>

namespace movra {

bool changesSessionData(const AuthenticationState& previous, const AuthenticationState& current)
{
    const auto* before = std::get_if<AuthorizedState>(&previous);
    const auto* after = std::get_if<AuthorizedState>(&current);
    // At least one side is not authorised here, so the result is true when exactly one is.
    if (before == nullptr || after == nullptr) {
        // A session ends or begins; two signed-out states share nothing to protect.
        return before != nullptr || after != nullptr;
    }
    // A refresh keeps the practice, the branch and the account's token endpoint and scopes.
    return before->tenantId != after->tenantId || before->branchId != after->branchId ||
           before->credentials.tokenEndpoint != after->credentials.tokenEndpoint ||
           before->credentials.scopes != after->credentials.scopes;
}

void followSession(AuthenticationCubit& authentication, ChangeStreamBloc& bloc, std::function<void()> clearSessionData)
{
    const QPointer<ChangeStreamBloc> target(&bloc);
    authentication.subscribe(&bloc, [target, clearSessionData = std::move(clearSessionData)](
                                        const AuthenticationState& previous, const AuthenticationState& current) {
        // A closed bloc may still exist, hence both tests. Returning here also skips the clearing
        // of session data.
        if (!target || target->isClosed()) {
            return;
        }
        if (clearSessionData && changesSessionData(previous, current)) {
            clearSessionData();
        }
        if (std::holds_alternative<AuthorizedState>(current)) {
            target->add(ChangeStreamStart{});
        } else {
            target->add(ChangeStreamStop{});
        }
    });
}

ChangeStreamBloc::SessionCheck sessionCheckOf(const AuthenticationCubit& authentication)
{
    const QPointer<const AuthenticationCubit> session(&authentication);
    // Asks the cubit anew at each call; a destroyed cubit counts as no session.
    return [session] { return session && session->credentials().has_value(); };
}

} // namespace movra
