/*
 * Value types that describe a button's label, icon, tooltip and callback, for a component to turn
 * into widgets. ActionCallback keeps its function behind a shared pointer, which gives copies a
 * common identity, and the equality of the descriptions rests on that. The subclasses narrow what
 * can be set or add a builder, a list of further actions or a mandatory label. Their equality
 * operators are not virtual, so the static types at the comparison decide which fields are
 * compared.
 */
#pragma once

#include "core/design/buttons/button_style.h"
#include "core/design/icons/icon_font.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace movra {

// A callback with identity: two copies of the same callback compare equal, two separately
// made callbacks do not (so states that hold actions compare as expected).
class ActionCallback
{
public:
    ActionCallback() = default;
    // Lets nullptr stand for "no action"; m_fn stays null, as with the default constructor.
    ActionCallback(std::nullptr_t) {}
    // Takes whatever can be called without arguments and allocates a new shared function for it,
    // so wrapping the same lambda twice gives two unequal callbacks.
    template<class F, class = std::enable_if_t<std::is_invocable_v<F>>>
    ActionCallback(F f) : m_fn(std::make_shared<std::function<void()>>(std::move(f)))
    {
    }

    // Checks both levels, because wrapping an empty std::function gives a non-null m_fn with
    // nothing to call inside.
    explicit operator bool() const { return m_fn && *m_fn; }
    void operator()() const
    {
        // Calling an empty callback does nothing, where a bare std::function would throw.
        if (*this) {
            (*m_fn)();
        }
    }
    std::function<void()> function() const
    {
        // Returns a truly empty function, so that receivers can test it: MovraButton disables
        // itself on one. A lambda around nothing would count as a callback.
        if (!*this) {
            return {};
        }
        // The lambda holds its own share of the function, so it stays valid after this object is
        // gone.
        auto fn = m_fn;
        return [fn] { (*fn)(); };
    }
    // Compares pointers, not behaviour: two default callbacks are equal, while two made from
    // separate empty functions are not.
    bool operator==(const ActionCallback& other) const { return m_fn == other.m_fn; }

private:
    std::shared_ptr<std::function<void()>> m_fn;
};

// Describes a button to be made by the component that receives it.
class MovraButtonAction
{
public:
    MovraButtonAction() = default;
    MovraButtonAction(std::optional<QString> label, ActionCallback onPressed, std::optional<IconGlyph> iconData = {},
                      std::optional<QString> tooltip = {})
        : m_label(std::move(label))
        , m_onPressed(std::move(onPressed))
        , m_iconData(iconData)
        , m_tooltip(std::move(tooltip))
    {
    }
    virtual ~MovraButtonAction() = default;

    virtual std::optional<QString> label() const { return m_label; }
    virtual std::optional<IconGlyph> iconData() const { return m_iconData; }
    const ActionCallback& onPressed() const { return m_onPressed; }
    std::optional<QString> tooltip() const { return m_tooltip; }

    bool operator==(const MovraButtonAction& o) const
    {
        // Label and icon are read through the virtual getters, so an override takes part:
        // comparing bottom-bar actions throws when one that is read has no label.
        return label() == o.label() && m_onPressed == o.m_onPressed && iconData() == o.iconData() &&
               m_tooltip == o.m_tooltip;
    }

protected:
    std::optional<QString> m_label;
    ActionCallback m_onPressed;
    std::optional<IconGlyph> m_iconData;
    std::optional<QString> m_tooltip;
};

// Makes a whole element pressable.
class MovraButtonActionOnPressed : public MovraButtonAction
{
public:
    explicit MovraButtonActionOnPressed(ActionCallback onPressed) : MovraButtonAction({}, std::move(onPressed)) {}
};

// An icon-only button.
class MovraButtonActionIcon : public MovraButtonAction
{
public:
    MovraButtonActionIcon(IconGlyph iconData, ActionCallback onPressed, std::optional<QString> tooltip = {})
        : MovraButtonAction({}, std::move(onPressed), iconData, std::move(tooltip))
    {
    }
    // For an icon that may be absent. The tooltip has no default here, so a call with two
    // arguments can only mean the constructor above.
    MovraButtonActionIcon(std::optional<IconGlyph> iconData, ActionCallback onPressed, std::optional<QString> tooltip)
        : MovraButtonAction({}, std::move(onPressed), iconData, std::move(tooltip))
    {
    }
};

enum class MoreButtonType { tertiary, avatar };
inline ButtonType triggerButtonType(MoreButtonType t)
{
    return t == MoreButtonType::tertiary ? ButtonType::tertiary : ButtonType::avatar;
}

// An entry of a dropdown button, built by its builder from (parent, isSelected, onPressed).
class MovraButtonActionBuilder : public MovraButtonAction
{
public:
    using Builder = std::function<QWidget*(QWidget* parent, bool isSelected, std::function<void()> onPressed)>;
    // A std::function cannot be compared with another, so the builder is shared too and its
    // pointer serves as its identity.
    MovraButtonActionBuilder(Builder builder, ActionCallback onPressed)
        : MovraButtonAction({}, std::move(onPressed))
        , m_builder(std::make_shared<Builder>(std::move(builder)))
    {
    }
    // The caller passes the callback to wire up; m_onPressed is not used here. The builder must
    // not be empty, or the call throws std::bad_function_call.
    QWidget* build(QWidget* parent, bool isSelected, std::function<void()> onPressed) const
    {
        return (*m_builder)(parent, isSelected, std::move(onPressed));
    }
    bool operator==(const MovraButtonActionBuilder& o) const
    {
        return MovraButtonAction::operator==(o) && m_builder == o.m_builder;
    }

private:
    std::shared_ptr<Builder> m_builder;
};

// A button with a list of further actions.
template<class Sub>
class MovraButtonActionMore : public MovraButtonActionIcon
{
public:
    MovraButtonActionMore(std::optional<IconGlyph> iconData, QList<Sub> actions, MoreButtonType type,
                          ActionCallback onPressed = {}, std::optional<QString> tooltip = {})
        : MovraButtonActionIcon(iconData, std::move(onPressed), std::move(tooltip))
        , m_actions(std::move(actions))
        , m_type(type)
    {
    }
    const QList<Sub>& actions() const { return m_actions; }
    MoreButtonType type() const { return m_type; }
    // The sub-actions are compared in order with the operator of Sub. Going straight to
    // MovraButtonAction skips nothing, as the icon class adds no fields.
    bool operator==(const MovraButtonActionMore& o) const
    {
        return MovraButtonAction::operator==(o) && m_actions == o.m_actions && m_type == o.m_type;
    }

private:
    QList<Sub> m_actions;
    MoreButtonType m_type;
};

// A button of a bottom bar or message box: it must carry a label.
class MovraBottomButtonBarAction : public MovraButtonAction
{
public:
    MovraBottomButtonBarAction(std::optional<QString> label, ActionCallback onPressed,
                               std::optional<IconGlyph> iconData = {}, std::optional<QString> tooltip = {})
        : MovraButtonAction(std::move(label), std::move(onPressed), iconData, std::move(tooltip))
    {
    }
    // Reading a missing label is a programming error: it throws std::logic_error.
    std::optional<QString> label() const override
    {
        if (!m_label) {
            throw std::logic_error("a bottom-bar action needs a label");
        }
        return m_label;
    }
    // Dereferencing is sound because label() throws before it could return an empty optional.
    QString requiredLabel() const { return *label(); }
};

} // namespace movra
