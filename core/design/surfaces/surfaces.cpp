/*
 * Draws a wrapping tag, a divider line and a rounded box with its bordered variant. All of them
 * ask the theme around the widget for colours whenever they measure or paint, so no resolved
 * colour is stored except in the tag's cache of measurements. The tag hands measuring and drawing
 * to a paragraph it builds on demand. The box sets its size limits, insets and shadow when options
 * arrive, but takes fill and border at paint time through virtual methods that a subclass can
 * override.
 */
#include "core/design/surfaces/movra_surfaces.h"

#include "core/design/text/paragraph_layout.h"
#include "core/design/theme/toolkit_theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace movra {

// The fill is settled first because the label colour is chosen against it.
MovraTag::Look MovraTag::look(const MovraThemeData& theme)
{
    // The surface variant barely stands out of a card or the page, in the dark scheme least:
    // moved towards the text until the tag stands at 3:1 there, with the label that reads on it.
    const MovraColor& c = theme.color;
    const QRgb fill = distinctFrom(c.surfaceVariant, c.textPrimary, {c.surface, c.background});
    return {theme.typography.labelMedium.withHeight(1.4).withColor(labelOn(fill)), fill};
}

MovraTag::MovraTag(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    // Maximum makes the hint the widest a layout may go: the tag can be narrowed, and then wraps,
    // but is not stretched. The height-for-width flag lets the layout ask how tall the wrapped
    // text becomes.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

namespace {
// Measuring and painting both build the paragraph here, so they agree on line breaks. It wraps,
// has no line limit, and its single span needs no gap before it.
ParagraphLayout tagParagraph(const QString& text, const MovraTag::Look& look)
{
    return ParagraphLayout({ParagraphLayout::Span{text, look.style, look.background, 0}}, true, std::nullopt,
                           Qt::AlignLeft);
}
} // namespace

const MovraTag::Look& MovraTag::currentLook() const
{
    const Look now = look(movraOf(this));
    // The text has no setter, so a changed look is the only thing that can outdate the
    // measurements. The whole cache is dropped before the new look is stored.
    if (!m_cache.look || !(*m_cache.look == now)) {
        m_cache = Cache{};
        m_cache.look = now;
    }
    return *m_cache.look;
}

QSize MovraTag::sizeHint() const
{
    const Look& shown = currentLook();
    if (!m_cache.sizeHint) {
        const ParagraphLayout p = tagParagraph(m_text, shown);
        const qreal w = p.naturalWidth();
        m_cache.sizeHint = QSize(static_cast<int>(w), static_cast<int>(std::ceil(p.size(w).height())));
    }
    return *m_cache.sizeHint;
}

int MovraTag::heightForWidth(int width) const
{
    const ParagraphLayout p = tagParagraph(m_text, currentLook());
    // The outer optional says whether the width was measured, the inner one is the answer itself,
    // which may be empty. An empty answer is thus remembered too.
    if (!m_cache.oneLine) {
        m_cache.oneLine = p.oneLineWidth();
    }
    return static_cast<int>(std::ceil(p.size(width, *m_cache.oneLine).height()));
}

void MovraTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    tagParagraph(m_text, look(movraOf(this))).paint(painter, QRectF(rect()));
}

MovraDivider::MovraDivider(const Options& options, QWidget* parent) : QWidget(parent), m_options(options)
{
    // The thickness is fixed across the line, while the length takes whatever room the layout
    // gives.
    if (m_options.horizontal) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(m_options.thickness);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(m_options.thickness);
    }
}

QRgb MovraDivider::resolvedColor() const
{
    return m_options.color.value_or(movraOf(this).color.divider);
}

// The line has no length of its own, so the hint only makes room for the indents: 16 and 8 at
// thickness 1 give 24 x 1 when horizontal.
QSize MovraDivider::sizeHint() const
{
    return m_options.horizontal ? QSize(m_options.indent + m_options.endIndent, m_options.thickness)
                                : QSize(m_options.thickness, m_options.indent + m_options.endIndent);
}

void MovraDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect r = rect();
    // Indents shorten the line at its two ends: a horizontal divider 100 wide with indents 16 and
    // 8 paints 76 pixels, starting at 16.
    if (m_options.horizontal) {
        r.adjust(m_options.indent, 0, -m_options.endIndent, 0);
    } else {
        r.adjust(0, m_options.indent, 0, -m_options.endIndent);
    }
    painter.fillRect(r, QColor::fromRgba(resolvedColor()));
}

MovraContainer::MovraContainer(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // The layout must exist before the next calls, since setChild and applyGeometry both reach it
    // through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    setChild(child);
    applyGeometry();
}

void MovraContainer::setChild(QWidget* child)
{
    // Without this check, passing the current child again would schedule it for deletion and then
    // put it back.
    if (m_child == child) {
        return;
    }
    if (m_child != nullptr) {
        layout()->removeWidget(m_child);
        // The container owns its child, so a replaced one is destroyed once control returns to the
        // event loop; callers must not keep using it. Passing null just empties the box.
        m_child->deleteLater();
    }
    m_child = child;
    if (m_child != nullptr) {
        layout()->addWidget(m_child);
    }
}

void MovraContainer::setOptions(Options options)
{
    m_options = std::move(options);
    applyGeometry();
    // Colour, radius and border do not touch the geometry, so a repaint has to be requested for
    // them.
    update();
}

void MovraContainer::applyGeometry()
{
    layout()->setContentsMargins(m_options.insets);
    // The general limits go first because a fixed width or height overwrites both limits on its
    // axis. Setting them anew also releases a fixed size left by earlier options that the new ones
    // no longer have.
    setMinimumSize(m_options.minimumSize);
    setMaximumSize(m_options.maximumSize);
    if (m_options.width) {
        setFixedWidth(*m_options.width);
    }
    if (m_options.height) {
        setFixedHeight(*m_options.height);
    }
    if (m_options.shadows.empty()) {
        setGraphicsEffect(nullptr);
    } else {
        // One drop shadow is what the elevation levels carry.
        const BoxShadow& s = m_options.shadows.front();
        auto* effect = new QGraphicsDropShadowEffect(this);
        effect->setColor(QColor::fromRgba(s.color));
        effect->setOffset(s.offset);
        effect->setBlurRadius(s.blurRadius);
        // The widget takes ownership of the effect and deletes the one installed before, so
        // repeated calls do not pile up effects.
        setGraphicsEffect(effect);
    }
}

QRgb MovraContainer::resolvedColor() const
{
    return m_options.color.value_or(movraOf(this).color.surface);
}

void MovraContainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<MovraContainerBorder> border = effectiveBorder();
    const double bw = border ? border->width : 0;
    const QRectF outer = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(outer, m_options.radius, m_options.radius);
    painter.fillPath(path, QColor::fromRgba(resolvedColor()));
    if (border && bw > 0) {
        // A pen is centred on its path, so the path moves in by half the border width to keep the
        // stroke inside the widget. With width 1 and radius 4 the path is inset by 0.5 with radius
        // 3.5, and the outer edge of the stroke still follows the fill's radius of 4. The radius
        // is held at 0 when the border is thicker than twice the radius.
        const QRectF inner = outer.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        painter.setPen(QPen(QColor::fromRgba(border->color), bw));
        painter.setBrush(Qt::NoBrush);
        const double r = qMax(0.0, m_options.radius - bw / 2);
        painter.drawRoundedRect(inner, r, r);
    }
}

MovraCard::MovraCard(QWidget* child, bool isBordered, QWidget* parent)
    : MovraContainer(child, {}, parent)
    , m_bordered(isBordered)
{
}

// This replaces the base answer entirely: a border set in the options is not painted on a card.
std::optional<MovraContainerBorder> MovraCard::effectiveBorder() const
{
    if (!m_bordered) {
        return std::nullopt;
    }
    return MovraContainerBorder{1, movraOf(this).color.cardBorder};
}

} // namespace movra
