/*
 * Draws a filled circle with either a glyph or a short text at its centre. The constructor is
 * private, so badges come from the two factory functions, each of which sets one kind of content.
 * The size is fixed at construction, while colours and font are read from the theme at each paint.
 */
#include "core/design/sidebar/circle_badge.h"

#include "core/design/text/movra_text_style.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"

#include <QPainter>

namespace movra {

CircleBadge::CircleBadge(Style style, Size size, QWidget* parent) : QWidget(parent), style_(style), size_(size)
{
    ensureDesignResources();
    // Relies on size_ being set already by the initialiser list, as sizeHint derives the diameter
    // from it.
    setFixedSize(sizeHint());
    // Clicks go to the element beneath, so a badge does not block a button it sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CircleBadge* CircleBadge::text(const QString& text, Style style, Size size, QWidget* parent)
{
    auto* b = new CircleBadge(style, size, parent);
    b->text_ = text;
    return b;
}

CircleBadge* CircleBadge::icon(IconGlyph glyph, Style style, Size size, QWidget* parent)
{
    auto* b = new CircleBadge(style, size, parent);
    b->glyph_ = glyph;
    return b;
}

// The style affects colours alone, so a repaint is enough and no new layout is needed.
void CircleBadge::setStyle(Style style)
{
    if (style_ != style) {
        style_ = style;
        update();
    }
}

int CircleBadge::diameter(Size size)
{
    switch (size) {
    case Size::large:
        return 64;
    case Size::medium:
        return 32;
    case Size::small:
        break;
    }
    return 24;
}

QSize CircleBadge::sizeHint() const
{
    const int d = diameter(size_);
    return {d, d};
}

void CircleBadge::paintEvent(QPaintEvent*)
{
    const MovraThemeData& theme = movraOf(this);
    const MovraColor& c = theme.color;
    QRgb fill = c.neutral;
    QRgb ink = c.white;
    switch (style_) {
    case Style::standard:
        break;
    case Style::primary:
        fill = c.brand;
        break;
    case Style::success:
        fill = c.success;
        break;
    case Style::tertiary:
        fill = c.surfaceVariant;
        ink = glyph_ ? c.white : c.textSecondary;
        break;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(fill));
    const QRectF circle(0, 0, width(), height());
    p.drawEllipse(circle);
    if (glyph_) {
        // Centres the glyph's square: in a medium badge of 32 the offset is (32 - 20) / 2 = 6, in
        // a large one (64 - 32) / 2 = 16.
        const double iconSize = size_ == Size::large ? 32 : 20;
        const QRectF r((width() - iconSize) / 2, (height() - iconSize) / 2, iconSize, iconSize);
        IconFont::paint(p, r, *glyph_, QColor::fromRgba(ink));
        return;
    }
    const TextStyle& style = typographyStyle(theme.typography,
                                             size_ == Size::large ? TextLevel::headlineLarge : TextLevel::headlineSmall);
    p.setFont(style.font());
    p.setPen(QColor::fromRgba(ink));
    p.drawText(circle, Qt::AlignCenter, text_);
}

} // namespace movra
