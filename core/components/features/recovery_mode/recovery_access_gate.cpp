#include "core/components/features/recovery_mode/recovery_access_gate.h"

#include "core/config/config_util.h"
#include "core/design/validation/recovery_access_code.h"

#include <QFileInfo>
#include <QSettings>

namespace movra {

QByteArray loadRecoveryAccessKey(const QProcessEnvironment& environment)
{
    const QString fromEnvironment = environment.value(QStringLiteral("MOVRA_RECOVERY_CODE_KEY"));
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment.toUtf8();
    }
    const QString path = environment.value(QStringLiteral("MOVRA_CONFIG_FILE"), ConfigSecrets::defaultConfigFilePath());
    if (!QFileInfo::exists(path)) {
        return {};
    }
    const QSettings file(path, QSettings::IniFormat);
    return file.value(QStringLiteral("recoveryMode/accessCodeKey")).toString().toUtf8();
}

std::shared_ptr<RecoveryAttemptLedger> RecoveryAttemptLedger::processWide()
{
    static const auto ledger = std::make_shared<RecoveryAttemptLedger>();
    return ledger;
}

RecoveryAccessGate::RecoveryAccessGate(QByteArray key, std::shared_ptr<const Clock> clock,
                                       std::shared_ptr<RecoveryAttemptLedger> ledger)
    : m_key(std::move(key))
    , m_clock(std::move(clock))
    , m_ledger(ledger ? std::move(ledger) : std::make_shared<RecoveryAttemptLedger>())
{
}

bool RecoveryAccessGate::isLockedOut() const
{
    return m_ledger->lockedUntil.isValid() && m_clock->now() < m_ledger->lockedUntil;
}

std::optional<qint64> RecoveryAccessGate::currentCode() const
{
    if (!isConfigured() || isLockedOut()) {
        return std::nullopt;
    }
    return recoveryAccessCode(m_key, m_clock->now());
}

RecoveryAccessGate::Verdict RecoveryAccessGate::attempt(const QString& typed)
{
    if (!isConfigured()) {
        return Verdict::notConfigured;
    }
    if (isLockedOut()) {
        return Verdict::lockedOut;
    }
    bool isNumber = false;
    const qint64 value = typed.trimmed().toLongLong(&isNumber, 10);
    const std::optional<qint64> code = currentCode();
    if (isNumber && code && value == *code) {
        m_ledger->failed = 0;
        m_ledger->lockedUntil = QDateTime();
        return Verdict::accepted;
    }
    if (++m_ledger->failed >= kMaxFailedAttempts) {
        m_ledger->failed = 0;
        m_ledger->lockedUntil =
            m_clock->now().addSecs(std::chrono::duration_cast<std::chrono::seconds>(kLockout).count());
        return Verdict::lockedOut;
    }
    return Verdict::rejected;
}

} // namespace movra
