/*
 * Draws one font glyph as a fixed-size square widget. The size step is turned into pixels for both
 * the layout and the painting, while the colour role is resolved against the widget's theme at
 * paint time, so no colour is stored.
 */
#include "core/design/icons/movra_icon.h"

#include "core/design/theme/toolkit_theme.h"

#include <QPainter>

namespace movra {

int iconSizePixels(IconSize size)
{
    switch (size) {
    case IconSize::m: return 20;
    case IconSize::l: return 24;
    case IconSize::xl: return 32;
    }
    return 20;
}

QRgb iconColorValue(IconColor color, const MovraColor& c)
{
    switch (color) {
    case IconColor::textPrimary: return c.textPrimary;
    case IconColor::textSecondary: return c.textSecondary;
    case IconColor::textSelectionOff: return c.textSelectionOff;
    // Fixed opaque white, independent of the palette.
    case IconColor::textWhite: return 0xFFFFFFFF;
    }
    return c.textPrimary;
}

MovraIcon::MovraIcon(IconGlyph iconData, IconColor iconColor, IconSize size, QWidget* parent)
    : QWidget(parent)
    , m_glyph(iconData)
    , m_color(iconColor)
    , m_size(size)
{
    // The size step has no setter, so fixing the size once is enough.
    setFixedSize(sizeHint());
}

void MovraIcon::setIconData(IconGlyph glyph)
{
    if (m_glyph != glyph) {
        m_glyph = glyph;
        // A repaint suffices: the glyph does not affect the widget's size.
        update();
    }
}

QRgb MovraIcon::resolvedColor() const
{
    return iconColorValue(m_color, movraOf(this).color);
}

QSize MovraIcon::sizeHint() const
{
    const int s = iconSizePixels(m_size);
    return {s, s};
}

void MovraIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int s = iconSizePixels(m_size);
    // Centres the glyph if the widget is given another size: a 24-pixel glyph in a 32-pixel width
    // starts at x = 4.
    IconFont::paint(painter, QRectF((width() - s) / 2.0, (height() - s) / 2.0, s, s), m_glyph,
                    QColor::fromRgba(resolvedColor()));
}

} // namespace movra
