/*
 * Pins the design system's colours, type, shadows, sizes and theme lookup to literal values and to
 * contrast limits, so a changed token or recipe fails here. The first half works on plain values:
 * a factory builds a colour set or theme for one brightness, and the tests compare its roles with
 * tables or measure pairs of them with contrastRatio. The second half works through widgets: a
 * ToolkitTheme is attached with setWidgetTheme, optionally overridden lower in the tree, and then
 * read back from a descendant. In those tests the theme has to be attached before anything reads
 * it, and a QApplication must exist because they build QWidgets. Loops label their failures with
 * the role, edition or brightness at hand, as one assertion serves many cases.
 */
#include "core/design/alerts/movra_snackbar.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/movra_theme_data.h"
#include "core/design/theme/theme_brightness_override.h"
#include "core/design/theme/scroll_bar_style.h"
#include "core/design/theme/toolkit_theme.h"

#include <QColor>
#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

using namespace movra;

namespace {

// The role table for the Quarro brand (brand 400 BD68A2, 500 A35A8C, 600 8A4C76, 700 5E3451),
// written out from the design tokens, not from the recipes. The roles that carry text (the brand
// colour as text at rest, hovered and pressed, the placeholder, the fills under white labels and
// initials) are the swatch shades moved just far enough towards black or white to read at 4.5:1.
struct RoleRow
{
    // Has to match the name given by namedRoles() exactly, since it is the lookup key into the map
    // from rolesOf().
    const char* role;
    // Packed as 0xAARRGGBB, so the alpha byte counts in the comparison: barrier is 0x80 (128 of
    // 255) and transparent is 0x00.
    QRgb light;
    QRgb dark;
};

// Holds 48 rows with distinct names. Adding or removing a role means changing this table and the
// size checked in the test below together.
const RoleRow kQuarroRoles[] = {
    {"black", 0xFF000000, 0xFF000000},
    {"primary", 0xFFA35A8C, 0xFFA35A8C},
    {"primaryHovered", 0xFF8A4C76, 0xFFA95D91},
    {"primaryPressed", 0xFF5E3451, 0xFF8A4C76},
    {"primaryText", 0xFFA05889, 0xFFBE8BAE},
    {"primaryTextHovered", 0xFF8A4C76, 0xFFD8A6C8},
    {"primaryTextPressed", 0xFF5E3451, 0xFFC9ADC0},
    {"systemCritical", 0xFFDC586E, 0xFFDC586E},
    {"systemCaution", 0xFFE1A100, 0xFFE1A100},
    {"systemSuccess", 0xFF64C774, 0xFF64C774},
    {"textPrimary", 0xFF000000, 0xFFFFFFFF},
    {"textSecondary", 0xFF666666, 0xFFAEAEAE},
    {"textSelectionOff", 0xFF474747, 0xFFAEAEAE},
    {"textPlaceholder", 0xFF767676, 0xFF9B9B9B},
    {"white", 0xFFFFFFFF, 0xFFFFFFFF},
    {"focus", 0xFF5E3451, 0xFFFFFFFF},
    {"border", 0xFFC7C7C7, 0xFF666666},
    {"divider", 0xFFE5E5E5, 0xFF474747},
    {"cardBorder", 0xFFFFFFFF, 0xFF333333},
    {"surface", 0xFFFFFFFF, 0xFF333333},
    {"background", 0xFFF5F5F5, 0xFF242424},
    {"surfaceVariant", 0xFFE5E5E5, 0xFF474747},
    {"borderVariant", 0xFFC7C7C7, 0xFF474747},
    {"disabled", 0xFFE5E5E5, 0xFF474747},
    {"criticalBackground", 0xFFF4CCD3, 0xFF6E3942},
    {"cautionBackground", 0xFFFFE5BE, 0xFF705100},
    {"successBackground", 0xFFD0EED5, 0xFF3E6544},
    {"infoBackground", 0xFFC8E6EF, 0xFF335B67},
    {"barrier", 0x80000000, 0x80666666},
    {"brand", 0xFFA35A8C, 0xFFA35A8C},
    {"brandHovered", 0xFF8A4C76, 0xFF8A4C76},
    {"brandPressed", 0xFF5E3451, 0xFF5E3451},
    {"success", 0xFF43844D, 0xFF43844D},
    {"successHovered", 0xFF4B9557, 0xFF4B9557},
    {"successPressed", 0xFF3E6544, 0xFF3E6544},
    {"caution", 0xFF9A6E00, 0xFF9A6E00},
    {"cautionHovered", 0xFFA97900, 0xFFA97900},
    {"cautionPressed", 0xFF705100, 0xFF705100},
    {"critical", 0xFFC44E62, 0xFFC44E62},
    {"criticalHovered", 0xFFA54253, 0xFFA54253},
    {"criticalPressed", 0xFF6E3942, 0xFF6E3942},
    {"info", 0xFF357F95, 0xFF357F95},
    {"infoHovered", 0xFF378299, 0xFF378299},
    {"infoPressed", 0xFF335B67, 0xFF335B67},
    {"neutral", 0xFF767676, 0xFF474747},
    {"neutralHovered", 0xFF666666, 0xFF666666},
    {"neutralPressed", 0xFF474747, 0xFFAEAEAE},
    {"transparent", 0x00000000, 0x00000000},
};

// Turns the name and value pairs into a map so that roles are found by name, whatever order
// namedRoles() lists them in. Two roles with the same name would collapse into one entry, the
// later one winning, which would show up as a map smaller than expected.
std::map<std::string, QRgb> rolesOf(const MovraColor& c)
{
    std::map<std::string, QRgb> m;
    for (const auto& [name, value] : c.namedRoles()) {
        m[name] = value;
    }
    return m;
}

} // namespace

