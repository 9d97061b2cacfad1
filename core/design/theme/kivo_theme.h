#pragma once

#include "core/design/theme/movra_theme_data.h"
#include "core/design/theme/toolkit_theme.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <array>

class QWidget;

namespace movra {

// The older fixed palette of 23 colours that a few screens and the charts still read.
class KivoThemeExtension
{
public:
    QRgb white = 0xFFFFFFFF;
    QRgb neutral200 = 0xFFF5F5F5;
    QRgb neutral300 = 0xFFE5E5E5;
    QRgb neutral400 = 0xFFC7C7C7;
    QRgb neutral500 = 0xFFAEAEAE;
    QRgb neutral600 = 0xFF666666;
    QRgb neutral700 = 0xFF474747;
    QRgb neutral800 = 0xFF333333;
    QRgb neutral900 = 0xFF242424;
    QRgb black = 0xFF000000;
    QRgb brand400 = 0;
    QRgb brand500 = 0;
    QRgb brand600 = 0;
    QRgb brand700 = 0;
    QRgb success200 = 0xFFD0EED5;
    QRgb success500 = 0xFF64C774;
    QRgb caution200 = 0xFFFFE5BE;
    QRgb caution500 = 0xFFE1A100;
    QRgb critical200 = 0xFFF4CCD3;
    QRgb critical500 = 0xFFDC586E;
    QRgb info200 = 0xFFC8E6EF;
    QRgb info500 = 0xFF49AECC;
    QRgb transparent = 0x00000000;
    MovraInformation information;

    static constexpr int kColorCount = 23;
    std::array<QRgb, kColorCount> colors() const;
    void setColors(const std::array<QRgb, kColorCount>& c);
    static const std::array<const char*, kColorCount>& colorNames();

    // The Quarro instance compares only its brand shades and its information.
    bool isQuarro() const { return m_quarro; }
    bool operator==(const KivoThemeExtension& other) const;

    // Interpolation with no other extension returns this one.
    KivoThemeExtension lerp(const KivoThemeExtension* other, double t) const;

    // The toolkit themes of the application, carrying this palette and the Movra tokens
    // of the Quarro edition for the same brightness.
    ToolkitTheme light() const;
    ToolkitTheme dark() const;
    ToolkitTheme forBrightness(Brightness brightness) const;

protected:
    bool m_quarro = false;
};

class QuarroThemeData : public KivoThemeExtension
{
public:
    QuarroThemeData();
};

struct StandardChartTheme
{
    std::array<QRgb, 5> palette{};
    double aspectRatio = 16.0 / 9.0;
    QRgb tooltipBackground = 0;
    QRgb tooltipText = 0;
    QRgb gridLineColor = 0;
    bool operator==(const StandardChartTheme&) const = default;

    static StandardChartTheme light(const KivoThemeExtension& c);
    static StandardChartTheme dark(const KivoThemeExtension& c);
};

struct StandardControlTheme
{
    StandardChartTheme chartTheme;
    bool operator==(const StandardControlTheme&) const = default;
};

struct StandardDisplayTheme
{
    QRgb pageBackground = 0;
    QRgb shimmerBase = 0;
    QRgb shimmerHighlight = 0;
    QRgb tableCritical = 0;
    QRgb tableNeutral = 0;
    bool operator==(const StandardDisplayTheme&) const = default;

    static StandardDisplayTheme light(const KivoThemeExtension& c);
    static StandardDisplayTheme dark(const KivoThemeExtension& c);
};

struct KivoThemeData
{
    StandardDisplayTheme displayTheme;
    StandardControlTheme controlTheme;
    bool operator==(const KivoThemeData&) const = default;
};

struct KivoSpacing
{
    double spacing0 = 0, spacing2 = 2, spacing4 = 4, spacing6 = 6, spacing8 = 8, spacing12 = 12, spacing16 = 16,
           spacing20 = 20, spacing24 = 24, spacing32 = 32, spacing40 = 40, spacing48 = 48, spacing64 = 64;
    // The one inset of the older layer: 16 on all four sides.
    static constexpr double insetsM = 16;
};

struct KivoStrokeWidth
{
    double thin = 1;
    double thick = 2;
};

struct KivoGridSpacing
{
    double outer = 16;
    double inner = 8;
};

struct KivoGridDimensions
{
    KivoGridSpacing forSize(DisplaySize) const { return {}; }
};

// The older accessors on a widget's context.
namespace ui {
// The older palette of the context's theme. A theme without it is a programming error: it throws.
const KivoThemeExtension& color(const QWidget* widget);
KivoSpacing spacing();
KivoThemeData theme(const QWidget* widget);
KivoStrokeWidth strokeWidth();
Brightness brightness(const QWidget* widget);
KivoGridDimensions gridDimensions();
} // namespace ui

} // namespace movra
