/*
 * Formats credentials for debug logs, printing only expiry and scopes so that neither token nor
 * the endpoint reaches the output.
 */
#include "core/authentication/session/kivo_credentials.h"

#include <QDebug>

namespace movra {

QDebug operator<<(QDebug debug, const KivoCredentials& credentials)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "KivoCredentials(expiration=" << credentials.expiration.toString(Qt::ISODate)
                    << ", scopes=" << credentials.scopes << ", tokens=<redacted>)";
    return debug;
}

} // namespace movra
