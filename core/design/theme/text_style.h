#pragma once

#include <QFont>
#include <QRgb>
#include <QString>

#include <optional>

namespace movra {

// A text style of the type scale. Line height is a multiple of the size.
struct TextStyle
{
    QString family;
    double size = 14;
    int weight = 400;
    double height = 1.0;
    bool underline = false;
    std::optional<QRgb> color;

    bool operator==(const TextStyle&) const = default;

    double lineHeightPixels() const { return size * height; }
    TextStyle withColor(QRgb c) const
    {
        TextStyle s = *this;
        s.color = c;
        return s;
    }
    TextStyle withHeight(double h) const
    {
        TextStyle s = *this;
        s.height = h;
        return s;
    }
    // The Qt font for this style, from the bundled family.
    QFont font() const;
};

} // namespace movra
