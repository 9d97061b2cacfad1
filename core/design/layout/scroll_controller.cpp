/*
 * Keeps a list of scroll areas and reads or sets their vertical scroll bars. The areas are not
 * owned: they are held in QPointers, and positions() filters out those already deleted. A
 * subordinate passes attach and detach on to its parent, so moving the parent moves the
 * subordinate's areas too, while moving the subordinate leaves the parent's other areas alone.
 */
#include "core/design/layout/scroll_controller.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace movra {

ScrollController::ScrollController(QString debugLabel, int initialScrollOffset, bool keepScrollOffset, QObject* parent)
    : QObject(parent)
    , m_debugLabel(std::move(debugLabel))
    , m_initialScrollOffset(initialScrollOffset)
    , m_keepScrollOffset(keepScrollOffset)
{
}

ScrollController::~ScrollController() = default;

// Null and areas already attached are ignored, so one detach is enough to remove an area.
void ScrollController::attach(QAbstractScrollArea* position)
{
    if (position == nullptr || positions().contains(position)) {
        return;
    }
    m_positions.append(position);
}

void ScrollController::detach(QAbstractScrollArea* position)
{
    // Entries whose area has been deleted are swept out on the same pass.
    m_positions.removeIf([position](const QPointer<QAbstractScrollArea>& p) { return p == position || !p; });
}

QList<QAbstractScrollArea*> ScrollController::positions() const
{
    QList<QAbstractScrollArea*> list;
    for (const auto& p : m_positions) {
        if (p) {
            list.append(p);
        }
    }
    return list;
}

int ScrollController::offset() const
{
    const auto list = positions();
    return list.isEmpty() ? m_initialScrollOffset : list.first()->verticalScrollBar()->value();
}

void ScrollController::jumpTo(int offset)
{
    for (QAbstractScrollArea* p : positions()) {
        p->verticalScrollBar()->setValue(offset);
    }
}

namespace {
QString subordinateLabel(const ScrollController* parent)
{
    return parent && !parent->debugLabel().isEmpty() ? parent->debugLabel() + QStringLiteral("/subordinate")
                                                     : QString();
}
} // namespace

// Without a parent it starts at offset 0, keeps its offset and has no label.
SubordinateScrollController::SubordinateScrollController(ScrollController* parent)
    : ScrollController(subordinateLabel(parent), parent ? parent->initialScrollOffset() : 0,
                       parent ? parent->keepScrollOffset() : true)
    , m_parent(parent)
{
}

SubordinateScrollController::~SubordinateScrollController()
{
    // Take this controller's positions out of the parent; the parent itself stays.
    if (m_parent) {
        for (QAbstractScrollArea* p : positions()) {
            m_parent->detach(p);
        }
    }
}

// The parent's attach is virtual, so with nested subordinates the area climbs to the topmost
// controller.
void SubordinateScrollController::attach(QAbstractScrollArea* position)
{
    ScrollController::attach(position);
    if (m_parent) {
        m_parent->attach(position);
    }
}

void SubordinateScrollController::detach(QAbstractScrollArea* position)
{
    if (m_parent) {
        m_parent->detach(position);
    }
    ScrollController::detach(position);
}

} // namespace movra
