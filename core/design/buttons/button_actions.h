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
    ActionCallback(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F>>>
    ActionCallback(F f) : fn_(std::make_shared<std::function<void()>>(std::move(f)))
    {
    }

    explicit operator bool() const { return fn_ && *fn_; }
    void operator()() const
    {
        if (*this) {
            (*fn_)();
        }
    }
    std::function<void()> function() const
    {
        if (!*this) {
            return {};
        }
        auto fn = fn_;
        return [fn] { (*fn)(); };
    }
    bool operator==(const ActionCallback& other) const { return fn_ == other.fn_; }

private:
    std::shared_ptr<std::function<void()>> fn_;
};

// Describes a button to be made by the component that receives it.
class MovraButtonAction
{
public:
    MovraButtonAction() = default;
    MovraButtonAction(std::optional<QString> label, ActionCallback onPressed, std::optional<IconGlyph> iconData = {},
                      std::optional<QString> tooltip = {})
        : label_(std::move(label)), onPressed_(std::move(onPressed)), iconData_(iconData), tooltip_(std::move(tooltip))
    {
    }
    virtual ~MovraButtonAction() = default;

    virtual std::optional<QString> label() const { return label_; }
    virtual std::optional<IconGlyph> iconData() const { return iconData_; }
    const ActionCallback& onPressed() const { return onPressed_; }
    std::optional<QString> tooltip() const { return tooltip_; }

    bool operator==(const MovraButtonAction& o) const
    {
        return label() == o.label() && onPressed_ == o.onPressed_ && iconData() == o.iconData() &&
               tooltip_ == o.tooltip_;
    }

protected:
    std::optional<QString> label_;
    ActionCallback onPressed_;
    std::optional<IconGlyph> iconData_;
    std::optional<QString> tooltip_;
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
    MovraButtonActionBuilder(Builder builder, ActionCallback onPressed)
        : MovraButtonAction({}, std::move(onPressed)), builder_(std::make_shared<Builder>(std::move(builder)))
    {
    }
    QWidget* build(QWidget* parent, bool isSelected, std::function<void()> onPressed) const
    {
        return (*builder_)(parent, isSelected, std::move(onPressed));
    }
    bool operator==(const MovraButtonActionBuilder& o) const
    {
        return MovraButtonAction::operator==(o) && builder_ == o.builder_;
    }

private:
    std::shared_ptr<Builder> builder_;
};

// A button with a list of further actions.
template <class Sub>
class MovraButtonActionMore : public MovraButtonActionIcon
{
public:
    MovraButtonActionMore(std::optional<IconGlyph> iconData, QList<Sub> actions, MoreButtonType type,
                          ActionCallback onPressed = {}, std::optional<QString> tooltip = {})
        : MovraButtonActionIcon(iconData, std::move(onPressed), std::move(tooltip)), actions_(std::move(actions)),
          type_(type)
    {
    }
    const QList<Sub>& actions() const { return actions_; }
    MoreButtonType type() const { return type_; }
    bool operator==(const MovraButtonActionMore& o) const
    {
        return MovraButtonAction::operator==(o) && actions_ == o.actions_ && type_ == o.type_;
    }

private:
    QList<Sub> actions_;
    MoreButtonType type_;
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
        if (!label_) {
            throw std::logic_error("a bottom-bar action needs a label");
        }
        return label_;
    }
    QString requiredLabel() const { return *label(); }
};

} // namespace movra
