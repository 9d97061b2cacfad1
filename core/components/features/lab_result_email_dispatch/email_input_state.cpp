/*
 * Names the recipient kinds, formats an address with its type, decides whether an address can be
 * sent to, and changes the state of a single recipient row. The check trims first, so spaces
 * around an address do not refuse it. The updates here copy the current state, change the copy and
 * emit it, while a missing e-mail or an unchanged kind emits nothing.
 */
#include "core/components/features/lab_result_email_dispatch/email_input_state.h"

#include "core/design/validation/validators.h"
#include "kivo_localization/l10n.h"

namespace movra {

QString emailInputTypeLabel(EmailInputType type)
{
    switch (type) {
    case EmailInputType::patientOwner:
        return L10n::current().lab_result_email_dispatch_view_email_input_combobox_option_patient_owner_email();
    case EmailInputType::anotherRecipient:
        return L10n::current().lab_result_email_dispatch_view_email_input_combobox_option_other_recipient();
    }
    return QString();
}

QString emailLabel(const EMail& email)
{
    return email.address + QStringLiteral(" (") + email.typeReference.name() + QLatin1Char(')');
}

bool isSendableAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    static const EmailValidator validator(std::nullopt, ValidationState::error);
    return validator.isValid(QVariant(trimmed));
}

void EMailInputCubit::updateEmail(const std::optional<EMail>& mail)
{
    if (!mail) {
        return;
    }
    EMailInputState next = state();
    next.email = *mail;
    emitState(next);
}

void EMailInputCubit::updateDisplayableAddress(const QString& text)
{
    EMailInputState next = state();
    next.email.address = text;
    emitState(next);
}

void EMailInputCubit::updateEmailInputType(EmailInputType type)
{
    if (type == state().emailInputType) {
        return;
    }
    EMailInputState next = state();
    next.emailInputType = type;
    // Only the address is emptied; the local identifier stays, so the dialog still finds this row.
    next.email.address.clear();
    emitState(next);
}

} // namespace movra
