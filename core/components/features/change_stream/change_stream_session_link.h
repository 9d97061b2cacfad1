#pragma once

#include "core/components/features/change_stream/change_stream_bloc.h"

namespace movra {

class AuthenticationCubit;

// Follows the session: every authorised state (sign-in and each token refresh) starts the
// change stream anew, every other state stops it. Ends with either object.
void followSession(AuthenticationCubit& authentication, ChangeStreamBloc& bloc);

// The bloc's session check over the application's session.
ChangeStreamBloc::SessionCheck sessionCheckOf(const AuthenticationCubit& authentication);

} // namespace movra
