/*
 * Draws icons by code point, taking the shape from a character of the Material font or from an SVG
 * resource and the colour from the caller. A sorted constant table maps code points to shapes, and
 * source() searches it to decide between a shape, a placeholder and nothing. paint() and pixmap()
 * call each other: paint() writes font characters itself and passes SVG shapes to pixmap(), while
 * pixmap() renders SVG shapes itself and passes font characters to paint(). That split ends the
 * mutual recursion, so both must go on testing the svg field the same way. Parsed SVG files stay
 * in a cache for later calls.
 */
#include "core/design/icons/icon_font.h"

#include "core/design/theme/design_resources.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <memory>

namespace movra {

namespace {

using S = IconFont::Source;

// Material Icons code points (Apache 2.0 font) chosen by meaning.
constexpr char16_t mPets = 0xe91d, mRodent = 0xf0fd, mRabbit = 0xe799, mBug = 0xf0fa, mHive = 0xeaa6;

// Several species share one drawing. The path is also the renderer cache key, so a shared file is
// parsed once.
constexpr const char* svgHoofed = ":/core/icons/animal_hoofed.svg";
constexpr const char* svgBird = ":/core/icons/animal_bird.svg";
constexpr const char* svgLizard = ":/core/icons/animal_lizard.svg";
constexpr const char* svgSnake = ":/core/icons/animal_snake.svg";
constexpr const char* svgFrog = ":/core/icons/animal_frog.svg";
constexpr const char* svgSnail = ":/core/icons/animal_snail.svg";
constexpr const char* svgFish = ":/core/icons/animal_fish.svg";
constexpr const char* svgTurtle = ":/core/icons/animal_turtle.svg";

// Rows must stay in ascending code point order with no duplicates, because source() does a binary
// search. A non-null svg decides how a row is drawn; material is read only when svg is null.
constexpr std::array kSources = {
    S{57344, mBug, nullptr, "spider"},
    S{57345, mRodent, nullptr, "rat"},
    S{57347, 0, svgHoofed, "lop, ibex"},
    S{57348, 0xe429, nullptr, "advanced functions"},
    S{57349, mPets, nullptr, "meerkat"},
    S{57351, 0, svgLizard, "lizard"},
    S{57352, mPets, nullptr, "dog"},
    S{57354, 0xea3a, nullptr, "lab device"},
    S{57355, 0xe872, nullptr, "delete"},
    S{57356, 0, svgHoofed, "donkey"},
    S{57357, 0xe7e9, nullptr, "age"},
    S{57359, mPets, nullptr, "jaguar"},
    S{57360, 0xe158, nullptr, "e-mail"},
    S{57361, 0xe88f, nullptr, "info"},
    S{57362, 0xe3c9, nullptr, "edit"},
    S{57363, mPets, nullptr, "lion"},
    S{57364, 0xe8b6, nullptr, "search"},
    S{57365, 0xe5cc, nullptr, "chevron right"},
    S{57366, mRodent, nullptr, "guinea pig"},
    S{57369, mPets, nullptr, "tiger"},
    S{57371, 0xe5cf, nullptr, "chevron down"},
    S{57372, 0xe6e1, nullptr, "history as a chart"},
    S{57373, 0, svgLizard, "crocodile"},
    S{57374, 0xe5c4, nullptr, "back"},
    S{57375, 0, svgHoofed, "zebra"},
    S{57376, 0, svgHoofed, "horse"},
    S{57380, 0, svgHoofed, "camel"},
    S{57381, 0xe242, nullptr, "show steps"},
    S{57384, 0xe031, nullptr, "software version"},
    S{57385, 0xe8fd, nullptr, "help section"},
    S{57386, 0xe798, nullptr, "urine"},
    S{57387, 0, svgBird, "turkey"},
    S{57389, mRodent, nullptr, "mouse"},
    S{57390, 0, svgHoofed, "pig"},
    S{57393, 0, svgLizard, "monitor lizard"},
    S{57394, 0, svgHoofed, "reindeer"},
    S{57395, 0xf109, nullptr, "patients"},
    S{57396, 0xea19, nullptr, "lab catalogue"},
    S{57397, 0xe875, nullptr, "box"},
    S{57398, 0xeac7, nullptr, "serial number"},
    S{57399, 0xea4b, nullptr, "point-of-care lab"},
    S{57400, mRodent, nullptr, "chinchilla"},
    S{57401, 0, svgBird, "duck"},
    S{57403, 0xe5ce, nullptr, "chevron up"},
    S{57404, 0, svgHoofed, "dromedary"},
    S{57405, 0xe147, nullptr, "new lab device"},
    S{57407, 0xe85d, nullptr, "lab profile"},
    S{57408, 0, svgBird, "chicken"},
    S{57409, 0xe415, nullptr, "download PDF"},
    S{57410, mPets, nullptr, "leopard"},
    S{57411, 0xe145, nullptr, "add"},
    S{57412, 0xe8f4, nullptr, "show in clear: Ombrix on/off, password visibility"},
    S{57416, 0, svgHoofed, "goat"},
    S{57418, 0xe7fe, nullptr, "new client"},
    S{57419, 0, svgHoofed, "sheep"},
    S{57423, 0, svgHoofed, "rhino"},
    S{57424, 0, svgBird, "swan"},
    S{57427, 0xe8b8, nullptr, "settings"},
    S{57428, mPets, nullptr, "kangaroo"},
    S{57429, 0xe5d4, nullptr, "more"},
    S{57430, mPets, nullptr, "otter"},
    S{57432, 0xf02e, nullptr, "edit client"},
    S{57433, 0xe226, nullptr, "attachment, print lab slip"},
    S{57434, 0xefe4, nullptr, "haematology"},
    S{57435, 0, svgLizard, "iguana"},
    S{57436, 0, svgBird, "quail"},
    S{57437, 0, svgHoofed, "llama"},
    S{57439, mHive, nullptr, "bee"},
    S{57440, 0, svgBird, "goose"},
    S{57442, 0xf039, nullptr, "weight"},
    S{57443, mPets, nullptr, "monkey"},
    S{57444, 0xe3b8, nullptr, "clinical chemistry"},
    S{57445, mPets, nullptr, "cat"},
    S{57446, 0, svgHoofed, "cattle"},
    S{57447, mPets, nullptr, "lynx"},
    S{57448, 0, svgSnake, "snake"},
    S{57450, 0xe875, nullptr, "edit box"},
    S{57453, 0xe91c, nullptr, "blood gas"},
    S{57454, 0xe869, nullptr, "edit lab device"},
    S{57455, mPets, nullptr, "animal (no species)"},
    S{57456, 0, svgFrog, "frog"},
    S{57457, 0xe5cb, nullptr, "chevron left"},
    S{57458, 0xe873, nullptr, "document, notes"},
    S{57459, mPets, nullptr, "wolf"},
    S{57461, 0, svgSnail, "snail"},
    S{57463, 0xe7fb, nullptr, "clients and animals"},
    S{57464, 0xe8b5, nullptr, "clock"},
    S{57466, 0xe91d, nullptr, "new animal"},
    S{57467, 0xe2c8, nullptr, "existing case"},
    S{57468, 0xe548, nullptr, "reference lab"},
    S{57469, mRodent, nullptr, "hamster"},
    S{57470, 0xe0cd, nullptr, "phone"},
    S{57471, 0, svgHoofed, "elk"},
    S{57475, 0xe2e6, nullptr, "case closed"},
    S{57476, mRabbit, nullptr, "rabbit"},
    S{57477, 0xe2cc, nullptr, "new case"},
    S{57478, mPets, nullptr, "hedgehog"},
    S{57479, 0xe3f3, nullptr, "blood clotting"},
    S{57481, 0, svgFish, "fish"},
    S{57482, mPets, nullptr, "ferret"},
    S{57485, 0xe5cd, nullptr, "clear"},
    // Named both for the stag species and for an opened case; the case is on every patient row.
    S{57487, 0xe174, nullptr, "case opened (check-in); also the stag species"},
    S{57488, 0, svgHoofed, "deer"},
    S{57491, 0, svgHoofed, "tapir"},
    S{57492, 0, svgTurtle, "turtle"},
    S{57493, 0xe745, nullptr, "edit animal"},
    S{57494, 0, svgBird, "bird"},
    S{57495, 0xe616, nullptr, "reason for the visit"},
    S{57496, 0xe265, nullptr, "history as a table"},
    S{57498, 0, svgHoofed, "alpaca"},
    S{57499, 0, svgFrog, "toad"},
    S{57500, mPets, nullptr, "wombat"},
    S{57502, 0xebed, nullptr, "case of a patient"},
    S{57503, mRodent, nullptr, "degu"},
    S{57504, 0xe001, nullptr, "error"},
};

// Its code point is 0, so a caller given this entry cannot read the requested code point back from
// it.
constexpr S kPlaceholder{0, 0xe836, nullptr, "placeholder"}; // an empty circle

// Parses the file on first use and returns the cached renderer afterwards. The cache owns it, so
// callers must not delete it. Nothing locks the hash, so calls must not overlap on different
// threads.
QSvgRenderer* rendererFor(const char* path)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    const QString key = QString::fromLatin1(path);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Must come before the renderer is built, since its constructor reads the resource path at
        // once. A renderer that failed to load would be cached too and not retried.
        ensureDesignResources();
        it = cache.insert(key, std::make_shared<QSvgRenderer>(key));
    }
    // The renderer lives on the heap behind a shared_ptr, so this pointer stays valid when the
    // hash grows and moves its entries.
    return it->get();
}

} // namespace

