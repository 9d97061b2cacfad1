#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace movra {

// The access code of the recovery mode. It is derived, never stored: an HMAC-SHA256 over the
// current UTC hour ("yyyyMMddHH") with a key from the configuration, read as an 8-digit
// decimal number. The service partner's tool derives it the same way; one code is valid at a
// time, for the whole UTC hour. Without a key there is no valid code.
std::optional<qint64> recoveryAccessCode(const QByteArray& key, const QDateTime& now);

} // namespace movra
