#include "core/components/features/recovery_mode/recovery_access_gate.h"

#include "core/config/config_util.h"
#include "core/design/validation/recovery_access_code.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <memory>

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

namespace {

const QString kFailedKey = QStringLiteral("recoveryMode/failedAttempts");
const QString kLockedUntilKey = QStringLiteral("recoveryMode/lockedUntil");

std::unique_ptr<QSettings> settingsAt(const QString& file)
{
    return file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

std::shared_ptr<RecoveryAttemptLedger> RecoveryAttemptLedger::persistent(const QString& settingsFile)
{
    auto ledger = std::make_shared<RecoveryAttemptLedger>();
    ledger->m_persistent = true;
    ledger->m_settingsFile = settingsFile;
    return ledger;
}

RecoveryAttemptLedger::Entry RecoveryAttemptLedger::read() const
{
    if (!m_persistent) {
        return m_memory;
    }
    const std::unique_ptr<QSettings> settings = settingsAt(m_settingsFile);
    Entry entry;
    // An entry edited by hand into something else counts as nothing failed.
    bool ok = false;
    const int failed = settings->value(kFailedKey).toInt(&ok);
    entry.failed = ok && failed > 0 && failed < RecoveryAccessGate::kMaxFailedAttempts ? failed : 0;
    const QDateTime until = QDateTime::fromString(settings->value(kLockedUntilKey).toString(), Qt::ISODate);
    if (until.isValid()) {
        entry.lockedUntil = until;
    }
    return entry;
}

void RecoveryAttemptLedger::write(const Entry& entry)
{
    if (!m_persistent) {
        m_memory = entry;
        return;
    }
    const std::unique_ptr<QSettings> settings = settingsAt(m_settingsFile);
    if (entry.failed > 0) {
        settings->setValue(kFailedKey, entry.failed);
    } else {
        settings->remove(kFailedKey);
    }
    if (entry.lockedUntil.isValid()) {
        settings->setValue(kLockedUntilKey, entry.lockedUntil.toUTC().toString(Qt::ISODate));
    } else {
        settings->remove(kLockedUntilKey);
    }
    settings->sync();
}

RecoveryAccessGate::RecoveryAccessGate(QByteArray key, std::shared_ptr<const Clock> clock,
                                       std::shared_ptr<RecoveryAttemptLedger> ledger)
    : m_key(std::move(key))
    , m_clock(std::move(clock))
    , m_ledger(ledger ? std::move(ledger) : std::make_shared<RecoveryAttemptLedger>())
{
}

bool RecoveryAccessGate::isWellFormed(const QString& typed)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,8}$"));
    return form.match(typed.trimmed()).hasMatch();
}

bool RecoveryAccessGate::isLockedOut() const
{
    const QDateTime until = m_ledger->read().lockedUntil;
    return until.isValid() && m_clock->now() < until;
}

std::optional<qint64> RecoveryAccessGate::currentCode() const
{
    if (!isConfigured()) {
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
    if (isWellFormed(typed) && isNumber && code && value == *code) {
        m_ledger->write(RecoveryAttemptLedger::Entry{});
        return Verdict::accepted;
    }
    RecoveryAttemptLedger::Entry entry = m_ledger->read();
    if (++entry.failed >= kMaxFailedAttempts) {
        entry.failed = 0;
        entry.lockedUntil = m_clock->now().addSecs(std::chrono::duration_cast<std::chrono::seconds>(kLockout).count());
        m_ledger->write(entry);
        return Verdict::lockedOut;
    }
    m_ledger->write(entry);
    return Verdict::rejected;
}

} // namespace movra
