#include "core/design/theme/theme_brightness_override.h"

#include "core/design/theme/toolkit_theme.h"

#include <QVBoxLayout>

namespace movra {

ThemeBrightnessOverride::ThemeBrightnessOverride(Brightness brightness, const Builder& builder, QWidget* parent)
    : QWidget(parent), brightness_(brightness), child_(nullptr)
{
    setThemeBrightnessOverride(this, brightness_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    child_ = builder ? builder(this) : nullptr;
    if (child_) {
        layout->addWidget(child_);
    }
}

} // namespace movra
