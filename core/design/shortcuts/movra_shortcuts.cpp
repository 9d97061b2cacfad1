/*
 * Turns key presses that no widget has used into focus moves, button clicks and scrolling. The
 * application-wide filter sees the same event again at each parent Qt passes it to: it notes the
 * first receiver, lets the key through, and acts when the unused event reaches a scroll area or
 * the window. There the table gives the intent, and perform carries it out or lets the key travel
 * on. ActionDetector works apart from this path, with QShortcut objects bound to one subtree.
 */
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
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTextEdit>

#include <limits>

namespace movra {

// Lookup takes the first entry that fits, so order matters once two entries share a combination.
// The third value is set on the plain arrows alone; Control with an arrow lacks it and therefore
// still resolves while a text field has the focus.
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

// Compares key and modifiers exactly after evening out two differences in how Qt reports keys.
// Control+Shift+Up, for example, finds nothing, because the table has Up with Control alone.
std::optional<Intent> MovraShortcuts::intentFor(const QList<ShortcutEntry>& table, const QKeyEvent& event,
                                                bool focusInTextField)
{
    // Keys on the number pad carry KeypadModifier, so without this the pad's Enter and arrows
    // would fail the exact comparison below.
    Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    int key = event.key();
    // Shift+Tab can arrive as Key_Tab or as Key_Backtab. Both end up as Key_Backtab with Shift
    // still set, which is the form the table holds.
    if (key == Qt::Key_Tab && (mods & Qt::ShiftModifier)) {
        key = Qt::Key_Backtab;
    }
    for (const ShortcutEntry& e : table) {
        if (e.keys.key() == key && e.keys.keyboardModifiers() == mods) {
            // A withheld entry ends the search; later entries with the same keys are not tried.
            if (e.notInTextField && focusInTextField) {
                return std::nullopt;
            }
            return e.intent;
        }
    }
    return std::nullopt;
}

ApplicationShortcuts::ApplicationShortcuts(QObject* parent) : QObject(parent), m_table(MovraShortcuts::create()) {}

// Being installed on the application object, the filter sees an event before its receiver does, at
// each step of its way up. Call it once per application: another call adds a second filter with
// its own tracking state.
ApplicationShortcuts* ApplicationShortcuts::install(QObject* application)
{
    auto* s = new ApplicationShortcuts(application);
    application->installEventFilter(s);
    return s;
}

// Judged by type alone, so a read-only field counts as text input too.
bool ApplicationShortcuts::isTextInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

bool ApplicationShortcuts::ownsArrowKeys(const QWidget* w)
{
    return isTextInput(w) || qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTabBar*>(w);
}

namespace {

// The search begins with the widget itself, so a scroll area passed in is its own answer; nullptr
// means nothing around it scrolls.
QAbstractScrollArea* scrollableOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
            return area;
        }
    }
    return nullptr;
}

// Whether an element stacked above the widget or one of its ancestors (a dialog's barrier, an
// overlay, the disconnect alert) lies over it. Being scrolled out of view is not being covered.
bool isCovered(const QWidget* w, const QWidget* window)
{
    // Climbs level by level, because a barrier is usually a sibling of some distant ancestor and
    // not of the control itself.
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        const QWidget* parent = p->parentWidget();
        if (parent == nullptr) {
            break;
        }
        const QObjectList& siblings = parent->children();
        // Qt keeps child widgets in stacking order, the topmost last, so just the siblings after
        // this one can lie over it.
        const qsizetype at = siblings.indexOf(const_cast<QWidget*>(p));
        for (qsizetype i = at + 1; i < siblings.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
            if (above == nullptr || above->isWindow() || !above->isVisible() ||
                above->testAttribute(Qt::WA_TransparentForMouseEvents)) {
                continue;
            }
            // Both rectangles are in the common parent's coordinates and can be compared directly.
            // A partial overlap is enough to count as covered.
            if (above->geometry().intersects(p->geometry())) {
                return true;
            }
        }
    }
    return false;
}

// Controls that take focus by click alone are left out, and so are the ancestors of the current
// control, since moving to a container around it would not be a step in any direction. The
// covering test walks the tree and therefore comes last.
bool isFocusCandidate(const QWidget* w, const QWidget* from, const QWidget* window)
{
    return w != from && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window) &&
           !w->isAncestorOf(from) && !isCovered(w, window);
}

