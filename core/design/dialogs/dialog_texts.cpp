/*
 * Looks up the fixed wording of the dialog frames. Each function pairs one catalogue getter with
 * an English text and hands both to text(), which decides between them. Nothing is cached here:
 * the current catalogue is asked for on every call, so a widget that keeps a returned string has
 * to call again to follow a change of language.
 */
#include "core/design/dialogs/dialog_texts.h"

#include "kivo_localization/l10n.h"

namespace movra::dialog_texts {

namespace {

// The getter is a pointer to a member function, so it can be named before a catalogue exists and
// is called only on one that does. A loaded catalogue's answer is returned as it is, even when
// empty.
QString text(QString (L10nInternal::*getter)() const noexcept, const char* english)
{
    if (const L10nInternal* catalogue = L10n::currentOrNull()) {
        return (catalogue->*getter)();
    }
    return QString::fromUtf8(english);
}

} // namespace

// The catalogue has no separate keys for the generic button words; these keys carry exactly
// those words in all five languages.
QString close()
{
    return text(&L10nInternal::recovery_mode_script_page_close_button, "Close");
}
QString cancel()
{
    return text(&L10nInternal::lab_device_delete_dialog_abort_button, "Cancel");
}
QString back()
{
    return text(&L10nInternal::branch_selection_back, "Back");
}
QString showSteps()
{
    return text(&L10nInternal::tooltip_action_toogle_stepper, "Show steps");
}
QString advancedFunctions()
{
    return text(&L10nInternal::tooltip_action_recovery_mode, "Advanced functions");
}
QString searchLabel()
{
    return text(&L10nInternal::common_serach_label, "Enter search term");
}
QString error()
{
    return text(&L10nInternal::common_error, "Error");
}
QString dataLossTitle()
{
    return text(&L10nInternal::common_confirmation_dialog_title, "Cancel editing?");
}
QString dataLossText()
{
    return text(&L10nInternal::common_confirmation_dialog_text, "If you cancel here, all changes will be lost.");
}
QString dataLossCancelEditing()
{
    return text(&L10nInternal::common_confirmation_dialog_button_cancel, "Cancel editing");
}
QString dataLossContinueEditing()
{
    return text(&L10nInternal::common_confirmation_dialog_button_continue, "Continue editing");
}

} // namespace movra::dialog_texts

namespace movra::dialog_texts {
QString stepperBack()
{
    return text(&L10nInternal::stepper_dialog_back_button_label, "Back");
}
} // namespace movra::dialog_texts
