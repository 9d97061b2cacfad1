#include "core/design/layout/layouts_before_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace movra {

namespace {

class LayoutsBeforePaint final : public QObject
{
public:
    explicit LayoutsBeforePaint(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::PolishRequest) {
            ++m_handled;
        } else if (event->type() == QEvent::UpdateRequest && !m_settling && watched->isWidgetType() &&
                   static_cast<QWidget*>(watched)->isWindow()) {
            settle();
        }
        return false;
    }

private:
    void settle()
    {
        m_settling = true;
        // Each round handles what waits now; what that posts for the level above waits for the
        // next round. A layout that keeps asking again is left to the event loop.
        constexpr int kMostRounds = 32;
        for (int round = 0; round < kMostRounds; ++round) {
            const quint64 before = m_handled;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (m_handled == before) {
                break;
            }
        }
        m_settling = false;
    }

    quint64 m_handled = 0;
    bool m_settling = false;
};

} // namespace

void layOutBeforeEveryPaint()
{
    static QPointer<QObject> installed;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || (installed && installed->parent() == application)) {
        return;
    }
    installed = new LayoutsBeforePaint(application);
    application->installEventFilter(installed);
}

} // namespace movra
