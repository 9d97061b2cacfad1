#pragma once

#include "tulm_api/result/result.h"

#include <QByteArray>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace movra {

// The crop area in source pixels. It keeps a fixed aspect ratio (width / height), stays inside
// the image and never becomes smaller than the minimum (unless the image itself is smaller).
struct CropGeometry
{
    QSizeF imageSize;
    double aspectRatio = 1.0;
    QSizeF minimumSize;

    // The largest area of the ratio, centred.
    QRectF initialArea() const;
    // `area` moved by `delta`, kept inside the image.
    QRectF moved(const QRectF& area, QPointF delta) const;
    // `area` scaled about its centre to `width` (height from the ratio), within the minimum and
    // the image, then kept inside the image.
    QRectF resized(const QRectF& area, double width) const;
    // The largest width of the ratio that fits into the image.
    double maximumWidth() const;
    // The smallest width of the ratio that meets the minimum size (capped by maximumWidth).
    double minimumWidth() const;
};

// The whole pixels of an area (rounded, clipped to the image).
QRect toPixelRect(const QRectF& area, QSize imageSize);

// Cuts `area` out of PNG or JPEG bytes and encodes it in the same format at the source's
// resolution. A circular crop leaves the corners outside the circle transparent (PNG) or white
// (JPEG, which has no transparency). Fails for another format, undecodable bytes or an area
// that lies outside the image.
Result<QByteArray> cropImageBytes(const QByteArray& source, const QRect& area, bool circular);

} // namespace movra