TEST(ColorRoles, QuarroRecipesMatchTheRoleTableInBothBrightnesses)
{
    const auto light = rolesOf(MovraColor::quarro(Brightness::light));
    const auto dark = rolesOf(MovraColor::quarro(Brightness::dark));
    // The table has 48 distinct names and the loop finds each of them in the map, so an equal size
    // also proves that the light set has no role the table lacks.
    ASSERT_EQ(light.size(), 48u);
    for (const RoleRow& row : kQuarroRoles) {
        SCOPED_TRACE(row.role);
        // Stops the test before at() would throw on a missing name, so the failure is reported
        // with the role's name from the trace.
        ASSERT_TRUE(light.count(row.role));
        EXPECT_EQ(light.at(row.role), row.light);
        EXPECT_EQ(dark.at(row.role), row.dark);
    }
}

// Checks how the brand roles are derived from four shades, then that the remaining roles equal
// Quarro's. The hues of the dark hovered fill and of brand 400 are compared after integer division
// by 4, which absorbs rounding: for Quarro, A95D91 has hue 318 and BD68A2 has hue 319, and both
// give 79. A pair of close hues on either side of a multiple of 4 would still differ.
TEST(ColorRoles, EditionsDifferOnlyInTheBrandRoles)
{
    struct Edition
    {
        // A pointer to the static factory, so one loop can build each edition in both
        // brightnesses.
        MovraColor (*factory)(Brightness);
        // The brand shades 400, 500, 600 and 700, from lightest to darkest. In light, the fill at
        // rest, hovered and pressed uses 500, 600 and 700, so it darkens with each step.
        QRgb b400, b500, b600, b700;
    };
    const Edition editions[] = {
        {&MovraColor::movra, 0xFF00BDBD, 0xFF00A3A3, 0xFF008A8A, 0xFF005E5E},
        {&MovraColor::quarro, 0xFFBD68A2, 0xFFA35A8C, 0xFF8A4C76, 0xFF5E3451},
        {&MovraColor::tavrin, 0xFFFC8938, 0xFFE47C33, 0xFFC96E2D, 0xFF9E5623},
    };
    const auto quarroLight = rolesOf(MovraColor::quarro(Brightness::light));
    for (const Edition& e : editions) {
        const MovraColor l = e.factory(Brightness::light);
        const MovraColor d = e.factory(Brightness::dark);
        EXPECT_EQ(l.primary, e.b500);
        EXPECT_EQ(l.primaryHovered, e.b600);
        EXPECT_EQ(l.primaryPressed, e.b700);
        EXPECT_EQ(l.focus, e.b700);
        // The hovered fill keeps brand 400's hue, darkened just enough for its white label.
        EXPECT_EQ(QColor(d.primaryHovered).hsvHue() / 4, QColor(e.b400).hsvHue() / 4);
        EXPECT_GE(contrastRatio(0xFFFFFFFF, d.primaryHovered), kReadableContrast);
        // In dark, pressed takes the shade that light uses for hovered, while the brand roles on
        // the next two lines keep the light steps of 600 and 700.
        EXPECT_EQ(d.primaryPressed, e.b600);
        EXPECT_EQ(d.brandHovered, e.b600);
        EXPECT_EQ(d.brandPressed, e.b700);
        // The dark focus colour is white in each edition, so unlike the light one it does not
        // follow the brand.
        EXPECT_EQ(d.focus, 0xFFFFFFFFu);
        // Swatch roles are shared by every edition.
        EXPECT_EQ(l.systemCritical, MovraColor::quarro(Brightness::light).systemCritical);
        // Compares a light set with a dark one on purpose: the caution colour depends on neither
        // edition nor brightness.
        EXPECT_EQ(l.systemCaution, MovraColor::quarro(Brightness::dark).systemCaution);
        // Non-brand roles are the same as Quarro's.
        for (const auto& [name, value] : l.namedRoles()) {
            // A std::string is needed for the prefix test below: find() returning 0 means the name
            // starts with that word, so primaryTextHovered and brandPressed are skipped along with
            // primary and brand. A new role whose name starts that way is left out of the
            // comparison as well.
            const std::string n = name;
            if (n.find("primary") == 0 || n.find("brand") == 0 || n == "focus") {
                continue;
            }
            EXPECT_EQ(value, quarroLight.at(n)) << n;
        }
    }
    // Exercises the equality of whole colour sets: different editions differ, two separately built
    // sets of the same kind are equal, and brightness alone makes a difference.
    EXPECT_NE(MovraColor::movra(Brightness::light), MovraColor::quarro(Brightness::light));
    EXPECT_EQ(MovraColor::tavrin(Brightness::dark), MovraColor::tavrin(Brightness::dark));
    EXPECT_NE(MovraColor::tavrin(Brightness::dark), MovraColor::tavrin(Brightness::light));
}

