#pragma once

#include "core/components/features/recovery_mode/recovery_mode_cubit.h"
#include "core/design/text_fields/movra_text_form_field.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace movra {

// One script: its title beside the advanced-functions avatar, and a button with its label
// that asks for confirmation before the script runs.
class ScriptListTile : public QWidget
{
    Q_OBJECT
public:
    ScriptListTile(RecoveryModeCubit& cubit, const RecoveryModeScript& script, QWidget* parent = nullptr);
};

// The recovery mode's page (route "/recoveryMode"): the verification code first, then the
// scripts. `onLeave` goes back to the sign-in page ("Close" and "Back").
class RecoveryModePage : public QWidget
{
    Q_OBJECT
public:
    RecoveryModePage(RecoveryModeCubit* cubit, std::function<void()> onLeave, QWidget* parent = nullptr);

    // The verification field while the verification page shows, else null.
    MovraTextFormField* codeField() const { return m_codeField; }
    // Runs the page's first action ("Activate" or "Close").
    void activatePrimary();

private:
    void rebuild(const RecoveryModeState& state);
    QWidget* buildVerification(const VerificationState& state);
    QWidget* buildScripts(const RecoveryModeState& state);

    QPointer<RecoveryModeCubit> m_cubit;
    std::function<void()> m_onLeave;
    QWidget* m_background = nullptr;
    QPointer<QWidget> m_dialog;
    QPointer<MovraTextFormField> m_codeField;
};

// What the route builds: a new holder over the application's assets, the configured key and
// the system clock, which loads the scripts at once, with the page above it.
RecoveryModePage* createRecoveryModeScaffold(std::shared_ptr<const AssetBundle> assets,
                                             std::shared_ptr<RecoveryAccessGate> gate,
                                             std::shared_ptr<ScriptRunner> runner, std::function<void()> onLeave,
                                             QWidget* parent = nullptr);

} // namespace movra
