#include "core/design/scaffold/movra_app_scaffold.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/focus/screen_order.h"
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

bool tabFocusable(const QWidget* w, const QWidget* window)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window);
}

} // namespace

MovraNavigationBar::MovraNavigationBar(const QList<MovraButton*>& entries, QWidget* userAvatar,
                                       MovraButton* settingsButton, bool isHorizontal, QWidget* parent)
    : QWidget(parent), entries_(entries), userAvatar_(userAvatar), settings_(settingsButton), horizontal_(isHorizontal)
{
    setObjectName(QStringLiteral("movra-navigation-bar"));
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setSpacing(0);
    if (userAvatar) {
        layout_->addWidget(userAvatar, 0, Qt::AlignCenter);
    }
    layout_->addStretch(1);
    for (MovraButton* entry : entries) {
        layout_->addWidget(entry, 0, Qt::AlignCenter);
    }
    layout_->addStretch(1);
    if (settingsButton) {
        layout_->addWidget(settingsButton, 0, Qt::AlignCenter);
    }
    for (QWidget* stop : focusStops()) {
        stop->installEventFilter(this);
    }
    setHorizontal(isHorizontal);
}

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
    add(userAvatar_);
    for (MovraButton* e : entries_) {
        add(e);
    }
    add(settings_);
    return stops;
}

void MovraNavigationBar::setHorizontal(bool horizontal)
{
    horizontal_ = horizontal;
    layout_->setDirection(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // 8 around the avatar and the settings button; the bottom bar keeps 8 free at its ends.
    layout_->setContentsMargins(8, 8, 8, 8);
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

bool MovraNavigationBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    auto* from = qobject_cast<QWidget*>(watched);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Tab:
        if (mods == Qt::NoModifier) {
            leave(true);
            return true;
        }
        return false;
    case Qt::Key_Backtab:
        leave(false);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Left:
        if (!horizontal_ || mods != Qt::NoModifier) {
            return false; // the other axis is left to the application's key handling
        }
        move(from, key->key() == Qt::Key_Right ? 1 : -1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (horizontal_ || mods != Qt::NoModifier) {
            return false;
        }
        move(from, key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    default:
        return false;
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
    const int next = at < 0 ? 0 : (at + step + int(stops.size())) % int(stops.size());
    stops[next]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void MovraNavigationBar::leave(bool forward)
{
    // The stop after (before) the bar on screen: Qt's focus chain holds the pages where they
    // were built, after the bar.
    focusOutOf(this, forward);
}

MovraAppScaffold::MovraAppScaffold(const QList<MovraButton*>& entries, QWidget* userAvatar,
                                   MovraButton* settingsButton, QWidget* body, QWidget* parent)
    : QWidget(parent), body_(body)
{
    setObjectName(QStringLiteral("movra-app-scaffold"));
    bar_ = new MovraNavigationBar(entries, userAvatar, settingsButton, false, this);
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(bar_);
    if (body) {
        layout_->addWidget(body, 1);
    }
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
    if (rail == showsRail() && layout_->direction() == (rail ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop)) {
        return;
    }
    bar_->setHorizontal(!rail);
    // Rail: bar, then the body; bottom bar: the body above the bar.
    layout_->setDirection(rail ? QBoxLayout::LeftToRight : QBoxLayout::BottomToTop);
}

void MovraAppScaffold::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.background));
}

MovraTopBar::MovraTopBar(const QString& title, std::optional<MovraButtonAction> action, const QString& searchText,
                         std::function<void(const QString&)> onSearch, const QString& searchHint, QWidget* parent)
    : QWidget(parent), title_(title), action_(std::move(action)), onSearch_(std::move(onSearch))
{
    setObjectName(QStringLiteral("movra-top-bar"));
    titleWidget_ = new MovraText(MovraTextDef::headlineLarge(title), this);
    auto report = [this](const QString& text) {
        if (onSearch_) {
            onSearch_(text);
        }
    };
    search_ = new MovraSearchBar(dialog_texts::searchLabel(), searchText, searchHint, [report] { report(QString()); },
                                 report, this);
    actionSlot_ = new QWidget(this);
    auto* slotLayout = new QHBoxLayout(actionSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addStretch(1);
    // The row is shared out by parts, not by what each part would like.
    for (QWidget* w : {titleWidget_, static_cast<QWidget*>(search_), actionSlot_}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        w->setSizePolicy(policy);
    }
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
    if (key == arrangedFor_) {
        return;
    }
    arrangedFor_ = key;
    auto* grid = static_cast<QGridLayout*>(layout());
    while (grid->count() > 0) {
        delete grid->takeAt(0);
    }
    for (int c = 0; c < 3; ++c) {
        grid->setColumnStretch(c, 0);
    }
    const int space = small ? 16 : 12;
    grid->setContentsMargins(0, space, 0, space);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);

    // The action's button: icon and tooltip only on small displays, the label otherwise;
    // without an action a 40-wide space keeps the title and the field in place.
    auto* slotLayout = static_cast<QHBoxLayout*>(actionSlot_->layout());
    if (actionButton_) {
        slotLayout->removeWidget(actionButton_);
        delete actionButton_;
        actionButton_ = nullptr;
    }
    actionSlot_->setMinimumWidth(40);
    if (action_) {
        MovraButtonOptions o;
        o.onPressed = action_->onPressed().function();
        if (small) {
            if (action_->iconData()) {
                o.withIcon(*action_->iconData());
            }
            if (action_->tooltip()) {
                o.withTooltip(*action_->tooltip());
            }
        } else if (action_->label()) {
            o.withLabel(*action_->label());
        }
        actionButton_ = MovraButton::secondary(o, actionSlot_);
        actionButton_->setObjectName(QStringLiteral("top-bar-action"));
        slotLayout->addWidget(actionButton_);
    }

    if (small) {
        grid->addWidget(titleWidget_, 0, 0);
        grid->addWidget(actionSlot_, 0, 1, Qt::AlignVCenter);
        grid->addWidget(search_, 1, 0, 1, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    } else {
        grid->addWidget(titleWidget_, 0, 0, Qt::AlignVCenter);
        grid->addWidget(search_, 0, 1, Qt::AlignVCenter);
        grid->addWidget(actionSlot_, 0, 2, Qt::AlignVCenter);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(2, 1);
    }
}

} // namespace movra