// Text roles on the fills they are drawn on, for every edition's recipe: each pair reads at
// 4.5:1. The primary button's white label is the Quarro edition's own (the one this application
// installs); the other editions' brand 500 is too light for it.
TEST(ColorRoles, TextRolesReadOnTheirSurfacesInBothBrightnesses)
{
    using Role = QRgb MovraColor::*;
    // One text role and the fill behind it, both held as pointers to members, so the same pair can
    // be read from any colour set with c.*pair.text and c.*pair.fill.
    struct Pair
    {
        const char* name;
        Role text;
        Role fill;
        // Set for white labels on the primary fills, which are held to the limit in the Quarro
        // edition alone.
        bool quarroOnly;
    };
    const Pair pairs[] = {
        {"text on surface", &MovraColor::textPrimary, &MovraColor::surface, false},
        {"secondary text on background", &MovraColor::textSecondary, &MovraColor::background, false},
        {"secondary text on surface", &MovraColor::textSecondary, &MovraColor::surface, false},
        {"placeholder and units on a field", &MovraColor::textPlaceholder, &MovraColor::surface, false},
        {"link on surface", &MovraColor::primaryText, &MovraColor::surface, false},
        {"link on background", &MovraColor::primaryText, &MovraColor::background, false},
        {"hovered link on surface", &MovraColor::primaryTextHovered, &MovraColor::surface, false},
        {"hovered link on background", &MovraColor::primaryTextHovered, &MovraColor::background, false},
        {"pressed link on surface", &MovraColor::primaryTextPressed, &MovraColor::surface, false},
        {"pressed link on background", &MovraColor::primaryTextPressed, &MovraColor::background, false},
        {"pressed secondary button label", &MovraColor::primaryTextPressed, &MovraColor::surfaceVariant, false},
        {"hovered primary button label", &MovraColor::white, &MovraColor::primaryHovered, true},
        {"pressed primary button label", &MovraColor::white, &MovraColor::primaryPressed, true},
        {"initials on brand avatar", &MovraColor::white, &MovraColor::brand, false},
        {"initials on standard avatar", &MovraColor::white, &MovraColor::neutral, false},
        {"initials on success avatar", &MovraColor::white, &MovraColor::success, false},
        {"initials on warning avatar", &MovraColor::white, &MovraColor::caution, false},
        {"initials on error avatar", &MovraColor::white, &MovraColor::critical, false},
        {"initials on info avatar", &MovraColor::white, &MovraColor::info, false},
        {"primary button label", &MovraColor::white, &MovraColor::primary, true},
    };
    const std::pair<const char*, MovraColor (*)(Brightness)> editions[] = {
        {"movra", &MovraColor::movra}, {"quarro", &MovraColor::quarro}, {"tavrin", &MovraColor::tavrin}};
    for (const auto& [edition, factory] : editions) {
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            const MovraColor c = factory(b);
            for (const Pair& pair : pairs) {
                // The edition is a C string, so it is wrapped in std::string to compare the text;
                // comparing two const char* values would compare addresses.
                if (pair.quarroOnly && std::string(edition) != "quarro") {
                    continue;
                }
                EXPECT_GE(contrastRatio(c.*pair.text, c.*pair.fill), kReadableContrast)
                    << edition << (b == Brightness::light ? " light: " : " dark: ") << pair.name;
            }
        }
    }
}

