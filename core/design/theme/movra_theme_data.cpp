/*
 * Assembles the token set of one edition and brightness: colours come from the matching colour
 * recipe, type scale and shadows from two fixed tables, and the remaining tokens from their
 * defaults in the header. Separate functions sort window widths into three size classes.
 */
#include "core/design/theme/movra_theme_data.h"

#include <cmath>

namespace movra {

QString appNameMember(AppName name)
{
    switch (name) {
    case AppName::movra: return QStringLiteral("movra");
    case AppName::tavrin: return QStringLiteral("tavrin");
    case AppName::tulm: return QStringLiteral("tulm");
    case AppName::quarro: return QStringLiteral("quarro");
    case AppName::vakri: return QStringLiteral("vakri");
    }
    return {};
}

MovraTypography MovraTypography::main()
{
    const QString f = QString::fromLatin1(kMovraFontFamily);
    // Heights are factors of the size, chosen to give whole line heights: 12 * 1.3333 is 16, 14 *
    // 1.4286 is 20.
    auto st = [&](double size, int weight, double height, bool underline = false) {
        return TextStyle{f, size, weight, height, underline, std::nullopt};
    };
    MovraTypography t;
    t.labelMedium = st(10, 400, 1.2);
    t.labelLarge = st(10, 600, 1.2);
    t.bodySmall = st(12, 400, 1.3333333333333333);
    t.bodyMedium = st(12, 600, 1.3333333333333333);
    t.bodyLarge = st(14, 400, 1.4285714285714286);
    t.hyperlink = st(14, 400, 1.4285714285714286, true);
    t.headlineSmall = st(14, 600, 1.4285714285714286);
    t.headlineMedium = st(16, 600, 1.25);
    t.headlineLarge = st(20, 600, 1.4);
    return t;
}

MovraElevation MovraElevation::main()
{
    auto shadow = [](double opacity, double dy, double blur) {
        return BoxShadows{BoxShadow{qRgba(0, 0, 0, static_cast<int>(opacity * 255 + 0.5)), QPointF(0, dy), blur, 0}};
    };
    MovraElevation e;
    e.level1 = shadow(0.24, 2, 4);
    e.level2 = shadow(0.32, 4, 8);
    e.level3 = shadow(0.16, 8, 16);
    e.level4 = shadow(0.24, 32, 64);
    return e;
}

namespace {
// The name stored here is what applyBrightnessOverride later reads to pick the same edition in
// another brightness.
MovraThemeData build(MovraColor color, AppName name, Brightness brightness)
{
    MovraThemeData d;
    d.color = std::move(color);
    d.typography = MovraTypography::main();
    d.elevation = MovraElevation::main();
    d.information = MovraInformation{name};
    d.platformBrightness = brightness;
    return d;
}
} // namespace

MovraThemeData MovraThemeData::movra(Brightness b)
{
    return build(MovraColor::movra(b), AppName::movra, b);
}

MovraThemeData MovraThemeData::quarro(Brightness b)
{
    return build(MovraColor::quarro(b), AppName::quarro, b);
}

MovraThemeData MovraThemeData::tavrin(Brightness b)
{
    return build(MovraColor::tavrin(b), AppName::tavrin, b);
}

MovraThemeData MovraThemeData::forEdition(AppName edition, Brightness b)
{
    switch (edition) {
    case AppName::tavrin: return tavrin(b);
    case AppName::quarro: return quarro(b);
    case AppName::movra:
    case AppName::tulm:
    case AppName::vakri: break;
    }
    // tulm and vakri end here, so their data names movra as its edition.
    return movra(b);
}

// Returns a reference to this object, so the result must not outlive it.
const MovraThemeData& MovraThemeData::lerp(const MovraThemeData&, double) const
{
    return *this;
}

DisplaySize displaySizeFromWidth(double w)
{
    // Comparisons with NaN are false, so without this test NaN would fall through to medium.
    // Fractions fall on the upper side of each limit: 767.5 is medium, 1279.5 is large.
    if (std::isnan(w)) {
        return DisplaySize::large;
    }
    if (w <= 767) {
        return DisplaySize::small;
    }
    if (w > 1279) {
        return DisplaySize::large;
    }
    return DisplaySize::medium;
}

DisplaySize displaySizeFromScreenSize(const QSizeF& size)
{
    return displaySizeFromWidth(size.width());
}

QString displaySizeName(DisplaySize size)
{
    switch (size) {
    case DisplaySize::small: return QStringLiteral("DisplaySize.small");
    case DisplaySize::medium: return QStringLiteral("DisplaySize.medium");
    case DisplaySize::large: return QStringLiteral("DisplaySize.large");
    }
    return {};
}

} // namespace movra
