#pragma once

#include "core/design/theme/toolkit_theme.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

class QVariantAnimation;
class QWidget;

namespace movra {

// Takes a window from one theme to the next: the Movra tokens switch at once (every element
// below the root is told), while the toolkit's own colours, the palette of plain Qt widgets,
// blend from the old to the new over 200 ms, linearly.
class ThemeTransition : public QObject
{
public:
    static constexpr int kDurationMs = 200;

    explicit ThemeTransition(QWidget* root);

    // Installs `theme` as the application theme. The first theme is taken without motion.
    void setTheme(ToolkitThemePtr theme);
    bool isRunning() const;

    // Every colour of every group and role, `t` of the way from `from` to `to`.
    static QPalette blend(const QPalette& from, const QPalette& to, double t);

private:
    QPointer<QWidget> m_root;
    QVariantAnimation* m_animation;
    QPalette m_from;
    QPalette m_to;
    bool m_hasTheme = false;
};

} // namespace movra
