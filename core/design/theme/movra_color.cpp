/*
 * Builds the colour roles of a theme from a brand swatch and the fixed neutral and system
 * swatches. The light and dark recipes let one helper fill the roles they share, then assign their
 * own, passing shades that must stay readable through a search towards black or white. That search
 * and the public helpers for outlines, segments and labels rest on one luminance calculation,
 * which ignores alpha, so colours being compared are taken as opaque. The edition functions only
 * choose a swatch and a recipe.
 */
#include "core/design/theme/movra_color.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace movra {

namespace {
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kTransparent = 0x00000000;

// Replaces whatever alpha the colour had. Adding 0.5 before the cast rounds to nearest: opacity
// 0.5 gives 127.5 + 0.5, so alpha 128.
QRgb withOpacity(QRgb color, double opacity)
{
    return qRgba(qRed(color), qGreen(color), qBlue(color), static_cast<int>(opacity * 255 + 0.5));
}

double channel(int value)
{
    // The 256 values computed once: the themes are built several times while the application
    // starts, and each legible colour is searched in up to 200 steps.
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            // sRGB decoding: the dark end is a straight line, the rest a power curve. 10 / 255 is
            // about 0.0392 and still takes the line, 11 / 255 is about 0.0431 and takes the curve.
            table[static_cast<std::size_t>(v)] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    return linear[static_cast<std::size_t>(value & 0xff)];
}

double luminance(QRgb c)
{
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// Blends the stored sRGB values, not linear light. qRgb makes the result opaque, so an alpha in
// either colour is lost even at t = 0.
QRgb mixed(QRgb from, QRgb to, double t)
{
    const auto part = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return qRgb(part(qRed(from), qRed(to)), part(qGreen(from), qGreen(to)), part(qBlue(from), qBlue(to)));
}

// `color` moved towards `target` (black or white) in steps of half a percent until text in it
// reads at 4.5:1 on every one of `backgrounds` (or they under text in it, which is the same
// ratio): the smallest change of a design colour that makes it legible, keeping its hue.
QRgb readableOn(QRgb color, QRgb target, std::initializer_list<QRgb> backgrounds)
{
    // Step 0 is the colour itself, so a shade that already reads comes back unchanged. For #808080
    // on white the start gives about 3.95:1, step 14 gives #777777 and still fails, and step 15
    // gives 128 * 0.925 = 118.4, so #767676 at about 4.54:1, which is returned.
    for (int step = 0; step <= 200; ++step) {
        const QRgb candidate = mixed(color, target, step / 200.0);
        bool reads = true;
        for (const QRgb background : backgrounds) {
            reads = reads && contrastRatio(candidate, background) >= kReadableContrast;
        }
        if (reads) {
            return candidate;
        }
    }
    // Reached only when the target itself fails on some background. With black as the target and
    // white as the one background this cannot happen, as that pair gives 21:1.
    return target;
}

// Only the resting fills go through the contrast search; hovered and pressed ones are the plain
// 600 and 700 shades. The neutral fills are left to the two recipes, which choose different
// shades.
void fillShared(MovraColor& c, const ColorSwatch& brand)
{
    const auto& crit = BasicColors::systemCritical();
    const auto& caut = BasicColors::systemCaution();
    const auto& succ = BasicColors::systemSuccess();
    const auto& info = BasicColors::systemInfo();
    c.black = kBlack;
    c.white = kWhite;
    c.transparent = kTransparent;
    c.systemCritical = crit;
    c.systemCaution = caut;
    c.systemSuccess = succ;
    c.primary = brand[500];
    // Avatars show white initials and icons on these fills.
    c.brand = readableOn(brand[500], kBlack, {kWhite});
    c.brandHovered = brand[600];
    c.brandPressed = brand[700];
    c.success = readableOn(succ[500], kBlack, {kWhite});
    c.successHovered = succ[600];
    c.successPressed = succ[700];
    c.caution = readableOn(caut[500], kBlack, {kWhite});
    c.cautionHovered = caut[600];
    c.cautionPressed = caut[700];
    c.critical = readableOn(crit[500], kBlack, {kWhite});
    c.criticalHovered = crit[600];
    c.criticalPressed = crit[700];
    c.info = readableOn(info[500], kBlack, {kWhite});
    c.infoHovered = info[600];
    c.infoPressed = info[700];
}
} // namespace

QRgb distinctFrom(QRgb color, QRgb target, std::initializer_list<QRgb> neighbours, double ratio)
{
    for (int step = 0; step <= 200; ++step) {
        const QRgb candidate = mixed(color, target, step / 200.0);
        bool stands = true;
        for (const QRgb neighbour : neighbours) {
            stands = stands && contrastRatio(candidate, neighbour) >= ratio;
        }
        if (stands) {
            return candidate;
        }
    }
    return target;
}

// For an opaque fill the two ratios multiply to 21, so the larger is at least the root of 21,
// about 4.58, and the label clears kReadableContrast on any fill. Among greys the switch falls
// between #757575, which gets white, and #767676, which gets black.
QRgb labelOn(QRgb fill)
{
    return contrastRatio(kBlack, fill) >= contrastRatio(kWhite, fill) ? kBlack : kWhite;
}

// Putting the lighter colour on top makes the argument order irrelevant. The 0.05 keeps the
// divisor above zero for black: black and white give 1.05 / 0.05 = 21.
double contrastRatio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// textPrimary is black in the light recipe and white in the dark one, so the search moves away
// from the surfaces in both.
QRgb controlOutline(const MovraColor& c)
{
    return distinctFrom(c.border, c.textPrimary, {c.surface, c.background});
}

QRgb chosenSegmentFill(const MovraColor& c, bool enabled)
{
    if (!enabled) {
        // The disabled fill against itself is 1:1, so step 0 cannot pass and the search has to
        // move towards the text.
        return distinctFrom(c.disabled, c.textPrimary, {c.disabled});
    }
    // The brand colour where it stands out; else moved away from the surface.
    return distinctFrom(c.primary, c.textPrimary, {c.surface});
}

MovraColor MovraColor::light(const ColorSwatch& brand)
{
    const auto& n = BasicColors::neutral();
    MovraColor c;
    fillShared(c, brand);
    c.primaryHovered = brand[600];
    c.primaryPressed = brand[700];
    // These lists repeat the shades given below to surface, background and surfaceVariant;
    // changing one of those fields means changing the lists too, or the text is checked against
    // the wrong colour.
    c.primaryText = readableOn(brand[500], kBlack, {kWhite, n[200]});
    // A pressed secondary button lies on the surface variant.
    c.primaryTextHovered = readableOn(brand[600], kBlack, {kWhite, n[200], n[300]});
    c.primaryTextPressed = readableOn(brand[700], kBlack, {kWhite, n[200], n[300]});
    c.textPrimary = kBlack;
    c.textSecondary = n[600];
    c.textSelectionOff = n[700];
    c.textPlaceholder = readableOn(n[400], kBlack, {kWhite});
    c.focus = brand[700];
    c.border = n[400];
    c.divider = n[300];
    // The same colour as the surface, so the border does not show there; the dark recipe does
    // likewise with n[800].
    c.cardBorder = kWhite;
    c.surface = kWhite;
    c.background = n[200];
    c.surfaceVariant = n[300];
    c.borderVariant = n[400];
    c.disabled = n[300];
    c.criticalBackground = BasicColors::systemCritical()[200];
    c.cautionBackground = BasicColors::systemCaution()[200];
    c.successBackground = BasicColors::systemSuccess()[200];
    c.infoBackground = BasicColors::systemInfo()[200];
    c.barrier = withOpacity(kBlack, 0.5);
    c.neutral = readableOn(n[500], kBlack, {kWhite});
    c.neutralHovered = n[600];
    c.neutralPressed = n[700];
    return c;
}

// Text roles search towards white here, since the surfaces are dark shades; fills under white
// labels still search towards black.
MovraColor MovraColor::dark(const ColorSwatch& brand)
{
    const auto& n = BasicColors::neutral();
    MovraColor c;
    fillShared(c, brand);
    // Primary buttons show their white label on these fills.
    c.primaryHovered = readableOn(brand[400], kBlack, {kWhite});
    c.primaryPressed = brand[600];
    c.primaryText = readableOn(brand[500], kWhite, {n[800], n[900]});
    // The fills' shades moved towards white until they read on the surface, the background and
    // a pressed secondary button's surface variant.
    c.primaryTextHovered = readableOn(brand[400], kWhite, {n[800], n[900], n[700]});
    c.primaryTextPressed = readableOn(brand[600], kWhite, {n[800], n[900], n[700]});
    c.textPrimary = kWhite;
    c.textSecondary = n[500];
    c.textSelectionOff = n[500];
    c.textPlaceholder = readableOn(n[600], kWhite, {n[800]});
    c.focus = kWhite;
    c.border = n[600];
    c.divider = n[700];
    c.cardBorder = n[800];
    c.surface = n[800];
    c.background = n[900];
    c.surfaceVariant = n[700];
    c.borderVariant = n[700];
    c.disabled = n[700];
    c.criticalBackground = BasicColors::systemCritical()[700];
    c.cautionBackground = BasicColors::systemCaution()[700];
    c.successBackground = BasicColors::systemSuccess()[700];
    c.infoBackground = BasicColors::systemInfo()[700];
    c.barrier = withOpacity(n[600], 0.5);
    c.neutral = n[700];
    c.neutralHovered = n[600];
    c.neutralPressed = n[500];
    return c;
}

MovraColor MovraColor::movra(Brightness brightness)
{
    return brightness == Brightness::light ? light(BasicColors::tulmPrimary()) : dark(BasicColors::tulmPrimary());
}

MovraColor MovraColor::quarro(Brightness brightness)
{
    return brightness == Brightness::light ? light(BasicColors::quarroPrimary()) : dark(BasicColors::quarroPrimary());
}

MovraColor MovraColor::tavrin(Brightness brightness)
{
    return brightness == Brightness::light ? light(BasicColors::tavrinPrimary()) : dark(BasicColors::tavrinPrimary());
}

// Nothing ties this list to the struct: a new role must be added here by hand, in its declared
// place. The names are string literals, so the pointers stay valid for the whole run.
QList<std::pair<const char*, QRgb>> MovraColor::namedRoles() const
{
    return {
        {"black", black},
        {"primary", primary},
        {"primaryHovered", primaryHovered},
        {"primaryPressed", primaryPressed},
        {"primaryText", primaryText},
        {"primaryTextHovered", primaryTextHovered},
        {"primaryTextPressed", primaryTextPressed},
        {"systemCritical", systemCritical.value()},
        {"systemCaution", systemCaution.value()},
        {"systemSuccess", systemSuccess.value()},
        {"textPrimary", textPrimary},
        {"textSecondary", textSecondary},
        {"textSelectionOff", textSelectionOff},
        {"textPlaceholder", textPlaceholder},
        {"white", white},
        {"focus", focus},
        {"border", border},
        {"divider", divider},
        {"cardBorder", cardBorder},
        {"surface", surface},
        {"background", background},
        {"surfaceVariant", surfaceVariant},
        {"borderVariant", borderVariant},
        {"disabled", disabled},
        {"criticalBackground", criticalBackground},
        {"cautionBackground", cautionBackground},
        {"successBackground", successBackground},
        {"infoBackground", infoBackground},
        {"barrier", barrier},
        {"brand", brand},
        {"brandHovered", brandHovered},
        {"brandPressed", brandPressed},
        {"success", success},
        {"successHovered", successHovered},
        {"successPressed", successPressed},
        {"caution", caution},
        {"cautionHovered", cautionHovered},
        {"cautionPressed", cautionPressed},
        {"critical", critical},
        {"criticalHovered", criticalHovered},
        {"criticalPressed", criticalPressed},
        {"info", info},
        {"infoHovered", infoHovered},
        {"infoPressed", infoPressed},
        {"neutral", neutral},
        {"neutralHovered", neutralHovered},
        {"neutralPressed", neutralPressed},
        {"transparent", transparent},
    };
}

} // namespace movra
