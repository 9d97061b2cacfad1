#pragma once

#include "core/design/buttons/button_style.h"

#include <QRectF>
#include <QRgb>

#include <optional>

class QPainter;

namespace movra {

enum class BorderStyle { none, solid };

struct InputBorderSide
{
    double width = 1;
    QRgb color = 0;
    BorderStyle style = BorderStyle::solid;
    bool operator==(const InputBorderSide&) const = default;
};

struct CornerRadii
{
    double topLeft = 4, topRight = 4, bottomRight = 4, bottomLeft = 4;
    bool operator==(const CornerRadii&) const = default;
    bool isZero() const { return topLeft == 0 && topRight == 0 && bottomRight == 0 && bottomLeft == 0; }
    static CornerRadii all(double r) { return {r, r, r, r}; }
};

// The outline of a text field: a full rounded border (a bottom line only when every radius is
// zero) plus, with a state colour, a band along the bottom edge in that colour.
struct MovraUnderlineInputBorder
{
    InputBorderSide side;
    CornerRadii radius;
    std::optional<QRgb> stateColor;
    std::optional<double> bandWidth;

    bool operator==(const MovraUnderlineInputBorder&) const = default;

    MovraUnderlineInputBorder copyWith(InputBorderSide newSide) const;
    // Scaling scales the side and resets the corners to 4 without a state colour.
    MovraUnderlineInputBorder scale(double t) const;
    static MovraUnderlineInputBorder lerp(const MovraUnderlineInputBorder& a, const MovraUnderlineInputBorder& b,
                                          double t);
    // Each radius clamped to half the rectangle's height.
    CornerRadii clampedRadius(const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect) const;
};

} // namespace movra
