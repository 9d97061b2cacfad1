/*
 * Shows the recovery mode as one dialog over a branded background: code entry while the cubit's
 * state holds a verification, the script list for every other state. Data runs in a circle: the
 * widgets hand typing, activation and script runs to the cubit, and its state changes come back
 * either as a rebuilt dialog or as text set into the existing field. The page judges no code
 * itself; its validators check the form or repeat the cubit's last answer. The factory at the end
 * loads the scripts, builds the page around the cubit and makes the page its owner.
 */
#include "core/components/features/recovery_mode/recovery_mode_page.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/design/validation/movra_form_validator.h"
#include "core/design/validation/validators.h"
#include "kivo_localization/l10n.h"

#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

// The icon of the sign-in page's advanced-functions button.
constexpr IconGlyph kAdvancedFunctionsIcon = 0xE004;

// The form of an access code only: leaving the field with any code of that form says nothing
// about whether it is the right one.
class AccessCodeFormValidator final : public Validator
{
public:
    using Validator::Validator;
    // Checks the form alone, so "12345678" passes whether or not it is the right code, while nine
    // digits fail. A value that yields no text fails too.
    bool isValid(const QVariant& value) const override
    {
        const std::optional<QString> text = validatorText(value);
        return text && RecoveryAccessGate::isWellFormed(*text);
    }
};

// The answer of the last real attempt ("Activate"), which counted: the field repeats it for the
// code that was refused and compares nothing itself.
class RefusedAttemptValidator final : public Validator
{
public:
    RefusedAttemptValidator(QPointer<RecoveryModeCubit> holder, QString message)
        : Validator(std::move(message), ValidationState::error)
        , m_holder(std::move(holder))
    {
    }
    // Asks the cubit at each validation instead of keeping a verdict, so a refusal ends as soon as
    // typing clears it in the state. Once the cubit is gone there is nothing to repeat and the
    // value passes.
    bool isValid(const QVariant&) const override { return !m_holder || !m_holder->isCodeRefused(); }

private:
    QPointer<RecoveryModeCubit> m_holder;
};

} // namespace

// One script with its run button. Nothing runs on the button press itself; it only opens a
// confirmation box, and the box's action starts the script.
ScriptListTile::ScriptListTile(RecoveryModeCubit& cubit, const RecoveryModeScript& script, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("script-list-tile"));
    MovraCircularAvatarOptions avatarOptions;
    avatarOptions.style = AvatarStyle::primary;
    avatarOptions.size = AvatarSize::large;
    auto* avatar = MovraCircularAvatar::icon(kAdvancedFunctionsIcon, avatarOptions);
    auto* title = new MovraText(script.title, TextLevel::labelLarge);
    // Guarded because the handlers below are called later, when the cubit may no longer exist;
    // they then do nothing.
    const QPointer<RecoveryModeCubit> holder(&cubit);
    auto* button =
        MovraButton::primary(MovraButtonOptions().withLabel(script.label).withOnPressed([this, holder, script] {
            // Read at the press, not when the tile is built, so the box uses the texts current at
            // that moment.
            const L10nInternal& texts = L10n::current();
            showMessageBox(this,
                           MovraBottomButtonBarAction(texts.script_confirmation_dialog_button_execute(),
                                                      [holder, script] {
                                                          // The box stays open; the outcome shows on the page.
                                                          if (holder) {
                                                              // The returned task is dropped on purpose of not
                                                              // waiting here: the run goes on by itself and
                                                              // reports through the cubit's state. The script is
                                                              // passed by value, so the coroutine has its own copy
                                                              // after this handler returns.
                                                              holder->runScript(script);
                                                          }
                                                      }),
                           texts.script_confirmation_dialog_text(), texts.script_confirmation_dialog_title(),
                           popAction(texts.lab_device_delete_dialog_abort_button(), false));
        }));
    button->setObjectName(QStringLiteral("script-button"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MovraListTile(MovraTileStatus::none, avatar, title, button));
}

