/*
 * Declares the icon widget with its colour roles and size steps, plus the two functions that turn
 * those into a palette colour and a pixel count. Only the glyph can change after construction;
 * colour role and size step are set once.
 */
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

    IconGlyph iconData() const { return m_glyph; }
    void setIconData(IconGlyph glyph);
    IconColor iconColor() const { return m_color; }
    IconSize iconSize() const { return m_size; }
    // Looked up in the current theme on each call, so callers should not keep the result across a
    // theme change.
    QRgb resolvedColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconGlyph m_glyph;
    IconColor m_color;
    IconSize m_size;
};

} // namespace movra
