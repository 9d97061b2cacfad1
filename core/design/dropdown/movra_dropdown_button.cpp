/*
 * Puts a button on the page that opens a list of actions beside itself and runs the one chosen. A
 * controller holds the open state: toggle() and the various hide() calls change it,
 * setOverlayVisible shows or hides the list, and a listener refreshes the trigger and the Escape
 * shortcut. The list is built on first opening as a child of the window, then reused and placed
 * again at each opening. While it is open, an application-wide event filter and a focus watch
 * close it when a press or the focus lands elsewhere. The last part turns a "more" action with
 * sub-actions into such a dropdown whose entries are link buttons.
 */
#include "core/design/dropdown/movra_dropdown_button.h"

#include <QShortcut>

#include "core/design/buttons/animated_rotation_icon.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/design_texts.h"
#include "core/design/focus/focus_path.h"
#include "core/design/shortcuts/movra_shortcuts.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace movra {

namespace {

// Decides the kind of default trigger in buildTrigger: these glyphs get an AnimatedRotationIcon
// that is kept and turned when the list opens, while other glyphs get a plain button.
bool isChevron(IconGlyph g)
{
    return g == 57371 || g == 57403 || g == 57365 || g == 57457;
}

// The avatar-style trigger: a transparent circle with a border around the icon.
class AvatarTrigger : public MovraButton
{
public:
    using MovraButton::MovraButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const MovraThemeData& t = movraOf(this);
        const InteractionStates s = states();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by 1 because the pen is centred on the outline: the 2-pixel focus ring reaches 1
        // pixel outwards and would be cut off at the widget's edge without it.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (s.hovered || s.pressed) {
            p.setPen(Qt::NoPen);
            // Pressed wins over hovered when both hold.
            p.setBrush(QColor::fromRgba(s.pressed ? t.color.surfaceVariant : t.color.background));
            p.drawEllipse(r);
        }
        const bool focusRing = s.focused;
        // The focus ring replaces the normal border, so the two are not drawn over each other.
        p.setPen(QPen(QColor::fromRgba(focusRing ? t.color.focus : t.color.border), focusRing ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        if (options().iconData) {
            IconFont::paint(p, QRectF(r.center().x() - 10, r.center().y() - 10, 20, 20), *options().iconData,
                            QColor::fromRgba(s.disabled ? t.color.textPlaceholder : t.color.textPrimary));
        }
    }
};

// The list overlay's surface: a white card with the level-3 shadow.
class OverlaySurface : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(path, QColor::fromRgba(movraOf(this).color.surface));
    }
};

// Also true for the ancestor itself, which isAncestorOf alone does not report. Null on either side
// gives false, so callers can pass a missing focus widget or a list not yet built.
bool isInside(const QWidget* w, const QWidget* ancestor)
{
    return w && ancestor && (w == ancestor || ancestor->isAncestorOf(w));
}

} // namespace

MovraDropdownButton::MovraDropdownButton(MovraDropdownAction action, QWidget* leading, int selectedIndex,
                                         ButtonBuilder buttonBuilder, QWidget* parent)
    : QWidget(parent)
    , m_action(std::move(action))
    , m_leading(leading)
    , m_selectedIndex(selectedIndex)
    , m_buttonBuilder(std::move(buttonBuilder))
{
    // buildTrigger dereferences the icon without a check, so a missing one is refused here.
    if (!m_action.iconData()) {
        throw std::logic_error("a dropdown button needs an icon");
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (m_leading) {
        row->addWidget(m_leading);
    }
    // The two callbacks divide the work: this one shows or hides the list, the listener below
    // brings the trigger and the Escape shortcut in line with the new state.
    m_controller.attach([this](bool show) { setOverlayVisible(show); });
    m_listener = m_controller.addListener([this](bool) {
        buildTrigger();
        syncEscapeShortcut();
    });
    buildTrigger();

    new ActionDetector(this,
                       {{QKeyCombination(Qt::Key_Escape), Intent::dismiss},
                        {QKeyCombination(Qt::Key_Tab), Intent::nextFocusScope},
                        {QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab), Intent::previousFocusScope}},
                       {{Intent::dismiss,
                         [this] {
                             if (m_controller.isShowing()) {
                                 m_controller.hide();
                             }
                         }},
                        {Intent::nextFocusScope, [this] { focusNeighbourOutside(true); }},
                        {Intent::previousFocusScope, [this] { focusNeighbourOutside(false); }}});
    // Has to follow the creation of the detector, because it looks for the Escape shortcut among
    // this widget's existing children.
    syncEscapeShortcut();
}

