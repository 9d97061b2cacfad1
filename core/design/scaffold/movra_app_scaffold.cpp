/*
 * Builds the application's frame: a navigation bar beside or below a body, and a top bar with
 * title, search field and action. The scaffold picks rail or bottom bar from its width and turns
 * the navigation bar to match. That bar filters the key presses of its focus stops, so arrows move
 * inside it and Tab leaves it. The top bar rearranges its grid and rebuilds its action button when
 * the display size class changes.
 */
#include "core/design/scaffold/movra_app_scaffold.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/focus/screen_order.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>

namespace movra {

namespace {

// isVisibleTo asks whether the widget would show if the window did, so the answer does not depend
// on the window being shown yet.
bool tabFocusable(const QWidget* w, const QWidget* window)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window);
}

} // namespace

MovraNavigationBar::MovraNavigationBar(const QList<MovraButton*>& entries, QWidget* userAvatar,
                                       MovraButton* settingsButton, bool isHorizontal, QWidget* parent)
    : QWidget(parent)
    , m_entries(entries)
    , m_userAvatar(userAvatar)
    , m_settings(settingsButton)
    , m_horizontal(isHorizontal)
{
    setObjectName(QStringLiteral("movra-navigation-bar"));
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setSpacing(0);
    if (userAvatar) {
        m_layout->addWidget(userAvatar, 0, Qt::AlignCenter);
    }
    m_layout->addStretch(1);
    for (MovraButton* entry : entries) {
        m_layout->addWidget(entry, 0, Qt::AlignCenter);
    }
    m_layout->addStretch(1);
    if (settingsButton) {
        m_layout->addWidget(settingsButton, 0, Qt::AlignCenter);
    }
    // The bar sees keys only through these filters, because a key press goes to the focused child
    // first.
    for (QWidget* stop : focusStops()) {
        stop->installEventFilter(this);
    }
    // Needs the layout made above, as it sets the direction, margins and fixed thickness.
    setHorizontal(isHorizontal);
}

// Lists the stops in bar order: avatar, entries, settings button, each followed by its focusable
// descendants. Disabled and hidden widgets are included, so that they get the key filter too;
// move() leaves them out when it picks a target.
QList<QWidget*> MovraNavigationBar::focusStops() const
{
    QList<QWidget*> stops;
    auto add = [&stops](QWidget* root) {
        if (root == nullptr) {
            return;
        }
        if (root->focusPolicy() & Qt::TabFocus) {
            stops.append(root);
        }
        for (QWidget* child : root->findChildren<QWidget*>()) {
            if (child->focusPolicy() & Qt::TabFocus) {
                stops.append(child);
            }
        }
    };
    add(m_userAvatar);
    for (MovraButton* e : m_entries) {
        add(e);
    }
    add(m_settings);
    return stops;
}

// Replaces the entries while keeping those found in both lists, which are only taken out of the
// layout and put back in the new order. Dropped entries lose the filter, pass on the focus if they
// hold it, and are discarded last, once nothing in the bar refers to them.
void MovraNavigationBar::setEntries(const QList<MovraButton*>& entries)
{
    QWidget* focused = QApplication::focusWidget();
    MovraButton* focusedDropped = nullptr;
    int focusedAt = -1;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        MovraButton* old = m_entries[i];
        m_layout->removeWidget(old);
        if (!entries.contains(old)) {
            // The focus may be on a child inside the entry, so descendants count as well.
            if (old == focused || old->isAncestorOf(focused)) {
                focusedDropped = old;
                focusedAt = i;
            }
            old->removeEventFilter(this);
        }
    }
    // The entries sit between the two stretches, after the avatar.
    int at = 1 + (m_userAvatar ? 1 : 0);
    // All old entries are out of the layout by now, so the index counts only the avatar and the
    // first stretch: insertion starts at 2 with an avatar and at 1 without.
    for (MovraButton* entry : entries) {
        m_layout->insertWidget(at++, entry, 0, Qt::AlignCenter);
        if (!m_entries.contains(entry)) {
            entry->installEventFilter(this);
            // Under a visible bar a new entry is shown at once, so it is on screen before the
            // focus may move to it below.
            if (isVisible()) {
                entry->show();
            }
        }
    }
    // Copied first, because the loop at the end still needs the old list after m_entries is
    // replaced.
    const QList<MovraButton*> previous = m_entries;
    m_entries = entries;
    // The keyboard stays in the bar: on the entry now in the dropped one's place.
    if (focusedDropped != nullptr) {
        // With A, B, C and B dropped while focused, index 1 now holds C. If C was the one dropped,
        // index 2 is past the end and the last entry, B, is taken. With no entries left the
        // settings button gets the focus, if there is one.
        QWidget* next = !m_entries.isEmpty() ? static_cast<QWidget*>(m_entries.value(focusedAt, m_entries.last()))
                                             : static_cast<QWidget*>(m_settings.data());
        if (next != nullptr) {
            next->setFocus(Qt::OtherFocusReason);
        }
    }
    for (MovraButton* old : previous) {
        if (!entries.contains(old)) {
            discardLater(old);
        }
    }
}

