/*
 * Places a value on a scale around its reference range and paints it as a triangular marker above
 * three bands. gaugePosition() turns the value into a percentage and gaugeMetrics() gives the
 * sizes; markerTip() and paintEvent() map percentages to pixels with the same inset and usable
 * width, which must stay alike for the marker to point at the right band.
 */
#include "core/design/progress/movra_gauge.h"

#include "core/design/theme/toolkit_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace movra {

// For a range of 10 to 20, f is 5 and the scale runs from 5 to 25: 12 lands at 35 percent, the
// bounds at 25 and 75, and 30 is limited to 100.
std::optional<GaugePosition> gaugePosition(double value, double rangeMin, double rangeMax)
{
    if (std::isnan(value) || std::isnan(rangeMin) || std::isnan(rangeMax)) {
        return std::nullopt;
    }
    GaugePosition pos;
    // Decided before the scale is checked, so a range open to infinity on one side still tells
    // whether the value lies in it.
    pos.inRange = rangeMin <= value && value <= rangeMax;
    const double f = (rangeMax - rangeMin) / 2;
    const double lower = rangeMin - f;
    const double span = (rangeMax + f) - lower;
    if (!std::isfinite(span) || span == 0 || !std::isfinite(value)) {
        // No scale to place the value on: middle when on the range, else the nearer end.
        pos.percent = value < rangeMin ? 0 : (value > rangeMax ? 100 : 50);
        return pos;
    }
    const double p = (value - lower) / span * 100;
    pos.percent = std::isfinite(p) ? std::clamp(p, 0.0, 100.0) : 50;
    return pos;
}

GaugeMetrics gaugeMetrics(GaugeType type, double scale)
{
    // Written as a negation so that NaN is caught along with zero and negative factors.
    if (!(scale > 0) || !std::isfinite(scale)) {
        scale = 1.0;
    }
    const GaugeMetrics base = type == GaugeType::normal ? GaugeMetrics{16, 14, 12} : GaugeMetrics{12, 12, 10};
    return {base.bandThickness * scale, base.markerWidth * scale, base.markerHeight * scale};
}

MovraGauge::MovraGauge(GaugeType type, double value, double rangeMin, double rangeMax, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
    , m_value(value)
    , m_min(rangeMin)
    , m_max(rangeMax)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MovraGauge::setTextScaleFactor(double factor)
{
    m_textScale = factor;
    // The height policy is fixed, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

QSize MovraGauge::sizeHint() const
{
    const GaugeMetrics m = metrics();
    // The extra 1 is the gap between the marker's tip and the bands; an unscaled normal gauge is
    // 12 + 1 + 16 = 29 high.
    return {120, qCeil(m.markerHeight + 1 + m.bandThickness)};
}

QSize MovraGauge::minimumSizeHint() const
{
    // Narrower than this the bands cannot be told apart.
    return {qCeil(std::max(48.0, metrics().markerWidth * 3)), sizeHint().height()};
}

std::optional<QPointF> MovraGauge::markerTip() const
{
    const auto pos = position();
    if (!pos) {
        return std::nullopt;
    }
    const GaugeMetrics m = metrics();
    // The marker's half width stays inside at both ends.
    const double usable = std::max(0.0, width() - m.markerWidth);
    // At width 214 with a marker 14 wide, 200 are usable, so 35 percent puts the tip at 7 + 70 =
    // 77.
    return QPointF(m.markerWidth / 2 + usable * pos->percent / 100, m.markerHeight);
}

QRgb MovraGauge::markerColor() const
{
    const MovraColor& c = movraOf(this).color;
    const auto pos = position();
    return pos && pos->inRange ? c.systemSuccess.value() : c.systemCritical.value();
}

void MovraGauge::paintEvent(QPaintEvent*)
{
    const MovraColor& c = movraOf(this).color;
    const GaugeMetrics m = metrics();
    QPainter p(this);
    const double bandTop = m.markerHeight + 1;
    const double inset = m.markerWidth / 2;
    const double usable = std::max(0.0, width() - m.markerWidth);
    for (const GaugeBand& band : kGaugeBands) {
        const QRectF r(inset + usable * band.from / 100, bandTop, usable * (band.to - band.from) / 100,
                       m.bandThickness);
        p.fillRect(r, QColor::fromRgba(band.isRange ? c.surfaceVariant : c.background));
    }
    // Without a position only the bands are painted.
    if (const auto tip = markerTip()) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath triangle;
        triangle.moveTo(tip->x() - m.markerWidth / 2, 0.5);
        triangle.lineTo(tip->x() + m.markerWidth / 2, 0.5);
        triangle.lineTo(tip->x(), tip->y());
        triangle.closeSubpath();
        p.setPen(QPen(QColor::fromRgba(c.surface), 1));
        p.setBrush(QColor::fromRgba(markerColor()));
        p.drawPath(triangle);
    }
}

} // namespace movra
