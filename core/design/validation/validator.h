#pragma once

#include "core/design/validation/form_validation_result.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace movra {

// One check of a field's value. Values travel as QVariant: an invalid QVariant is a missing
// value, text is a QString, truth values are bool, lists are QVariantList or a list of
// options, enumerations are Q_ENUM values.
class Validator
{
public:
    Validator(std::optional<QString> message, ValidationState failState)
        : m_message(std::move(message))
        , m_failState(failState)
    {
    }
    virtual ~Validator() = default;

    const std::optional<QString>& message() const { return m_message; }
    ValidationState failState() const { return m_failState; }

    virtual bool isValid(const QVariant& value) const = 0;

    // The message for a value that fails the check: the validator's message unless the check
    // tells several faults apart.
    virtual std::optional<QString> failureMessage(const QVariant& value) const
    {
        Q_UNUSED(value);
        return m_message;
    }

    // success without a message when the check passes, else failState with the failure message.
    FormValidationResult operator()(const QVariant& value) const;

private:
    std::optional<QString> m_message;
    ValidationState m_failState;
};

using ValidatorPtr = std::shared_ptr<const Validator>;
using ValidatorList = QList<ValidatorPtr>;

// The text of a value: none for a missing value, else the value as text.
std::optional<QString> validatorText(const QVariant& value);

} // namespace movra
