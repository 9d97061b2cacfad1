/*
 * Turns the older colour palette into toolkit themes and into the chart and display colours
 * derived from it. A palette is copied into a theme's extensions next to the Movra tokens; the
 * accessors in ui later find it again through a widget's theme. The chart and display themes are
 * not stored there but computed from the palette on each call, by the brightness of that same
 * theme. Blending and comparison go through a flat colour array whose order is shared by several
 * lists.
 */
#include "core/design/theme/kivo_theme.h"

#include <QWidget>

#include <cmath>
#include <stdexcept>

namespace movra {

namespace {
// Expects t between 0 and 1, as the channels are not clamped here.
QRgb lerpColor(QRgb a, QRgb b, double t)
{
    auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgba(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)), ch(qAlpha(a), qAlpha(b)));
}

// Replaces the alpha of c instead of multiplying it. Adding 0.5 before the cast rounds to nearest:
// an opacity of 0.5 becomes 128.
QRgb withAlpha(QRgb c, double opacity)
{
    return qRgba(qRed(c), qGreen(c), qBlue(c), static_cast<int>(opacity * 255 + 0.5));
}
} // namespace

// The order here must match setColors and colorNames. A new colour needs the same position in all
// three lists and a higher kColorCount; otherwise lerp would write blended values into the wrong
// fields.
std::array<QRgb, KivoThemeExtension::kColorCount> KivoThemeExtension::colors() const
{
    return {white,      neutral200, neutral300,  neutral400,  neutral500, neutral600, neutral700, neutral800,
            neutral900, black,      brand400,    brand500,    brand600,   brand700,   success200, success500,
            caution200, caution500, critical200, critical500, info200,    info500,    transparent};
}

void KivoThemeExtension::setColors(const std::array<QRgb, kColorCount>& c)
{
    // Points at the members in the order of colors(), so index i means the same colour in both
    // directions.
    QRgb* fields[] = {&white,       &neutral200,  &neutral300, &neutral400, &neutral500, &neutral600,
                      &neutral700,  &neutral800,  &neutral900, &black,      &brand400,   &brand500,
                      &brand600,    &brand700,    &success200, &success500, &caution200, &caution500,
                      &critical200, &critical500, &info200,    &info500,    &transparent};
    for (int i = 0; i < kColorCount; ++i) {
        *fields[i] = c[i];
    }
}

const std::array<const char*, KivoThemeExtension::kColorCount>& KivoThemeExtension::colorNames()
{
    static const std::array<const char*, kColorCount> names = {
        "white",       "neutral200",  "neutral300", "neutral400", "neutral500", "neutral600",
        "neutral700",  "neutral800",  "neutral900", "black",      "brand400",   "brand500",
        "brand600",    "brand700",    "success200", "success500", "caution200", "caution500",
        "critical200", "critical500", "info200",    "info500",    "transparent"};
    return names;
}

// Two Quarro instances skip the other colours, so a changed neutral does not make them differ. A
// Quarro and a plain instance are unequal even when all their colours match.
bool KivoThemeExtension::operator==(const KivoThemeExtension& o) const
{
    if (m_quarro && o.m_quarro) {
        return brand400 == o.brand400 && brand500 == o.brand500 && brand600 == o.brand600 && brand700 == o.brand700 &&
               information == o.information;
    }
    return m_quarro == o.m_quarro && colors() == o.colors() && information == o.information;
}

// The blended result is a plain extension with m_quarro false, so even at t = 1 it does not equal
// a Quarro instance. Without another extension the copy keeps the flag.
KivoThemeExtension KivoThemeExtension::lerp(const KivoThemeExtension* other, double t) const
{
    if (other == nullptr) {
        return *this;
    }
    const auto a = colors();
    const auto b = other->colors();
    std::array<QRgb, kColorCount> mixed{};
    for (int i = 0; i < kColorCount; ++i) {
        mixed[i] = lerpColor(a[i], b[i], t);
    }
    KivoThemeExtension result;
    result.setColors(mixed);
    result.information = MovraInformation{AppName::quarro};
    return result;
}

