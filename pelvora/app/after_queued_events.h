#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace movra {

// Runs `work` on the event loop behind everything queued at the time of the call. The host
// queues the first frame of the window once the application is built, so backend work started
// this way from the building code (channels, trust roots, network plug-ins) comes after the first
// frame instead of before it. Nothing runs once `context` is gone.
template<class Work>
void runAfterQueuedEvents(QObject* context, Work work)
{
    QTimer::singleShot(
        0, context, [context, work = std::move(work)]() mutable { QTimer::singleShot(0, context, std::move(work)); });
}

} // namespace movra
