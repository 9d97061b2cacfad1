#pragma once

#include "core/authentication/session/authentication_cubit.h"
#include "core/components/change_stream/change_stream_bloc.h"

#include <functional>

namespace movra {

// Whether the step from `previous` to `current` changes whose data may be shown: a session that
// ends, a sign-in, or another practice, branch or account. A token refresh does not.
bool changesSessionData(const AuthenticationState& previous, const AuthenticationState& current);

// Follows the session: every authorised state (sign-in and each token refresh) starts the
// change stream anew, every other state stops it. Before that, a step that changes whose data
// may be shown calls `clearSessionData`, which empties everything the previous session read
// (entity caches, pictures, documents): the next user is never served it without the backend
// checking that they may see it. Ends with either object.
void followSession(AuthenticationCubit& authentication, ChangeStreamBloc& bloc,
                   std::function<void()> clearSessionData = {});

// The bloc's session check over the application's session.
ChangeStreamBloc::SessionCheck sessionCheckOf(const AuthenticationCubit& authentication);

} // namespace movra
