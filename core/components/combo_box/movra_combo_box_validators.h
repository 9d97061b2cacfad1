#pragma once

#include "core/design/validation/validator.h"
#include "core/design/validation/validators.h"

#include <QVariant>

#include <functional>
#include <optional>

namespace movra {

// Valid when its predicate says so; the combo boxes use it for "a loaded option's label" and
// "something is chosen".
class MovraComboBoxValidInputValidator : public Validator
{
public:
    using Predicate = std::function<bool(const QVariant& value)>;

    MovraComboBoxValidInputValidator(QString message, ValidationState failState, Predicate predicate)
        : Validator(std::move(message), failState)
        , m_predicate(std::move(predicate))
    {
    }
    bool isValid(const QVariant& value) const override { return !m_predicate || m_predicate(value); }

private:
    Predicate m_predicate;
};

// Carried by the inline text field only to mark its label as required; the field's own
// validators do the checking.
class MovraComboBoxRequiredValidator : public RequiredValidator
{
public:
    MovraComboBoxRequiredValidator() : RequiredValidator(std::nullopt) {}
};

} // namespace movra
