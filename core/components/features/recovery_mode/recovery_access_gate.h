#pragma once

#include "core/common/wall_clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace movra {

// Wrong codes in a row, the end of a lockout and the hour whose code last unlocked. The
// application's ledger is kept with its settings, so neither leaving the recovery page nor
// starting the program again starts the count anew; only the right code clears it.
class RecoveryAttemptLedger
{
public:
    struct Entry
    {
        int failed = 0;
        QDateTime lockedUntil;
        // The UTC hour ("yyyyMMddHH") whose code unlocked: that code is not taken again.
        QString usedCodeHour;
        bool operator==(const Entry&) const = default;
    };

    // Kept in memory only (tests).
    RecoveryAttemptLedger() = default;
    // Kept in the settings file `settingsFile` (INI); empty: with the application's settings.
    static std::shared_ptr<RecoveryAttemptLedger> persistent(const QString& settingsFile = QString());

    Entry read() const;
    // Whether the entry was kept: false when the settings cannot be written.
    [[nodiscard]] bool write(const Entry& entry);
    // Whether an entry written now would be kept.
    bool isWritable() const;

private:
    bool m_persistent = false;
    QString m_settingsFile;
    Entry m_memory;
};

// Decides whether a typed verification code unlocks the recovery mode. The code of the
// moment is derived from the current UTC time with the configured key and never stored nor
// handed out: an attempt is the only way to compare a code, and every attempt counts. After
// five wrong codes in a row every attempt is refused for fifteen minutes, so the code cannot be
// found by trying. A code unlocks once. While the ledger cannot be written no attempt is taken
// (the count could not be kept).
class RecoveryAccessGate
{
public:
    static constexpr int kMaxFailedAttempts = 5;
    static constexpr std::chrono::minutes kLockout{15};

    enum class Verdict { accepted, rejected, lockedOut, notConfigured, ledgerUnavailable };

    RecoveryAccessGate(QByteArray key, std::shared_ptr<const Clock> clock,
                       std::shared_ptr<RecoveryAttemptLedger> ledger = RecoveryAttemptLedger::persistent());

    // Whether `typed` has the form of an access code (up to eight digits, blanks around them
    // ignored). Says nothing about whether it is the right one.
    static bool isWellFormed(const QString& typed);

    // Counts a wrong code; a right one clears the count.
    Verdict attempt(const QString& typed);

    bool isConfigured() const { return !m_key.isEmpty(); }
    bool isLockedOut();
    int failedAttempts() const { return m_ledger->read().failed; }

private:
    // The code of the moment: none without a key.
    std::optional<qint64> currentCode() const;

    QByteArray m_key;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<RecoveryAttemptLedger> m_ledger;
};

} // namespace movra
