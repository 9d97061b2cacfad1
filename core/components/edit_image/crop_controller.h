#pragma once

#include "tulm_api/result/result.h"

#include <QByteArray>
#include <QRect>

#include <functional>
#include <optional>

namespace movra {

// What the crop editor reports about itself.
enum class CropStatus { nothing, loading, ready, cropping };

// The handle between the state holder and the crop editor: the editor attaches the source it
// shows and its current area; the state holder starts the crop and receives the result.
class CropController
{
public:
    using AreaProvider = std::function<std::optional<QRect>()>;

    // The editor: the bytes it shows and how to read its crop area (in source pixels).
    void attach(QByteArray source, AreaProvider area);
    void detach();
    bool isAttached() const { return static_cast<bool>(m_area); }

    // The state holder's ends: status changes and the crop's outcome.
    void setStatusListener(std::function<void(CropStatus)> listener) { m_onStatus = std::move(listener); }
    void setResultListener(std::function<void(const Result<QByteArray>&)> listener)
    {
        m_onResult = std::move(listener);
    }

    // Crops the attached source to the editor's area (a circle when `circular`) and reports the
    // outcome; without an attached editor that is a failure.
    void crop(bool circular);
    // The editor's own status changes.
    void reportStatus(CropStatus status);

private:
    QByteArray m_source;
    AreaProvider m_area;
    std::function<void(CropStatus)> m_onStatus;
    std::function<void(const Result<QByteArray>&)> m_onResult;
};

} // namespace movra
