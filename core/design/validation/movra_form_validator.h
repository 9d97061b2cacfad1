#pragma once

#include "core/design/validation/validator.h"

#include "kivo_localization/formatter/date_time_format.h"

#include <QVariant>

#include <optional>

namespace movra {

// The ordered checks of one field. The combined answer is the first result of the highest
// severity present; no answer at all when nothing was checked.
class MovraFormValidator
{
public:
    MovraFormValidator() = default;
    explicit MovraFormValidator(ValidatorList validators) : m_validators(std::move(validators)) {}

    const ValidatorList& validators() const { return m_validators; }

    // For a list of options (MovraFormFieldOptions) every option's own validators run on the
    // option's value, and the field's validators are not used.
    std::optional<FormValidationResult> operator()(const QVariant& value) const;

    // Whether one of the checks is a RequiredValidator (its label then ends with "*").
    bool hasRequired() const;

    static MovraFormValidator required(std::optional<QString> message = std::nullopt);
    // The date check first: `message` for a text not written in the format, the catalogue's
    // text for a day that does not exist (31.02.2024) otherwise.
    static MovraFormValidator date(const DateTimeFormat& format, const QString& message, ValidatorList further = {});
    static MovraFormValidator weight(const QString& message, ValidatorList further = {});
    static MovraFormValidator mail(const QString& message, ValidatorList validators = {});
    static MovraFormValidator deprecatedPhone(const QString& message);

private:
    ValidatorList m_validators;
};

} // namespace movra
