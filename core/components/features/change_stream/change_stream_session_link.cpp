/*
 * Ties the change stream to the sign-in session by turning session states into start and stop
 * events and by offering a check for present credentials.
 */
#include "core/components/features/change_stream/change_stream_session_link.h"

#include "core/authentication/session/authentication_cubit.h"

#include <QPointer>

namespace movra {

void followSession(AuthenticationCubit& authentication, ChangeStreamBloc& bloc)
{
    const QPointer<ChangeStreamBloc> target(&bloc);
    authentication.subscribe(&bloc, [target](const AuthenticationState&, const AuthenticationState& current) {
        if (!target || target->isClosed()) {
            return;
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
    // A destroyed session gives false, just like one without credentials.
    return [session] { return session && session->credentials().has_value(); };
}

} // namespace movra