const IconFont::Source* IconFont::source(IconGlyph codePoint)
{
    // Finds the first row not below the code point, which may be a later one: 57346 has no row and
    // lands on 57347, hence the equality check.
    auto it = std::lower_bound(kSources.begin(), kSources.end(), codePoint,
                               [](const S& s, IconGlyph cp) { return s.codePoint < cp; });
    if (it != kSources.end() && it->codePoint == codePoint) {
        return &*it;
    }
    // Gaps inside the range get the placeholder, so 57346 draws a circle, while 57343 and 57505
    // fall outside and give null.
    if (codePoint >= kFirst && codePoint <= kLast) {
        return &kPlaceholder;
    }
    return nullptr;
}

// Ascending, as in the table; code points that would only get the placeholder are left out.
QList<IconGlyph> IconFont::mappedCodePoints()
{
    QList<IconGlyph> list;
    for (const auto& s : kSources) {
        list.append(s.codePoint);
    }
    return list;
}

void IconFont::paint(QPainter& painter, const QRectF& rect, IconGlyph codePoint, const QColor& color)
{
    const Source* s = source(codePoint);
    // Returns before the painter is touched. An empty rect has a width or height of zero or less.
    if (s == nullptr || rect.isEmpty()) {
        return;
    }
    if (s->svg == nullptr) {
        QFont f(iconGlyphFamily());
        // The shorter side sets the size, so a 24 by 16 rect gives 16-pixel text. The floor of 1
        // covers rects under half a unit, which would round to 0, a size QFont rejects.
        f.setPixelSize(qMax(1, qRound(qMin(rect.width(), rect.height()))));
        f.setHintingPreference(QFont::PreferNoHinting);
        painter.save();
        painter.setFont(f);
        painter.setPen(color);
        // One QChar holds a single UTF-16 unit, so a material value has to lie at or below 0xFFFF.
        painter.drawText(rect, Qt::AlignCenter, QString(QChar(s->material)));
        painter.restore();
        return;
    }
    // Rendering at the device's pixel density keeps SVG icons sharp: a 20 by 24 rect at ratio 2
    // gives side 20 and a 40 by 40 pixel image, drawn back into 20 logical units.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int side = qRound(qMin(rect.width(), rect.height()));
    const QPixmap pm = pixmap(codePoint, side, color, dpr);
    // The target is a centred square; the source rect is in the pixmap's own pixels and so covers
    // all of it.
    painter.drawPixmap(QRectF(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side), pm,
                       QRectF(pm.rect()));
}

// Takes a logical size and returns a square pixmap tagged with dpr; size 24 at 1.5 gives 36
// pixels. A code point outside the font's range yields a fully transparent pixmap, not a null one.
QPixmap IconFont::pixmap(IconGlyph codePoint, int size, const QColor& color, qreal dpr)
{
    const int px = qMax(1, qRound(size * dpr));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the tinting below relies on alpha being zero
    // wherever the shape does not draw.
    img.fill(Qt::transparent);
    const Source* s = source(codePoint);
    if (s != nullptr) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (s->svg != nullptr) {
            rendererFor(s->svg)->render(&p, QRectF(0, 0, px, px));
            // SourceIn keeps the alpha already in the image and replaces its colour, so the fill
            // tints just the drawn shape. The SVG's own colours are lost and only its coverage
            // counts.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), color);
        } else {
            paint(p, QRectF(0, 0, px, px), codePoint, color);
        }
    }
    QPixmap pm = QPixmap::fromImage(img);
    // Set only now, so that the painting above works in physical pixels from 0 to px.
    pm.setDevicePixelRatio(dpr);
    return pm;
}

} // namespace movra
