#pragma once

#include "core/design/theme/movra_theme_data.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace movra {

// The two colours of the shimmer in a theme: the surface of highlighted list rows as the base,
// the raised surface as the highlight that sweeps across.
struct ShimmerColors
{
    QRgb base = 0;
    QRgb highlight = 0;
    bool operator==(const ShimmerColors&) const = default;
};
ShimmerColors shimmerColors(const MovraThemeData& theme);

// Shows its child - grey boxes and circles in the shape of the content to come - painted with a
// moving shimmer in the colours of the current theme. The animation runs only while it is shown.
class ShimmerLoading : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 1500;

    explicit ShimmerLoading(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    ShimmerColors colors() const;
    // Where the sweep is, 0 to 1.
    double phase() const { return m_phase; }
    bool isAnimating() const;

    // A filled rectangle with corners rounded by 4.
    static QWidget* box(const QColor& color, int height, int width, QWidget* parent = nullptr);
    // A filled circle.
    static QWidget* circle(const QColor& color, int diameter, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_child;
    QVariantAnimation* m_animation;
    double m_phase = 0;
};

// The shapes of a placeholder.
class ShimmerShape : public QWidget
{
    Q_OBJECT
public:
    ShimmerShape(const QColor& color, QSize size, double radius, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    double radius() const { return m_radius; }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    double m_radius;
};

} // namespace movra
