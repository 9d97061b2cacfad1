/*
 * Turns a check's yes or no into a FormValidationResult and gives states, results and values as
 * text. The call operator asks isValid first and builds a failure message only when the check says
 * no.
 */
#include "core/design/validation/form_validation_result.h"

#include "core/design/validation/validator.h"

namespace movra {

QString validationStateName(ValidationState state)
{
    switch (state) {
    case ValidationState::success: return QStringLiteral("ValidationState.success");
    case ValidationState::warning: return QStringLiteral("ValidationState.warning");
    case ValidationState::error: return QStringLiteral("ValidationState.error");
    }
    return {};
}

QString FormValidationResult::toString() const
{
    return QStringLiteral("FormValidationResult{state: %1, message: %2}")
        .arg(validationStateName(state), message.value_or(QStringLiteral("null")));
}

FormValidationResult Validator::operator()(const QVariant& value) const
{
    if (isValid(value)) {
        return {ValidationState::success, std::nullopt};
    }
    return {m_failState, failureMessage(value)};
}

std::optional<QString> validatorText(const QVariant& value)
{
    // An invalid QVariant gives none, while an empty QString gives an empty text.
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace movra
