/*
 * Works out where a crop area may lie and cuts it out of the encoded picture. The geometry
 * functions calculate in fractional source pixels and treat width as the leading value, with
 * height following from the ratio. toPixelRect turns such an area into whole pixels, and
 * cropImageBytes decodes the source, copies that rectangle, masks it if asked and encodes it
 * again. Cropping reports its problems as a failed result with a text.
 */
#include "core/components/edit_image/image_crop.h"

#include "core/components/edit_image/image_checks.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace movra {

namespace {

Result<QByteArray> cropFailure(const QString& text)
{
    return Result<QByteArray>::failure(makeFailure<UnknownFailure>(std::make_shared<ExceptionError>(text)));
}

} // namespace

// For a 1000 x 600 image, ratio 1 gives min(1000, 600) = 600 and ratio 3 gives min(1000, 1800) =
// 1000. An empty image or a ratio of zero or less gives 0, which initialArea turns into an empty
// rectangle before it divides by the ratio.
double CropGeometry::maximumWidth() const
{
    if (imageSize.isEmpty() || aspectRatio <= 0) {
        return 0;
    }
    return std::min(imageSize.width(), imageSize.height() * aspectRatio);
}

double CropGeometry::minimumWidth() const
{
    if (aspectRatio <= 0) {
        return 0;
    }
    // The minimum height is converted into a width, so the larger of the two demands wins. In a
    // 600 x 400 image with ratio 3 and a minimum of 768 x 256, 768 is needed but the cap lowers it
    // to 600.
    const double needed = std::max(minimumSize.width(), minimumSize.height() * aspectRatio);
    return std::min(needed, maximumWidth());
}

QRectF CropGeometry::initialArea() const
{
    const double width = maximumWidth();
    if (width <= 0) {
        return {};
    }
    const double height = width / aspectRatio;
    return QRectF((imageSize.width() - width) / 2.0, (imageSize.height() - height) / 2.0, width, height);
}

QRectF CropGeometry::moved(const QRectF& area, QPointF delta) const
{
    QRectF next = area.translated(delta);
    // An area 600 wide at x 300 in a 1000 wide image, moved by 200, stops at 400 instead of 500.
    // The inner max keeps the upper bound from falling below zero when the area is larger than the
    // image, as std::clamp needs ordered bounds.
    const double x = std::clamp(next.x(), 0.0, std::max(0.0, imageSize.width() - next.width()));
    const double y = std::clamp(next.y(), 0.0, std::max(0.0, imageSize.height() - next.height()));
    next.moveTopLeft(QPointF(x, y));
    return next;
}

QRectF CropGeometry::resized(const QRectF& area, double width) const
{
    if (aspectRatio <= 0) {
        return area;
    }
    const double clampedWidth = std::clamp(width, minimumWidth(), std::max(minimumWidth(), maximumWidth()));
    const double height = clampedWidth / aspectRatio;
    QRectF next(0, 0, clampedWidth, height);
    // Growing about the centre can push an area near the border outside, so a move by nothing
    // follows to bring it back in.
    next.moveCenter(area.center());
    return moved(next, QPointF());
}

QRect toPixelRect(const QRectF& area, QSize imageSize)
{
    // Size first, then a position that keeps it inside: rounding both ends on their own could
    // push the edge past the image and cut a pixel off a minimum-size area.
    const int width = std::clamp(int(std::lround(area.width())), 0, imageSize.width());
    const int height = std::clamp(int(std::lround(area.height())), 0, imageSize.height());
    // With an image 1000 wide, x 232.5 and width 767.5 round to 233 and 768, which would end at
    // 1001. The limit 1000 - 768 puts x at 232 and keeps the full width.
    const int x = std::clamp(int(std::lround(area.x())), 0, imageSize.width() - width);
    const int y = std::clamp(int(std::lround(area.y())), 0, imageSize.height() - height);
    return QRect(x, y, width, height);
}

Result<QByteArray> cropImageBytes(const QByteArray& source, const QRect& area, bool circular)
{
    const char* format = imageFormatName(detectImageFormat(source));
    if (format == nullptr) {
        return cropFailure(QStringLiteral("The image to crop is neither PNG nor JPEG"));
    }
    const QImage image = QImage::fromData(source, format);
    if (image.isNull()) {
        return cropFailure(QStringLiteral("The image to crop cannot be decoded"));
    }
    const QRect clipped = area.intersected(image.rect());
    if (clipped.isEmpty()) {
        return cropFailure(QStringLiteral("The crop area lies outside the image"));
    }
    QImage cropped = image.copy(clipped);
    if (circular) {
        const bool transparent = detectImageFormat(source) == ImageFormat::png;
        QImage masked(cropped.size(), transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // The clip leaves the corners undrawn and a new QImage starts with undefined pixels, so
        // the background must be filled before painting.
        masked.fill(transparent ? Qt::transparent : Qt::white);
        QPainter painter(&masked);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(QPointF(0, 0), QSizeF(cropped.size())));
        painter.setClipPath(circle);
        painter.drawImage(QPoint(0, 0), cropped);
        // Ends painting on masked before cropped takes it over.
        painter.end();
        cropped = masked;
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    // JPEG loses detail with each encoding, so a high quality is asked for; -1 leaves PNG at Qt's
    // default.
    const int quality = detectImageFormat(source) == ImageFormat::jpeg ? 95 : -1;
    if (!cropped.save(&buffer, format, quality)) {
        return cropFailure(QStringLiteral("The cropped image cannot be encoded"));
    }
    return Result<QByteArray>::success(encoded);
}

} // namespace movra
