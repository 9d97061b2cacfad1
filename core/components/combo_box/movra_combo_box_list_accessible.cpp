// What assistive technology (and an automated test) finds in a combo box's option list: the rows
// in sight as list items. Rows with widgets answer through their widgets; the rows the list
// paints itself get an item each that says the option's label, its marks and where it shows.

#include "core/components/combo_box/movra_combo_box_list.h"

#include "core/components/combo_box/movra_combo_box_list_model.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>

namespace movra {

namespace {

// The object name that Qt gives the viewport of a scroll area. It is compared before any cast of
// the parent, so other widgets are turned away early.
constexpr auto kViewportName = "qt_scrollarea_viewport";

// Finds the list behind a viewport, or null. The last comparison makes sure the widget is the
// viewport the list uses now, not merely a child with the same name.
MovraComboBoxList* listOfViewport(QObject* object)
{
    auto* viewport = qobject_cast<QWidget*>(object);
    if (!viewport || viewport->objectName() != QLatin1String(kViewportName)) {
        return nullptr;
    }
    auto* list = qobject_cast<MovraComboBoxList*>(viewport->parentWidget());
    return list && list->viewport() == viewport ? list : nullptr;
}

// One painted row: a list item without a widget of its own.
class PaintedRowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaintedRowAccessible(MovraComboBoxList* list, int row) : m_list(list), m_row(row) {}

    // Every call that reads the list checks this first: the list may be gone, or the row number
    // may no longer stand for a painted row.
    bool isValid() const override { return m_list && m_list->isPaintedRow(m_row); }
    // No QObject stands behind a painted row, so Qt cannot drop the item along with an object. The
    // list has to delete it by its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        // Goes through the viewport, not the list, because the viewport's interface is the one
        // that lists the rows as children.
        return m_list ? QAccessible::queryAccessibleInterface(m_list->viewport()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid()) {
            return {};
        }
        switch (t) {
        case QAccessible::Name: return m_list->paintedRowText(m_row);
        case QAccessible::UserText: return m_list->rowIdentifier(m_row);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        // The row's box is cut to the visible part before it is mapped to the screen. A box 30
        // high whose top is at -10 reports its lower 20 pixels, starting at the viewport's top
        // edge. A row wholly out of sight gives an empty rectangle, which state() turns into
        // invisible.
        const QRect box = m_list->rowRect(m_row).intersected(m_list->viewport()->rect());
        return box.isEmpty() ? QRect() : QRect(m_list->viewport()->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const auto marks = m_list->paintedRowMarks(m_row);
        s.selectable = true;
        s.selected = marks.selected;
        s.focused = marks.focused;
        s.active = marks.focused;
        s.invisible = rect().isEmpty();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed because the class has two bases: the caller gets a bare pointer and
        // takes it for the action interface, so it must point at that base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid()) {
            m_list->tapPaintedRow(m_row);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Guarded because Qt owns the item and assistive technology may still ask it after the list is
    // destroyed.
    QPointer<MovraComboBoxList> m_list;
    int m_row;
};

// The viewport: its children are the rows in sight, in order.
class RowsAccessible final : public QAccessibleWidget
{
public:
    RowsAccessible(QWidget* viewport, MovraComboBoxList* list)
        : QAccessibleWidget(viewport, QAccessible::List)
        , m_list(list)
    {
    }

    int childCount() const override { return m_list ? int(m_list->rowsInSight().size()) : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (!m_list) {
            return nullptr;
        }
        // The index counts rows in sight, not model rows: with rows 0, 7 and 8 in sight, child 1
        // is row 7. The same index can therefore mean another row after a scroll.
        const std::vector<int> rows = m_list->rowsInSight();
        if (index < 0 || index >= int(rows.size())) {
            return nullptr;
        }
        return m_list->accessibleRow(rows[std::size_t(index)]);
    }
    // Comparing pointers works because accessibleRow() hands out the same item for a painted row
    // until the items are dropped. A row that has left the sight gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0, n = childCount(); i < n; ++i) {
            if (this->child(i) == child) {
                return i;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Takes screen coordinates, as rect() gives them. Where boxes overlap, the row with the
        // lower number wins, since the rows are tried in order.
        for (int i = 0, n = childCount(); i < n; ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y)) {
                return c;
            }
        }
        return nullptr;
    }

private:
    QPointer<MovraComboBoxList> m_list;
};

QAccessibleInterface* rowsFactory(const QString& className, QObject* object)
{
    // Qt asks a factory about any class name; null leaves the object to the other factories and to
    // Qt's own handling.
    if (className != QLatin1String("QWidget")) {
        return nullptr;
    }
    MovraComboBoxList* list = listOfViewport(object);
    return list ? new RowsAccessible(list->viewport(), list) : nullptr;
}

} // namespace

void MovraComboBoxList::installAccessibility()
{
    // The static's initialiser runs once per process, so all lists share one factory however often
    // this is called.
    static const bool installed = [] {
        QAccessible::installFactory(rowsFactory);
        return true;
    }();
    (void)installed;
}

QAccessibleInterface* MovraComboBoxList::accessibleRow(int row)
{
    // A built widget answers for its row; only painted rows need an item made here. A row that is
    // neither gives null.
    if (QWidget* widget = rowWidget(row)) {
        return QAccessible::queryAccessibleInterface(widget);
    }
    if (!isPaintedRow(row)) {
        return nullptr;
    }
    const auto it = m_accessibleRows.find(row);
    if (it != m_accessibleRows.end()) {
        return QAccessible::accessibleInterface(it->second);
    }
    // Registered with Qt, which owns it from here; dropped when the rows are replaced.
    auto* item = new PaintedRowAccessible(this, row);
    // Only the id is kept, and later calls look the item up by it, so a row is not registered
    // twice.
    m_accessibleRows.emplace(row, QAccessible::registerAccessibleInterface(item));
    return item;
}

// Deletes through Qt, the owner, and then forgets the ids so that a later accessibleRow() makes
// new items. Pointers handed out for painted rows before this call must not be used after it.
void MovraComboBoxList::dropAccessibleRows()
{
    for (const auto& [row, id] : m_accessibleRows) {
        QAccessible::deleteAccessibleInterface(id);
    }
    m_accessibleRows.clear();
}

QString MovraComboBoxList::rowIdentifier(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount()) {
        return {};
    }
    // Option 2 of group 1 gives "comboBoxRow-1-2". A header has option index -1, so that of group
    // 1 gives "comboBoxRow-1--1".
    const MovraComboBoxListModel::Row& at = m_model->rowAt(row);
    return QStringLiteral("comboBoxRow-%1-%2").arg(at.parentIndex).arg(at.optionIndex);
}

} // namespace movra
