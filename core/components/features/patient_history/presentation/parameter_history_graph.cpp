/*
 * Paints the course of one lab parameter: title, reference bands, grid with value labels, axes
 * with the first and last date, then the value line and its marks. The areas and the value axis
 * are worked out anew from the current widget size at each call of geometry(). Painting and the
 * public position queries both go through it, so reported positions agree with what is drawn. An
 * empty plot rectangle means that only the title can be shown, and callers have to test for it
 * before using the coordinate functions.
 */
#include "core/components/features/patient_history/presentation/parameter_history_graph.h"

#include "core/design/theme/basic_colors.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/formatter/number_formatter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace movra {

namespace {

constexpr int kMargin = 16;
constexpr int kTitleHeight = 28;
constexpr int kAxisHeight = 18;
// The strip left of the plot that holds the value labels. Painting uses 4 pixels less of it, so
// that the labels keep clear of the axis.
constexpr int kAxisWidth = 40;

QColor neutral(int shade, int fallback)
{
    const ColorSwatch& swatch = BasicColors::neutral();
    // Tries the wanted shade, then the fallback, then the base colour of the swatch, so a swatch
    // lacking both shades still gives a colour.
    if (swatch.has(shade)) {
        return QColor(swatch.shade(shade));
    }
    return QColor(swatch.has(fallback) ? swatch.shade(fallback) : swatch.value());
}

} // namespace

ParameterHistoryGraph::ParameterHistoryGraph(ParameterHistoryGraphModel model, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(model))
{
    setObjectName(QStringLiteral("parameterHistoryGraph"));
    setMinimumHeight(160);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The height follows the width, and heightForWidth() asks for half of it: 600 wide wants 300
    // tall. The minimum of 160 set above still holds for narrow widgets.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ParameterHistoryGraph::Geometry ParameterHistoryGraph::geometry() const
{
    // This function hides QWidget::geometry() within the class, so a plain call to geometry()
    // yields the plot layout and not the widget's position in its parent.
    Geometry g;
    g.area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // At 480 by 240 the area is 448 by 208, which leaves a plot of 408 by 162 starting at x 56 and
    // y 44.
    g.plot = QRect(g.area.left() + kAxisWidth, g.area.top() + kTitleHeight, g.area.width() - kAxisWidth,
                   g.area.height() - kTitleHeight - kAxisHeight);
    // Without a span of time xOf() would divide by zero, so this case is treated like a lack of
    // room. The value axis is left at its defaults then.
    if (g.plot.width() <= 0 || g.plot.height() <= 0 || m_model.end <= m_model.start) {
        g.plot = QRect();
        return g;
    }
    // The y range covers every value and every band, with a little air above and below.
    double low = std::numeric_limits<double>::infinity();
    // Starting from opposite infinities lets the first finite number replace both limits. NaN and
    // infinite values are skipped, since one of them would spoil the whole scale.
    double high = -std::numeric_limits<double>::infinity();
    auto include = [&](double v) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    };
    for (const HistoryBandSeries& series : m_model.bands) {
        // Both ends go through the same function, so a band whose lower value lies above its upper
        // one needs no special case.
        if (series.band) {
            include(series.band->min);
            include(series.band->max);
        }
    }
    for (const HistoryValuePoint& point : m_model.points) {
        include(point.y);
    }
    // Still infinite means that nothing finite was found. The range 0 to 1 gives the axis
    // something to work with.
    if (!std::isfinite(low)) {
        low = 0.0;
        high = 1.0;
    }
    // Readable steps, and no negative values for what cannot be negative.
    g.valueAxis = historyValueAxis(low, high);
    return g;
}

double ParameterHistoryGraph::Geometry::xOf(const ParameterHistoryGraphModel& model, const DateTime& x) const
{
    // The start lands on the left edge. A result a quarter of the way through the span, in a plot
    // 408 wide starting at 56, lies at 56 + 102 = 158.
    const auto span = static_cast<double>(model.end.microsecondsSinceEpoch() - model.start.microsecondsSinceEpoch());
    return plot.left() +
           plot.width() *
               (static_cast<double>(x.microsecondsSinceEpoch() - model.start.microsecondsSinceEpoch()) / span);
}

double ParameterHistoryGraph::Geometry::yOf(double y) const
{
    // Screen coordinates grow downwards, hence the subtraction from the bottom. On an axis from 0
    // to 200 in a plot 162 high, the value 50 lies 40.5 pixels above the bottom. The axis maximum
    // has to differ from its minimum.
    return plot.bottom() - plot.height() * ((y - valueAxis.min) / (valueAxis.max - valueAxis.min));
}

