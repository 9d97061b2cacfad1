#pragma once

#include <QString>

#include <optional>

namespace movra {

// The answer of a check, in order of severity: a later state outranks an earlier one.
enum class ValidationState { success, warning, error };

// "ValidationState.success" ...
QString validationStateName(ValidationState state);

// The answer of one validator, or the combined answer of a field.
struct FormValidationResult
{
    ValidationState state = ValidationState::success;
    std::optional<QString> message;

    bool operator==(const FormValidationResult&) const = default;

    // For log lines: "FormValidationResult{state: ValidationState.error, message: Required}".
    QString toString() const;
};

} // namespace movra