// What tells a control and its states apart stands at 3:1 against what lies next to it, in
// every edition and both brightnesses: the ring of an unchecked radio button and the frame of a
// check box on the surface and the background, a segmented control's chosen side against the
// others (enabled and disabled) with a label that reads on it, and a tag (a parameter's short
// name, a time, a curve marker) on a card and on the page with its label.
TEST(ColorRoles, ControlsAndTheirStatesStandAtThreeToOne)
{
    const std::pair<const char*, MovraThemeData (*)(Brightness)> editions[] = {
        {"movra", &MovraThemeData::movra}, {"quarro", &MovraThemeData::quarro}, {"tavrin", &MovraThemeData::tavrin}};
    for (const auto& [edition, factory] : editions) {
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            const MovraThemeData t = factory(b);
            const MovraColor& c = t.color;
            const std::string where = std::string(edition) + (b == Brightness::light ? " light: " : " dark: ");
            // The look is resolved from the same theme the colours come from, so the ring is
            // measured against the surface and background it would be drawn on.
            const QRgb ring = resolveRadioLook(false, false, false, t).ring;
            // Reads through border without a check, so the look of an unchecked box has to carry
            // one.
            const QRgb frame = resolveCheckboxLook({false, false, false, false}, t).border->color;
            for (const auto& [name, colour] : {std::pair{"radio ring", ring}, std::pair{"check box frame", frame},
                                               std::pair{"scroll-bar handle", controlOutline(c)}}) {
                EXPECT_GE(contrastRatio(colour, c.surface), kControlContrast) << where << name << " on the surface";
                EXPECT_GE(contrastRatio(colour, c.background), kControlContrast)
                    << where << name << " on the background";
            }
            // The neighbour depends on the state: an enabled segment is measured against the
            // surface, a disabled one against the disabled fill.
            EXPECT_GE(contrastRatio(chosenSegmentFill(c, true), c.surface), kControlContrast)
                << where << "chosen segment";
            EXPECT_GE(contrastRatio(chosenSegmentFill(c, false), c.disabled), kControlContrast)
                << where << "chosen segment of a disabled control";
            // The label colour is derived from the fill by labelOn(), so it is measured for both
            // states, and at the stricter limit for text rather than the one for controls.
            for (const bool enabled : {true, false}) {
                const QRgb fill = chosenSegmentFill(c, enabled);
                EXPECT_GE(contrastRatio(labelOn(fill), fill), kReadableContrast) << where << "chosen segment label";
            }
            const MovraTag::Look tag = MovraTag::look(t);
            EXPECT_GE(contrastRatio(tag.background, c.surface), kControlContrast) << where << "tag on the surface";
            EXPECT_GE(contrastRatio(tag.background, c.background), kControlContrast)
                << where << "tag on the background";
            // The tag's text colour is optional and is dereferenced on the next line, so the test
            // stops here if it is absent.
            ASSERT_TRUE(tag.style.color.has_value()) << where << "tag label";
            EXPECT_GE(contrastRatio(*tag.style.color, tag.background), kReadableContrast) << where << "tag label";
        }
    }
}

// The handle is drawn as the theme says, whatever the platform style would make of it.
TEST(ScrollBars, TheHandleStandsOutOfItsTrackInBothBrightnesses)
{
    // Declared outside the loop because QWidget::setStyle() does not take ownership: the style has
    // to outlive the bars, which are destroyed with their window at the end of each pass.
    MovraScrollBarStyle style;
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        QWidget window;
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(
                                    b == Brightness::light ? QuarroThemeData().light() : QuarroThemeData().dark()));
        // The window is the bar's parent, so it deletes the bar and is also where the bar's theme
        // is found.
        auto* bar = new QScrollBar(Qt::Vertical, &window);
        bar->setStyle(&style);
        bar->setRange(0, 100);
        bar->setPageStep(20);
        // Keeps the handle at the top end, which leaves empty track below it to sample.
        bar->setValue(0);
        bar->setGeometry(0, 0, 14, 300);
        // grab() renders the bar without showing the window. The image is in device pixels, which
        // may be more than the 14 by 300 logical ones.
        const QImage image = bar->grab().toImage();
        // Rebuilt by hand because QScrollBar::initStyleOption() is protected. The range, page step
        // and position must repeat the values set on the bar above, or the computed handle would
        // not lie where the painted one does.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 100;
        option.pageStep = 20;
        option.sliderPosition = 0;
        option.sliderValue = 0;
        option.subControls = QStyle::SC_All;
        const QRect slider = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        ASSERT_TRUE(slider.isValid());
        // Converts logical coordinates to image pixels: with a ratio of 2, the column x = 7, the
        // middle of the 14 wide bar, is read at pixel 14.
        const double scale = image.devicePixelRatio();
        const QRgb onHandle = image.pixel((QPointF(slider.center()) * scale).toPoint());
        // Samples the track 60 logical pixels below the handle's lower edge, far enough to miss
        // rounded ends and smoothing.
        const QRgb onTrack = image.pixel(QPointF(7 * scale, (slider.bottom() + 60) * scale).toPoint());
        // The alpha byte is forced to 255 on both samples, so the ratio compares the painted
        // colours alone.
        EXPECT_GE(contrastRatio(onHandle | 0xFF000000, onTrack | 0xFF000000), kControlContrast)
            << (b == Brightness::light ? "light" : "dark") << " handle " << std::hex << onHandle << " track "
            << onTrack;
    }
}

