/*
 * Hosts one built subtree under its own brightness, filling the widget without margins.
 */
#include "core/design/theme/theme_brightness_override.h"

#include "core/design/theme/toolkit_theme.h"

#include <QVBoxLayout>

namespace movra {

ThemeBrightnessOverride::ThemeBrightnessOverride(Brightness brightness, const Builder& builder, QWidget* parent)
    : QWidget(parent)
    , m_brightness(brightness)
    , m_child(nullptr)
{
    // Set before the builder runs, so widgets built as children already find this brightness when
    // they look up their theme.
    setThemeBrightnessOverride(this, m_brightness);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_child = builder ? builder(this) : nullptr;
    if (m_child) {
        layout->addWidget(m_child);
    }
}

} // namespace movra
