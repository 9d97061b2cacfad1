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

ThemeTransition::ThemeTransition(QWidget* root) : QObject(root), root_(root), animation_(new QVariantAnimation(this))
{
    animation_->setDuration(kDurationMs);
    animation_->setEasingCurve(QEasingCurve::Linear);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (root_) {
            root_->setPalette(blend(from_, to_, value.toDouble()));
        }
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        if (root_) {
            root_->setPalette(to_);
        }
    });
}

void ThemeTransition::setTheme(ToolkitThemePtr theme)
{
    if (!theme) {
        return;
    }
    setApplicationTheme(theme);
    if (!root_) {
        return;
    }
    // The tokens: at once, so that every element draws itself in the new theme.
    notifyThemeChanged(root_);
    animation_->stop();
    to_ = theme->palette;
    if (!hasTheme_) {
        hasTheme_ = true;
        root_->setPalette(to_);
        return;
    }
    // From wherever the colours are now, also halfway through an earlier change.
    from_ = root_->palette();
    animation_->start();
}

bool ThemeTransition::isRunning() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

QPalette ThemeTransition::blend(const QPalette& from, const QPalette& to, double t)
{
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
