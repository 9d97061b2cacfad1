#pragma once

// The rows of an open combo box's option list, for tests. Rows of plain labels are painted by
// the list and have no widget: every row is found through the list's accessible items, named
// like the widgets of the other rows ("comboBoxRow-<group>-<row>"). Uses Qt only, so that tests
// without access to the application's classes can use it too.

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

namespace movra::testing {

struct ComboBoxRow
{
    QWidget* surface = nullptr; // the list's viewport, where the row shows
    QRect box;                  // the part of the row in sight, in the surface's coordinates
    QString name;               // what the row says (a painted row's label)
    QWidget* widget = nullptr;  // the row's widget, for rows with the owner's content
    bool selected = false;      // a painted row marked as the chosen option

    explicit operator bool() const { return surface != nullptr; }

    // Clicks the row as a user would, inside its tile (above the gap under it). QtTest hands a
    // widget's events to that widget: the click goes to whatever shows at the point.
    void click(Qt::KeyboardModifiers modifiers = {}) const
    {
        const QPoint at = point();
        QWidget* target = surface->childAt(at);
        if (target == nullptr) {
            target = surface;
        }
        QTest::mouseClick(target, Qt::LeftButton, modifiers, target->mapFrom(surface, at));
    }
    void hover() const { QTest::mouseMove(surface, point()); }
    QPoint point() const { return QPoint(box.center().x(), box.top() + box.height() / 3); }
    // The row as it is painted on screen.
    QImage image() const { return surface->grab(box).toImage(); }
};

namespace detail {

inline bool shownOnScreen(const QWidget* widget)
{
    return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

inline QList<QWidget*> comboBoxLists(QWidget* scope)
{
    QList<QWidget*> lists;
    const QList<QWidget*> all = scope ? scope->findChildren<QWidget*>() : QApplication::allWidgets();
    for (QWidget* w : all) {
        if (w->objectName() == QLatin1String("comboBoxList") && w->isVisible()) {
            lists.append(w);
        }
    }
    return lists;
}

} // namespace detail

// Row `row` of group `group` of an open combo box list under `scope` (under any window when
// null), while it is in sight; empty otherwise.
inline ComboBoxRow shownComboBoxRow(int row, QWidget* scope = nullptr, int group = 0)
{
    const QString id = QStringLiteral("comboBoxRow-%1-%2").arg(group).arg(row);
    for (QWidget* list : detail::comboBoxLists(scope)) {
        auto* viewport =
            list->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"), Qt::FindDirectChildrenOnly);
        QAccessibleInterface* rows = viewport ? QAccessible::queryAccessibleInterface(viewport) : nullptr;
        if (rows == nullptr || !detail::shownOnScreen(viewport)) {
            continue;
        }
        for (int i = 0, n = rows->childCount(); i < n; ++i) {
            QAccessibleInterface* item = rows->child(i);
            if (item == nullptr) {
                continue;
            }
            auto* widget = qobject_cast<QWidget*>(item->object());
            const QString itemId = widget ? widget->objectName() : item->text(QAccessible::UserText);
            if (itemId != id) {
                continue;
            }
            const QRect global = widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : item->rect();
            const QRect box =
                QRect(viewport->mapFromGlobal(global.topLeft()), global.size()).intersected(viewport->rect());
            if (box.isEmpty() || (widget && !widget->isVisible())) {
                continue;
            }
            return ComboBoxRow{viewport, box, widget ? QString() : item->text(QAccessible::Name), widget,
                               !widget && item->state().selected};
        }
    }
    return {};
}

} // namespace movra::testing
