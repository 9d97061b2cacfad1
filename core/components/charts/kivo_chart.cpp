/*
 * Turns typed chart data into a resolved drawing for the plot library and puts title, plot and
 * legend under one another in a widget. The constructor hands the series to build(), which first
 * works out the axis ranges, then translates the series, and last asks the loader for the plot. A
 * tap travels back from the plot through a callback into showTooltip(). Theme changes restyle the
 * plot that exists; series colours stay as build() resolved them. If no plot could be made, the
 * accessors return nullptr and the rest of the widget still works.
 */
#include "core/components/charts/kivo_chart.h"

#include "core/components/charts/chart_mapping.h"
#include "core/components/charts/chart_plot_loader.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace movra {

namespace {

// Room for the plot with its tick labels and axis titles.
constexpr int kMinimumPlotHeight = 240;

// The chart colours of the context; a theme without the older colour set gets the light ones.
StandardChartTheme chartThemeOf(const QWidget* widget)
{
    try {
        return ui::theme(widget).controlTheme.chartTheme;
    } catch (const std::exception&) {
        return StandardChartTheme::light(QuarroThemeData());
    }
}

// Running minimum and maximum. Both are set by the first finite value, so either both are present
// or neither is.
struct Extent
{
    std::optional<double> min, max;
    void add(double value)
    {
        // A NaN taken as the first value would stick, since comparisons with it are false, and an
        // infinity would leave the axis without a usable length.
        if (!std::isfinite(value)) {
            return;
        }
        min = min ? std::min(*min, value) : value;
        max = max ? std::max(*max, value) : value;
    }
};

ChartPlotStyle plotStyle(const StandardChartTheme& theme)
{
    // fromRgba keeps the alpha of the theme's colour, which the QColor(QRgb) constructor would
    // drop. Axis text shares the tooltip's text colour.
    return {QColor::fromRgba(theme.tooltipText), QColor::fromRgba(theme.gridLineColor)};
}

// Ticks at multiples of a readable step, labelled with as many decimals as the step has ("0,
// 20, ... 100" and "0.0, 0.5, ... 2.0" instead of Qt's "100.0" and "2.00" at uneven places).
ChartPlotAxis valueAxis(const AxisRange& range, const QString& title)
{
    ChartPlotAxis axis;
    axis.min = range.min;
    axis.max = range.max;
    axis.title = title;
    const double step = niceTickStep(range.max - range.min);
    // The anchor is the multiple of the step at or below the minimum. With a step of 20, a minimum
    // of 3 gives 0 and a minimum of -5 gives -20, so ticks fall on round values even when the axis
    // starts between them.
    axis.tickAnchor = std::floor(range.min / step) * step;
    axis.tickInterval = step;
    axis.labelFormat = tickLabelFormat(step);
    return axis;
}

// Legend items side by side, centred, wrapping onto further rows when the width runs out.
class CentredFlowLayout : public QLayout
{
public:
    explicit CentredFlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~CentredFlowLayout() override
    {
        // A layout owns its items and QLayout does not delete them for a subclass. takeAt(0)
        // returns nullptr once the list is empty, which ends the loop.
        while (QLayoutItem* item = takeAt(0)) {
            delete item;
        }
    }
    void addItem(QLayoutItem* item) override { m_items << item; }
    int count() const override { return int(m_items.size()); }
    // value() yields nullptr for an index out of range, which is how Qt's walks over a layout find
    // its end.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same code that places the items, so the height promised for a width is the
    // height used.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // The preferred size is a single unwrapped row: widths of 80, 70 and 60 give 80 + 86 + 76 =
    // 242 with the gaps.
    QSize sizeHint() const override
    {
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : m_items) {
            width += item->sizeHint().width() + (width > 0 ? kGap : 0);
            height = std::max(height, item->sizeHint().height());
        }
        return {width, height};
    }
    // Room for the largest single item is enough, because the others can wrap below it.
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem* item : m_items) {
            size = size.expandedTo(item->minimumSize());
        }
        return size;
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    static constexpr int kGap = 16;

    // Breaks the items into rows and returns the total height; geometry is touched only when place
    // is true. For a width of 200 and items 80, 70 and 60 wide, the first two need 166 and the
    // third would need 242, so it wraps. The first row then starts at x = 17 and its second item
    // at 113; the second row starts at 70. With items 20 high the result is 20 + 8 + 20 = 48.
    int arrange(const QRect& rect, bool place) const
    {
        int y = rect.y();
        int index = 0;
        while (index < m_items.size()) {
            // Fill one row, then centre it.
            int rowWidth = 0;
            int rowHeight = 0;
            int end = index;
            while (end < m_items.size()) {
                const QSize hint = m_items[end]->sizeHint();
                const int needed = rowWidth + (end > index ? kGap : 0) + hint.width();
                // The first item of a row is accepted whatever its width. Without that, an item
                // wider than the layout would leave end at index and the outer loop would never
                // advance.
                if (end > index && needed > rect.width()) {
                    break;
                }
                rowWidth = needed;
                rowHeight = std::max(rowHeight, hint.height());
                ++end;
            }
            if (place) {
                // A row wider than the layout starts at the left edge instead of at a negative
                // offset.
                int x = rect.x() + std::max(0, (rect.width() - rowWidth) / 2);
                for (int i = index; i < end; ++i) {
                    const QSize hint = m_items[i]->sizeHint();
                    m_items[i]->setGeometry(QRect(QPoint(x, y + (rowHeight - hint.height()) / 2), hint));
                    x += hint.width() + kGap;
                }
            }
            y += rowHeight + (end < m_items.size() ? 8 : 0);
            index = end;
        }
        return y - rect.y();
    }

    QList<QLayoutItem*> m_items;
};

