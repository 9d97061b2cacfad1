#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QDebug;

namespace movra {

// The tokens of a signed-in user. Lives in memory only; its text form
// (QDebug) never shows a token.
struct KivoCredentials
{
    QString accessToken;
    QString refreshToken;
    QString tokenEndpoint;
    QStringList scopes;
    // The moment after which the access token is refreshed before use.
    QDateTime expiration;

    bool isExpiredAt(const QDateTime& now) const { return !(expiration > now); }

    bool operator==(const KivoCredentials&) const = default;
};

QDebug operator<<(QDebug debug, const KivoCredentials& credentials);

} // namespace movra
