#pragma once

#include "core/design/theme/movra_theme_data.h"

#include <QMargins>
#include <QRgb>
#include <QSize>

#include <optional>

namespace movra {

enum class ButtonType { primary, secondary, tertiary, link, navigationBar, anchorSideBar, stepperSideBar, avatar };

// The interaction states a button's look depends on.
struct InteractionStates
{
    bool hovered = false;
    bool pressed = false;
    bool focused = false; // the keyboard focus, while focus frames are drawn (FocusFrames)
    bool disabled = false;
    bool operator==(const InteractionStates&) const = default;
};

struct BorderSide
{
    double width = 0;
    QRgb color = 0;
    bool operator==(const BorderSide&) const = default;
};

// Everything a button paints, resolved from its type and states.
struct ButtonLook
{
    std::optional<QRgb> background; // none: nothing painted
    TextStyle label;                // style of the label text, with its colour
    QRgb icon = 0;
    std::optional<BorderSide> border;   // none: no outline
    QSize minimumSize;                  // width 0 means "as wide as the content"
    bool minimumWidthUnbounded = false; // expanded buttons take the available width
    QMargins padding;
    bool operator==(const ButtonLook&) const = default;
};

struct ButtonStyleParams
{
    ButtonType type = ButtonType::primary;
    bool isIconOnly = false;
    bool isExpanded = false;
    bool isSelected = false;
};

// A button is icon-only when it has an icon and neither label nor child; the navigation bar
// type always is, the two sidebar types never are.
bool buttonIsIconOnly(ButtonType type, bool hasLabel, bool hasChild, bool hasIcon);
// Only the primary, secondary, tertiary, link and avatar types can be expanded.
bool buttonIsExpanded(ButtonType type, bool requested);
// Whether the button takes its row's whole width: an expanded button does, and so does an entry
// of a dialog's sidebar list that asks for it, though its style never counts as expanded.
bool buttonFillsWidth(ButtonType type, bool requested);

// The ordered state rules of every button style, as one pure function.
ButtonLook resolveButtonLook(const ButtonStyleParams& params, const InteractionStates& states,
                             const MovraThemeData& theme);

} // namespace movra
