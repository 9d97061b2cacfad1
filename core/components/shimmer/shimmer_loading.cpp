/*
 * Lays a moving band of light over a child widget while it is visible. A looping animation stores
 * its phase and asks the child to repaint; that repaint runs through a graphics effect, which
 * reads the phase and the theme's colours back from the owning widget. Only the child's shape and
 * opacity come through, so the plain boxes and circles built at the end serve as stencils.
 */
#include "core/components/shimmer/shimmer_loading.h"

#include "core/design/theme/toolkit_theme.h"

#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace movra {

namespace {

// Replaces the colours of what the child paints by a gradient that sweeps from left to right.
class ShimmerEffect : public QGraphicsEffect
{
public:
    explicit ShimmerEffect(ShimmerLoading* owner) : QGraphicsEffect(owner), m_owner(owner) {}

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        // Without a pixmap or an owner the child is painted in its own colours.
        if (pixmap.isNull() || !m_owner) {
            drawSource(painter);
            return;
        }
        const ShimmerColors colors = m_owner->colors();
        // The pixmap counts device pixels, the gradient logical ones: 200 pixels at a ratio of 2
        // make a width of 100.
        const double width = pixmap.width() / pixmap.devicePixelRatio();
        // The band starts left of the shape and ends right of it.
        const double start = (m_owner->phase() * 3.0 - 1.0) * width;
        // At width 100 the start runs from -100 (phase 0) to 200 (phase 1). Both ends leave the
        // shape wholly in the base colour, so the loop restarts without a jump.
        QLinearGradient gradient(start, 0, start + width, 0);
        gradient.setColorAt(0.0, QColor::fromRgba(colors.base));
        gradient.setColorAt(0.5, QColor::fromRgba(colors.highlight));
        gradient.setColorAt(1.0, QColor::fromRgba(colors.base));
        {
            // SourceIn keeps the child's alpha and swaps its colour. The inner scope ends this
            // painter before the pixmap is drawn.
            QPainter tint(&pixmap);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), gradient);
        }
        painter->drawPixmap(offset, pixmap);
    }

private:
    QPointer<ShimmerLoading> m_owner;
};

} // namespace

ShimmerColors shimmerColors(const MovraThemeData& theme)
{
    return {theme.color.surfaceVariant, theme.color.surface};
}

ShimmerLoading::ShimmerLoading(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_animation(new QVariantAnimation(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child) {
        layout->addWidget(m_child);
        m_child->setGraphicsEffect(new ShimmerEffect(this));
    }
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kPeriodMs);
    // Loops until hideEvent stops it.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = value.toDouble();
        if (m_child) {
            m_child->update();
        }
    });
}

ShimmerColors ShimmerLoading::colors() const
{
    return shimmerColors(movraOf(this));
}

bool ShimmerLoading::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ShimmerLoading::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void ShimmerLoading::hideEvent(QHideEvent* event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

QWidget* ShimmerLoading::box(const QColor& color, int height, int width, QWidget* parent)
{
    // The height comes first in the parameters, the width first in QSize.
    return new ShimmerShape(color, QSize(width, height), 4, parent);
}

QWidget* ShimmerLoading::circle(const QColor& color, int diameter, QWidget* parent)
{
    // Dividing by 2.0 keeps the half: a diameter of 41 gives a radius of 20.5.
    return new ShimmerShape(color, QSize(diameter, diameter), diameter / 2.0, parent);
}

ShimmerShape::ShimmerShape(const QColor& color, QSize size, double radius, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_radius(radius)
{
    setFixedSize(size);
}

void ShimmerShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

} // namespace movra
