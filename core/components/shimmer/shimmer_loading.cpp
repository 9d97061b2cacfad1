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
class ShimmerEffect : public QGraphicsEffect {
public:
    explicit ShimmerEffect(ShimmerLoading *owner) : QGraphicsEffect(owner), owner_(owner) {}

protected:
    void draw(QPainter *painter) override {
        QPoint offset;
        QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull() || !owner_) {
            drawSource(painter);
            return;
        }
        const ShimmerColors colors = owner_->colors();
        const double width = pixmap.width() / pixmap.devicePixelRatio();
        // The band starts left of the shape and ends right of it.
        const double start = (owner_->phase() * 3.0 - 1.0) * width;
        QLinearGradient gradient(start, 0, start + width, 0);
        gradient.setColorAt(0.0, QColor::fromRgba(colors.base));
        gradient.setColorAt(0.5, QColor::fromRgba(colors.highlight));
        gradient.setColorAt(1.0, QColor::fromRgba(colors.base));
        {
            QPainter tint(&pixmap);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), gradient);
        }
        painter->drawPixmap(offset, pixmap);
    }

private:
    QPointer<ShimmerLoading> owner_;
};

} // namespace

ShimmerColors shimmerColors(const MovraThemeData &theme) {
    return {theme.color.surfaceVariant, theme.color.surface};
}

ShimmerLoading::ShimmerLoading(QWidget *child, QWidget *parent)
    : QWidget(parent), child_(child), animation_(new QVariantAnimation(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_) {
        layout->addWidget(child_);
        child_->setGraphicsEffect(new ShimmerEffect(this));
    }
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(kPeriodMs);
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        phase_ = value.toDouble();
        if (child_) {
            child_->update();
        }
    });
}

ShimmerColors ShimmerLoading::colors() const {
    return shimmerColors(movraOf(this));
}

bool ShimmerLoading::isAnimating() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void ShimmerLoading::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    animation_->start();
}

void ShimmerLoading::hideEvent(QHideEvent *event) {
    animation_->stop();
    QWidget::hideEvent(event);
}

QWidget *ShimmerLoading::box(const QColor &color, int height, int width, QWidget *parent) {
    return new ShimmerShape(color, QSize(width, height), 4, parent);
}

QWidget *ShimmerLoading::circle(const QColor &color, int diameter, QWidget *parent) {
    return new ShimmerShape(color, QSize(diameter, diameter), diameter / 2.0, parent);
}

ShimmerShape::ShimmerShape(const QColor &color, QSize size, double radius, QWidget *parent)
    : QWidget(parent), color_(color), radius_(radius) {
    setFixedSize(size);
}

void ShimmerShape::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

} // namespace movra
