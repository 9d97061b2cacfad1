/*
 * Computes a button's colours, text style, outline, minimum size and padding from its type, its
 * states and the theme. resolveButtonLook combines the helpers background, label, icon and border,
 * which switch on the type and then test the states in order, the first match winning. Nothing is
 * stored, so equal input gives an equal look and callers can resolve again whenever a state
 * changes. The caller works out the icon-only and expanded flags beforehand with the predicates
 * here and passes them in the params.
 */
#include "core/design/buttons/button_style.h"

namespace movra {

namespace {
constexpr QRgb kWhite = 0xFFFFFFFF;
// QRgb keeps alpha in its top byte, so this is fully transparent; MovraButton paints neither a
// fill nor a label whose alpha is 0.
constexpr QRgb kTransparent = 0x00000000;
constexpr int kTextButtonPadding = 12; // our toolkit's default padding of a text button
// A link's label keeps this much room inside its 2-pixel focus border, so the frame never
// touches the first or the last letter.
constexpr int kLinkPadding = 6;

std::optional<QRgb> background(const ButtonStyleParams& p, const InteractionStates& s, const MovraColor& c)
{
    switch (p.type) {
    case ButtonType::primary:
        // Several states can hold at once, so the order matters: a button held down under the
        // pointer is both hovered and pressed, and shows the pressed colour.
        if (s.disabled) {
            return c.disabled;
        }
        if (s.pressed) {
            return c.primaryPressed;
        }
        if (s.hovered) {
            return c.primaryHovered;
        }
        return c.primary;
    case ButtonType::secondary:
    // Only pressing changes this fill; hovering and disabling show in the text, icon and border
    // instead.
    case ButtonType::tertiary: return s.pressed ? c.surfaceVariant : c.surface;
    case ButtonType::link:
    case ButtonType::avatar: return std::nullopt;
    case ButtonType::navigationBar:
        if (s.disabled) {
            return c.disabled;
        }
        // A selected entry looks pressed, and the test comes before the hover one, so hovering
        // does not change it. Disabled still wins over selected.
        if (s.pressed || p.isSelected) {
            return c.primaryPressed;
        }
        if (s.hovered) {
            return c.primaryHovered;
        }
        return kTransparent;
    case ButtonType::anchorSideBar:
    case ButtonType::stepperSideBar:
        // Selected, pressed and hovered share one fill, so their order does not matter here.
        if (p.isSelected || s.pressed || s.hovered) {
            return c.background;
        }
        return kTransparent;
    }
    return std::nullopt;
}

TextStyle label(const ButtonStyleParams& p, const InteractionStates& s, const MovraThemeData& t)
{
    const MovraColor& c = t.color;
    const MovraTypography& ty = t.typography;
    switch (p.type) {
    case ButtonType::primary: return ty.headlineSmall.withColor(s.disabled ? c.textPlaceholder : kWhite);
    case ButtonType::secondary:
        if (s.disabled) {
            return ty.bodyLarge.withColor(c.textPlaceholder);
        }
        if (s.pressed) {
            return ty.bodyLarge.withColor(c.primaryTextPressed);
        }
        if (s.hovered) {
            return ty.bodyLarge.withColor(c.primaryTextHovered);
        }
        return ty.bodyLarge.withColor(c.primaryText);
    case ButtonType::tertiary:
        if (s.disabled) {
            return ty.bodyLarge.withColor(c.textPlaceholder);
        }
        if (s.pressed) {
            return ty.bodyLarge.withColor(c.primaryTextPressed);
        }
        if (s.hovered) {
            return ty.bodyLarge.withColor(c.primaryTextHovered);
        }
        // At rest a tertiary label has the ordinary text colour, where a secondary one has the
        // primary text colour; in the other states the two match.
        return ty.bodyLarge.withColor(c.textPrimary);
    case ButtonType::link:
        if (s.disabled) {
            return ty.bodyLarge.withColor(c.textPlaceholder);
        }
        // The hyperlink style applies only while pressed or hovered; at rest and when disabled a
        // link uses the body style.
        if (s.pressed) {
            return ty.hyperlink.withColor(c.primaryTextPressed);
        }
        if (s.hovered) {
            return ty.hyperlink.withColor(c.primaryTextHovered);
        }
        return ty.bodyLarge.withColor(c.primaryText);
    // This type is always icon-only, and the transparent colour keeps a label from being painted.
    case ButtonType::navigationBar: return ty.bodyLarge.withColor(kTransparent);
    case ButtonType::anchorSideBar:
    case ButtonType::stepperSideBar:
    case ButtonType::avatar: break;
    }
    // These styles leave the label to their content; the toolkit's default text colour.
    return ty.bodyLarge.withColor(s.disabled ? c.textPlaceholder : c.textPrimary);
}

QRgb icon(const ButtonStyleParams& p, const InteractionStates& s, const MovraColor& c)
{
    // Tested once for all types, so the cases below need not consider the disabled state.
    if (s.disabled) {
        return c.textPlaceholder;
    }
    switch (p.type) {
    case ButtonType::primary:
    case ButtonType::navigationBar: return kWhite;
    case ButtonType::secondary:
        return s.pressed ? c.primaryTextPressed : s.hovered ? c.primaryTextHovered : c.primaryText;
    case ButtonType::tertiary:
        return s.pressed ? c.primaryTextPressed : s.hovered ? c.primaryTextHovered : c.textPrimary;
    case ButtonType::link:
        if (s.pressed) {
            return c.primaryTextPressed;
        }
        if (s.hovered) {
            return c.primaryTextHovered;
        }
        // Beside a label the icon takes the label's resting colour; alone it takes the ordinary
        // text colour.
        return p.isIconOnly ? c.textPrimary : c.primaryText;
    case ButtonType::anchorSideBar:
    case ButtonType::stepperSideBar:
    case ButtonType::avatar: break;
    }
    return c.textPrimary;
}

std::optional<BorderSide> border(const ButtonStyleParams& p, const InteractionStates& s, const MovraColor& c)
{
    switch (p.type) {
    case ButtonType::primary:
    case ButtonType::link:
    case ButtonType::anchorSideBar:
    case ButtonType::stepperSideBar:
        // No outline at all without focus, which lets MovraButton hide its outline widget for such
        // buttons.
        return s.focused ? std::optional<BorderSide>(BorderSide{2, c.focus}) : std::nullopt;
    case ButtonType::navigationBar: return s.focused ? std::optional<BorderSide>(BorderSide{2, kWhite}) : std::nullopt;
    case ButtonType::secondary:
        if (s.disabled) {
            return BorderSide{1, c.border};
        }
        if (s.pressed) {
            return BorderSide{1, c.primaryPressed};
        }
        // Hover is tested before focus here, so a focused button under the pointer shows the
        // 1-pixel hover border, and the 2-pixel focus border once the pointer leaves.
        if (s.hovered) {
            return BorderSide{1, c.primaryHovered};
        }
        if (s.focused) {
            return BorderSide{2, c.focus};
        }
        return BorderSide{1, c.primary};
    case ButtonType::tertiary:
        if (s.disabled) {
            return BorderSide{1, c.border};
        }
        if (s.pressed) {
            return BorderSide{1, c.primaryPressed};
        }
        // The reverse of the secondary order: the focus border stays visible while the pointer is
        // over the button.
        if (s.focused) {
            return BorderSide{2, c.focus};
        }
        if (s.hovered) {
            return BorderSide{1, c.primaryHovered};
        }
        return BorderSide{1, c.border};
    case ButtonType::avatar: break;
    }
    return std::nullopt;
}
} // namespace

bool buttonIsIconOnly(ButtonType type, bool hasLabel, bool hasChild, bool hasIcon)
{
    if (type == ButtonType::navigationBar) {
        return true;
    }
    if (type == ButtonType::anchorSideBar || type == ButtonType::stepperSideBar) {
        return false;
    }
    // A button with no label, child or icon is not icon-only, so it is sized as an empty text
    // button.
    return !hasLabel && !hasChild && hasIcon;
}

bool buttonIsExpanded(ButtonType type, bool requested)
{
    switch (type) {
    case ButtonType::primary:
    case ButtonType::secondary:
    case ButtonType::tertiary:
    case ButtonType::link:
    case ButtonType::avatar: return requested;
    // Covers the navigation bar and both sidebar types, whatever was requested.
    default: return false;
    }
}

bool buttonFillsWidth(ButtonType type, bool requested)
{
    // For a sidebar entry with requested set, buttonIsExpanded gives false but this gives true.
    // MovraButton uses this result for its size policy and the other for its look.
    if (type == ButtonType::anchorSideBar || type == ButtonType::stepperSideBar) {
        return requested;
    }
    return buttonIsExpanded(type, requested);
}

ButtonLook resolveButtonLook(const ButtonStyleParams& p, const InteractionStates& s, const MovraThemeData& t)
{
    ButtonLook look;
    // Returns before the helpers are called, so the states have no effect, and background and
    // border stay unset.
    if (p.type == ButtonType::avatar) {
        // The avatar draws its own look; only the zero padding is set.
        look.label = t.typography.bodyLarge.withColor(t.color.textPrimary);
        look.icon = t.color.textPrimary;
        look.minimumSize = p.isIconOnly ? QSize(40, 40) : QSize(0, 40);
        look.minimumWidthUnbounded = p.isExpanded;
        return look;
    }
    look.background = background(p, s, t.color);
    look.label = label(p, s, t);
    look.icon = icon(p, s, t.color);
    look.border = border(p, s, t.color);
    const int h = p.type == ButtonType::link ? 32 : 40;
    // Leaves the size of a step entry entirely to its content; minimumWidthUnbounded keeps its
    // default of false.
    if (p.type == ButtonType::stepperSideBar) {
        look.minimumSize = QSize(0, 0);
    } else if (p.isIconOnly) {
        // Icon-only buttons are square: 32x32 for a link, 40x40 for the rest.
        look.minimumSize = QSize(h, h);
    } else {
        look.minimumSize = QSize(0, h);
        look.minimumWidthUnbounded = p.isExpanded;
    }
    // Icon-only buttons keep zero padding. With a label 50 pixels wide, a primary button comes to
    // 12 + 50 + 12 = 74 and a link to 6 + 50 + 6 = 62.
    if (p.type != ButtonType::link && !p.isIconOnly) {
        look.padding = QMargins(kTextButtonPadding, 0, kTextButtonPadding, 0);
    } else if (p.type == ButtonType::link && !p.isIconOnly) {
        look.padding = QMargins(kLinkPadding, 0, kLinkPadding, 0);
    }
    return look;
}

} // namespace movra
