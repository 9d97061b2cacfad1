#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace movra {

// A glyph of the product's icon font "MovraIcons", named by its code point (U+E000 ...).
using IconGlyph = char32_t;

// Code points with a fixed meaning that the design system itself uses.
namespace glyphs {
inline constexpr IconGlyph chevronRight = 57365; // next column
inline constexpr IconGlyph chevronDown = 57371;
inline constexpr IconGlyph chevronUp = 57403;
inline constexpr IconGlyph chevronLeft = 57457; // previous column
inline constexpr IconGlyph add = 57411;
inline constexpr IconGlyph edit = 57362;
inline constexpr IconGlyph remove = 57355;
inline constexpr IconGlyph info = 57361;
inline constexpr IconGlyph search = 57364;
inline constexpr IconGlyph clear = 57485;
inline constexpr IconGlyph error = 57504;
inline constexpr IconGlyph clock = 57464;
inline constexpr IconGlyph settings = 57427;
inline constexpr IconGlyph speciesFallback = 57455;
inline constexpr IconGlyph person = 57463; // someone without a name or picture
} // namespace glyphs

// Our own drawing of the icon font: each code point maps, by meaning, either to a glyph of
// the bundled Material Icons font or to a small SVG of our own (animal species).
class IconFont
{
public:
    static constexpr IconGlyph kFirst = 57344;
    static constexpr IconGlyph kLast = 57504;

    struct Source
    {
        IconGlyph codePoint = 0;
        char16_t material = 0;     // glyph of the Material font, 0 when an SVG draws it
        const char* svg = nullptr; // resource of our own drawing
        const char* meaning = "";
    };

    // The drawing of a code point; unknown code points inside the font's range draw a neutral
    // placeholder, code points outside it draw nothing.
    static const Source* source(IconGlyph codePoint);
    static QList<IconGlyph> mappedCodePoints();

    static void paint(QPainter& painter, const QRectF& rect, IconGlyph codePoint, const QColor& color);
    static QPixmap pixmap(IconGlyph codePoint, int size, const QColor& color, qreal devicePixelRatio = 1.0);
};

} // namespace movra
