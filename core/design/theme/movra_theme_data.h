#pragma once

#include "core/design/theme/movra_color.h"
#include "core/design/theme/text_style.h"

#include <QPointF>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include <vector>

namespace movra {

// The editions of the product family, in index order 0..4.
enum class AppName { movra, tavrin, tulm, quarro, vakri };
QString appNameMember(AppName name);

// The family name the type scale relies on; resolved to the bundled OpenSans files.
inline constexpr const char* kMovraFontFamily = "packages/core/OpenSans";

struct MovraTypography
{
    TextStyle labelMedium;
    TextStyle labelLarge;
    TextStyle bodySmall;
    TextStyle bodyMedium;
    TextStyle bodyLarge;
    TextStyle hyperlink;
    TextStyle headlineSmall;
    TextStyle headlineMedium;
    TextStyle headlineLarge;

    bool operator==(const MovraTypography&) const = default;
    static MovraTypography main();
};

struct BoxShadow
{
    QRgb color = 0;
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;
    bool operator==(const BoxShadow&) const = default;
};
using BoxShadows = std::vector<BoxShadow>;

struct MovraElevation
{
    BoxShadows level0;
    BoxShadows level1;
    BoxShadows level2;
    BoxShadows level3;
    BoxShadows level4;
    bool operator==(const MovraElevation&) const = default;
    static MovraElevation main();
};

struct MovraIconSize
{
    double icon8 = 8, icon12 = 12, icon16 = 16, icon20 = 20, icon24 = 24, icon32 = 32, icon64 = 64;
    bool operator==(const MovraIconSize&) const = default;
};

struct MovraFieldSize
{
    double height32 = 32, height40 = 40, height48 = 48, height64 = 64;
    bool operator==(const MovraFieldSize&) const = default;
};

struct MovraRadius
{
    double radius2 = 2, radius4 = 4, radius8 = 8, radius12 = 12, radius16 = 16, radius24 = 24, radius32 = 32;
    bool operator==(const MovraRadius&) const = default;
};

struct MovraSpacing
{
    double spacing0 = 0, spacing2 = 2, spacing4 = 4, spacing6 = 6, spacing8 = 8, spacing12 = 12, spacing16 = 16,
           spacing20 = 20, spacing24 = 24, spacing32 = 32, spacing40 = 40, spacing48 = 48, spacing64 = 64;
    bool operator==(const MovraSpacing&) const = default;
};

struct MovraDuration
{
    int fastMs = 100;
    int normalMs = 200;
    bool operator==(const MovraDuration&) const = default;
};

struct MovraBorder
{
    double thin = 1;
    double thick = 2;
    bool operator==(const MovraBorder&) const = default;
};

struct MovraInformation
{
    AppName appName = AppName::movra;
    bool operator==(const MovraInformation&) const = default;
};

// Every design token, for one edition and brightness. Immutable value.
struct MovraThemeData
{
    MovraColor color;
    MovraTypography typography;
    MovraElevation elevation;
    MovraIconSize iconSize;
    MovraFieldSize fieldSize;
    MovraRadius radius;
    MovraSpacing spacing;
    MovraDuration duration;
    MovraBorder border;
    MovraInformation information;
    Brightness platformBrightness = Brightness::light;

    bool operator==(const MovraThemeData&) const = default;

    static MovraThemeData movra(Brightness brightness);
    static MovraThemeData quarro(Brightness brightness);
    static MovraThemeData tavrin(Brightness brightness);
    // The data for an edition: tavrin and quarro have their own, every other edition gets Movra's.
    static MovraThemeData forEdition(AppName edition, Brightness brightness);

    // Theme animation: the tokens switch at once, so interpolation yields this data unchanged.
    const MovraThemeData& lerp(const MovraThemeData& other, double t) const;
};

enum class DisplaySize { small, medium, large };

// Classifies a window by its width alone: <= 767 small, > 1279 (or NaN) large, else medium.
DisplaySize displaySizeFromWidth(double width);
DisplaySize displaySizeFromScreenSize(const QSizeF& size);
QString displaySizeName(DisplaySize size); // "DisplaySize.small" ...

} // namespace movra