void MovraNavigationBar::setHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
    m_layout->setDirection(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // 8 around the avatar and the settings button; the bottom bar keeps 8 free at its ends.
    m_layout->setContentsMargins(8, 8, 8, 8);
    // A fixed size sets both the minimum and the maximum, so the axis that was fixed before must
    // be freed again. Otherwise a bar turned from rail to bottom would stay 64 wide.
    if (horizontal) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(64);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(64);
    }
}

void MovraNavigationBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.primary));
}

// Returning true consumes the key, which keeps Qt from moving the focus a second time; false lets
// it go on to the widget. Only the arrows along the bar's current direction are handled.
bool MovraNavigationBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    auto* from = qobject_cast<QWidget*>(watched);
    // Arrow keys can carry the keypad modifier, on macOS for instance, and must still count as
    // unmodified.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Tab:
        if (mods == Qt::NoModifier) {
            leave(true);
            return true;
        }
        return false;
    // Takes any modifiers, since Shift+Tab arrives as Backtab with Shift set.
    case Qt::Key_Backtab: leave(false); return true;
    case Qt::Key_Right:
    case Qt::Key_Left:
        if (!m_horizontal || mods != Qt::NoModifier) {
            return false; // the other axis is left to the application's key handling
        }
        move(from, key->key() == Qt::Key_Right ? 1 : -1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (m_horizontal || mods != Qt::NoModifier) {
            return false;
        }
        move(from, key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    default: return false;
    }
}

void MovraNavigationBar::move(QWidget* from, int step)
{
    QList<QWidget*> stops;
    for (QWidget* w : focusStops()) {
        if (tabFocusable(w, window())) {
            stops.append(w);
        }
    }
    if (stops.isEmpty()) {
        return;
    }
    const int at = int(stops.indexOf(from));
    // Adding the size before the remainder makes both ends wrap: with four stops, 3 + 1 gives 0
    // and 0 - 1 gives 3. A widget that is not in the list leads to the first stop.
    const int next = at < 0 ? 0 : (at + step + int(stops.size())) % int(stops.size());
    stops[next]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void MovraNavigationBar::leave(bool forward)
{
    // The stop after (before) the bar on screen: Qt's focus chain holds the pages where they
    // were built, after the bar.
    focusOutOf(this, forward);
}

MovraAppScaffold::MovraAppScaffold(const QList<MovraButton*>& entries, QWidget* userAvatar, MovraButton* settingsButton,
                                   QWidget* body, QWidget* parent)
    : QWidget(parent)
    , m_body(body)
{
    setObjectName(QStringLiteral("movra-app-scaffold"));
    m_bar = new MovraNavigationBar(entries, userAvatar, settingsButton, false, this);
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_bar);
    if (body) {
        m_layout->addWidget(body, 1);
    }
    // Before the first real resize the width is only Qt's default; resizeEvent decides again with
    // the actual one.
    arrange(width());
}

void MovraAppScaffold::resizeEvent(QResizeEvent*)
{
    arrange(width());
}

void MovraAppScaffold::arrange(int width)
{
    // The responsive layout's rule on the available width: 1279 and more is the large layout.
    const bool rail = width >= kRailWidth;
    // Runs on every resize, so it returns early unless the width crossed the limit. The direction
    // is checked too, so that bar and layout cannot stay out of step.
    if (rail == showsRail() && m_layout->direction() == (rail ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop)) {
        return;
    }
    m_bar->setHorizontal(!rail);
    // Rail: bar, then the body; bottom bar: the body above the bar.
    m_layout->setDirection(rail ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop);
}

