#include "core/design/shortcuts/movra_shortcuts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTextEdit>

#include <limits>

namespace movra {

QList<ShortcutEntry> MovraShortcuts::create()
{
    using K = QKeyCombination;
    return {
        {K(Qt::Key_Return), Intent::activate},
        {K(Qt::Key_Enter), Intent::activate},
        {K(Qt::Key_Space), Intent::activate},
        // Game Button A: Qt has no key for game pads, so the table has no entry for it.
        {K(Qt::Key_Select), Intent::activate},
        {K(Qt::Key_Escape), Intent::dismiss},
        {K(Qt::Key_Tab), Intent::nextFocus},
        {K(Qt::ShiftModifier, Qt::Key_Backtab), Intent::previousFocus},
        {K(Qt::Key_Left), Intent::directionalFocusLeft, true},
        {K(Qt::Key_Right), Intent::directionalFocusRight, true},
        {K(Qt::Key_Down), Intent::directionalFocusDown, true},
        {K(Qt::Key_Up), Intent::directionalFocusUp, true},
        {K(Qt::ControlModifier, Qt::Key_Up), Intent::scrollUpLine},
        {K(Qt::ControlModifier, Qt::Key_Down), Intent::scrollDownLine},
        {K(Qt::ControlModifier, Qt::Key_Left), Intent::scrollLeftLine},
        {K(Qt::ControlModifier, Qt::Key_Right), Intent::scrollRightLine},
        {K(Qt::Key_PageUp), Intent::scrollUpPage},
        {K(Qt::Key_PageDown), Intent::scrollDownPage},
    };
}

std::optional<Intent> MovraShortcuts::intentFor(const QList<ShortcutEntry>& table, const QKeyEvent& event,
                                                bool focusInTextField)
{
    Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    int key = event.key();
    if (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)) {
        key = Qt::Key_Backtab;
    }
    for (const ShortcutEntry& e : table) {
        if (e.keys.key() == key && e.keys.keyboardModifiers() == mods) {
            if (e.notInTextField && focusInTextField) {
                return std::nullopt;
            }
            return e.intent;
        }
    }
    return std::nullopt;
}

ApplicationShortcuts::ApplicationShortcuts(QObject* parent) : QObject(parent), table_(MovraShortcuts::create())
{
}

ApplicationShortcuts* ApplicationShortcuts::install(QObject* application)
{
    auto* s = new ApplicationShortcuts(application);
    application->installEventFilter(s);
    return s;
}

bool ApplicationShortcuts::isTextInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

namespace {
// Controls that use the arrow keys themselves.
bool ownsArrows(const QWidget* w)
{
    return ApplicationShortcuts::isTextInput(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

QAbstractScrollArea* scrollableOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
            return area;
        }
    }
    return nullptr;
}
} // namespace

QWidget* ApplicationShortcuts::neighbourInDirection(QWidget* from, Intent direction)
{
    if (from == nullptr) {
        return nullptr;
    }
    QWidget* window = from->window();
    const QRect origin(from->mapTo(window, QPoint(0, 0)), from->size());
    const QPointF oc = QRectF(origin).center();
    QWidget* best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w == from || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(window)) {
            continue;
        }
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        const QPointF c = QRectF(r).center();
        double along = 0;
        double across = 0;
        switch (direction) {
        case Intent::directionalFocusLeft:
            along = oc.x() - c.x();
            across = c.y() - oc.y();
            if (r.right() >= origin.left() + 1 && along <= 0) {
                continue;
            }
            break;
        case Intent::directionalFocusRight:
            along = c.x() - oc.x();
            across = c.y() - oc.y();
            if (r.left() <= origin.right() - 1 && along <= 0) {
                continue;
            }
            break;
        case Intent::directionalFocusUp:
            along = oc.y() - c.y();
            across = c.x() - oc.x();
            if (r.bottom() >= origin.top() + 1 && along <= 0) {
                continue;
            }
            break;
        case Intent::directionalFocusDown:
            along = c.y() - oc.y();
            across = c.x() - oc.x();
            if (r.top() <= origin.bottom() - 1 && along <= 0) {
                continue;
            }
            break;
        default:
            return nullptr;
        }
        if (along <= 0) {
            continue;
        }
        // Controls that overlap the current one's band across the direction come first,
        // nearest along it; others only when none does.
        const bool vertical =
            direction == Intent::directionalFocusUp || direction == Intent::directionalFocusDown;
        const bool inBand = vertical ? (r.left() <= origin.right() && r.right() >= origin.left())
                                     : (r.top() <= origin.bottom() && r.bottom() >= origin.top());
        const double score = (inBand ? 0.0 : 1e6) + along + (inBand ? 0.0 : std::abs(across));
        if (score < bestScore) {
            bestScore = score;
            best = w;
        }
    }
    return best;
}

bool ApplicationShortcuts::perform(Intent intent, QWidget* focus)
{
    switch (intent) {
    case Intent::activate:
        if (auto* button = qobject_cast<QAbstractButton*>(focus); button && button->isEnabled()) {
            button->click();
            return true;
        }
        return false;
    case Intent::directionalFocusLeft:
    case Intent::directionalFocusRight:
    case Intent::directionalFocusUp:
    case Intent::directionalFocusDown:
        if (ownsArrows(focus)) {
            return false;
        }
        if (QWidget* next = neighbourInDirection(focus, intent)) {
            next->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    case Intent::scrollUpLine:
    case Intent::scrollDownLine:
    case Intent::scrollLeftLine:
    case Intent::scrollRightLine:
    case Intent::scrollUpPage:
    case Intent::scrollDownPage: {
        if (isTextInput(focus)) {
            return false;
        }
        QAbstractScrollArea* area = scrollableOf(focus);
        if (area == nullptr) {
            return false;
        }
        switch (intent) {
        case Intent::scrollUpLine:
            area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case Intent::scrollDownLine:
            area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Intent::scrollLeftLine:
            area->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case Intent::scrollRightLine:
            area->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Intent::scrollUpPage:
            area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        default:
            area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        }
        return true;
    }
    default:
        // Escape, Tab and Shift+Tab keep Qt's own handling (dialogs, focus chain).
        return false;
    }
}

bool ApplicationShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    QWidget* focus = QApplication::focusWidget();
    // Look at the event once, on its first delivery (to the focus widget).
    if (focus == nullptr || watched != focus) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const auto intent = MovraShortcuts::intentFor(table_, *key, isTextInput(focus));
    if (!intent) {
        return false;
    }
    return perform(*intent, focus);
}

ActionDetector::ActionDetector(QWidget* scope, const QList<std::pair<QKeyCombination, Intent>>& shortcuts,
                               Actions actions)
    : QObject(scope), scope_(scope), actions_(std::move(actions))
{
    for (const auto& [keys, intent] : shortcuts) {
        auto* shortcut = new QShortcut(QKeySequence(keys), scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        const Intent i = intent;
        connect(shortcut, &QShortcut::activated, this, [this, i] {
            const auto it = actions_.constFind(i);
            if (it != actions_.constEnd() && *it) {
                (*it)();
            }
        });
    }
}

} // namespace movra
