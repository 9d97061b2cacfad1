/*
 * Runs a field's validators in list order and reduces their results to one answer, and builds the
 * lists for common kinds of field. The call operator gathers the results first and then picks the
 * most severe. The factories put their own check at the front, so among results of equal severity
 * its message wins over those of the further checks.
 */
#include "core/design/validation/movra_form_validator.h"

#include "core/design/form_field/movra_form_field_option.h"
#include "core/design/validation/validators.h"

namespace movra {

std::optional<FormValidationResult> MovraFormValidator::operator()(const QVariant& value) const
{
    QList<FormValidationResult> results;
    if (value.metaType() == QMetaType::fromType<MovraFormFieldOptions>()) {
        const auto options = value.value<MovraFormFieldOptions>();
        for (const MovraFormFieldOption& option : options) {
            for (const ValidatorPtr& v : option.validators) {
                if (v) {
                    results.append((*v)(option.value));
                }
            }
        }
    } else {
        for (const ValidatorPtr& v : m_validators) {
            if (v) {
                results.append((*v)(value));
            }
        }
    }
    // Reached without validators, with null ones only, or with options that bring no checks: the
    // caller gets no answer instead of a success.
    if (results.isEmpty()) {
        return std::nullopt;
    }
    FormValidationResult answer = results.first();
    for (const FormValidationResult& r : results) {
        // Strictly greater keeps the earlier of two equals: warning A, error B, error C gives B.
        if (r.state > answer.state) {
            answer = r;
        }
    }
    return answer;
}

bool MovraFormValidator::hasRequired() const
{
    for (const ValidatorPtr& v : m_validators) {
        // The cast of a null pointer gives null, so null entries are passed over here too.
        if (dynamic_cast<const RequiredValidator*>(v.get()) != nullptr) {
            return true;
        }
    }
    return false;
}

MovraFormValidator MovraFormValidator::required(std::optional<QString> message)
{
    return MovraFormValidator({std::make_shared<RequiredValidator>(std::move(message))});
}

MovraFormValidator MovraFormValidator::date(const DateTimeFormat& format, const QString& message, ValidatorList further)
{
    // The last argument lets DateValidator tell an impossible day from a badly written text;
    // without it both get `message`.
    ValidatorList list{std::make_shared<DateValidator>(format, message, ValidationState::error,
                                                       DateValidator::defaultImpossibleDateMessage())};
    list.append(further);
    return MovraFormValidator(std::move(list));
}

MovraFormValidator MovraFormValidator::weight(const QString& message, ValidatorList further)
{
    ValidatorList list{std::make_shared<WeightValidator>(message, ValidationState::error)};
    list.append(further);
    return MovraFormValidator(std::move(list));
}

MovraFormValidator MovraFormValidator::mail(const QString& message, ValidatorList validators)
{
    ValidatorList list{std::make_shared<EmailValidator>(message, ValidationState::error)};
    list.append(validators);
    return MovraFormValidator(std::move(list));
}

MovraFormValidator MovraFormValidator::deprecatedPhone(const QString& message)
{
    return MovraFormValidator({std::make_shared<DeprecatedPhoneValidator>(message, ValidationState::error)});
}

} // namespace movra
