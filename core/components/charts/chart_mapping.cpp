/*
 * Turns chart data into plain drawing values: colours, axis ranges, tick steps, label formats and
 * unbroken pieces of a series. The functions keep no state and can be called in any order. The
 * tick step links several of them: `resolveAxisRange` rounds open ends to `niceTickStep`, and
 * `tickLabelFormat` gets its precision from `tickDecimals`.
 */
#include "core/components/charts/chart_mapping.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace movra {

QRgb linePointColour(std::optional<bool> inRange)
{
    if (!inRange) {
        return qRgb(0xAE, 0xAE, 0xAE);
    }
    return *inRange ? qRgb(0x64, 0xC7, 0x74) : qRgb(0xDC, 0x58, 0x6E);
}

QList<int> markerNumbers(const QList<ChartType>& types)
{
    QList<int> numbers;
    int next = 1;
    for (ChartType type : types) {
        numbers << (type == ChartType::markerPlot ? next++ : 0);
    }
    return numbers;
}

QRgb markerColour(int number, const std::array<QRgb, 5>& palette)
{
    // Numbers below 1 count as 1, which keeps the index from going negative. Marker 6 gives (6 -
    // 1) % 5 = 0, the first colour again.
    const int index = ((std::max(number, 1) - 1) % int(palette.size()));
    return palette[size_t(index)];
}

AxisRange resolveAxisRange(std::optional<double> dataMin, std::optional<double> dataMax, std::optional<double> limitMin,
                           std::optional<double> limitMax, double pad, bool roundOut)
{
    // NaN and infinity are treated as not given, so that they never enter the arithmetic below.
    const auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) ? v : std::nullopt; };
    const std::optional<double> givenMin = finite(limitMin);
    const std::optional<double> givenMax = finite(limitMax);
    std::optional<double> low = finite(dataMin);
    std::optional<double> high = finite(dataMax);
    // One known end stands in for the other: from here on `low` and `high` are either both set or
    // both empty.
    if (!low) {
        low = high;
    }
    if (!high) {
        high = low;
    }
    if (!givenMin && !givenMax && !low) {
        return {0, 1};
    }
    if (low && *low > *high) {
        std::swap(low, high);
    }
    // An open end opposite a given limit starts at zero when the data lie between zero and it.
    bool openLow = false;
    bool openHigh = false;
    double lo = 0;
    double hi = 0;
    if (givenMin) {
        lo = *givenMin;
    } else if (givenMax && *givenMax > 0 && (!low || *low >= 0)) {
        lo = 0;
    } else {
        openLow = true;
        // The low end never starts above a given upper limit: data from -5 to -2 under a limit of
        // -10 give -10 for both ends, which the padding then widens to -11..-9. Without data
        // `givenMax` is certain to be set, as the early return took the case with neither.
        lo = low ? std::min(*low, givenMax.value_or(*low)) : *givenMax - pad;
    }
    if (givenMax) {
        hi = *givenMax;
    } else if (givenMin && *givenMin < 0 && (!high || *high <= 0)) {
        hi = 0;
    } else {
        openHigh = true;
        hi = high ? std::max(*high, lo) : lo + pad;
    }
    if (lo > hi) {
        std::swap(lo, hi);
    }
    if (lo == hi) {
        return {lo - pad, hi + pad};
    }
    if (!roundOut) {
        return {lo, hi};
    }
    // What the data fill in is rounded out to the tick step of the whole range.
    const double step = niceTickStep(hi - lo);
    // Data from 3 to 47 without limits have a step of 10 and become 0..50. The 1e-9 keeps an end
    // that already lies on a tick from slipping a whole step: 0.3 / 0.1 comes out just below 3,
    // and a bare floor would make it 2.
    if (openLow) {
        lo = std::floor(lo / step + 1e-9) * step;
    }
    if (openHigh) {
        hi = std::ceil(hi / step - 1e-9) * step;
    }
    return {lo, hi};
}

double niceTickStep(double span, int maxSteps)
{
    if (!std::isfinite(span) || span <= 0) {
        return 1.0;
    }
    const double raw = span / double(std::max(1, maxSteps));
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        // A span of 12 in 5 steps gives a raw step of 2.4 and takes 2.5. A span of 44 gives 8.8,
        // above each factor, and falls through to 10. The tolerance stops rounding noise from
        // pushing an exact fit to the next factor.
        if (factor * magnitude >= raw * (1.0 - 1e-9)) {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

int tickDecimals(double step)
{
    int decimals = 0;
    // Looks for the first power of ten that makes the step whole: 0.25, 2.5, 25 gives 2 decimals.
    // A step such as 1/3 never gets there and stops at the cap of 6.
    while (decimals < 6) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::abs(scaled))) {
            break;
        }
        ++decimals;
    }
    return decimals;
}

QString tickLabelFormat(double step)
{
    return QStringLiteral("%.") + QString::number(tickDecimals(step)) + QStringLiteral("f");
}

bool usesDayInterval(const QList<int>& pointCountsInOrder)
{
    return !pointCountsInOrder.isEmpty() && pointCountsInOrder.last() == 1;
}

QString chartNumberText(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // An exponent form such as "1e+20" stays as it is, since ".0" after the exponent would no
    // longer be a number.
    if (!text.contains(u'.') && !text.contains(u'e')) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString qtDateFormat(const QString& pattern)
{
    // Our patterns write "y" for the full year; Qt needs "yyyy" (and keeps "yy").
    QString format;
    for (qsizetype i = 0; i < pattern.size();) {
        // Quoted text is copied with its quotes, so a "y" inside it stays literal. Without a
        // closing quote the rest of the pattern counts as quoted.
        if (pattern[i] == u'\'') {
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end + 1;
            format += pattern.mid(i, stop - i);
            i = stop;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == pattern[i]) {
            ++run;
        }
        // "M/d/y" becomes "M/d/yyyy"; only a run of exactly two keeps the short year.
        if (pattern[i] == u'y') {
            format += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else {
            format += pattern.mid(i, run);
        }
        i += run;
    }
    return format;
}

QString legendTagText(const QString& name)
{
    return u' ' + name + u' ' + QChar(0x200B);
}

QList<QList<XY>> splitAtGaps(const QList<XY>& points)
{
    QList<QList<XY>> parts;
    QList<XY> current;
    for (const XY& point : points) {
        // Either coordinate can break the line. Several missing points in a row make one gap, as
        // empty parts are not stored: y values 1, NaN, NaN, 4 give two parts of one point each.
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
            if (!current.isEmpty()) {
                parts << current;
                current.clear();
            }
            continue;
        }
        current << point;
    }
    if (!current.isEmpty()) {
        parts << current;
    }
    return parts;
}

} // namespace movra
