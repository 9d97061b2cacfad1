#include "core/design/focus/screen_order.h"

#include <QBoxLayout>
#include <QGraphicsView>
#include <QGridLayout>
#include <QApplication>
#include <QScrollArea>
#include <QStackedLayout>
#include <QWidget>

#include <algorithm>

namespace movra {

namespace {

const QLatin1String kDialogLayer("movra-dialog-layer");
constexpr const char* kScreenOrderRank = "movraScreenOrderRank";

bool isStop(const QWidget* widget)
{
    // A scroll area or a picture's view is a frame around stops, not one itself: it would hold
    // the focus with nothing to show for it. Moving into its content scrolls it.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() && !widget->focusProxy() &&
           qobject_cast<const QScrollArea*>(widget) == nullptr && qobject_cast<const QGraphicsView*>(widget) == nullptr;
}

void addFromLayout(QLayout* layout, QList<QWidget*>& out)
{
    if (auto* stacked = qobject_cast<QStackedLayout*>(layout)) {
        if (QWidget* current = stacked->currentWidget()) {
            out.append(current);
        }
        return;
    }
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout->count(); ++i) {
        items.append(layout->itemAt(i));
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        QList<std::pair<std::pair<int, int>, QLayoutItem*>> placed;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            placed.append({{row, column}, grid->itemAt(i)});
        }
        std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        items.clear();
        for (const auto& entry : placed) {
            items.append(entry.second);
        }
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        if (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop) {
            std::reverse(items.begin(), items.end());
        }
    }
    for (QLayoutItem* item : std::as_const(items)) {
        if (item == nullptr) {
            continue;
        }
        if (QWidget* widget = item->widget()) {
            out.append(widget);
        } else if (QLayout* inner = item->layout()) {
            addFromLayout(inner, out);
        }
    }
}

} // namespace

QList<QWidget*> childrenInScreenOrder(QWidget* widget)
{
    if (widget == nullptr) {
        return {};
    }
    QList<QWidget*> ordered;
    if (QLayout* layout = widget->layout()) {
        addFromLayout(layout, ordered);
    }
    // A layout may hold a widget of another parent for a moment; only children count.
    ordered.removeIf([widget](const QWidget* child) { return child->parentWidget() != widget; });
    QList<QWidget*> placed;
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && !ordered.contains(child)) {
            placed.append(child);
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const QWidget* a, const QWidget* b) {
        return a->property(kScreenOrderRank).toInt() < b->property(kScreenOrderRank).toInt();
    });
    ordered.append(placed);
    return ordered;
}

void setScreenOrderRank(QWidget* child, int rank)
{
    child->setProperty(kScreenOrderRank, rank);
}

namespace {

const char* const kWalkedAfter = "movraWalkedAfter";
const char* const kThenWalk = "movraThenWalk";

QWidget* widgetProperty(const QWidget* widget, const char* name)
{
    return qobject_cast<QWidget*>(widget->property(name).value<QObject*>());
}

// The part that follows `widget` on screen although its layout has it elsewhere (see
// walkAfterWhenBelow), or null.
QWidget* movedAfter(const QWidget* widget)
{
    QWidget* follower = widgetProperty(widget, kThenWalk);
    if (follower == nullptr || widgetProperty(follower, kWalkedAfter) != widget || follower->isHidden()) {
        return nullptr;
    }
    const int middle = widget->mapTo(widget->window(), QPoint(0, widget->height() / 2)).y();
    return follower->mapTo(follower->window(), QPoint(0, 0)).y() > middle ? follower : nullptr;
}

// Whether the walk under `root` reaches `widget` after another part instead of in its place.
bool isMovedAway(const QWidget* widget, const QWidget* root)
{
    const QWidget* predecessor = widgetProperty(widget, kWalkedAfter);
    return predecessor != nullptr && (predecessor == root || root->isAncestorOf(predecessor)) &&
           movedAfter(predecessor) == widget;
}

// Walks `widget`'s shown subtree in screen order; `enter` and `leave` mark `marker`'s subtree.
void walkUnder(const QWidget* root, QWidget* widget, QList<QWidget*>& stops, const QWidget* marker, qsizetype* enter,
               qsizetype* leave)
{
    if (widget == marker && enter != nullptr) {
        *enter = stops.size();
    }
    if (isStop(widget)) {
        stops.append(widget);
    }
    for (QWidget* child : childrenInScreenOrder(widget)) {
        if (child->isWindow() || child->isHidden() || child->objectName() == kDialogLayer || isMovedAway(child, root)) {
            continue;
        }
        walkUnder(root, child, stops, marker, enter, leave);
    }
    if (widget == marker && leave != nullptr) {
        *leave = stops.size();
    }
    if (QWidget* follower = movedAfter(widget); follower != nullptr && root->isAncestorOf(follower)) {
        walkUnder(root, follower, stops, marker, enter, leave);
    }
}

void walk(QWidget* widget, QList<QWidget*>& stops, const QWidget* marker, qsizetype* enter, qsizetype* leave)
{
    walkUnder(widget, widget, stops, marker, enter, leave);
}

// Shows the widget inside the scroll areas around it.
void reveal(QWidget* widget)
{
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent);
            area && area->widget() && area->widget()->isAncestorOf(widget)) {
            area->ensureWidgetVisible(widget, 0, 0);
        }
    }
}

