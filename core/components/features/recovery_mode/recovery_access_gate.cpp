/*
 * Checks typed recovery codes against the code of the moment and records each outcome. attempt()
 * needs a key, a ledger that can be written and no running lockout before it compares anything.
 * The gate keeps no count itself: it reads the ledger's entry, changes it and gives the verdict
 * only once the new entry is kept. The ledger holds that entry in memory or in QSettings,
 * depending on how it was made.
 */
#include "core/components/features/recovery_mode/recovery_access_gate.h"

#include "core/design/validation/recovery_access_code.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>

#include <memory>

namespace movra {

namespace {

const QString kFailedKey = QStringLiteral("recoveryMode/failedAttempts");
const QString kLockedUntilKey = QStringLiteral("recoveryMode/lockedUntil");
const QString kUsedCodeHourKey = QStringLiteral("recoveryMode/usedCodeHour");
const QString kProbeKey = QStringLiteral("recoveryMode/writable");

std::unique_ptr<QSettings> settingsAt(const QString& file)
{
    // Each ledger call opens its own QSettings, so the status that kept() tests belongs to that
    // call alone.
    return file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

// Whether what was set reached the settings' storage.
bool kept(QSettings& settings)
{
    // setValue() and remove() only change the settings in memory; the status tells of a failed
    // write after sync() has carried it out.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// The application's settings have a place only once the organization is named (Qt keeps them
// nowhere on Windows without it).
bool hasPlace(const QString& file)
{
    return !file.isEmpty() || !QCoreApplication::organizationName().isEmpty();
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
    // Counts from 1 to 4 are taken over. attempt() stores no higher one, because the fifth failure
    // becomes a lockout with a count of 0.
    entry.failed = ok && failed > 0 && failed < RecoveryAccessGate::kMaxFailedAttempts ? failed : 0;
    const QDateTime until = QDateTime::fromString(settings->value(kLockedUntilKey).toString(), Qt::ISODate);
    if (until.isValid()) {
        entry.lockedUntil = until;
    }
    entry.usedCodeHour = settings->value(kUsedCodeHourKey).toString();
    return entry;
}

bool RecoveryAttemptLedger::isWritable() const
{
    if (!m_persistent) {
        return true;
    }
    if (!hasPlace(m_settingsFile)) {
        return false;
    }
    const std::unique_ptr<QSettings> settings = settingsAt(m_settingsFile);
    if (!settings->isWritable()) {
        return false;
    }
    // Permission alone does not prove that a value reaches the storage, so a probe is written and
    // synced. Removing it is synced as well, which leaves no trace and tests a second write.
    settings->setValue(kProbeKey, true);
    if (!kept(*settings)) {
        return false;
    }
    settings->remove(kProbeKey);
    return kept(*settings);
}

bool RecoveryAttemptLedger::write(const Entry& entry)
{
    if (!m_persistent) {
        m_memory = entry;
        return true;
    }
    if (!hasPlace(m_settingsFile)) {
        return false;
    }
    const std::unique_ptr<QSettings> settings = settingsAt(m_settingsFile);
    if (entry.failed > 0) {
        settings->setValue(kFailedKey, entry.failed);
    } else {
        // Empty fields are removed, not stored as blanks; read() then finds no value and falls
        // back to the defaults of an entry.
        settings->remove(kFailedKey);
    }
    if (entry.lockedUntil.isValid()) {
        // Stored in UTC, so that a change of the local time zone does not move the end of the
        // lockout.
        settings->setValue(kLockedUntilKey, entry.lockedUntil.toUTC().toString(Qt::ISODate));
    } else {
        settings->remove(kLockedUntilKey);
    }
    if (!entry.usedCodeHour.isEmpty()) {
        settings->setValue(kUsedCodeHourKey, entry.usedCodeHour);
    } else {
        settings->remove(kUsedCodeHourKey);
    }
    return settings->isWritable() && kept(*settings);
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
    // At most eight digits always fit the 64-bit number that attempt() converts them to.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,8}$"));
    return form.match(typed.trimmed()).hasMatch();
}

bool RecoveryAccessGate::isLockedOut()
{
    RecoveryAttemptLedger::Entry entry = m_ledger->read();
    const QDateTime now = m_clock->now();
    // An expired end stays in the entry and is simply ignored here; the next lockout overwrites it
    // and an accepted code clears it.
    if (!entry.lockedUntil.isValid() || now >= entry.lockedUntil) {
        return false;
    }
    // A lockout never lasts longer than one: an end further ahead (the clock was set back, or
    // the entry was edited) is brought back to a lockout from now.
    const QDateTime latest = now.addSecs(std::chrono::duration_cast<std::chrono::seconds>(kLockout).count());
    if (entry.lockedUntil > latest) {
        entry.lockedUntil = latest;
        (void)m_ledger->write(entry);
    }
    return true;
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
    // An attempt whose outcome cannot be kept is not taken: a count that is not saved is no limit.
    if (!m_ledger->isWritable()) {
        return Verdict::ledgerUnavailable;
    }
    // During a lockout even the right code is refused, and the try is not counted.
    if (isLockedOut()) {
        return Verdict::lockedOut;
    }
    bool isNumber = false;
    // Codes are compared as numbers, so leading zeros make no difference: "00001234" equals
    // "1234".
    const qint64 value = typed.trimmed().toLongLong(&isNumber, 10);
    const std::optional<qint64> code = currentCode();
    RecoveryAttemptLedger::Entry entry = m_ledger->read();
    const QString hour = m_clock->now().toUTC().toString(QStringLiteral("yyyyMMddHH"));
    // The right code typed again in the hour it unlocked fails the last test and counts as a wrong
    // one below.
    if (isWellFormed(typed) && isNumber && code && value == *code && entry.usedCodeHour != hour) {
        // The new entry clears the count and any lockout and marks the hour as used. If it cannot
        // be kept, the code does not unlock, as it could otherwise be used twice.
        return m_ledger->write(RecoveryAttemptLedger::Entry{0, QDateTime(), hour}) ? Verdict::accepted
                                                                                   : Verdict::ledgerUnavailable;
    }
    Verdict verdict = Verdict::rejected;
    // With 4 failures stored, this one makes 5: the count returns to 0 and the lockout ends 900
    // seconds from now. Once it is over, five new tries are open.
    if (++entry.failed >= kMaxFailedAttempts) {
        entry.failed = 0;
        entry.lockedUntil = m_clock->now().addSecs(std::chrono::duration_cast<std::chrono::seconds>(kLockout).count());
        verdict = Verdict::lockedOut;
    }
    return m_ledger->write(entry) ? verdict : Verdict::ledgerUnavailable;
}

} // namespace movra