// One confirmation at a time, at the bottom of the window of what it confirms, letting the
// mouse through.
TEST(Snackbar, OneAtATimeAtTheBottomOfTheWindow)
{
    QWidget window;
    setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().dark()));
    window.resize(800, 600);
    // A plain child, used to check that a snackbar asked for by an inner widget lands on the
    // window and that shownOver() finds it from there.
    auto* inner = new QWidget(&window);
    // Needed for the visibility check further down: a child of a hidden window reports isVisible()
    // as false whatever its own state.
    window.show();
    MovraSnackbar* first = MovraSnackbar::show(inner, QStringLiteral("Copied to the clipboard."));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), &window);
    EXPECT_EQ(MovraSnackbar::shownOver(inner), first);
    MovraSnackbar* second = MovraSnackbar::show(&window, QStringLiteral("The result has been sent."));
    EXPECT_EQ(MovraSnackbar::shownOver(inner), second);
    // The first snackbar is still read after it has been replaced, so show() may hide it but must
    // not delete it on the spot.
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(window.rect().contains(second->geometry()));
    // The window is 600 high, so the snackbar's top edge has to lie below 300.
    EXPECT_GT(second->geometry().top(), window.height() / 2);
    EXPECT_TRUE(second->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(second->focusPolicy(), Qt::NoFocus);
    // Shrinks the window under the visible snackbar, which must have moved inside the new 500 by
    // 400 area by the next line, with no turn of the event loop between.
    window.resize(500, 400);
    EXPECT_TRUE(window.rect().contains(second->geometry()));
}

// A swatch does not fall back to a neighbouring shade: asking for an unlisted one throws
// std::out_of_range, and has() is the way to ask first.
TEST(ColorSwatches, OnlyListedShadesExist)
{
    EXPECT_EQ(BasicColors::neutral().value(), 0xFFAEAEAEu);
    EXPECT_EQ(BasicColors::neutral().shade(900), 0xFF242424u);
    EXPECT_EQ(BasicColors::systemInfo().shade(600), 0xFF378299u);
    EXPECT_THROW(BasicColors::systemInfo().shade(300), std::out_of_range);
    EXPECT_THROW(BasicColors::quarroPrimary().shade(200), std::out_of_range);
    EXPECT_FALSE(BasicColors::tulmPrimary().has(800));
}

TEST(Typography, NineStylesOfOpenSans)
{
    struct Row
    {
        // Points at one style within the typography set, so the loop reads each row's style with
        // t.*(r.field).
        TextStyle MovraTypography::*field;
        double size;
        int weight;
        double lineHeightPx;
        bool underline;
    };
    const Row rows[] = {
        {&MovraTypography::labelMedium, 10, 400, 12, false},   {&MovraTypography::labelLarge, 10, 600, 12, false},
        {&MovraTypography::bodySmall, 12, 400, 16, false},     {&MovraTypography::bodyMedium, 12, 600, 16, false},
        {&MovraTypography::bodyLarge, 14, 400, 20, false},     {&MovraTypography::hyperlink, 14, 400, 20, true},
        {&MovraTypography::headlineSmall, 14, 600, 20, false}, {&MovraTypography::headlineMedium, 16, 600, 20, false},
        {&MovraTypography::headlineLarge, 20, 600, 28, false},
    };
    const MovraTypography t = MovraThemeData::quarro(Brightness::light).typography;
    for (const Row& r : rows) {
        const TextStyle& s = t.*(r.field);
        EXPECT_EQ(s.size, r.size);
        EXPECT_EQ(s.weight, r.weight);
        EXPECT_NEAR(s.lineHeightPixels(), r.lineHeightPx, 1e-9);
        EXPECT_EQ(s.underline, r.underline);
        EXPECT_EQ(s.family, QStringLiteral("packages/core/OpenSans"));
        // The styles leave the colour unset, so whoever draws the text has to supply one.
        EXPECT_FALSE(s.color.has_value());
    }
}

