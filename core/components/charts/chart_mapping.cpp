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
    const int index = ((std::max(number, 1) - 1) % int(palette.size()));
    return palette[size_t(index)];
}

AxisRange resolveAxisRange(std::optional<double> dataMin, std::optional<double> dataMax, std::optional<double> limitMin,
                           std::optional<double> limitMax, double pad)
{
    const auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) ? v : std::nullopt; };
    std::optional<double> lo = finite(limitMin) ? finite(limitMin) : finite(dataMin);
    std::optional<double> hi = finite(limitMax) ? finite(limitMax) : finite(dataMax);
    if (!lo && !hi) {
        return {0, 1};
    }
    if (!lo) {
        lo = std::min(*hi - pad, finite(dataMin).value_or(*hi - pad));
    }
    if (!hi) {
        hi = std::max(*lo + pad, finite(dataMax).value_or(*lo + pad));
    }
    if (*lo > *hi) {
        std::swap(lo, hi);
    }
    if (*lo == *hi) {
        return {*lo - pad, *hi + pad};
    }
    return {*lo, *hi};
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