// A closed dropdown leaves Escape to its surroundings (a dialog closes on it).
void MovraDropdownButton::syncEscapeShortcut()
{
    const QKeySequence escape(Qt::Key_Escape);
    // Direct children only, so an Escape shortcut inside the trigger or the leading widget keeps
    // its own state.
    for (QShortcut* shortcut : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
        if (shortcut->key() == escape) {
            shortcut->setEnabled(m_controller.isShowing());
        }
    }
}

// Callbacks are cut off before the list is deleted, so a focus change caused by the deletion
// cannot call back into a half-destroyed button. The list is a child of the window, not of this
// widget, so it would outlive the button if it were not deleted here.
MovraDropdownButton::~MovraDropdownButton()
{
    disconnect(m_focusWatch);
    m_controller.removeListener(m_listener);
    m_controller.detach();
    delete m_overlay.data();
}

QString MovraDropdownButton::tooltip() const
{
    return m_action.tooltip().value_or(designText("tooltip_action_toggle_combobox"));
}

// The list lives under the window rather than under this widget, so both trees are checked. The
// leading widget counts as owned too, since it sits in this widget's layout.
bool MovraDropdownButton::ownsWidget(const QWidget* w) const
{
    return isInside(w, this) || isInside(w, m_overlay);
}

void MovraDropdownButton::toggle()
{
    m_controller.toggle();
}

// Runs at construction and again from the controller's listener. A default trigger is built once
// and then kept; a trigger from m_buttonBuilder is built anew each time, swapped into the old
// one's place in the layout, and given the focus if the old one had it.
void MovraDropdownButton::buildTrigger()
{
    const bool expanded = m_controller.isShowing();
    std::function<void()> onToggle;
    // With no actions onToggle stays empty, so the trigger gets no handler that would open an
    // empty list.
    if (!m_action.actions().isEmpty()) {
        onToggle = [this] { toggle(); };
    }
    // Default triggers keep their widget: only the chevron follows the open state.
    if (m_trigger && !m_buttonBuilder) {
        if (auto* chevron = qobject_cast<AnimatedRotationIcon*>(m_trigger.data())) {
            chevron->setExpanded(expanded);
        }
        return;
    }
    // The focus in the face replaced (on its chevron, say) goes to the same place in the new one.
    const FocusPath focusPlace =
        m_trigger && isInside(QApplication::focusWidget(), m_trigger) ? FocusPath::ofFocus(this) : FocusPath();
    QWidget* next = nullptr;
    const IconGlyph icon = *m_action.iconData();
    if (m_buttonBuilder) {
        // The builder must return a widget, as the result is used below without a null check.
        next = m_buttonBuilder(this, expanded, onToggle);
    } else if (isChevron(icon)) {
        next = AnimatedRotationIcon::forChevron(icon, expanded, onToggle, tooltip(), triggerButtonType(m_action.type()),
                                                this);
    } else {
        MovraButtonOptions o;
        o.iconData = icon;
        o.tooltip = tooltip();
        o.onPressed = onToggle;
        if (m_action.type() == MoreButtonType::avatar) {
            next = new AvatarTrigger(ButtonType::avatar, std::move(o), this);
            next->setFixedSize(40, 40);
        } else {
            next = new MovraButton(ButtonType::tertiary, std::move(o), this);
        }
    }
    next->setObjectName(QStringLiteral("dropdownTrigger"));
    // The new face is the trigger before the old one hides: hiding it moves the focus, and what
    // that sets off (closing the list, which builds a face again) finds the trigger in place.
    const QPointer<QWidget> previous = m_trigger;
    m_trigger = next;
    if (previous) {
        delete layout()->replaceWidget(previous, next); // the item that held the old face
    } else {
        layout()->addWidget(next);
    }
    next->show();
    if (previous) {
        // The focus passing on from the hidden face has not left the list.
        m_swappingTrigger = true;
        previous->hide();
        // Deferred because the old face may be the sender: its press calls toggle(), which can
        // lead here through the listener, and deleting it at once would destroy a widget whose
        // handler is still running.
        previous->deleteLater();
        m_swappingTrigger = false;
    }
    // Empty unless the focus was inside the replaced face, so a rebuild does not pull the focus
    // away from a list entry or another widget.
    if (!focusPlace.isEmpty()) {
        focusPlace.restore();
    }
}