ToolkitTheme KivoThemeExtension::forBrightness(Brightness b) const
{
    ToolkitTheme theme;
    theme.brightness = b;
    MovraThemeData movra = MovraThemeData::quarro(b);
    // The palette has to be taken from movra before it is moved into the extensions below.
    theme.palette = paletteFor(movra.color);
    theme.extensions.emplace_back(*this);
    theme.extensions.emplace_back(std::move(movra));
    return theme;
}

ToolkitTheme KivoThemeExtension::light() const
{
    return forBrightness(Brightness::light);
}

ToolkitTheme KivoThemeExtension::dark() const
{
    return forBrightness(Brightness::dark);
}

// Only the brand shades need filling in, because the base class leaves them at 0 and has defaults
// for the other colours.
QuarroThemeData::QuarroThemeData()
{
    const auto& q = BasicColors::quarroPrimary();
    brand400 = q[400];
    brand500 = q[500];
    brand600 = q[600];
    brand700 = q[700];
    information = MovraInformation{AppName::quarro};
    m_quarro = true;
}

StandardChartTheme StandardChartTheme::light(const KivoThemeExtension& c)
{
    StandardChartTheme t;
    // Light and dark list the hues in the same order, so a palette index keeps its hue when the
    // brightness changes. Dark takes the 200 shades where light takes the 500 ones, except for the
    // brand colour, which is 400 in both.
    t.palette = {c.brand400, c.caution500, c.critical500, c.success500, c.info500};
    t.tooltipBackground = c.white;
    t.tooltipText = c.black;
    t.gridLineColor = withAlpha(c.neutral300, 0.5);
    return t;
}

StandardChartTheme StandardChartTheme::dark(const KivoThemeExtension& c)
{
    StandardChartTheme t;
    t.palette = {c.brand400, c.caution200, c.critical200, c.success200, c.info200};
    t.tooltipBackground = c.black;
    t.tooltipText = c.white;
    t.gridLineColor = withAlpha(c.neutral300, 0.5);
    return t;
}

StandardDisplayTheme StandardDisplayTheme::light(const KivoThemeExtension& c)
{
    // Filled by position, so these values follow the declaration order of StandardDisplayTheme:
    // page background, shimmer base, shimmer highlight, critical and neutral table colours.
    // Reordering those fields would silently swap colours.
    return {c.neutral200, c.neutral300, c.neutral200, c.critical500, c.neutral500};
}

StandardDisplayTheme StandardDisplayTheme::dark(const KivoThemeExtension& c)
{
    return {c.neutral900, c.neutral500, c.neutral400, c.critical500, c.neutral500};
}

namespace ui {

const KivoThemeExtension& color(const QWidget* widget)
{
    const auto theme = toolkitThemeOf(widget);
    if (const auto* ext = theme->extension<KivoThemeExtension>()) {
        return *ext;
    }
    throw std::logic_error("the toolkit theme carries no KivoThemeExtension");
}

KivoSpacing spacing()
{
    return {};
}

// Throws like color() when the widget's theme has no such palette. Anything other than light
// brightness gets the dark variants.
KivoThemeData theme(const QWidget* widget)
{
    const KivoThemeExtension& c = color(widget);
    const bool light = brightness(widget) == Brightness::light;
    KivoThemeData data;
    data.displayTheme = light ? StandardDisplayTheme::light(c) : StandardDisplayTheme::dark(c);
    data.controlTheme.chartTheme = light ? StandardChartTheme::light(c) : StandardChartTheme::dark(c);
    return data;
}

KivoStrokeWidth strokeWidth()
{
    return {};
}

Brightness brightness(const QWidget* widget)
{
    return toolkitThemeOf(widget)->brightness;
}

KivoGridDimensions gridDimensions()
{
    return {};
}

} // namespace ui

} // namespace movra
