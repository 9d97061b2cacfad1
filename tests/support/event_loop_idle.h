#pragma once

// Whether the event loop comes to rest: a screen nobody touches must stop posting layouts,
// paints, queued calls and timers. A relayout that posts the next one, or a timer that restarts
// itself every turn, keeps a core busy for as long as the screen is open.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <algorithm>

namespace movra::testing {

class EventLoopActivity : public QObject
{
public:
    EventLoopActivity() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventLoopActivity() override
    {
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->removeEventFilter(this);
        }
    }
    EventLoopActivity(const EventLoopActivity&) = delete;
    EventLoopActivity& operator=(const EventLoopActivity&) = delete;

    // The kinds of event a screen at rest does not see.
    static bool isActivity(QEvent::Type type)
    {
        switch (type) {
        case QEvent::LayoutRequest:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::Paint:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::MetaCall:
        case QEvent::Timer:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::DeferredDelete: return true;
        default: return false;
        }
    }

    int count() const { return m_count; }
    void reset()
    {
        m_count = 0;
        m_byReceiver.clear();
    }
    // The receivers seen since the last reset, the busiest first ("class 'name' event×count").
    QStringList busiest(int most = 6) const
    {
        QList<std::pair<int, QString>> entries;
        for (auto it = m_byReceiver.cbegin(); it != m_byReceiver.cend(); ++it) {
            entries.append({it.value(), it.key()});
        }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList out;
        for (int i = 0; i < entries.size() && i < most; ++i) {
            out.append(QStringLiteral("%1 ×%2").arg(entries[i].second).arg(entries[i].first));
        }
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt's pixmap cache ages its entries on a timer of its own: housekeeping, not the screen.
        if (event->type() == QEvent::Timer && qstrcmp(watched->metaObject()->className(), "QPMCache") == 0) {
            return false;
        }
        if (isActivity(event->type())) {
            ++m_count;
            // The receiver by its class and the nearest name at or above it.
            QString where;
            for (const QObject* o = watched; o != nullptr && where.isEmpty(); o = o->parent()) {
                where = o->objectName();
            }
            const QString key = QStringLiteral("%1 in '%2' %3")
                                    .arg(QLatin1String(watched->metaObject()->className()), where)
                                    .arg(int(event->type()));
            ++m_byReceiver[key];
        }
        return false;
    }

private:
    int m_count = 0;
    QHash<QString, int> m_byReceiver;
};

// One turn of the event loop: what is posted and due runs, then a short pause.
inline void eventLoopTurn()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QTest::qSleep(1);
}

struct Settling
{
    bool settled = false;
    qint64 milliseconds = 0;  // until the quiet stretch began
    int activeTurnsAfter = 0; // turns with activity in the watch that followed
};

// Runs turns until a stretch of at least `quietTurns` turns and `quietMs` saw nothing (settled;
// the time keeps an animation's ticks, 16 ms apart, from passing for rest), at most `timeoutMs`;
// then watches `watchMs` more and counts the turns that saw anything: a screen at rest stays so.
// The receivers busiest in the turns that were not quiet stay readable through `activity`.
inline Settling settleEventLoop(EventLoopActivity& activity, int timeoutMs, int quietTurns = 8, int quietMs = 60,
                                int watchMs = 120)
{
    Settling result;
    QElapsedTimer clock;
    clock.start();
    activity.reset();
    int quiet = 0;
    qint64 quietSince = 0;
    while (quiet < quietTurns || clock.elapsed() - quietSince < quietMs) {
        if (clock.elapsed() > timeoutMs) {
            result.milliseconds = clock.elapsed();
            return result;
        }
        const int before = activity.count();
        const qint64 started = clock.elapsed();
        eventLoopTurn();
        if (activity.count() == before) {
            quietSince = quiet == 0 ? started : quietSince;
            ++quiet;
        } else {
            quiet = 0;
            quietSince = clock.elapsed();
        }
    }
    result.settled = true;
    result.milliseconds = quietSince;
    activity.reset();
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < watchMs) {
        const int before = activity.count();
        eventLoopTurn();
        result.activeTurnsAfter += activity.count() > before ? 1 : 0;
    }
    return result;
}

} // namespace movra::testing