// Builds the surface, a scroll area in it and a column of entries in that, replacing any earlier
// list. The surface is parented to the window so that it can reach beyond the bounds of the button
// and its parents.
void MovraDropdownButton::buildOverlay()
{
    delete m_overlay.data();
    // The entries were children of the list just deleted, so the old pointers must not be kept.
    m_entries.clear();
    QWidget* host = window();
    auto* surface = new OverlaySurface(host);
    surface->setObjectName(QStringLiteral("dropdownOverlay"));
    auto* shadow = new QGraphicsDropShadowEffect(surface);
    const BoxShadow& level3 = movraOf(this).elevation.level3.front();
    shadow->setColor(QColor::fromRgba(level3.color));
    shadow->setOffset(level3.offset);
    shadow->setBlurRadius(level3.blurRadius);
    surface->setGraphicsEffect(shadow);
    auto* frame = new QVBoxLayout(surface);
    frame->setContentsMargins(12, 12, 12, 12);
    // The entries scroll when the window cannot show them all.
    auto* scroll = new QScrollArea(surface);
    scroll->setObjectName(QStringLiteral("dropdownScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area itself from taking the focus, which belongs to the entries.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    frame->addWidget(scroll);
    const auto& actions = m_action.actions();
    for (int i = 0; i < actions.size(); ++i) {
        const MovraButtonActionBuilder entry = actions[i];
        // Running the action may destroy this button, so the handler holds a guarded pointer and
        // tests it only after the action has returned. m_trigger is likewise read after hide(),
        // which may have put a new face in place.
        QPointer<MovraDropdownButton> self(this);
        auto onPressed = [self, entry] {
            entry.onPressed()();
            if (self) {
                self->m_controller.hide();
                if (self->m_trigger) {
                    self->m_trigger->setFocus(Qt::OtherFocusReason);
                }
            }
        };
        // An m_selectedIndex outside the list simply marks no entry.
        QWidget* w = entry.build(content, i == m_selectedIndex, onPressed);
        column->addWidget(w, 0, Qt::AlignLeft);
        m_entries.append(w);
    }
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
    // The list is not a descendant of the button, so it gets a key detector of its own. Escape
    // here also hands the focus back to the trigger, which the button's own Escape handler does
    // not do.
    new ActionDetector(surface,
                       {{QKeyCombination(Qt::Key_Up), Intent::directionalFocusUp},
                        {QKeyCombination(Qt::Key_Down), Intent::directionalFocusDown},
                        {QKeyCombination(Qt::Key_Escape), Intent::dismiss}},
                       {{Intent::directionalFocusUp, [this] { moveInList(-1); }},
                        {Intent::directionalFocusDown, [this] { moveInList(1); }},
                        {Intent::dismiss, [this] {
                             m_controller.hide();
                             if (m_trigger) {
                                 m_trigger->setFocus(Qt::OtherFocusReason);
                             }
                         }}});
    m_overlay = surface;
}

// Computes the list's box in the coordinates of the container and then moves it into those of the
// window, the list's parent. It runs before each showing and again when the window or container
// moves or changes size while the list is open. In full-screen mode there is no anchored
// placement, so m_placement is cleared.
void MovraDropdownButton::placeOverlay()
{
    if (!m_overlay || !m_trigger) {
        return;
    }
    QWidget* host = m_overlay->parentWidget();
    const OverlaySize size = m_overlaySize ? m_overlaySize() : OverlaySize::dynamic;
    if (size == OverlaySize::fullScreen) {
        m_placement.reset();
        m_overlay->setGeometry(fullScreenOverlayRect(this, host));
        return;
    }
    QWidget* container = dropdownContainerOf(this);
    const QRectF anchor(QPointF(m_trigger->mapTo(container, QPoint(0, 0))), QSizeF(m_trigger->size()));
    m_placement = computeDropdownPlacement(anchor, QSizeF(container->size()), displaySizeOf(this));
    // The entries with their padding of 12, and room for a scroll bar should they not all fit.
    auto* scroll = m_overlay->findChild<QScrollArea*>(QStringLiteral("dropdownScroll"));
    const QSize content = scroll && scroll->widget() ? scroll->widget()->sizeHint() : QSize();
    const int scrollBar = scroll ? scroll->verticalScrollBar()->sizeHint().width() : 0;
    // Padding of 12 on both sides makes 24. Content of 200 by 300 with a scroll bar 14 wide gives
    // 238 by 324; the bar's width is reserved even when everything fits.
    const QSizeF natural(content.width() + 24 + scrollBar, content.height() + 24);
    // 4 pixels between the trigger and the list.
    constexpr double kGap = 4;
    double width = 0;
    double height = 0;
    if (size == OverlaySize::parent) {
        width = m_placement->anchorWidth;
        height = m_placement->availableHeight - 16;
    } else {
        width = natural.width();
        // Shortens a long list to the free space less a gap at each end: a natural height of 324
        // with 200 available becomes 192, and the rest scrolls.
        height = std::min(natural.height(), m_placement->availableHeight - 2 * kGap);
    }
    // Very little room would make the height negative: 10 available in parent size gives 10 - 16 =
    // -6, which becomes 0.
    height = std::max(0.0, height);
    // When not extending right, the right edges line up: an anchor at 300 that is 40 wide with a
    // list 200 wide gives 300 + 40 - 200 = 140, so both end at 340.
    const double left = m_placement->extendsRight ? anchor.left() : anchor.left() + anchor.width() - width;
    // Upwards, the height is subtracted so the bottom edge stays 4 above the anchor: top 500 and
    // height 192 give 304, ending at 496. Downwards, an anchor at 100 that is 40 high gives 144.
    const double top = m_placement->opensUpwards ? anchor.top() - kGap - height
                                                 : anchor.top() + m_placement->anchorHeight + kGap;
    const QRect inContainer = QRectF(left, top, width, height).toRect();
    m_overlay->setGeometry(QRect(container->mapTo(host, inContainer.topLeft()), inContainer.size()));
}

void MovraDropdownButton::setOverlayVisible(bool visible)
{
    // Presses and focus changes elsewhere matter only while the list is open, so a screen
    // full of these buttons adds no work to every event.
    if (!visible) {
        qApp->removeEventFilter(this);
        disconnect(m_focusWatch);
        m_focusWatch = {};
        if (m_overlay) {
            m_overlay->hide();
        }
        return;
    }
    // The focus watch and the event filter are installed together, and only when not already
    // active, so a repeated show does not connect twice.
    if (!m_focusWatch) {
        m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // A null `now` means that no widget of the application has the focus, for instance
            // after switching to another program; the list then stays open.
            if (m_controller.isShowing() && !m_swappingTrigger && now != nullptr && !ownsWidget(now)) {
                m_controller.hide();
            }
        });
        qApp->installEventFilter(this);
    }
    // Also rebuilt when the button has moved to another window, since the old list would still
    // belong to the former one.
    if (!m_overlay || m_overlay->parentWidget() != window()) {
        buildOverlay();
    }
    placeOverlay();
    m_overlay->show();
    m_overlay->raise();
    // The entries, not their container, hold the focus.
    for (QWidget* e : m_entries) {
        if (e->isEnabled() && (e->focusPolicy() & Qt::TabFocus)) {
            e->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

// Moves the focus among the entries that are enabled and accept Tab focus, wrapping at both ends;
// with none of these it does nothing.
void MovraDropdownButton::moveInList(int step)
{
    QList<QWidget*> focusable;
    for (QWidget* e : m_entries) {
        if (e->isEnabled() && (e->focusPolicy() & Qt::TabFocus)) {
            focusable.append(e);
        }
    }
    if (focusable.isEmpty()) {
        return;
    }
    int index = -1;
    for (int i = 0; i < focusable.size(); ++i) {
        // The focus may sit on a child of an entry, so containment is tested rather than equality.
        if (isInside(QApplication::focusWidget(), focusable[i])) {
            index = i;
        }
    }
    const int n = static_cast<int>(focusable.size());
    // The extra + n is needed because % keeps the sign in C++: from index 0 of 3 with step -1, -1
    // % 3 is -1, then 2, the last entry. Without a focused entry either direction goes to the
    // first.
    const int next = index < 0 ? 0 : ((index + step) % n + n) % n;
    focusable[next]->setFocus(Qt::TabFocusReason);
}

// Closes the list, then walks the focus chain from the trigger to the first visible, enabled
// widget outside this dropdown that accepts Tab focus. If there is none, the focus is not moved
// on.
void MovraDropdownButton::focusNeighbourOutside(bool forward)
{
    if (m_controller.isShowing()) {
        m_controller.hide();
    }
    // Read after hide(), which may have replaced the trigger.
    QWidget* start = m_trigger ? m_trigger.data() : this;
    QWidget* w = start;
    // The chain is circular, so coming back to the start ends the search; the count bounds the
    // loop should the start not be met again.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == nullptr || w == start) {
            return;
        }
        if (ownsWidget(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
            w->window() != window()) {
            continue;
        }
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
}

// Installed on the application only while the list is open, so it sees the events of all objects.
// It returns false throughout: a press that closes the list still reaches the widget it hit.
bool MovraDropdownButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_controller.isShowing()) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Presses on the trigger are left to its own toggle; closing the list here first would
        // make that toggle open it again.
        if (w != nullptr && !ownsWidget(w)) {
            // A press outside the trigger and the list closes it.
            m_controller.hide();
        }
    } else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && watched != m_overlay &&
               (watched == window() || watched == dropdownContainerOf(this))) {
        // The list follows its trigger when the window or the dialog changes its size.
        placeOverlay();
    }
    return false;
}

