#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace movra {

// Runs `callback` once after the events being handled now (the current frame), when
// `widget` still exists at the time of the call; otherwise never. Unlike a plain queued
// call it is also dropped when the widget is destroyed before it runs.
inline void safePostFrameCallback(QWidget* widget, std::function<void()> callback)
{
    if (!widget || !callback) {
        return;
    }
    QTimer::singleShot(0, widget, std::move(callback));
}

} // namespace movra
