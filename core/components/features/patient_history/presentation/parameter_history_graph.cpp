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
constexpr int kAxisWidth = 40;

QColor neutral(int shade, int fallback)
{
    const ColorSwatch& swatch = BasicColors::neutral();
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
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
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

    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    painter.setPen(textColor);
    painter.drawText(QRect(area.left(), area.top(), area.width(), kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     m_model.title);
    const QRect plot(area.left() + kAxisWidth, area.top() + kTitleHeight, area.width() - kAxisWidth,
                     area.height() - kTitleHeight - kAxisHeight);
    if (plot.width() <= 0 || plot.height() <= 0 || m_model.end <= m_model.start) {
        return;
    }

    // The y range covers every value and every band, with a little air above and below.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    auto include = [&](double v) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    };
    for (const HistoryBandSeries& series : m_model.bands) {
        if (series.band) {
            include(series.band->min);
            include(series.band->max);
        }
    }
    for (const HistoryValuePoint& point : m_model.points) {
        include(point.y);
    }
    if (!std::isfinite(low)) {
        low = 0.0;
        high = 1.0;
    }
    // Readable steps, and no negative values for what cannot be negative.
    const HistoryValueAxis valueAxis = historyValueAxis(low, high);
    low = valueAxis.min;
    high = valueAxis.max;

    const double span =
        static_cast<double>(m_model.end.microsecondsSinceEpoch() - m_model.start.microsecondsSinceEpoch());
    auto xOf = [&](const DateTime& x) {
        return plot.left() +
               plot.width() *
                   (static_cast<double>(x.microsecondsSinceEpoch() - m_model.start.microsecondsSinceEpoch()) / span);
    };
    auto yOf = [&](double y) { return plot.bottom() - plot.height() * ((y - low) / (high - low)); };

    for (const HistoryBandSeries& series : m_model.bands) {
        if (!series.band) {
            continue;
        }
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
        const double scaled = valueAxis.step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6) {
            break;
        }
        ++decimals;
    }
    for (const double tick : valueAxis.ticks()) {
        const double y = yOf(tick);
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
    const QRect axis(plot.left(), plot.bottom() + 2, plot.width(), kAxisHeight);
    painter.drawText(axis, Qt::AlignLeft | Qt::AlignVCenter,
                     DateTimeExtension::formattedDate(m_model.start.toQDateTime().toLocalTime()));
    painter.drawText(axis, Qt::AlignRight | Qt::AlignVCenter,
                     DateTimeExtension::formattedDate(m_model.end.toQDateTime().toLocalTime()));

    if (m_model.points.isEmpty()) {
        return;
    }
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
