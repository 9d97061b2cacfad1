/*
 * Describes a text by level, colour role and layout options, and turns that into a concrete style
 * once a theme is at hand. The factory functions all go through make, which stores the choices
 * without looking at a theme. Later coloredStyle picks the typography entry for the level and
 * applies the colour from color, or returns the caller's own style for the custom level.
 */
#include "core/design/text/movra_text_style.h"

#include <stdexcept>

namespace movra {

// The result refers into `t` and is valid only as long as `t` is. The custom level has no entry in
// the typography, so it leaves the switch and throws.
const TextStyle& typographyStyle(const MovraTypography& t, TextLevel level)
{
    switch (level) {
    case TextLevel::labelMedium: return t.labelMedium;
    case TextLevel::labelLarge: return t.labelLarge;
    case TextLevel::bodySmall: return t.bodySmall;
    case TextLevel::bodyMedium: return t.bodyMedium;
    case TextLevel::bodyLarge: return t.bodyLarge;
    case TextLevel::hyperlink: return t.hyperlink;
    case TextLevel::headlineSmall: return t.headlineSmall;
    case TextLevel::headlineMedium: return t.headlineMedium;
    case TextLevel::headlineLarge: return t.headlineLarge;
    case TextLevel::custom: break;
    }
    throw std::invalid_argument("Use MovraText.forTextStyle for custom text styles");
}

QRgb movraTextColor(std::optional<TextColor> textColor, std::optional<QRgb> customColor, const MovraColor& c)
{
    // No role given means the primary text colour, as does the custom role without a colour.
    if (!textColor) {
        return c.textPrimary;
    }
    switch (*textColor) {
    case TextColor::primary: return c.textPrimary;
    case TextColor::secondary: return c.textSecondary;
    case TextColor::selectionOff: return c.textSelectionOff;
    case TextColor::placeholder: return c.textPlaceholder;
    case TextColor::white: return 0xFFFFFFFF;
    case TextColor::error: return c.systemCritical.value();
    case TextColor::custom: return customColor ? *customColor : c.textPrimary;
    }
    return c.textPrimary;
}

MovraTextDef MovraTextDef::make(const QString& text, TextLevel level, const Options& o)
{
    MovraTextDef s;
    s.text = text;
    s.level = level;
    s.maxLines = o.maxLines;
    s.softWrap = o.softWrap;
    s.textAlign = o.textAlign;
    s.customTextColor = o.customTextColor;
    // A custom colour wins over a role: options with both `secondary` and a custom colour yield
    // the role `custom`, so color returns the custom one.
    s.textColor = o.customTextColor ? std::optional<TextColor>(TextColor::custom) : o.textColor;
    return s;
}

MovraTextDef MovraTextDef::bodySmall(const QString& text, const Options& o)
{
    return make(text, TextLevel::bodySmall, o);
}
MovraTextDef MovraTextDef::bodyMedium(const QString& text, const Options& o)
{
    return make(text, TextLevel::bodyMedium, o);
}
MovraTextDef MovraTextDef::bodyLarge(const QString& text, const Options& o)
{
    return make(text, TextLevel::bodyLarge, o);
}
MovraTextDef MovraTextDef::headlineSmall(const QString& text, const Options& o)
{
    return make(text, TextLevel::headlineSmall, o);
}
MovraTextDef MovraTextDef::headlineMedium(const QString& text, const Options& o)
{
    return make(text, TextLevel::headlineMedium, o);
}
MovraTextDef MovraTextDef::headlineLarge(const QString& text, const Options& o)
{
    return make(text, TextLevel::headlineLarge, o);
}

// Sets the style that make leaves empty; a definition with the custom level but no style makes
// coloredStyle throw.
MovraTextDef MovraTextDef::forTextStyle(const QString& text, const TextStyle& style, const Options& o)
{
    MovraTextDef s = make(text, TextLevel::custom, o);
    s.style = style;
    return s;
}

MovraTextDef MovraTextDef::dynamic(const QString& text, std::optional<TextColor> textColor, TextLevel level)
{
    // There is no parameter for a style here, so the custom level is refused at once instead of
    // failing later when the style is resolved.
    if (level == TextLevel::custom) {
        throw std::invalid_argument("Use MovraText.forTextStyle for custom text styles");
    }
    // Only the colour role is passed on; line limit, wrapping and alignment keep their defaults.
    Options o;
    o.textColor = textColor;
    return make(text, level, o);
}

QRgb MovraTextDef::color(const MovraColor& colors) const
{
    if (textColor == TextColor::custom && customTextColor) {
        return *customTextColor;
    }
    // The custom colour was handled above, so none is passed on. A `custom` role that gets here
    // has no colour and falls back to primary.
    return movraTextColor(textColor, std::nullopt, colors);
}

TextStyle MovraTextDef::coloredStyle(const MovraThemeData& theme) const
{
    if (level == TextLevel::custom) {
        if (!style) {
            throw std::logic_error("a custom text level needs a text style");
        }
        // The caller's style is used as it is, including its colour; the colour role and custom
        // colour of the definition are not consulted.
        return *style;
    }
    // withColor yields the coloured style as a value, so the theme's shared typography entry stays
    // unchanged.
    return typographyStyle(theme.typography, level).withColor(color(theme.color));
}

} // namespace movra
