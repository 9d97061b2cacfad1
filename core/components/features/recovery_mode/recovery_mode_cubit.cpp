/*
 * Leads from the verification page to the script page and runs the chosen script. loadScripts()
 * fills the list that later states copy, so it has to run before activate() opens the page.
 * activate() leaves the comparison of codes to the gate and sets the unlocked flag on success.
 * runScript() requires that flag and a loaded script, then turns the runner's outcome into a state
 * for the page and a return value for the caller.
 */
#include "core/components/features/recovery_mode/recovery_mode_cubit.h"

#include "core/common/logging/log.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

const QString kLogName = QStringLiteral("Recovery Mode");

FailurePtr failureWith(const QString& message)
{
    return std::make_shared<const UnknownFailure>(500, message);
}

} // namespace

RecoveryModeCubit::RecoveryModeCubit(std::shared_ptr<const AssetBundle> assets,
                                     std::shared_ptr<RecoveryAccessGate> gate, std::shared_ptr<ScriptRunner> runner,
                                     QObject* parent)
    : Cubit(VerificationState{}, parent)
    , m_assets(std::move(assets))
    , m_gate(std::move(gate))
    , m_runner(std::move(runner))
{
}

void RecoveryModeCubit::loadScripts()
{
    // Loading again replaces the list instead of adding to it. No state is emitted, so a page
    // already shown keeps its own copy.
    m_scripts.clear();
    for (const QString& path : m_assets->manifest()) {
        if (!path.startsWith(kScriptsFolder)) {
            continue;
        }
        const std::optional<QString> content = m_assets->loadString(path);
        if (!content) {
            logError(QStringLiteral("The script ") + path + QStringLiteral(" cannot be read"),
                     failureWith(QStringLiteral("Asset not readable: ") + path), kLogName);
            continue;
        }
        m_scripts.append(RecoveryModeScript::fromAsset(path, *content));
    }
}

void RecoveryModeCubit::onVerificationCodeChanged(const QString& code)
{
    // On any other page a late change of the field is ignored; emitting here would lead back to
    // verification.
    if (const auto* verification = std::get_if<VerificationState>(&state())) {
        // Typing clears the refusal but not the lockout, which stays shown until the gate's next
        // verdict.
        emitState(VerificationState{code, verification->isLockedOut, false});
    }
}

bool RecoveryModeCubit::isCodeRefused() const
{
    const auto* verification = std::get_if<VerificationState>(&state());
    return verification != nullptr && (verification->isRefused || verification->isLockedOut);
}

RecoveryAccessGate::Verdict RecoveryModeCubit::activate()
{
    const auto* verification = std::get_if<VerificationState>(&state());
    if (!verification) {
        // Off the verification page the code was already accepted, so a second call succeeds
        // without asking the gate or counting an attempt.
        return RecoveryAccessGate::Verdict::accepted;
    }
    // Checked before the gate, which would count a malformed code as a wrong one. The state stays
    // as it is, so isCodeRefused() does not change.
    if (!RecoveryAccessGate::isWellFormed(verification->code)) {
        return RecoveryAccessGate::Verdict::rejected;
    }
    const RecoveryAccessGate::Verdict verdict = m_gate->attempt(verification->code);
    if (verdict == RecoveryAccessGate::Verdict::accepted) {
        // Set before the page is shown, so that a listener reacting to the new state can already
        // run a script.
        m_unlocked = true;
        showScriptPage();
    } else {
        if (verdict == RecoveryAccessGate::Verdict::notConfigured) {
            logWarning(QStringLiteral("No recovery access key is configured: every code is refused"), kLogName);
        } else if (verdict == RecoveryAccessGate::Verdict::ledgerUnavailable) {
            logError(QStringLiteral("The application's settings cannot be written: every code is refused"),
                     failureWith(QStringLiteral("The recovery attempts cannot be recorded")), kLogName);
        }
        // The new state copies the code before emitState() replaces the state that `verification`
        // points into.
        emitState(VerificationState{verification->code, verdict == RecoveryAccessGate::Verdict::lockedOut, true});
    }
    return verdict;
}

void RecoveryModeCubit::showScriptPage()
{
    emitState(ScriptLoadSuccess{m_scripts, std::nullopt});
}

void RecoveryModeCubit::reportRunFailure(const QString& message)
{
    logError(message, failureWith(message), kLogName);
    // The scripts go along with the failure, so the page can still offer them.
    emitState(ScriptRunFailure{failureWith(message), m_scripts});
}

// No load(): the caller awaits its answer, which load() does not give; its calls are
// awaited through guard().
QCoro::Task<std::optional<int>> RecoveryModeCubit::runScript(RecoveryModeScript script)
{
    // Only logged: a run failure state would replace the verification page with the list of
    // scripts.
    if (!m_unlocked) {
        logWarning(QStringLiteral("A script was asked for before the recovery mode was unlocked"), kLogName);
        co_return std::nullopt;
    }
    if (!m_scripts.contains(script)) {
        reportRunFailure(QStringLiteral("\"") + script.title +
                         QStringLiteral("\" is not a function of this application"));
        co_return std::nullopt;
    }
    const std::optional<ScriptCommand> command = scriptCommandOf(script.content);
    if (!command) {
        reportRunFailure(QStringLiteral("\"") + script.title + QStringLiteral("\" is empty"));
        co_return std::nullopt;
    }
    logInfo(QStringLiteral("Running \"") + script.title + QStringLiteral("\""), kLogName);
    // A reference of the coroutine's own keeps the runner alive while the script runs, even if the
    // holder goes first.
    const auto runner = m_runner;
    ScriptRunResult result;
    try {
        result = co_await guard([&] { return runner->run(*command); });
    } catch (const OperationCancelled&) {
        // The holder was closed during the wait, so its members and state are left alone and no
        // outcome is reported.
        co_return std::nullopt;
    }
    switch (result.outcome) {
    case ScriptRunResult::Outcome::failedToStart:
        reportRunFailure(QStringLiteral("\"") + script.title + QStringLiteral("\" could not be started"));
        co_return std::nullopt;
    case ScriptRunResult::Outcome::crashed:
        reportRunFailure(QStringLiteral("\"") + script.title + QStringLiteral("\" crashed"));
        co_return std::nullopt;
    case ScriptRunResult::Outcome::timedOut:
        reportRunFailure(QStringLiteral("\"") + script.title +
                         QStringLiteral("\" did not finish in time and was stopped"));
        co_return std::nullopt;
    // Only a script that ran to its end has an exit code to judge; the other outcomes have
    // returned none.
    case ScriptRunResult::Outcome::finished: break;
    }
    // Exit code 3, for example, is shown as a run failure and still returned as 3, so the caller
    // can tell it from a script that never finished.
    if (result.exitCode != 0) {
        reportRunFailure(QStringLiteral("\"") + script.title + QStringLiteral("\" ended with exit code ") +
                         QString::number(result.exitCode));
    } else {
        logInfo(QStringLiteral("\"") + script.title + QStringLiteral("\" ended with exit code 0"), kLogName);
        emitState(ScriptLoadSuccess{m_scripts, ScriptRun{script.title, 0}});
    }
    co_return result.exitCode;
}

} // namespace movra