TEST(ThemeData, ElevationScalesAndEquality)
{
    const MovraThemeData q = MovraThemeData::quarro(Brightness::light);
    // Level 0 is an empty list rather than a transparent shadow, so code must not index its first
    // entry as is done for the higher levels.
    EXPECT_TRUE(q.elevation.level0.empty());
    ASSERT_EQ(q.elevation.level3.size(), 1u);
    // The alpha follows from the opacity: 0.16 × 255 = 40.8, which rounds to 41.
    EXPECT_EQ(q.elevation.level3[0].color, qRgba(0, 0, 0, 41)); // 0.16 opacity
    EXPECT_EQ(q.elevation.level3[0].offset, QPointF(0, 8));
    EXPECT_EQ(q.elevation.level3[0].blurRadius, 16);
    EXPECT_EQ(q.elevation.level4[0].offset, QPointF(0, 32));
    EXPECT_EQ(q.spacing.spacing64, 64);
    EXPECT_EQ(q.radius.radius4, 4);
    EXPECT_EQ(q.duration.normalMs, 200);
    EXPECT_EQ(q.border.thick, 2);
    EXPECT_EQ(q.information.appName, AppName::quarro);

    // Both sides are built separately, so this compares contents and not identity.
    EXPECT_EQ(MovraThemeData::quarro(Brightness::dark), MovraThemeData::quarro(Brightness::dark));
    EXPECT_NE(MovraThemeData::movra(Brightness::light), MovraThemeData::quarro(Brightness::light));
    EXPECT_EQ(MovraThemeData::tavrin(Brightness::light).information.appName, AppName::tavrin);
    // The tokens switch at once: interpolation returns the data itself.
    const MovraThemeData dark = MovraThemeData::quarro(Brightness::dark);
    // Compares addresses, not values: lerp() returns a reference to the object it is called on,
    // even at 1.0 where the other end might be expected. The result is therefore valid only as
    // long as that object lives.
    for (double t : {0.0, 0.3, 1.0}) {
        EXPECT_EQ(&q.lerp(dark, t), &q);
    }
}

TEST(DisplaySize, ClassifiesTheWidthAtTheBoundaries)
{
    // Each upper bound belongs to the smaller class: 767 is still small and 767.5 already medium,
    // 1279 is still medium and 1279.01 already large. NaN compares false with any bound, and the
    // expected outcome for it is the last class, large.
    const std::pair<double, DisplaySize> cases[] = {
        {0, DisplaySize::small},
        {767, DisplaySize::small},
        {767.5, DisplaySize::medium},
        {1279, DisplaySize::medium},
        {1279.01, DisplaySize::large},
        {4000, DisplaySize::large},
        {std::numeric_limits<double>::quiet_NaN(), DisplaySize::large},
    };
    for (const auto& [w, expected] : cases) {
        EXPECT_EQ(displaySizeFromWidth(w), expected) << w;
    }
    // Only the width counts: 500 by 2000 is small despite its height, and 1400 by 300 is large.
    EXPECT_EQ(displaySizeFromScreenSize(QSizeF(500, 2000)), DisplaySize::small);
    EXPECT_EQ(displaySizeFromScreenSize(QSizeF(1400, 300)), DisplaySize::large);
}

// The child is 200 wide throughout, yet it reports large in a 1400 wide window and small once that
// window is 700 wide. The second answer has to come from the current width, not from one
// remembered at the first call.
TEST(DisplaySize, OfAWidgetFollowsItsWindowNotItself)
{
    QWidget window;
    window.resize(1400, 800);
    auto* narrow = new QWidget(&window);
    narrow->resize(200, 100);
    EXPECT_EQ(displaySizeOf(narrow), DisplaySize::large);
    window.resize(700, 800);
    EXPECT_EQ(displaySizeOf(narrow), DisplaySize::small);
}