QRect ParameterHistoryGraph::plotArea() const
{
    return geometry().plot;
}

QList<QPointF> ParameterHistoryGraph::pointPositions() const
{
    const Geometry g = geometry();
    QList<QPointF> positions;
    // Without a plot the list is empty even though the model has points; otherwise position i
    // belongs to point i.
    if (g.plot.isEmpty()) {
        return positions;
    }
    for (const HistoryValuePoint& point : m_model.points) {
        positions.append(QPointF(g.xOf(m_model, point.x), g.yOf(point.y)));
    }
    return positions;
}

void ParameterHistoryGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = movraOf(this).platformBrightness == Brightness::dark;
    const QColor lineColor = dark ? neutral(600, 500) : neutral(400, 500);
    const QColor outerColor = dark ? neutral(900, 800) : neutral(200, 100);
    const QColor innerColor = dark ? neutral(700, 800) : neutral(300, 200);
    const QColor textColor = palette().color(QPalette::WindowText);

    const Geometry g = geometry();
    const QRect& area = g.area;
    painter.setPen(textColor);
    painter.drawText(QRect(area.left(), area.top(), area.width(), kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     m_model.title);
    const QRect& plot = g.plot;
    if (plot.isEmpty()) {
        return;
    }
    const HistoryValueAxis& valueAxis = g.valueAxis;
    auto xOf = [&](const DateTime& x) { return g.xOf(m_model, x); };
    auto yOf = [&](double y) { return g.yOf(y); };

    // Bands are filled in the order of the model, and a later one covers an earlier one where they
    // overlap.
    for (const HistoryBandSeries& series : m_model.bands) {
        if (!series.band) {
            continue;
        }
        // Ordering the two ends keeps the height from turning negative: a band kept as 5 to 3 is
        // filled from 3 to 5.
        const double top = yOf(std::max(series.band->min, series.band->max));
        const double bottom = yOf(std::min(series.band->min, series.band->max));
        painter.fillRect(QRectF(plot.left(), top, plot.width(), bottom - top),
                         series.kind == HistoryBandKind::outer ? outerColor : innerColor);
    }

    const QFontMetrics metrics(font());
    QColor gridColor = textColor;
    gridColor.setAlphaF(0.15);
    // As many decimals as the step has: 0, 50, 100 or 0.25, 0.50.
    int decimals = 0;
    while (decimals < 6) {
        // A step of 0.25 gives 0.25, then 2.5, then 25, which is whole, so two decimals are used.
        // The tolerance absorbs rounding in the product, and the limit of six ends the loop for a
        // step that never becomes whole.
        const double scaled = valueAxis.step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6) {
            break;
        }
        ++decimals;
    }
    for (const double tick : valueAxis.ticks()) {
        const double y = yOf(tick);
        // The lowest tick gets a label but no grid line, because the horizontal axis is drawn
        // there.
        if (tick > valueAxis.min) {
            painter.setPen(QPen(gridColor, 1));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        painter.setPen(textColor);
        painter.drawText(QRect(area.left(), int(y) - metrics.height() / 2, kAxisWidth - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         NumberFormatterExtension::formatFixed(tick, decimals, true));
    }
    painter.setPen(QPen(textColor, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    // Both dates share this rectangle and are told apart by their alignment alone.
    const QRect axis(plot.left(), plot.bottom() + 2, plot.width(), kAxisHeight);
    painter.drawText(axis, Qt::AlignLeft | Qt::AlignVCenter,
                     DateTimeExtension::formattedDate(m_model.start.toQDateTime().toLocalTime()));
    painter.drawText(axis, Qt::AlignRight | Qt::AlignVCenter,
                     DateTimeExtension::formattedDate(m_model.end.toQDateTime().toLocalTime()));

    if (m_model.points.isEmpty()) {
        return;
    }
    // The line is drawn before the marks so that they lie on top of it. A single point yields a
    // path without any segment, and then only its mark is visible.
    QPainterPath line;
    for (qsizetype i = 0; i < m_model.points.size(); ++i) {
        const QPointF p(xOf(m_model.points[i].x), yOf(m_model.points[i].y));
        if (i == 0) {
            line.moveTo(p);
        } else {
            line.lineTo(p);
        }
    }
    painter.setPen(QPen(lineColor, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    for (const HistoryValuePoint& point : m_model.points) {
        const QPointF p(xOf(point.x), yOf(point.y));
        const QColor mark = point.isOutside() ? QColor(BasicColors::systemCritical().value()) : lineColor;
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark);
        painter.drawEllipse(p, 4, 4);
    }
}

} // namespace movra
