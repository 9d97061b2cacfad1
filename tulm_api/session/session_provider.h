#pragma once

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace movra {

// The signed-in session as the backend client needs it. The application-wide session state
// holder implements it; the client reads it at every call.
class SessionProvider
{
public:
    struct Credentials
    {
        QString accessToken;
        QDateTime expiresAt; // UTC

        bool operator==(const Credentials&) const = default;
    };

    virtual ~SessionProvider() = default;

    // Synchronous, read when a call is created. Nothing when signed out or not chosen.
    virtual std::optional<QString> tenantId() const = 0;
    virtual std::optional<QString> branchId() const = 0;
    // Nothing when signed out.
    virtual std::optional<Credentials> credentials() const = 0;
    // Refreshes the tokens with the identity provider (the current credentials unchanged while
    // they have not expired). Yields nothing when the refresh failed, which ends the session.
    // Never throws.
    virtual QCoro::Task<std::optional<Credentials>> refreshCredentials() = 0;
};

} // namespace movra