// Moves the focus and brings the control into the view of the scroll areas around it.
void focusAndReveal(QWidget* target)
{
    target->setFocus(Qt::OtherFocusReason);
    // Goes from the innermost scroll area outwards, so that a control in nested areas is revealed
    // in each of them. The ancestor test passes over areas whose scrolled content does not contain
    // the target.
    for (QWidget* p = target->parentWidget(); p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p);
            area && area->widget() && area->widget()->isAncestorOf(target)) {
            area->ensureWidgetVisible(target, 0, 0);
        }
    }
}

bool isArrowIntent(Intent intent)
{
    return intent == Intent::directionalFocusLeft || intent == Intent::directionalFocusRight ||
           intent == Intent::directionalFocusUp || intent == Intent::directionalFocusDown;
}

} // namespace

// Measures from centre to centre among the window's focusable controls and keeps the lowest score.
// Nothing wraps round: with no control on that side the result is nullptr.
QWidget* ApplicationShortcuts::neighbourInDirection(QWidget* from, Intent direction)
{
    if (from == nullptr) {
        return nullptr;
    }
    QWidget* window = from->window();
    // Positions are mapped to the window because candidates have different parents, whose local
    // coordinates cannot be compared.
    const QRect origin(from->mapTo(window, QPoint(0, 0)), from->size());
    const QPointF oc = QRectF(origin).center();
    QWidget* best = nullptr;
    double bestScore = std::numeric_limits<double>::max();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!isFocusCandidate(w, from, window)) {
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
        default: return nullptr;
        }
        // A candidate's centre must lie strictly on the wanted side; one level with the current
        // centre is no step in that direction.
        if (along <= 0) {
            continue;
        }
        // Controls that overlap the current one's band across the direction come first,
        // nearest along it; others only when none does.
        const bool vertical = direction == Intent::directionalFocusUp || direction == Intent::directionalFocusDown;
        // The band is the current control's horizontal extent for up and down, and its vertical
        // extent for left and right.
        const bool inBand = vertical ? (r.left() <= origin.right() && r.right() >= origin.left())
                                     : (r.top() <= origin.bottom() && r.bottom() >= origin.top());
        // The penalty of a million outweighs ordinary window distances. A control in the band 300
        // pixels away scores 300, while one outside it, 50 along and 20 across, scores 1000070 and
        // loses although it is nearer.
        const double score = (inBand ? 0.0 : 1e6) + along + (inBand ? 0.0 : std::abs(across));
        // The strict comparison keeps the first one found when scores are equal.
        if (score < bestScore) {
            bestScore = score;
            best = w;
        }
    }
    return best;
}

