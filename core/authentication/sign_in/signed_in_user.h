#pragma once

#include "tulm_api/identifiers/identifiers.h"

#include <QString>

namespace movra {

// The human user read right after the browser sign-in: what the sign-in and
// the previous accounts need of the backend's user.
struct SignedInUser
{
    UserId userId;
    QString email;
    QString firstName;
    QString lastName;

    bool operator==(const SignedInUser&) const = default;
};

} // namespace movra