void MovraAppScaffold::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.background));
}

MovraTopBar::MovraTopBar(const QString& title, std::optional<MovraButtonAction> action, const QString& searchText,
                         std::function<void(const QString&)> onSearch, const QString& searchHint, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_action(std::move(action))
    , m_onSearch(std::move(onSearch))
{
    setObjectName(QStringLiteral("movra-top-bar"));
    m_titleWidget = new MovraText(MovraTextDef::headlineLarge(title), this);
    // Both search callbacks end here; the one without text reports an empty string. An empty
    // onSearch is allowed and does nothing.
    auto report = [this](const QString& text) {
        if (m_onSearch) {
            m_onSearch(text);
        }
    };
    m_search = new MovraSearchBar(
        dialog_texts::searchLabel(), searchText, searchHint, [report] { report(QString()); }, report, this);
    m_actionSlot = new QWidget(this);
    auto* slotLayout = new QHBoxLayout(m_actionSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addStretch(1);
    // The row is shared out by parts, not by what each part would like.
    for (QWidget* w : {m_titleWidget, static_cast<QWidget*>(m_search), m_actionSlot}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        w->setSizePolicy(policy);
    }
    // Becomes layout(), which arrange() casts back to a grid, so it has to exist before that call.
    new QGridLayout(this);
    arrange();
}

bool MovraTopBar::searchOnOwnRow() const
{
    return displaySizeOf(this) == DisplaySize::small;
}

bool MovraTopBar::event(QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        arrange();
    }
    return QWidget::event(event);
}

void MovraTopBar::arrange()
{
    const DisplaySize size = displaySizeOf(this);
    const bool small = size == DisplaySize::small;
    const int key = int(size);
    // Most resizes stay within one size class and stop here. The first call gets past only if
    // m_arrangedFor starts with a value that no size class has.
    if (key == m_arrangedFor) {
        return;
    }
    m_arrangedFor = key;
    auto* grid = static_cast<QGridLayout*>(layout());
    // Deletes only the layout items; the widgets remain children of the bar and are placed again
    // below.
    while (grid->count() > 0) {
        delete grid->takeAt(0);
    }
    // A grid keeps its column stretches after its items are gone. Without the reset, the third
    // column would still claim a share in the two-column small layout.
    for (int c = 0; c < 3; ++c) {
        grid->setColumnStretch(c, 0);
    }
    const int space = small ? 16 : 12;
    grid->setContentsMargins(0, space, 0, space);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);

    // The action's button: icon and tooltip only on small displays, the label otherwise;
    // without an action a 40-wide space keeps the title and the field in place.
    auto* slotLayout = static_cast<QHBoxLayout*>(m_actionSlot->layout());
    // The button is made anew because its content depends on the size class; m_action is kept as
    // the source for each rebuild.
    if (m_actionButton) {
        slotLayout->removeWidget(m_actionButton);
        delete m_actionButton;
        m_actionButton = nullptr;
    }
    m_actionSlot->setMinimumWidth(40);
    if (m_action) {
        MovraButtonOptions o;
        o.onPressed = m_action->onPressed().function();
        if (small) {
            if (m_action->iconData()) {
                o.withIcon(*m_action->iconData());
            }
            if (m_action->tooltip()) {
                o.withTooltip(*m_action->tooltip());
            }
        } else if (m_action->label()) {
            o.withLabel(*m_action->label());
        }
        m_actionButton = MovraButton::secondary(o, m_actionSlot);
        m_actionButton->setObjectName(QStringLiteral("top-bar-action"));
        slotLayout->addWidget(m_actionButton);
    }

    // Title and action share the first row equally, and the search field spans both columns below
    // them.
    if (small) {
        grid->addWidget(m_titleWidget, 0, 0);
        grid->addWidget(m_actionSlot, 0, 1, Qt::AlignVCenter);
        grid->addWidget(m_search, 1, 0, 1, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    } else {
        grid->addWidget(m_titleWidget, 0, 0, Qt::AlignVCenter);
        grid->addWidget(m_search, 0, 1, Qt::AlignVCenter);
        grid->addWidget(m_actionSlot, 0, 2, Qt::AlignVCenter);
        // Shares of 1 : 2 : 1. At a width of 1032 the two gaps of 16 leave 1000, split into 250,
        // 500 and 250.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(2, 1);
    }
}

} // namespace movra
