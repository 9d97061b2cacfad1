#pragma once

#include "core/design/icons/icon_font.h"
#include "core/design/theme/movra_color.h"

#include <QWidget>

namespace movra {

enum class IconColor { textPrimary, textSecondary, textSelectionOff, textWhite };
enum class IconSize { m, l, xl };

int iconSizePixels(IconSize size); // 20, 24, 32
QRgb iconColorValue(IconColor color, const MovraColor& colors);

// A glyph of the icon font in a colour role and a size step.
class MovraIcon : public QWidget
{
    Q_OBJECT
public:
    MovraIcon(IconGlyph iconData, IconColor iconColor = IconColor::textPrimary, IconSize size = IconSize::m,
              QWidget* parent = nullptr);

    IconGlyph iconData() const { return glyph_; }
    void setIconData(IconGlyph glyph);
    IconColor iconColor() const { return color_; }
    IconSize iconSize() const { return size_; }
    QRgb resolvedColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconGlyph glyph_;
    IconColor color_;
    IconSize size_;
};

} // namespace movra
