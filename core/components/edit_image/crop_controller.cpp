/*
 * Runs a crop on demand over whatever source the editor last attached. The area is asked for at
 * the moment of the crop, not stored, the work is done within the call, and the status goes to
 * cropping and back before the result listener hears the outcome.
 */
#include "core/components/edit_image/crop_controller.h"

#include "core/components/edit_image/image_crop.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

void CropController::attach(QByteArray source, AreaProvider area)
{
    m_source = std::move(source);
    m_area = std::move(area);
    reportStatus(CropStatus::ready);
}

void CropController::detach()
{
    m_source.clear();
    m_area = {};
    reportStatus(CropStatus::nothing);
}

void CropController::reportStatus(CropStatus status)
{
    if (m_onStatus) {
        m_onStatus(status);
    }
}

void CropController::crop(bool circular)
{
    // Copies: a listener may detach or replace the editor while the outcome is told.
    const auto onResult = m_onResult;
    const std::optional<QRect> area = m_area ? m_area() : std::nullopt;
    if (!area) {
        if (onResult) {
            onResult(Result<QByteArray>::failure(makeFailure<UnknownFailure>(
                std::make_shared<ExceptionError>(QStringLiteral("There is no image to crop")))));
        }
        return;
    }
    reportStatus(CropStatus::cropping);
    const Result<QByteArray> result = cropImageBytes(m_source, *area, circular);
    // A listener told of the cropping status may have detached the editor, so the closing status
    // is worked out from m_area again.
    reportStatus(m_area ? CropStatus::ready : CropStatus::nothing);
    if (onResult) {
        onResult(result);
    }
}

} // namespace movra
