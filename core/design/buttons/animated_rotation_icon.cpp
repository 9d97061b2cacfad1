#include "core/design/buttons/animated_rotation_icon.h"

#include "core/design/design_texts.h"

namespace movra {

AnimatedRotationIcon::AnimatedRotationIcon(ButtonType type, MovraButtonOptions options, double turns, QWidget* parent)
    : MovraButton(type, std::move(options), parent), animation_(new QVariantAnimation(this)), target_(turns)
{
    animation_->setDuration(200);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setIconTurns(v.toDouble()); });
    setIconTurns(turns);
}

AnimatedRotationIcon* AnimatedRotationIcon::forChevron(IconGlyph iconData, bool isExpanded,
                                                       std::function<void()> onPressed,
                                                       std::optional<QString> tooltip, ButtonType type,
                                                       QWidget* parent)
{
    MovraButtonOptions o;
    o.iconData = iconData;
    o.onPressed = std::move(onPressed);
    o.tooltip = tooltip.value_or(designText("tooltip_action_toggle_combobox"));
    const ButtonType buttonType = type == ButtonType::link ? ButtonType::link : ButtonType::tertiary;
    return new AnimatedRotationIcon(buttonType, std::move(o), isExpanded ? 0.5 : 0.0, parent);
}

void AnimatedRotationIcon::setTurns(double turns)
{
    if (turns == target_) {
        return;
    }
    target_ = turns;
    animation_->stop();
    animation_->setStartValue(iconTurns());
    animation_->setEndValue(turns);
    animation_->start();
}

} // namespace movra
