#include "core/design/layout/scroll_controller.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace movra {

ScrollController::ScrollController(QString debugLabel, int initialScrollOffset, bool keepScrollOffset,
                                   QObject* parent)
    : QObject(parent), debugLabel_(std::move(debugLabel)), initialScrollOffset_(initialScrollOffset),
      keepScrollOffset_(keepScrollOffset)
{
}

ScrollController::~ScrollController() = default;

void ScrollController::attach(QAbstractScrollArea* position)
{
    if (position == nullptr || positions().contains(position)) {
        return;
    }
    positions_.append(position);
}

void ScrollController::detach(QAbstractScrollArea* position)
{
    positions_.removeIf([position](const QPointer<QAbstractScrollArea>& p) { return p == position || !p; });
}

QList<QAbstractScrollArea*> ScrollController::positions() const
{
    QList<QAbstractScrollArea*> list;
    for (const auto& p : positions_) {
        if (p) {
            list.append(p);
        }
    }
    return list;
}

int ScrollController::offset() const
{
    const auto list = positions();
    return list.isEmpty() ? initialScrollOffset_ : list.first()->verticalScrollBar()->value();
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

SubordinateScrollController::SubordinateScrollController(ScrollController* parent)
    : ScrollController(subordinateLabel(parent), parent ? parent->initialScrollOffset() : 0,
                       parent ? parent->keepScrollOffset() : true),
      parent_(parent)
{
}

SubordinateScrollController::~SubordinateScrollController()
{
    // Take this controller's positions out of the parent; the parent itself stays.
    if (parent_) {
        for (QAbstractScrollArea* p : positions()) {
            parent_->detach(p);
        }
    }
}

void SubordinateScrollController::attach(QAbstractScrollArea* position)
{
    ScrollController::attach(position);
    if (parent_) {
        parent_->attach(position);
    }
}

void SubordinateScrollController::detach(QAbstractScrollArea* position)
{
    if (parent_) {
        parent_->detach(position);
    }
    ScrollController::detach(position);
}

} // namespace movra
