#pragma once

#include <QWidget>

#include <optional>

namespace movra {

enum class GaugeType { normal, small };

// Where a value lies on a gauge whose reference range fills the middle half.
struct GaugePosition
{
    double percent = 50;  // 0 ... 100, never NaN
    bool inRange = false; // rangeMin <= value <= rangeMax
    bool operator==(const GaugePosition&) const = default;
};
// The gauge spans rangeMin - f ... rangeMax + f with f half the range's width. A range of zero
// width has no scale: the marker stands in the middle for a value equal to the bound and at
// the matching end otherwise. A value that is not a number has no position.
std::optional<GaugePosition> gaugePosition(double value, double rangeMin, double rangeMax);

struct GaugeMetrics
{
    double bandThickness = 16;
    double markerWidth = 14;
    double markerHeight = 12;
    bool operator==(const GaugeMetrics&) const = default;
};
GaugeMetrics gaugeMetrics(GaugeType type, double textScaleFactor = 1.0);

// The three bands of a gauge on its 0 ... 100 scale: outside, the reference range, outside.
struct GaugeBand
{
    double from;
    double to;
    bool isRange;
};
inline constexpr GaugeBand kGaugeBands[] = {{0, 25, false}, {25, 75, true}, {75, 100, false}};

// A horizontal gauge of a lab value within its reference range.
class MovraGauge : public QWidget
{
    Q_OBJECT
public:
    MovraGauge(GaugeType type, double value, double rangeMin, double rangeMax, QWidget* parent = nullptr);
    static MovraGauge* normal(double value, double rangeMin, double rangeMax, QWidget* parent = nullptr)
    {
        return new MovraGauge(GaugeType::normal, value, rangeMin, rangeMax, parent);
    }
    static MovraGauge* small(double value, double rangeMin, double rangeMax, QWidget* parent = nullptr)
    {
        return new MovraGauge(GaugeType::small, value, rangeMin, rangeMax, parent);
    }

    // Larger text makes the gauge thicker by the same factor.
    void setTextScaleFactor(double factor);
    GaugeMetrics metrics() const { return gaugeMetrics(m_type, m_textScale); }
    std::optional<GaugePosition> position() const { return gaugePosition(m_value, m_min, m_max); }
    // The marker's tip in widget coordinates (none without a position).
    std::optional<QPointF> markerTip() const;
    QRgb markerColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GaugeType m_type;
    double m_value;
    double m_min;
    double m_max;
    double m_textScale = 1.0;
};

} // namespace movra
