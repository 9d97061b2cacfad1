#pragma once

#include "core/design/theme/basic_colors.h"

#include <QList>
#include <QRgb>

#include <initializer_list>
#include <utility>

namespace movra {

enum class Brightness { light, dark };

// WCAG 2 contrast ratio of two opaque colours, 1 to 21, and the ratio normal text needs (AA).
double contrastRatio(QRgb a, QRgb b);
inline constexpr double kReadableContrast = 4.5;
// The ratio a control's outline, and what tells one of its states from another, needs against
// what lies next to it (WCAG 2.1, 1.4.11).
inline constexpr double kControlContrast = 3.0;

// `color` moved towards `target` in steps of half a percent until it stands at `ratio` against
// every one of `neighbours`; `target` when no step does.
QRgb distinctFrom(QRgb color, QRgb target, std::initializer_list<QRgb> neighbours, double ratio = kControlContrast);
// Black or white, whichever reads better on `fill`.
QRgb labelOn(QRgb fill);

struct MovraColor;
// The outline of an unchecked control (radio ring, check box, segmented control): the border
// colour moved towards the text until it stands at 3:1 on the surface and the background.
QRgb controlOutline(const MovraColor& c);
// The fill of a segmented control's chosen side, at 3:1 against the other sides (the surface,
// or the disabled fill while the control is disabled).
QRgb chosenSegmentFill(const MovraColor& c, bool enabled);

// The 48 colour roles of the design system. Elements pick roles by name;
// three roles carry whole swatches.
//
// Every role that carries text is chosen so that the text reads at 4.5:1 (WCAG AA) on the
// surfaces it is drawn on: the brand colour as text (`primaryText`), the placeholder colour and
// the avatar fills under their white initials are the swatch shades moved just far enough
// towards black or white for that.
struct MovraColor
{
    QRgb black = 0;
    QRgb primary = 0;
    QRgb primaryHovered = 0;
    QRgb primaryPressed = 0;
    // The brand colour of labels and icons on a surface or the background (links, secondary
    // buttons): `primary` itself where it reads there.
    QRgb primaryText = 0;
    // The same under the pointer and while pressed: `primaryHovered` and `primaryPressed` are
    // fills under white labels, and as text on the dark surfaces they would not read.
    QRgb primaryTextHovered = 0;
    QRgb primaryTextPressed = 0;
    ColorSwatch systemCritical;
    ColorSwatch systemCaution;
    ColorSwatch systemSuccess;
    QRgb textPrimary = 0;
    QRgb textSecondary = 0;
    QRgb textSelectionOff = 0;
    QRgb textPlaceholder = 0;
    QRgb white = 0;
    QRgb focus = 0;
    QRgb border = 0;
    QRgb divider = 0;
    QRgb cardBorder = 0;
    QRgb surface = 0;
    QRgb background = 0;
    QRgb surfaceVariant = 0;
    QRgb borderVariant = 0;
    QRgb disabled = 0;
    QRgb criticalBackground = 0;
    QRgb cautionBackground = 0;
    QRgb successBackground = 0;
    QRgb infoBackground = 0;
    QRgb barrier = 0;
    QRgb brand = 0;
    QRgb brandHovered = 0;
    QRgb brandPressed = 0;
    QRgb success = 0;
    QRgb successHovered = 0;
    QRgb successPressed = 0;
    QRgb caution = 0;
    QRgb cautionHovered = 0;
    QRgb cautionPressed = 0;
    QRgb critical = 0;
    QRgb criticalHovered = 0;
    QRgb criticalPressed = 0;
    QRgb info = 0;
    QRgb infoHovered = 0;
    QRgb infoPressed = 0;
    QRgb neutral = 0;
    QRgb neutralHovered = 0;
    QRgb neutralPressed = 0;
    QRgb transparent = 0;

    bool operator==(const MovraColor&) const = default;

    static MovraColor movra(Brightness brightness);
    static MovraColor quarro(Brightness brightness);
    static MovraColor tavrin(Brightness brightness);

    // The two recipes over a brand swatch.
    static MovraColor light(const ColorSwatch& brand);
    static MovraColor dark(const ColorSwatch& brand);

    // Every role in declaration order with its colour (a swatch role gives its own value);
    // used by the gallery and by token tables.
    QList<std::pair<const char*, QRgb>> namedRoles() const;
};

} // namespace movra