RecoveryModePage::RecoveryModePage(RecoveryModeCubit* cubit, std::function<void()> onLeave, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_onLeave(std::move(onLeave))
{
    setObjectName(QStringLiteral("recovery-mode-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialogs fill the branded background and centre themselves.
    m_background = new MovraBackground(nullptr, this);
    layout->addWidget(m_background);
    // Without a cubit the page stays a bare background: no dialog is built and nothing is
    // subscribed.
    if (!cubit) {
        return;
    }
    // Typing changes the state but must not rebuild the field under the caret.
    buildFrom<RecoveryModeState>(
        *cubit, this, [this](const RecoveryModeState& state) { rebuild(state); },
        [](const RecoveryModeState& previous, const RecoveryModeState& current) {
            // A different alternative means a different dialog or different content, so it is
            // rebuilt in any case.
            if (previous.index() != current.index()) {
                return true;
            }
            // Both states hold the same alternative here, so the std::get on the current one
            // cannot throw. Typing from "12" to "123" leaves isLockedOut equal and keeps the
            // field; the start or end of a lockout rebuilds it. A change of isRefused alone does
            // not rebuild either, so the field that was refused is still there to show its
            // message.
            if (const auto* before = std::get_if<VerificationState>(&previous)) {
                return before->isLockedOut != std::get<VerificationState>(current).isLockedOut;
            }
            // Script and failure states are redrawn on every change, since their alert or tiles
            // may differ.
            return true;
        });
    // The field is controlled: the typed code comes back to it as its value.
    listenTo<RecoveryModeState>(*cubit, this, [this](const RecoveryModeState&, const RecoveryModeState& current) {
        const auto* verification = std::get_if<VerificationState>(&current);
        if (verification && m_codeField) {
            m_codeField->setTextValue(verification->code);
        }
    });
}

void RecoveryModePage::rebuild(const RecoveryModeState& state)
{
    // The old dialog is hidden at once because the new one goes into the same grid cell. It is
    // deleted later because the change may come from one of its own buttons, whose handler is
    // still running.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    // Must be cleared before the new dialog is built: buildVerification sets it again, while on
    // the script page it stays null and no longer points into the dialog being deleted.
    m_codeField = nullptr;
    QWidget* dialog = std::holds_alternative<VerificationState>(state)
                          ? buildVerification(std::get<VerificationState>(state))
                          : buildScripts(state);
    m_dialog = dialog;
    // The cast is unchecked and relies on the background having a grid layout; another layout type
    // there would be undefined behaviour.
    static_cast<QGridLayout*>(m_background->layout())->addWidget(dialog, 0, 0);
    dialog->show();
}

QWidget* RecoveryModePage::buildVerification(const VerificationState& state)
{
    const L10nInternal& texts = L10n::current();
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    MovraAlertOptions info;
    info.text = texts.recovery_mode_verification_infobox();
    info.style = AlertStyle::warning;
    info.size = AlertSize::small;
    column->addWidget(new MovraAlert(info));

    const QPointer<RecoveryModeCubit> holder(m_cubit);
    MovraTextFormFieldConfig field;
    field.label = texts.recovery_mode_verification_code_label();
    // Carries the typed code into a rebuilt field, so a rebuild caused by a lockout does not empty
    // it.
    field.value = state.code;
    field.onChanged = [holder](const QString& code) {
        if (holder) {
            holder->onVerificationCodeChanged(code);
        }
    };
    // The last two validators share one message, so a malformed code and a refused one read the
    // same to the user.
    field.validator = MovraFormValidator(ValidatorList{
        std::make_shared<const RequiredValidator>(texts.common_field_validation_error_message()),
        std::make_shared<const AccessCodeFormValidator>(texts.recovery_mode_verification_error_message(),
                                                        ValidationState::error),
        std::make_shared<const RefusedAttemptValidator>(holder, texts.recovery_mode_verification_error_message())});
    m_codeField = new MovraTextFormField(std::move(field));
    m_codeField->setObjectName(QStringLiteral("recovery-code-field"));
    column->addWidget(m_codeField);
    column->addStretch(1);

    MovraAuthenticationDialogOptions options;
    options.title = texts.recovery_mode_verification_headline();
    options.content = content;
    options.primaryAction =
        MovraBottomButtonBarAction(texts.recovery_mode_verification_main_action_label(), [this] { activatePrimary(); });
    options.onBack = m_onLeave;
    return new MovraAuthenticationDialog(std::move(options));
}

// Serves the three non-verification states. A load failure gives an alert and no tiles; a run
// failure with two scripts gives the alert above both tiles, so they can be run again.
QWidget* RecoveryModePage::buildScripts(const RecoveryModeState& state)
{
    const L10nInternal& texts = L10n::current();
    // The list scrolls inside the fixed box, so every tile keeps its height.
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("recovery-scripts"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget();
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto addError = [column](const FailurePtr& failure) {
        MovraAlertOptions error;
        // A null failure still produces an alert, with empty text.
        error.text = failure ? failure->message() : QString();
        error.style = AlertStyle::error;
        error.size = AlertSize::large;
        column->addWidget(new MovraAlert(error));
    };
    QList<RecoveryModeScript> scripts;
    if (const auto* success = std::get_if<ScriptLoadSuccess>(&state)) {
        scripts = success->scripts;
    } else if (const auto* loadFailure = std::get_if<ScriptLoadFailure>(&state)) {
        addError(loadFailure->failure);
    } else if (const auto* runFailure = std::get_if<ScriptRunFailure>(&state)) {
        addError(runFailure->failure);
        scripts = runFailure->scripts;
    }
    for (const RecoveryModeScript& script : scripts) {
        // The cubit can be dereferenced because rebuild, the one caller's source, is only
        // subscribed when a cubit was given.
        column->addWidget(new ScriptListTile(*m_cubit, script));
    }
    column->addStretch(1);
    // Set after the layout is in place, as QScrollArea requires; a layout added later would leave
    // the content invisible.
    scroll->setWidget(content);

    MovraAuthenticationDialogOptions options;
    options.title = texts.recovery_mode_script_page_title();
    options.content = scroll;
    // Copied so the button's handler does not depend on the page. It is tested before the call
    // because calling an empty std::function throws.
    const auto leave = m_onLeave;
    options.primaryAction = MovraBottomButtonBarAction(texts.recovery_mode_script_page_close_button(), [leave] {
        if (leave) {
            leave();
        }
    });
    options.onBack = m_onLeave;
    return new MovraAuthenticationDialog(std::move(options));
}

void RecoveryModePage::activatePrimary()
{
    if (!m_cubit) {
        return;
    }
    // Outside verification there is no code to check, so the primary action means leaving.
    if (!std::holds_alternative<VerificationState>(m_cubit->state())) {
        if (m_onLeave) {
            m_onLeave();
        }
        return;
    }
    // Taken before the attempt, because activate can change the state and a rebuild then resets
    // m_codeField. The guard turns null if the field is destroyed meanwhile.
    const QPointer<MovraTextFormField> field = m_codeField;
    const RecoveryAccessGate::Verdict verdict = m_cubit->activate();
    // A refused code shows the field's message ("Required" before the code check).
    if (verdict != RecoveryAccessGate::Verdict::accepted && field) {
        // Validation has to follow activate: the refusal validator reads the answer that attempt
        // has just left in the cubit. An accepted code needs nothing here, as the state change
        // opens the script page.
        field->validate();
    }
}

// Wires the whole recovery mode and returns the page, which belongs to `parent` when one is given.
RecoveryModePage* createRecoveryModeScaffold(std::shared_ptr<const AssetBundle> assets,
                                             std::shared_ptr<RecoveryAccessGate> gate,
                                             std::shared_ptr<ScriptRunner> runner, std::function<void()> onLeave,
                                             QWidget* parent)
{
    auto* cubit = new RecoveryModeCubit(std::move(assets), std::move(gate), std::move(runner));
    cubit->loadScripts();
    auto* page = new RecoveryModePage(cubit, std::move(onLeave), parent);
    // The cubit has to exist before the page, so it starts without a parent and is handed over
    // here; from then on it is destroyed with the page.
    cubit->setParent(page);
    ProviderScope::of(page)->provide(cubit);
    return page;
}

} // namespace movra