// Carries out an intent for a key that began at origin and has now arrived at reached. True means
// the key is used up and goes no further; false lets it continue to the next parent.
bool ApplicationShortcuts::perform(Intent intent, QWidget* origin, QWidget* reached)
{
    const bool atWindow = reached->isWindow();
    switch (intent) {
    case Intent::activate:
        // A scroll area on the way is passed by, so each element up to the window gets its chance
        // at the key before the button is clicked.
        if (!atWindow) {
            return false;
        }
        // The widget where the key started is the one tested, so a button that merely contains it
        // is not pressed.
        if (auto* button = qobject_cast<QAbstractButton*>(origin); button && button->isEnabled()) {
            button->click();
            return true;
        }
        return false;
    case Intent::directionalFocusLeft:
    case Intent::directionalFocusRight:
    case Intent::directionalFocusUp:
    case Intent::directionalFocusDown:
        if (QWidget* next = neighbourInDirection(origin, intent)) {
            focusAndReveal(next);
        }
        // The key is used up even at the edge: a scroll area must not turn it into scrolling.
        return true;
    case Intent::scrollUpLine:
    case Intent::scrollDownLine:
    case Intent::scrollLeftLine:
    case Intent::scrollRightLine:
    case Intent::scrollUpPage:
    case Intent::scrollDownPage: {
        // The window, or the parent of a text field, need not scroll itself; then the nearest
        // scroll area above it is used.
        auto* area = qobject_cast<QAbstractScrollArea*>(reached);
        if (area == nullptr) {
            area = scrollableOf(reached);
        }
        if (area == nullptr) {
            return false;
        }
        // The scroll bar applies its own step sizes and stops at its limits. The key counts as
        // used even at the end of the range, so an outer scroll area does not start moving
        // instead.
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
        case Intent::scrollUpPage: area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        default: area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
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
    auto* widget = qobject_cast<QWidget*>(watched);
    // Objects that are not widgets, such as the native window, receive key presses too, but have
    // no place in the parent chain followed here.
    if (widget == nullptr) {
        return false;
    }
    // Qt hands a key press that a widget ignores on to its parent, the same event each time.
    // Its first receiver is where it started; it is looked at only once it comes back unused.
    const bool propagated = event == m_current && m_lastReceiver && m_origin &&
                            m_lastReceiver->parentWidget() == widget;
    if (!propagated) {
        // The event pointer serves for comparison alone. A later event may get the same address,
        // which is why the receiver must also be the parent of the last one. If a remembered
        // widget is destroyed, its QPointer turns null and the next receiver counts as a new
        // start.
        m_current = event;
        m_origin = widget;
        m_lastReceiver = widget;
        // A one-line text field takes Control+Up and Control+Down though it has no lines to move
        // between: they scroll what holds the field, as everywhere else.
        if (qobject_cast<QLineEdit*>(widget) != nullptr) {
            // Passing true withholds the plain arrows, which stay with the field; the Control
            // entries are not flagged and still resolve.
            const auto intent = MovraShortcuts::intentFor(m_table, *static_cast<QKeyEvent*>(event), true);
            // Control+Left and Control+Right are left to the field, which uses them to move by
            // words.
            if (intent && (*intent == Intent::scrollUpLine || *intent == Intent::scrollDownLine) &&
                widget->parentWidget() != nullptr && perform(*intent, widget, widget->parentWidget())) {
                m_current = nullptr;
                return true;
            }
        }
        return false;
    }
    // Must be noted before the early return below, otherwise the next parent would look like the
    // start of a new key press.
    m_lastReceiver = widget;
    if (!widget->isWindow() && qobject_cast<QAbstractScrollArea*>(widget) == nullptr) {
        return false; // elements between may still want it
    }
    auto* key = static_cast<QKeyEvent*>(event);
    QWidget* origin = m_origin;
    bool arrowsOwned = false;
    bool inTextField = false;
    // Checks the elements between as well as the origin, since the focus may sit on an inner part
    // of a control. The receiver itself is left out.
    for (QWidget* w = origin; w && w != widget; w = w->parentWidget()) {
        arrowsOwned = arrowsOwned || ownsArrowKeys(w);
        inTextField = inTextField || isTextInput(w);
    }
    const auto intent = MovraShortcuts::intentFor(m_table, *key, inTextField);
    // Only the plain arrows are held back for lists, sliders and the like; Page Up, Page Down and
    // the Control combinations still scroll from there.
    if (!intent || (arrowsOwned && isArrowIntent(*intent))) {
        return false;
    }
    // On false the tracking stays as it is: Return, refused at a scroll area, is recognised again
    // at the window and clicks the button there.
    if (perform(*intent, origin, widget)) {
        m_current = nullptr;
        return true;
    }
    return false;
}

// The detector and its shortcuts are children of scope and go away with it, so the creator has
// nothing to delete.
ActionDetector::ActionDetector(QWidget* scope, const QList<std::pair<QKeyCombination, Intent>>& shortcuts,
                               Actions actions)
    : QObject(scope)
    , m_scope(scope)
    , m_actions(std::move(actions))
{
    for (const auto& [keys, intent] : shortcuts) {
        auto* shortcut = new QShortcut(QKeySequence(keys), scope);
        // Limits the shortcut to times when scope or something below it has the focus; the default
        // context would cover the whole window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(true);
        const Intent i = intent;
        connect(shortcut, &QShortcut::activated, this, [this, i] {
            // Looked up when the key is pressed. An intent without an action, or with an empty
            // function, does nothing, though the shortcut has still taken the key.
            const auto it = m_actions.constFind(i);
            if (it != m_actions.constEnd() && *it) {
                (*it)();
            }
        });
    }
}

} // namespace movra