TEST(ThemeBrightnessOverride, ReplacesOnlyTheMovraTokens)
{
    // A type the theme code knows nothing about, used to show that an override carries foreign
    // extensions along with their contents.
    struct Extra
    {
        int marker = 7;
    };
    QWidget root;
    ToolkitTheme outer = QuarroThemeData().light();
    // Extensions are stored as std::any, so any copyable type can be added and is later found
    // again by its exact type.
    outer.extensions.emplace_back(Extra{});
    setWidgetTheme(&root, std::make_shared<const ToolkitTheme>(outer));
    auto* page = new QWidget(&root);
    auto* inner = new QWidget(page);
    // Set on the middle widget and read from its child below, so the lookup has to climb from the
    // child through the page.
    setThemeBrightnessOverride(page, Brightness::dark);

    // The override acts downwards only: the root, which lies above the page, keeps its light
    // tokens.
    EXPECT_EQ(movraOf(&root), MovraThemeData::quarro(Brightness::light));
    EXPECT_EQ(movraOf(inner), MovraThemeData::quarro(Brightness::dark));
    const auto theme = toolkitThemeOf(inner);
    EXPECT_EQ(theme->brightness, Brightness::dark);
    // The marker is read through this pointer next, so the test must stop if the extension was
    // dropped.
    ASSERT_NE(theme->extension<Extra>(), nullptr);
    EXPECT_EQ(theme->extension<Extra>()->marker, 7);
    ASSERT_NE(theme->extension<KivoThemeExtension>(), nullptr);
    // Exactly one set of Movra tokens remains.
    int count = 0;
    for (const auto& e : theme->extensions) {
        // The pointer form of any_cast gives null for another type instead of throwing, so each
        // entry adds 1 or 0. Counting matters because a leftover light set beside the dark one
        // could go unnoticed by a lookup that stops at the first match.
        count += std::any_cast<MovraThemeData>(&e) != nullptr;
    }
    EXPECT_EQ(count, 1);
}

TEST(ThemeBrightnessOverride, EditionsWithoutDataGetMovraColours)
{
    // The data is Movra's light set with only the edition name changed, since the override picks
    // the new colours by that name. Vakri and Tulm get Movra's dark colours, as Movra itself does.
    for (AppName edition : {AppName::vakri, AppName::tulm, AppName::movra}) {
        ToolkitTheme outer;
        MovraThemeData data = MovraThemeData::movra(Brightness::light);
        data.information.appName = edition;
        outer.extensions.emplace_back(data);
        const ToolkitTheme result = applyBrightnessOverride(outer, Brightness::dark);
        EXPECT_EQ(result.movra().color, MovraColor::movra(Brightness::dark));
    }
    ToolkitTheme tavrin;
    tavrin.extensions.emplace_back(MovraThemeData::tavrin(Brightness::dark));
    // Tavrin has data of its own, so here the whole theme is compared and not just its colours,
    // and the switch runs from dark to light.
    EXPECT_EQ(applyBrightnessOverride(tavrin, Brightness::light).movra(), MovraThemeData::tavrin(Brightness::light));
}

TEST(OlderTheme, QuarroPaletteAndToolkitThemes)
{
    const QuarroThemeData q;
    const auto names = KivoThemeExtension::colorNames();
    // The order is part of the contract: position i here, in colors() and in colorNames() must
    // mean the same colour.
    const std::array<QRgb, 23> expected = {0xFFFFFFFF, 0xFFF5F5F5, 0xFFE5E5E5, 0xFFC7C7C7, 0xFFAEAEAE, 0xFF666666,
                                           0xFF474747, 0xFF333333, 0xFF242424, 0xFF000000, 0xFFBD68A2, 0xFFA35A8C,
                                           0xFF8A4C76, 0xFF5E3451, 0xFFD0EED5, 0xFF64C774, 0xFFFFE5BE, 0xFFE1A100,
                                           0xFFF4CCD3, 0xFFDC586E, 0xFFC8E6EF, 0xFF49AECC, 0x00000000};
    const auto colors = q.colors();
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(colors[i], expected[i]) << names[i];
    }
    const ToolkitTheme light = q.light();
    const ToolkitTheme dark = q.dark();
    EXPECT_EQ(light.movra(), MovraThemeData::quarro(Brightness::light));
    EXPECT_EQ(dark.movra(), MovraThemeData::quarro(Brightness::dark));
    // The older palette does not depend on brightness. Its neutral200 stays the light grey F5F5F5
    // even in the dark theme, so only the Movra tokens tell the two apart.
    EXPECT_EQ(*light.extension<KivoThemeExtension>(), *dark.extension<KivoThemeExtension>());
    EXPECT_EQ(dark.extension<KivoThemeExtension>()->neutral200, 0xFFF5F5F5u);
}

