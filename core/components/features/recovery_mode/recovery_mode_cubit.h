#pragma once

#include "core/bloc/state_holder.h"
#include "core/components/features/recovery_mode/asset_bundle.h"
#include "core/components/features/recovery_mode/recovery_access_gate.h"
#include "core/components/features/recovery_mode/recovery_mode_script.h"
#include "core/components/features/recovery_mode/script_runner.h"
#include "tulm_api/failures/failure.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

namespace movra {

// The verification page: the code typed so far.
struct VerificationState
{
    QString code;
    // Too many wrong codes: every code is refused for a while.
    bool isLockedOut = false;
    // "Activate" refused the code as it is typed now; typing clears it.
    bool isRefused = false;
    bool operator==(const VerificationState&) const = default;
};

// How the last run of a script ended.
struct ScriptRun
{
    QString title;
    int exitCode = 0;
    bool operator==(const ScriptRun&) const = default;
};

// The script page with the loaded scripts.
struct ScriptLoadSuccess
{
    QList<RecoveryModeScript> scripts;
    std::optional<ScriptRun> lastRun;
    bool operator==(const ScriptLoadSuccess&) const = default;
};

struct ScriptLoadFailure
{
    FailurePtr failure;
    bool operator==(const ScriptLoadFailure& other) const { return sameFailure(failure, other.failure); }
};

// A script could not be run or ended with a non-zero exit code; the scripts stay offered.
struct ScriptRunFailure
{
    FailurePtr failure;
    QList<RecoveryModeScript> scripts;
    bool operator==(const ScriptRunFailure& other) const
    {
        return sameFailure(failure, other.failure) && scripts == other.scripts;
    }
};

using RecoveryModeState = std::variant<VerificationState, ScriptLoadSuccess, ScriptLoadFailure, ScriptRunFailure>;

// The recovery mode of a box PC: loads the maintenance scripts among the application's assets,
// unlocks them with the verification code of the moment, and runs them on request. Only a
// script that was loaded from the assets can run, and only after the code was accepted.
class RecoveryModeCubit : public Cubit<RecoveryModeState>
{
public:
    static inline const QString kScriptsFolder = QStringLiteral("assets/scripts/");

    RecoveryModeCubit(std::shared_ptr<const AssetBundle> assets, std::shared_ptr<RecoveryAccessGate> gate,
                      std::shared_ptr<ScriptRunner> runner, QObject* parent = nullptr);

    // Every asset under "assets/scripts/", in manifest order; one that cannot be read is
    // logged and skipped.
    void loadScripts();
    const QList<RecoveryModeScript>& scripts() const { return m_scripts; }

    void onVerificationCodeChanged(const QString& code);
    // Checks the typed code; when it is accepted the script page opens. A blank code, or one
    // that does not have the form of a code, is no attempt (the field reports why); any other
    // code is one, and counts.
    RecoveryAccessGate::Verdict activate();
    // Whether the last attempt refused the code as it is typed now (or every code is refused for
    // a while). This is all the verification field may know: it never compares a code itself.
    bool isCodeRefused() const;
    bool isUnlocked() const { return m_unlocked; }

    // Runs a loaded script without a shell and waits for it; the exit code is reported in the
    // state (0 on the script page, anything else as a run failure). Returns the exit code when
    // the script ran to its end.
    QCoro::Task<std::optional<int>> runScript(RecoveryModeScript script);

    const RecoveryAccessGate& gate() const { return *m_gate; }

private:
    void showScriptPage();
    void reportRunFailure(const QString& message);

    std::shared_ptr<const AssetBundle> m_assets;
    std::shared_ptr<RecoveryAccessGate> m_gate;
    std::shared_ptr<ScriptRunner> m_runner;
    QList<RecoveryModeScript> m_scripts;
    bool m_unlocked = false;
};

} // namespace movra
