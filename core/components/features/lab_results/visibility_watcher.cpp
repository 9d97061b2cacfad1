/*
 * Measures how much of a widget its ancestors leave visible and reports changes through a
 * callback. An event filter on the widget and its ancestors up to the window queues a check; the
 * check refreshes that chain, computes the fraction and compares it with the last one.
 */
#include "core/components/features/lab_results/visibility_watcher.h"

#include <QEvent>
#include <QTimer>

namespace movra {

// Being a child of the watched widget ties the watcher's life to it. Nothing is reported during
// construction: the last fraction starts at 0, so the first call comes when a check finds another
// value.
VisibilityWatcher::VisibilityWatcher(QWidget* watched, Callback onChanged)
    : QObject(watched)
    , m_watched(watched)
    , m_onChanged(std::move(onChanged))
{
    watchAncestors();
}

double VisibilityWatcher::visibleFraction(const QWidget* widget)
{
    // The size test also keeps the area below from being a zero divisor.
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) {
        return 0.0;
    }
    const QRect full = widget->rect();
    QRect visible = full;
    QPoint offset; // position of `widget` in the coordinates of the current ancestor
    const QWidget* child = widget;
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        offset += child->pos();
        // Moves the ancestor's rectangle into the widget's coordinates. A 100 x 20 widget at y =
        // -5 has the offset (0, -5), so its parent's rectangle starts at y = 5 there; 15 of 20
        // rows remain, giving 0.75.
        visible = visible.intersected(ancestor->rect().translated(-offset));
        if (visible.isEmpty()) {
            return 0.0;
        }
        // A window's position is relative to the screen or its owner, so adding it to the offset
        // would be wrong.
        if (ancestor->isWindow()) {
            break;
        }
        child = ancestor;
    }
    const double area = double(full.width()) * full.height();
    return double(visible.width()) * visible.height() / area;
}

void VisibilityWatcher::check()
{
    // Cleared before the callback runs, so geometry changes made by the callback can queue another
    // check.
    m_pending = false;
    if (!m_watched) {
        return;
    }
    // Reparenting changes the chain of ancestors.
    watchAncestors();
    const double fraction = visibleFraction(m_watched);
    if (fraction == m_last) {
        return;
    }
    // Stored before the callback, so a nested check() with unchanged geometry does not report
    // again.
    m_last = fraction;
    if (m_onChanged) {
        m_onChanged(fraction);
    }
}

bool VisibilityWatcher::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange: scheduleCheck(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void VisibilityWatcher::watchAncestors()
{
    QList<QPointer<QWidget>> chain;
    for (QWidget* w = m_watched; w; w = w->parentWidget()) {
        chain << QPointer<QWidget>(w);
        if (w->isWindow()) {
            break;
        }
    }
    if (chain == m_ancestors) {
        return;
    }
    for (const QPointer<QWidget>& w : std::as_const(m_ancestors)) {
        // An ancestor may have been destroyed since the last walk; its pointer is then null.
        if (w) {
            w->removeEventFilter(this);
        }
    }
    m_ancestors = chain;
    for (const QPointer<QWidget>& w : std::as_const(m_ancestors)) {
        w->installEventFilter(this);
    }
}

void VisibilityWatcher::scheduleCheck()
{
    if (m_pending) {
        return;
    }
    m_pending = true;
    // Once per burst of geometry changes, after the layouts have settled.
    QTimer::singleShot(0, this, [this] { check(); });
}

} // namespace movra