// Wraps each sub-action in a builder that makes a link button. The builder ignores the selected
// flag and receives the handler from buildOverlay, which runs the sub-action, closes the list and
// returns the focus.
MovraDropdownAction MovraMoreButton::toDropdownAction(const MovraButtonActionMore<MovraButtonAction>& action)
{
    if (!action.iconData()) {
        throw std::logic_error("a more action needs an icon");
    }
    QList<MovraButtonActionBuilder> builders;
    for (const MovraButtonAction& sub : action.actions()) {
        // The sub-action is captured by value because the builder is called when the list is
        // built, possibly long after `action` is gone.
        builders.append(MovraButtonActionBuilder(
            [sub](QWidget* parent, bool, std::function<void()> onPressed) -> QWidget* {
                MovraButtonOptions o;
                o.label = sub.label();
                o.iconData = sub.iconData();
                o.tooltip = sub.tooltip();
                o.onPressed = std::move(onPressed);
                return MovraButton::link(std::move(o), parent);
            },
            sub.onPressed()));
    }
    return MovraDropdownAction(action.iconData(), builders, action.type(), action.onPressed(),
                               action.tooltip().value_or(designText("medical_treatments_empty_state_action")));
}

// The empty button builder selects a default trigger, and index 0 has no visible effect because
// the link entries ignore selection. A missing icon throws from toDropdownAction, before the base
// is constructed.
MovraMoreButton::MovraMoreButton(const MovraButtonActionMore<MovraButtonAction>& action, QWidget* parent)
    : MovraDropdownButton(toDropdownAction(action), nullptr, 0, {}, parent)
{
}

} // namespace movra
