#pragma once

#include "core/design/icons/icon_font.h"
#include "core/design/validation/validator.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// A change callback with identity, so that two options compare equal only when they carry the
// same callback (copies of one option do).
class OptionCallback
{
public:
    OptionCallback() = default;
    OptionCallback(std::function<void(bool)> fn)
        : m_fn(fn ? std::make_shared<std::function<void(bool)>>(std::move(fn)) : nullptr)
    {
    }
    explicit operator bool() const { return m_fn != nullptr; }
    void operator()(bool value) const
    {
        if (m_fn) {
            (*m_fn)(value);
        }
    }
    bool operator==(const OptionCallback& other) const { return m_fn == other.m_fn; }

private:
    std::shared_ptr<std::function<void(bool)>> m_fn;
};

// One choice of a checkbox group, radio group or segmented control. The checkbox group calls
// `onChanged` with the new truth value; the other groups report through their own callback.
struct MovraFormFieldOption
{
    QString label;
    std::optional<IconGlyph> icon;
    QVariant value;
    OptionCallback onChanged;
    ValidatorList validators;

    bool operator==(const MovraFormFieldOption&) const = default;
};

using MovraFormFieldOptions = QList<MovraFormFieldOption>;

} // namespace movra

Q_DECLARE_METATYPE(movra::MovraFormFieldOptions)
