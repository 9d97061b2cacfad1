#pragma once

// What the combo box view's parts (the field, the overlay with its rows, the keys) share.

#include "core/design/icons/icon_font.h"

#include <QWidget>

namespace movra::combo_box_view {

constexpr IconGlyph kGlyphAdd = 0xE043;
constexpr IconGlyph kGlyphClear = 0xE08D;
constexpr IconGlyph kGlyphSearch = 0xE014;
constexpr IconGlyph kGlyphOpen = 0xE03B;
constexpr IconGlyph kGlyphClosed = 0xE01B;

// Keeps the keyboard focus on the field: nothing inside `widget` takes it.
inline void noFocusBelow(QWidget* widget)
{
    widget->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
    }
}

} // namespace movra::combo_box_view
