/*
 * Implements the one-shot timer on a QTimer, holding one callback that is dropped when it fires or
 * is cancelled. Like any QTimer, it needs a running event loop on its thread.
 */
#include "core/authentication/platform/timers.h"

#include <QTimer>

namespace movra::auth {

namespace {

class QtOneShotTimer final : public OneShotTimer
{
public:
    QtOneShotTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Move the callback out first: it may restart or destroy this timer.
            auto callback = std::move(m_callback);
            // A moved-from std::function has an unspecified value, so it is cleared explicitly. No
            // member may be touched after the call below.
            m_callback = nullptr;
            if (callback) {
                callback();
            }
        });
    }

    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override
    {
        // Starting an active timer replaces its callback and begins the interval anew; the earlier
        // callback never runs.
        m_callback = std::move(onTimeout);
        m_timer.start(interval);
    }

    void cancel() override
    {
        m_timer.stop();
        // Clearing the callback also releases whatever it captured.
        m_callback = nullptr;
    }

    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace

std::unique_ptr<OneShotTimer> QtTimerFactory::createTimer()
{
    return std::make_unique<QtOneShotTimer>();
}

} // namespace movra::auth