TEST(OlderTheme, EqualityAndInterpolation)
{
    QuarroThemeData a;
    QuarroThemeData b;
    b.neutral300 = 0xFF123456; // only the brand shades and the information count
    EXPECT_EQ(a, b);
    b.brand500 = 0xFF000001;
    EXPECT_NE(a, b);

    // Built with the same defaults as a, so mixing the two has to give back the same shades at any
    // position, with no rounding drift at 0.5.
    const QuarroThemeData c;
    for (double t : {0.0, 0.5, 1.0}) {
        const KivoThemeExtension mixed = a.lerp(&c, t);
        EXPECT_EQ(mixed.colors(), a.colors());
        EXPECT_EQ(mixed.information.appName, AppName::quarro);
    }
    // With nothing to mix towards, the result keeps the colours of the theme it is called on.
    EXPECT_EQ(a.lerp(nullptr, 0.5).colors(), a.colors());
    KivoThemeExtension black;
    // An empty initialiser zeroes all 23 entries, so this is transparent black with an alpha of 0,
    // not opaque black.
    black.setColors({});
    KivoThemeExtension white;
    std::array<QRgb, 23> allWhite;
    allWhite.fill(0xFFFFFFFF);
    white.setColors(allWhite);
    // Each channel is mixed on its own, alpha included: halfway from 0 to 255 is 127.5, which
    // rounds up to 128.
    EXPECT_EQ(black.lerp(&white, 0.5).colors()[0], qRgba(128, 128, 128, 128));
}

TEST(OlderTheme, ChartThemeAndContextAccessors)
{
    QWidget lightRoot;
    setWidgetTheme(&lightRoot, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    QWidget darkRoot;
    setWidgetTheme(&darkRoot, std::make_shared<const ToolkitTheme>(QuarroThemeData().dark()));

    const StandardChartTheme lc = ui::theme(&lightRoot).controlTheme.chartTheme;
    const StandardChartTheme dc = ui::theme(&darkRoot).controlTheme.chartTheme;
    // Both palettes start with brand 400. The other four are the strong status colours in light
    // and their pale tints in dark, in the same order of caution, critical, success and info.
    EXPECT_EQ(lc.palette, (std::array<QRgb, 5>{0xFFBD68A2, 0xFFE1A100, 0xFFDC586E, 0xFF64C774, 0xFF49AECC}));
    EXPECT_EQ(dc.palette, (std::array<QRgb, 5>{0xFFBD68A2, 0xFFFFE5BE, 0xFFF4CCD3, 0xFFD0EED5, 0xFFC8E6EF}));
    EXPECT_EQ(lc.tooltipBackground, 0xFFFFFFFFu);
    EXPECT_EQ(dc.tooltipBackground, 0xFF000000u);
    EXPECT_NEAR(lc.aspectRatio, 16.0 / 9.0, 1e-12);
    EXPECT_EQ(ui::brightness(&darkRoot), Brightness::dark);
    // Takes no widget, unlike the accessors above, so the spacing cannot vary with the theme.
    EXPECT_EQ(ui::spacing().spacing24, 24);
    EXPECT_EQ(KivoSpacing::insetsM, 16);

    QWidget bare;
    ToolkitTheme noKivo;
    // Only the Movra tokens are added. ui::color() depends on the older Kivo extension and throws
    // std::logic_error without it, rather than falling back to the Movra colours.
    noKivo.extensions.emplace_back(MovraThemeData::quarro(Brightness::light));
    setWidgetTheme(&bare, std::make_shared<const ToolkitTheme>(noKivo));
    EXPECT_THROW(ui::color(&bare), std::logic_error);
}

// The builder's widget must already see the overridden theme while it is being built, not just
// afterwards. The value it records is checked right after construction, so the override has to be
// in place before the constructor calls the builder.
TEST(ThemeBrightnessOverride, WidgetBuildsItsChildUnderTheOverride)
{
    QWidget root;
    setWidgetTheme(&root, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    MovraThemeData seenWhileBuilding;
    // Owned by the root through Qt's parent link, so it is not deleted here. The name is allowed
    // because override is a keyword only after a member function's declarator.
    auto* override = new ThemeBrightnessOverride(
        Brightness::dark,
        [&](QWidget* parent) {
            // The child is created under the given parent, which is what puts it below the
            // override; parented to the root, it would see the light theme.
            auto* child = new QWidget(parent);
            seenWhileBuilding = movraOf(child);
            return child;
        },
        &root);
    EXPECT_EQ(seenWhileBuilding.platformBrightness, Brightness::dark);
    EXPECT_EQ(movraOf(override->child()).color.surface, 0xFF333333u);
    // The surrounding tree keeps its light surface, so the override stays within its own subtree.
    EXPECT_EQ(movraOf(&root).color.surface, 0xFFFFFFFFu);
}