void focusOn(QWidget* widget, bool next)
{
    widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A stop may hand the focus on as it gets it (a list builds the row the keyboard comes to):
    // what is shown is where the focus went.
    QWidget* focused = QApplication::focusWidget();
    reveal(focused != nullptr ? focused : widget);
}

} // namespace

QList<QWidget*> tabStopsInScreenOrder(QWidget* root)
{
    QList<QWidget*> stops;
    if (root != nullptr && !root->isHidden()) {
        walk(root, stops, nullptr, nullptr, nullptr);
    }
    return stops;
}

QWidget* focusScopeOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isWindow() || w->objectName() == kDialogLayer) {
            return w;
        }
    }
    return nullptr;
}

bool focusNextInScreenOrder(QWidget* root, bool next)
{
    QWidget* focus = QApplication::focusWidget();
    if (root == nullptr || focus == nullptr || !(root == focus || root->isAncestorOf(focus))) {
        return false;
    }
    const QList<QWidget*> stops = tabStopsInScreenOrder(root);
    // A widget that holds the focus without being a stop counts where it stands.
    QList<QWidget*> marked;
    qsizetype enter = -1;
    qsizetype leave = -1;
    walk(root, marked, focus, &enter, &leave);
    qsizetype at = stops.indexOf(focus);
    qsizetype target = -1;
    if (at >= 0) {
        target = at + (next ? 1 : -1);
    } else if (enter >= 0) {
        // A container holding the focus (a page still loading when it got it): Tab goes to
        // its first stop, Shift+Tab to the stop before it.
        target = next ? enter : enter - 1;
    }
    if (target < 0 || target >= stops.size()) {
        return false;
    }
    focusOn(stops[target], next);
    return true;
}

void focusOutOf(QWidget* root, bool next)
{
    QWidget* scope = focusScopeOf(root);
    if (scope == nullptr) {
        return;
    }
    QList<QWidget*> stops;
    qsizetype enter = -1;
    qsizetype leave = -1;
    walk(scope, stops, root, &enter, &leave);
    if (enter < 0 || leave < 0) {
        return;
    }
    const qsizetype outside = stops.size() - (leave - enter);
    if (outside <= 0) {
        return;
    }
    // The stops after root, then round from the start; or before it, then round from the end.
    const qsizetype index = next ? (leave < stops.size() ? leave : 0) : (enter > 0 ? enter - 1 : stops.size() - 1);
    if (index >= enter && index < leave) {
        return;
    }
    focusOn(stops[index], next);
}

void focusNextRound(QWidget* root, bool next)
{
    if (focusNextInScreenOrder(root, next)) {
        return;
    }
    QList<QWidget*> stops = tabStopsInScreenOrder(root);
    stops.removeIf([root](const QWidget* w) { return !w->isVisibleTo(root->window()); });
    if (!stops.isEmpty()) {
        focusOn(next ? stops.first() : stops.last(), next);
    }
}

void focusNextInScope(QWidget* from, bool next)
{
    if (QWidget* scope = focusScopeOf(from)) {
        focusNextRound(scope, next);
    }
}

namespace {
const char* const kBackControl = "movraBackControl";
} // namespace

void markAsBackControl(QWidget* widget)
{
    widget->setProperty(kBackControl, true);
}

bool isBackControl(const QWidget* widget)
{
    return widget != nullptr && widget->property(kBackControl).toBool();
}

QWidget* firstStopOnArrival(QWidget* root)
{
    QWidget* back = nullptr;
    for (QWidget* stop : tabStopsInScreenOrder(root)) {
        if (!stop->isVisible()) {
            continue;
        }
        if (stop->property(kBackControl).toBool()) {
            back = back != nullptr ? back : stop;
            continue;
        }
        return stop;
    }
    return back;
}

void walkAfterWhenBelow(QWidget* widget, QWidget* predecessor)
{
    widget->setProperty(kWalkedAfter, QVariant::fromValue<QObject*>(predecessor));
    predecessor->setProperty(kThenWalk, QVariant::fromValue<QObject*>(widget));
}

void chainInScreenOrder(QWidget* root)
{
    const QList<QWidget*> stops = tabStopsInScreenOrder(root);
    for (qsizetype i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    }
}

} // namespace movra
