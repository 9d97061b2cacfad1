#pragma once

#include "core/common/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace movra {

// The key the access codes are derived with: MOVRA_RECOVERY_CODE_KEY, else the
// [recoveryMode] accessCodeKey entry of the configuration file (MOVRA_CONFIG_FILE, or the
// default configuration file). Empty when neither is set: then no code is valid. Never logged.
QByteArray loadRecoveryAccessKey(const QProcessEnvironment& environment);

// Wrong codes in a row and the end of a lockout. One ledger serves the whole process by
// default, so leaving the recovery page and coming back does not start the count again.
struct RecoveryAttemptLedger
{
    int failed = 0;
    QDateTime lockedUntil;

    static std::shared_ptr<RecoveryAttemptLedger> processWide();
};

// Decides whether a typed verification code unlocks the recovery mode. The code of the
// moment is derived from the current UTC time with the configured key and never stored.
// After five wrong codes in a row every attempt is refused for fifteen minutes, so the code
// cannot be found by trying.
class RecoveryAccessGate
{
public:
    static constexpr int kMaxFailedAttempts = 5;
    static constexpr std::chrono::minutes kLockout{15};

    enum class Verdict { accepted, rejected, lockedOut, notConfigured };

    RecoveryAccessGate(QByteArray key, std::shared_ptr<const Clock> clock,
                       std::shared_ptr<RecoveryAttemptLedger> ledger = RecoveryAttemptLedger::processWide());

    // Counts a wrong code; a right one clears the count.
    Verdict attempt(const QString& typed);

    // The code the verification field accepts now: none without a key or while locked out.
    std::optional<qint64> currentCode() const;
    bool isConfigured() const { return !m_key.isEmpty(); }
    bool isLockedOut() const;
    int failedAttempts() const { return m_ledger->failed; }

private:
    QByteArray m_key;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<RecoveryAttemptLedger> m_ledger;
};

} // namespace movra
