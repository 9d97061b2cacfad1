/*
 * Switches a window to a new theme: the application theme and its tokens change at once, then an
 * animation moves the root's palette from its present colours to the new ones. Each tick blends
 * the two stored palettes, so both must be set before the animation starts.
 */
#include "core/design/theme/theme_transition.h"

#include <QColor>
#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>

namespace movra {

namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    const auto channel = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                  channel(a.alpha(), b.alpha()));
}

} // namespace

ThemeTransition::ThemeTransition(QWidget* root) : QObject(root), m_root(root), m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(kDurationMs);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_root) {
            m_root->setPalette(blend(m_from, m_to, value.toDouble()));
        }
    });
    // Ends on the theme's own palette rather than on a blended copy of it.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_root) {
            m_root->setPalette(m_to);
        }
    });
}

void ThemeTransition::setTheme(ToolkitThemePtr theme)
{
    if (!theme) {
        return;
    }
    // Installed before the root is notified, so that widgets looking up their theme then find the
    // new one. Copied, not moved, because its palette is read below.
    setApplicationTheme(theme);
    if (!m_root) {
        return;
    }
    // The tokens: at once, so that every element draws itself in the new theme.
    notifyThemeChanged(m_root);
    // start() does nothing on a running animation, so an earlier change has to be stopped first.
    m_animation->stop();
    m_to = theme->palette;
    if (!m_hasTheme) {
        m_hasTheme = true;
        m_root->setPalette(m_to);
        return;
    }
    // From wherever the colours are now, also halfway through an earlier change.
    m_from = m_root->palette();
    m_animation->start();
}

bool ThemeTransition::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QPalette ThemeTransition::blend(const QPalette& from, const QPalette& to, double t)
{
    // Starts as a copy of the target, so a role left out of the loops would jump to its new colour
    // at the first tick.
    QPalette result = to;
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = static_cast<QPalette::ColorGroup>(g);
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            result.setColor(group, role, mix(from.color(group, role), to.color(group, role), t));
        }
    }
    return result;
}

} // namespace movra
