#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QWidget>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace movra {

// Tells how much of a widget can be seen: the share of its area left after clipping by every
// ancestor (scroll viewports included), 0 while it is hidden. It checks again whenever the
// widget or an ancestor moves, resizes, shows or hides (a scrolled viewport moves its content),
// and reports only changes of the fraction.
class VisibilityWatcher : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(double visibleFraction)>;
    VisibilityWatcher(QWidget* watched, Callback onChanged);

    // The share of `widget` that lies inside all of its ancestors, from 0 to 1.
    static double visibleFraction(const QWidget* widget);
    double lastFraction() const { return m_last; }
    // Checks now (also used by tests after moving things around).
    void check();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAncestors();
    void scheduleCheck();

    QPointer<QWidget> m_watched;
    Callback m_onChanged;
    QList<QPointer<QWidget>> m_ancestors;
    double m_last = 0.0;
    bool m_pending = false;
};

} // namespace movra
