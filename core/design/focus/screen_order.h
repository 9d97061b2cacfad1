#pragma once

#include <QList>

class QWidget;

namespace movra {

// Tab in the order a person reads the screen. Qt's focus chain follows the order in which widgets
// were made, which a rebuild or a row made later scrambles; these walk the widget tree instead,
// each container's children in the order of its layout (top to bottom, left to right as laid
// out), the children outside a layout after them.

// The widgets under `root` (itself included) that Tab stops at, in screen order: shown, enabled,
// taking Tab focus and not handing it to a proxy. Dialog layers are left out: they are scopes of
// their own.
QList<QWidget*> tabStopsInScreenOrder(QWidget* root);

// The children of `widget` in screen order: those of its layout first, the others after them.
QList<QWidget*> childrenInScreenOrder(QWidget* widget);

// For a container that places its children itself, where their stacking is not the order they
// read in: among the siblings outside a layout, a lower rank comes first (0 unless set).
void setScreenOrderRank(QWidget* child, int rank);

// The dialog layer or window the focus goes round in, for `widget`.
QWidget* focusScopeOf(QWidget* widget);

// Moves the focus from the focused widget to the next (previous) stop under `root`; false when
// the focus is not under `root` or is at its last (first) stop.
bool focusNextInScreenOrder(QWidget* root, bool next);

// Moves the focus to the first stop after (last before) `root`'s widgets, going round the dialog
// or window at its end; nothing happens when no stop lies outside `root`.
void focusOutOf(QWidget* root, bool next);

// Tab and Shift+Tab for a root that holds the whole screen: the next (previous) stop under
// `root`, round from its last stop to its first and back.
void focusNextRound(QWidget* root, bool next);

// Tab and Shift+Tab from `from` (the focused widget or a control holding it) inside its dialog
// layer or window: the one way every control that handles Tab itself moves the focus on.
void focusNextInScope(QWidget* from, bool next);

// A back arrow leads away from a page: a page the keyboard comes to starts on its first control
// after it. Marks `widget` as such.
void markAsBackControl(QWidget* widget);

// Whether `widget` was marked as a back arrow.
bool isBackControl(const QWidget* widget);

// The first shown stop under `root` where the keyboard starts on arrival, passing back arrows;
// null when there is none.
QWidget* firstStopOnArrival(QWidget* root);

// A part laid out in one column that wraps below a column beside it (a card's bottom row under
// the buttons on its right): Tab reaches `widget` right after `predecessor` and what it holds
// whenever `widget` starts below the middle of `predecessor`, else where its layout has it.
void walkAfterWhenBelow(QWidget* widget, QWidget* predecessor);

// Makes Qt's focus chain under `root` follow screen order, so that the focus also comes into it
// at its first stop from the chain before it.
void chainInScreenOrder(QWidget* root);

} // namespace movra
