/*
 * Derives a number below 100000000 from a key and the UTC hour, keeping nothing between calls.
 */
#include "core/design/validation/recovery_access_code.h"

#include <QMessageAuthenticationCode>

namespace movra {

std::optional<qint64> recoveryAccessCode(const QByteArray& key, const QDateTime& now)
{
    if (key.isEmpty() || !now.isValid()) {
        return std::nullopt;
    }
    const QByteArray hour = now.toUTC().toString(QStringLiteral("yyyyMMddHH")).toLatin1();
    const QByteArray mac = QMessageAuthenticationCode::hash(hour, key, QCryptographicHash::Sha256);
    quint32 word = 0;
    for (int i = 0; i < 4; ++i) {
        word = (word << 8) | static_cast<quint8>(mac.at(i));
    }
    // The number carries no leading zeros: a remainder of 00001234 is returned as 1234.
    return static_cast<qint64>(word % 100000000u);
}

} // namespace movra
