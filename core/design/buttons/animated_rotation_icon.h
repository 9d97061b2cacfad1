#pragma once

#include "core/design/buttons/movra_button.h"

#include <QVariantAnimation>

namespace movra {

// An icon-only button whose glyph turns (in whole turns) with a 200 ms animation: the chevron
// that points the other way while its list or section is open.
class AnimatedRotationIcon : public MovraButton
{
    Q_OBJECT
public:
    AnimatedRotationIcon(ButtonType type, MovraButtonOptions options, double turns, QWidget* parent = nullptr);

    // turns 0.5 when expanded; tooltip defaults to "Show list"; a link button for `link`,
    // a tertiary one for every other type.
    static AnimatedRotationIcon* forChevron(IconGlyph iconData, bool isExpanded, std::function<void()> onPressed,
                                            std::optional<QString> tooltip = {}, ButtonType type = ButtonType::link,
                                            QWidget* parent = nullptr);

    double turns() const { return m_target; }
    void setTurns(double turns);
    void setExpanded(bool expanded) { setTurns(expanded ? 0.5 : 0.0); }
    bool isAnimating() const { return m_animation->state() == QAbstractAnimation::Running; }

private:
    QVariantAnimation* m_animation;
    double m_target;
};

} // namespace movra
