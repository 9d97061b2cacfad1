#pragma once

#include "core/design/theme/movra_color.h"

#include <QWidget>

#include <functional>

namespace movra {

// Builds a subtree under the theme of its context re-made for another brightness
// (the loading page renders itself dark this way, whatever the user's setting).
class ThemeBrightnessOverride : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* parent)>;
    ThemeBrightnessOverride(Brightness brightness, const Builder& builder, QWidget* parent = nullptr);

    Brightness brightness() const { return m_brightness; }
    QWidget* child() const { return m_child; }

private:
    Brightness m_brightness;
    QWidget* m_child;
};

} // namespace movra
