#pragma once

#include "core/authentication/sign_in/signed_in_user.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QString>

namespace movra {

// An account that signed in on this PC before.
struct User
{
    UserId id;
    QString email;
    QString firstName;
    QString lastName;

    static User fromSignedInUser(const SignedInUser& user)
    {
        return User{user.userId, user.email, user.firstName, user.lastName};
    }

    bool operator==(const User&) const = default;
};

// The stored form of a `User`.
struct UserModel
{
    QString id;
    QString email;
    QString firstName;
    QString lastName;

    bool operator==(const UserModel&) const = default;
};

} // namespace movra