class LegendDot : public QWidget
{
public:
    explicit LegendDot(QColor colour) : m_colour(colour) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};

} // namespace

KivoChartBase::KivoChartBase(bool isDateTimeAxis, PlainInformation information, QList<PlainSeries> series,
                             QWidget* parent)
    : QWidget(parent)
    , m_isDateTime(isDateTimeAxis)
    , m_information(std::move(information))
{
    // The members build() reads are initialised by now. It may run once per widget, since a
    // QWidget accepts a single layout.
    build(series);
}

void KivoChartBase::build(const QList<PlainSeries>& series)
{
    const StandardChartTheme theme = chartThemeOf(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_title = new MovraText(MovraTextDef::make(m_information.title, TextLevel::bodyMedium));
    column->addWidget(m_title);

    ChartPlotDrawing drawing;
    // A column that lays the chart out at its preferred height (the lab results in a case's
    // timeline) would give the view some 70 pixels, and the chart then elides every tick label.
    drawing.minimumHeight = kMinimumPlotHeight;
    drawing.style = plotStyle(theme);

    // Axis ranges from the data, the chart's limits and the guards against empty, single-valued
    // and non-finite data.
    Extent xs, ys;
    // Points per series, in list order; they decide below whether the date axis is laid out by
    // days.
    QList<int> pointCounts;
    for (const PlainSeries& one : series) {
        pointCounts << int(one.points.size());
        for (const PlainPoint& point : one.points) {
            xs.add(point.x);
            // The x of a point counts for any series type, but y depends on it: a band contributes
            // its two bounds and not its y, and a marker contributes nothing, because its line
            // spans the plot's height.
            if (one.type == ChartType::rangeArea) {
                if (point.range && !point.range->isEmpty()) {
                    ys.add(*point.range->min);
                    ys.add(*point.range->max);
                }
            } else if (one.type != ChartType::markerPlot) {
                ys.add(point.y);
            }
        }
    }
    if (m_isDateTime) {
        // On a date-time axis the chart's own x limits are not passed on; the range comes from the
        // data alone.
        AxisRange xRange = resolveAxisRange(xs.min, xs.max, std::nullopt, std::nullopt, kDayMs, false);
        drawing.x.dateTime = true;
        drawing.x.title = m_information.xAxisTitle;
        drawing.x.dateFormat = qtDateFormat(DateTimeFormats::dateFormat().pattern());
        if (usesDayInterval(pointCounts)) {
            // Leaves at least one day free on either side of the data, and never narrows the
            // resolved range. Without finite x values the range's own ends are widened instead.
            xRange.min = std::min(xRange.min, (xs.min ? *xs.min : xRange.min) - kDayMs);
            xRange.max = std::max(xRange.max, (xs.max ? *xs.max : xRange.max) + kDayMs);
            // One tick per day plus the closing one: a range of five days gives 6 ticks. The clamp
            // keeps both ends labelled and long ranges readable, so 40 days give 12 ticks and not
            // 41.
            drawing.x.tickCount = std::clamp(int(std::lround((xRange.max - xRange.min) / kDayMs)) + 1, 2, 12);
        }
        drawing.x.min = xRange.min;
        drawing.x.max = xRange.max;
    } else {
        drawing.x = valueAxis(resolveAxisRange(xs.min, xs.max, m_information.minX, m_information.maxX),
                              m_information.xAxisTitle);
    }
    // Marker lines end at this limit, so it counts as a y value too. Data from 50 to 80 with a
    // limit of 40 gives an extent from 40 to 80, and a chart of markers alone gets an extent at
    // all.
    if (m_information.maxY) {
        ys.add(*m_information.maxY);
    }
    const AxisRange yRange = resolveAxisRange(ys.min, ys.max, m_information.minY, m_information.maxY);
    drawing.y = valueAxis(yRange, m_information.yAxisTitle);

    // Numbers are worked out from the types of the whole list and read back by series index, so
    // this list must stay aligned with series.
    const QList<int> markers = markerNumbers([&series] {
        QList<ChartType> types;
        for (const PlainSeries& one : series) {
            types << one.type;
        }
        return types;
    }());
    QList<std::pair<QString, QRgb>> legendItems;
    for (qsizetype index = 0; index < series.size(); ++index) {
        const PlainSeries& one = series[index];
        const QString name = one.label.value_or(QString());
        const QColor colour = one.colour.value_or(QColor::fromRgba(theme.palette[0]));
        QList<XY> points;
        for (const PlainPoint& point : one.points) {
            points << XY{point.x, point.y};
        }
        switch (one.type) {
        case ChartType::dotPlot: {
            ChartPlotSeries dots;
            dots.kind = ChartPlotSeries::Kind::dots;
            dots.name = name;
            dots.colour = colour;
            dots.tappable = true;
            // Dots are not joined, so the stretches between gaps go back into one series, under
            // one name and one tap handler.
            for (const QList<XY>& part : splitAtGaps(points)) {
                for (const XY& p : part) {
                    dots.points << QPointF(p.x, p.y);
                }
            }
            drawing.series << dots;
            break;
        }
        case ChartType::linePlot: {
            // Each stretch between missing values is a line of its own.
            QList<PlainPoint> kept;
            for (const PlainPoint& point : one.points) {
                if (std::isfinite(point.x) && std::isfinite(point.y)) {
                    kept << point;
                }
            }
            // Offset of the current stretch within kept. The stretches have lost their ranges, so
            // each point's range is found again by position; this holds only while kept drops the
            // same points as splitAtGaps and keeps their order. For y values 5, NaN, 7, 8 kept is
            // 5, 7, 8, and the second stretch starts at 1, so its second point reads kept[2], the
            // 8.
            qsizetype consumed = 0;
            for (const QList<XY>& part : splitAtGaps(points)) {
                ChartPlotSeries line;
                line.name = name;
                line.colour = colour;
                line.tappable = true;
                for (qsizetype i = 0; i < part.size(); ++i) {
                    line.points << QPointF(part[i].x, part[i].y);
                    // Once one point of the series has a range, a colour is added for the others
                    // too, keeping pointColours parallel to points. With no range the list stays
                    // empty and the plot draws a plain line.
                    if (one.hasRange) {
                        const PlainPoint& source = kept[consumed + i];
                        line.pointColours << QColor::fromRgba(linePointColour(isWithinRange(source.y, source.range)));
                    }
                }
                consumed += part.size();
                drawing.series << line;
            }
            break;
        }
        case ChartType::markerPlot: {
            const int number = markers[index];
            // A marker the device named ("end", "cut-off") is shown by that name; only an unnamed
            // one is numbered.
            const QString markerName =
                one.label && !one.label->trimmed().isEmpty() ? *one.label : L10n::current().chart_marker_lable(number);
            const QColor markerColor = QColor::fromRgba(markerColour(number, theme.palette));
            const double top = m_information.maxY.value_or(yRange.max);
            // A marker is a vertical line at x from the bottom of the axis up to top; the point's
            // y is not used. Several points give several lines under the same name.
            for (const PlainPoint& point : one.points) {
                if (!std::isfinite(point.x)) {
                    continue;
                }
                ChartPlotSeries column;
                column.name = markerName;
                column.colour = markerColor;
                column.penWidth = 3;
                column.points << QPointF(point.x, yRange.min) << QPointF(point.x, top);
                drawing.series << column;
            }
            // Added once per series, outside the loop, so the legend lists a marker series even if
            // none of its points had a finite x.
            legendItems << std::pair(markerName, markerColor.rgba());
            break;
        }
        case ChartType::rangeArea: {
            ChartPlotSeries band;
            band.kind = ChartPlotSeries::Kind::area;
            band.name = name;
            band.colour = colour;
            // Closes the current band and starts the next. An unusable point splits the area
            // instead of being bridged: ranges at x = 1, 2, 4 and 5 with none at 3 give two bands,
            // 1 to 2 and 4 to 5. The two lists grow and are cleared together, so the upper and
            // lower edge have the same x values.
            const auto flush = [&] {
                if (!band.points.isEmpty()) {
                    drawing.series << band;
                    band.points.clear();
                    band.lower.clear();
                }
            };
            for (const PlainPoint& point : one.points) {
                const bool usable = std::isfinite(point.x) && point.range && !point.range->isEmpty() &&
                                    std::isfinite(*point.range->min) && std::isfinite(*point.range->max);
                if (usable) {
                    band.points << QPointF(point.x, *point.range->max);
                    band.lower << QPointF(point.x, *point.range->min);
                } else {
                    flush();
                }
            }
            // The last stretch has no unusable point after it to close it.
            flush();
            break;
        }
        }
    }

    // The plot keeps this callback, so it holds a QPointer and not a bare this: a tap delivered
    // after the chart is gone does nothing.
    m_plot = makeChartPlot(drawing, [self = QPointer<KivoChartBase>(this)](double x, double y, QPointF at) {
        if (self) {
            self->showTooltip(x, y, at);
        }
    });
    if (m_plot) {
        m_view = m_plot->view();
        // The stretch of 1 gives spare height to the plot, not to the title or legend.
        column->addWidget(m_view, 1);
    }

    if (m_information.legendVisible) {
        m_legend = new QWidget;
        auto* flow = new CentredFlowLayout(m_legend);
        for (const auto& [name, colour] : std::as_const(legendItems)) {
            auto* item = new QWidget;
            auto* itemRow = new QHBoxLayout(item);
            itemRow->setContentsMargins(0, 0, 0, 0);
            itemRow->setSpacing(12);
            itemRow->addWidget(new LegendDot(QColor::fromRgba(colour)));
            itemRow->addWidget(new MovraTag(legendTagText(name)));
            flow->addWidget(item);
            // Filled only along with a visible legend, so legendNames() is empty when the legend
            // is off. It keeps the full name, while the tag shows what legendTagText() makes of
            // it.
            m_legendNames << name;
        }
        column->addWidget(m_legend);
    }
}

// Defined here because the header only declares ChartPlot, and unique_ptr needs the complete type
// to delete it.
KivoChartBase::~KivoChartBase() = default;

QChart* KivoChartBase::chart() const
{
    return m_plot ? m_plot->chart() : nullptr;
}

QChartView* KivoChartBase::chartView() const
{
    return m_plot ? m_plot->chartView() : nullptr;
}

QAbstractAxis* KivoChartBase::xAxis() const
{
    return m_plot ? m_plot->xAxis() : nullptr;
}

QAbstractAxis* KivoChartBase::yAxis() const
{
    return m_plot ? m_plot->yAxis() : nullptr;
}

QStringList KivoChartBase::tooltipLines(double x, double y) const
{
    // x is an axis position, so on a date-time axis it is turned back from milliseconds into a
    // date first.
    const QString xText = m_isDateTime ? DateTimeExtension::formattedDateTime(QDateTime::fromMSecsSinceEpoch(qint64(x)))
                                       : chartNumberText(x);
    // The value comes first, then its x. showTooltip() reads exactly these two entries by index.
    return {chartNumberText(y), xText};
}

bool KivoChartBase::event(QEvent* event)
{
    // Colours are read afresh from the theme. The event still goes on to QWidget, which has its
    // own handling to do.
    if (event->type() == themeChangeEventType() && m_plot) {
        m_plot->restyle(plotStyle(chartThemeOf(this)));
    }
    return QWidget::event(event);
}

void KivoChartBase::showTooltip(double x, double y, const QPointF& at)
{
    const StandardChartTheme theme = chartThemeOf(this);
    if (!m_tooltip) {
        // One label is created on the first tap and reused. It is a child of the view because the
        // tap position is given in the plot's coordinates; if the view is destroyed the QPointer
        // clears, and the next call makes a new label on the chart itself.
        m_tooltip = new QLabel(m_view ? m_view.data() : static_cast<QWidget*>(this));
        m_tooltip->setObjectName(QStringLiteral("kivo-chart-tooltip"));
        m_tooltip->setTextFormat(Qt::RichText);
    }
    m_tooltip->setStyleSheet(
        QStringLiteral("background: %1; color: %2; padding: 6px; border-radius: 4px")
            .arg(QColor::fromRgba(theme.tooltipBackground).name(), QColor::fromRgba(theme.tooltipText).name()));
    const QStringList lines = tooltipLines(x, y);
    // The label renders rich text, so the lines are escaped; a "<" in them would otherwise be read
    // as markup.
    m_tooltip->setText(QStringLiteral("<b style='font-size:14px'>%1</b><br>%2")
                           .arg(lines[0].toHtmlEscaped(), lines[1].toHtmlEscaped()));
    // The size must be settled before the move, which uses the height. A tap at (100, 90) with a
    // label 40 high puts it at (108, 42), its lower edge 8 pixels above the point.
    m_tooltip->adjustSize();
    m_tooltip->move(at.toPoint() + QPoint(8, -m_tooltip->height() - 8));
    m_tooltip->show();
    m_tooltip->raise();
}

} // namespace movra
