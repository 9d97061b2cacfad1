/*
 * Turns a button's glyph smoothly by keeping the requested angle in m_target while the animation
 * feeds the angle shown into the base button step by step.
 */
#include "core/design/buttons/animated_rotation_icon.h"

#include "core/design/design_texts.h"

namespace movra {

AnimatedRotationIcon::AnimatedRotationIcon(ButtonType type, MovraButtonOptions options, double turns, QWidget* parent)
    : MovraButton(type, std::move(options), parent)
    , m_animation(new QVariantAnimation(this))
    , m_target(turns)
{
    m_animation->setDuration(200);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setIconTurns(v.toDouble()); });
    // Applied directly, so a new button appears at its angle without animating.
    setIconTurns(turns);
}

AnimatedRotationIcon* AnimatedRotationIcon::forChevron(IconGlyph iconData, bool isExpanded,
                                                       std::function<void()> onPressed, std::optional<QString> tooltip,
                                                       ButtonType type, QWidget* parent)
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
    // Compared with the target, not the angle shown, so repeating a request midway does not
    // restart the animation.
    if (turns == m_target) {
        return;
    }
    m_target = turns;
    m_animation->stop();
    // Starting from the angle shown avoids a jump: reversed at 0.3 on the way to 0.5, the glyph
    // goes back from 0.3.
    m_animation->setStartValue(iconTurns());
    m_animation->setEndValue(turns);
    m_animation->start();
}

} // namespace movra
