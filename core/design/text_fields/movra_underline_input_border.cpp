/*
 * Blends, scales and paints the outline of a text field. The value functions return new borders
 * and leave their inputs untouched, so the steps of a transition can each be computed and then
 * handed to paint. Painting draws the outline first and the state band over its bottom edge, with
 * corner radii limited by the height of the rectangle.
 */
#include "core/design/text_fields/movra_underline_input_border.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace movra {

namespace {

double lerpD(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Mixes each channel separately, alpha included. The clamp matters when t overshoots: 200 to 250
// at t = 1.5 gives 275, which is held at 255.
QRgb lerpRgb(QRgb a, QRgb b, double t)
{
    auto ch = [t](int x, int y) { return std::clamp(int(std::lround(x + (y - x) * t)), 0, 255); };
    return qRgba(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)), ch(qAlpha(a), qAlpha(b)));
}

// Runs clockwise from the top edge. Qt measures arc angles counter-clockwise, hence the negative
// sweeps; each lineTo ends where the next arc starts.
QPainterPath roundedPath(const QRectF& r, const CornerRadii& c)
{
    QPainterPath p;
    p.moveTo(r.left() + c.topLeft, r.top());
    p.lineTo(r.right() - c.topRight, r.top());
    p.arcTo(QRectF(r.right() - 2 * c.topRight, r.top(), 2 * c.topRight, 2 * c.topRight), 90, -90);
    p.lineTo(r.right(), r.bottom() - c.bottomRight);
    p.arcTo(QRectF(r.right() - 2 * c.bottomRight, r.bottom() - 2 * c.bottomRight, 2 * c.bottomRight, 2 * c.bottomRight),
            0, -90);
    p.lineTo(r.left() + c.bottomLeft, r.bottom());
    p.arcTo(QRectF(r.left(), r.bottom() - 2 * c.bottomLeft, 2 * c.bottomLeft, 2 * c.bottomLeft), 270, -90);
    p.lineTo(r.left(), r.top() + c.topLeft);
    p.arcTo(QRectF(r.left(), r.top(), 2 * c.topLeft, 2 * c.topLeft), 180, -90);
    p.closeSubpath();
    return p;
}

} // namespace

MovraUnderlineInputBorder MovraUnderlineInputBorder::copyWith(InputBorderSide newSide) const
{
    MovraUnderlineInputBorder b = *this;
    b.side = newSide;
    return b;
}

// bandWidth is left empty as well; colour and style of the side survive.
MovraUnderlineInputBorder MovraUnderlineInputBorder::scale(double t) const
{
    MovraUnderlineInputBorder b;
    b.side = side;
    b.side.width = side.width * t;
    b.radius = CornerRadii::all(4);
    return b;
}

MovraUnderlineInputBorder MovraUnderlineInputBorder::lerp(const MovraUnderlineInputBorder& a,
                                                          const MovraUnderlineInputBorder& b, double t)
{
    MovraUnderlineInputBorder r;
    r.side.width = lerpD(a.side.width, b.side.width, t);
    r.side.color = lerpRgb(a.side.color, b.side.color, t);
    r.side.style = t < 0.5 ? a.side.style : b.side.style;
    r.radius = {lerpD(a.radius.topLeft, b.radius.topLeft, t), lerpD(a.radius.topRight, b.radius.topRight, t),
                lerpD(a.radius.bottomRight, b.radius.bottomRight, t),
                lerpD(a.radius.bottomLeft, b.radius.bottomLeft, t)};
    // A missing state colour counts as transparent black, so the band fades in or out: none to
    // opaque red at t = 0.5 gives alpha 128 and red 128. With neither set, the result has no band.
    if (a.stateColor || b.stateColor) {
        r.stateColor = lerpRgb(a.stateColor.value_or(qRgba(0, 0, 0, 0)), b.stateColor.value_or(qRgba(0, 0, 0, 0)), t);
    }
    r.bandWidth = t < 0.5 ? a.bandWidth : b.bandWidth;
    return r;
}

CornerRadii MovraUnderlineInputBorder::clampedRadius(const QRectF& rect) const
{
    // A height of 30 limits a radius of 20 to 15. The floor of zero covers a rectangle whose
    // height became negative through insetting.
    const double half = std::max(0.0, rect.height() / 2);
    return {std::min(radius.topLeft, half), std::min(radius.topRight, half), std::min(radius.bottomRight, half),
            std::min(radius.bottomLeft, half)};
}

void MovraUnderlineInputBorder::paint(QPainter& painter, const QRectF& rect) const
{
    if (side.style == BorderStyle::none) {
        return;
    }
    // Every return below this save needs its own restore.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const double w = side.width;
    if (radius.isZero()) {
        painter.setPen(QPen(QColor::fromRgba(side.color), w, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QLineF(rect.left(), rect.bottom() - w / 2, rect.right(), rect.bottom() - w / 2));
        painter.restore();
        return;
    }
    // The pen is centred on the path, so insetting by half its width keeps the stroke inside rect.
    const QRectF inner = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
    painter.setPen(QPen(QColor::fromRgba(side.color), w));
    painter.drawPath(roundedPath(inner, clampedRadius(inner)));
    if (stateColor) {
        const double band = bandWidth.value_or(w);
        const QRectF shortened = rect.adjusted(0, 0, 0, -w);
        const CornerRadii c = clampedRadius(rect);
        // The lower edge of the band lands on rect.bottom(): with bottom 40, w 1 and band 2, y is
        // 39 and the stroke covers 38 to 40.
        const double y = shortened.bottom() + w - band / 2;
        QPainterPath path;
        path.moveTo(rect.left() + band / 2, y - c.bottomLeft);
        path.quadTo(rect.left() + band / 2, y, rect.left() + c.bottomLeft, y);
        path.lineTo(rect.right() - c.bottomRight, y);
        path.quadTo(rect.right() - band / 2, y, rect.right() - band / 2, y - c.bottomRight);
        painter.setPen(QPen(QColor::fromRgba(*stateColor), band, Qt::SolidLine, Qt::FlatCap));
        painter.drawPath(path);
    }
    painter.restore();
}

} // namespace movra
