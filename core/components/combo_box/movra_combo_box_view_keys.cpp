/*
 * Turns key presses in the watched widgets into moves of the marked option, choices, and opening
 * or closing of the list. The view is the event filter of those widgets: isKeyBound decides from
 * the last snapshot which keys it takes, and handleKey maps them to hooks of the derived class.
 * Navigation works out an index from the current row counts, hands it to updateCurrentOptionIndex
 * and then scrolls the list there. The mark itself is kept behind the hooks, so what is read here
 * is the state last applied as a snapshot.
 */
#include "core/components/combo_box/movra_combo_box_view.h"

// The keys of the combo box view: which it takes, moving the marked option and scrolling to it.

#include "core/bloc/safe_post_frame_callback.h"
#include "core/components/combo_box/movra_combo_box_list.h"
#include "core/components/combo_box/movra_combo_box_list_model.h"
#include "core/components/combo_box/movra_combo_box_navigation.h"
#include "core/design/focus/screen_order.h"

#include <QApplication>

#include <QEvent>
#include <QKeyEvent>

namespace movra {

namespace nav = combo_box_navigation;

void MovraComboBoxViewBase::watchKeys(QWidget* widget)
{
    if (widget) {
        widget->installEventFilter(this);
    }
}

bool MovraComboBoxViewBase::isKeyBound(const QKeyEvent* key) const
{
    // Keys of the numeric keypad carry KeypadModifier; without dropping it, keypad Enter or arrows
    // would fail the NoModifier tests below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool open = m_last.isOverlayVisible;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: return mods == Qt::NoModifier || mods == Qt::AltModifier;
    // With the list closed these return false, so the filter passes them on and the text field
    // keeps its own Home, End and Enter.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Home:
    case Qt::Key_End: return open && mods == Qt::NoModifier;
    // With the list closed, Escape is the dialog's: its close path, the value kept.
    case Qt::Key_Escape: return mods == Qt::NoModifier && open;
    case Qt::Key_Tab: return mods == Qt::NoModifier;
    case Qt::Key_Backtab: return mods == Qt::ShiftModifier || mods == Qt::NoModifier;
    default: return false;
    }
}

bool MovraComboBoxViewBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the combo box handles are not shortcuts of the elements around it.
        auto* key = static_cast<QKeyEvent*>(event);
        if (isKeyBound(key)) {
            event->accept();
            // Accepting the override makes Qt send the same key as an ordinary KeyPress, which
            // then arrives in the branch below.
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_config.isEnabled && isKeyBound(key)) {
            return handleKey(key);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MovraComboBoxViewBase::handleKey(const QKeyEvent* key)
{
    const bool open = m_last.isOverlayVisible;
    const bool alt = key->modifiers() & Qt::AltModifier;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (alt) {
            // Alt+Down asks for the open list and Alt+Up for the closed one, whatever the present
            // state; plain arrows move the mark once the list is open.
            updateOverlayVisibility(key->key() == Qt::Key_Down);
        } else if (open) {
            key->key() == Qt::Key_Down ? scrollToNextOption() : scrollToPreviousOption();
        } else {
            // Opening marks the chosen option (see overlayVisibilityChanged).
            updateOverlayVisibility(true);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The footer is tested first because the option index may still hold a value while the
        // footer has the mark.
        if (m_config.footerAction && m_last.isFooterFocused) {
            onAddNewParentOption();
        } else if (m_config.optionActionLabel && m_last.isAddNewOptionFocused && m_last.currentOptionIndex) {
            onAddNewOption(m_last.currentOptionIndex->parentIndex);
        } else {
            submit();
        }
        return true;
    case Qt::Key_Home: scrollToIndex(kFirstComboBoxRow); return true;
    case Qt::Key_End: scrollToLastOption(); return true;
    case Qt::Key_Escape: cancel(); return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool next = key->key() == Qt::Key_Tab;
        if (open) {
            dismiss();
            // focusNeighbour reads the focus widget when it runs, so the deferred call starts from
            // whatever holds the focus after dismiss().
            safePostFrameCallback(this, [this, next] { focusNeighbour(next); });
        } else {
            focusNeighbour(next);
        }
        return true;
    }
    default: return false;
    }
}

void MovraComboBoxViewBase::focusNeighbour(bool next)
{
    // The field's own clear button is a stop of its own, after the field.
    focusNextInScope(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : this, next);
}

void MovraComboBoxViewBase::scrollToIndex(std::optional<MovraComboBoxOptionIndex> index)
{
    // The common gate of keyboard moves: an empty index, or one canMark refuses for the present
    // rows, leaves both mark and scroll position alone.
    if (!index || !nav::canMark(*index, rowCounts())) {
        return;
    }
    updateCurrentOptionIndex(index);
    if (m_list) {
        m_list->scrollToRow(m_model->rowOf(*index), 0.5);
    }
}

void MovraComboBoxViewBase::scrollToNextOption()
{
    const auto next = nav::nextIndex(m_last.currentOptionIndex, rowCounts());
    if (m_config.footerAction) {
        // Past the last markable row, or with no groups at all, Down goes to the footer. Without a
        // footer action an empty index simply ends in scrollToIndex.
        if (!next || m_last.optionCounts.isEmpty()) {
            updateFooterFocus(true);
            return;
        }
        // Must be dropped when moving on to a row, since isRowFocused reports no row as marked
        // while the footer has the focus.
        updateFooterFocus(false);
    }
    scrollToIndex(next);
}

void MovraComboBoxViewBase::scrollToPreviousOption()
{
    if (m_config.footerAction && m_last.isFooterFocused) {
        // Leaving the footer sends no new index, so Up from there does not also step back one
        // option.
        updateFooterFocus(false);
        return;
    }
    // Up stops at the first option: no wrapping round to the last one.
    if (!m_last.currentOptionIndex) {
        scrollToIndex(kFirstComboBoxRow);
        return;
    }
    if (const auto previous = nav::previousIndex(m_last.currentOptionIndex, rowCounts())) {
        scrollToIndex(previous);
    }
}

void MovraComboBoxViewBase::scrollToLastOption()
{
    scrollToIndex(nav::lastIndex(rowCounts()));
}

void MovraComboBoxViewBase::scrollToCurrentOption()
{
    // Starts from the chosen option, not from the marked one.
    scrollToIndex(m_last.selectedOptionIndex);
}

void MovraComboBoxViewBase::onAddNewOption(int parentIndex)
{
    // Reached by Enter on the marked entry and by a tap on its row. The action runs first, then
    // the list is closed and the field cleared.
    pressOptionAction(parentIndex);
    updateOverlayVisibility(false);
    clear();
}

void MovraComboBoxViewBase::onAddNewParentOption()
{
    if (m_config.footerAction) {
        // The first call fetches the callback, the second runs it.
        m_config.footerAction->onPressed()();
    }
    updateOverlayVisibility(false);
    clear();
}


} // namespace movra
