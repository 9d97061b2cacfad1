/*
 * Shows an image and lets the user move and scale a crop area over it. The area is kept in source
 * pixels, and mouse and key input is converted from widget pixels through scale(), so resizing the
 * widget leaves the crop unchanged. Each change goes through CropGeometry, which applies the
 * limits, and then asks for a repaint. The controller reads the area through a callback when it
 * crops.
 */
#include "core/components/edit_image/crop_editor.h"

#include "core/components/edit_image/crop_controller.h"
#include "core/design/theme/toolkit_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace movra {

CropEditor::CropEditor(std::shared_ptr<CropController> controller, const QByteArray& source, double aspectRatio,
                       QSizeF minimumSourceSize, bool circular, QWidget* parent)
    : QWidget(parent)
    , m_controller(std::move(controller))
    , m_image(QImage::fromData(source))
    , m_circular(circular)
{
    setObjectName(QStringLiteral("cropEditor"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeAllCursor);
    m_geometry = CropGeometry{QSizeF(m_image.size()), aspectRatio, minimumSourceSize};
    m_area = m_geometry.initialArea();
    if (m_controller) {
        // The controller may outlive the editor: the provider checks that the editor is there.
        const std::weak_ptr<bool> alive = m_alive;
        const QSize imageSize = m_image.size();
        m_controller->attach(source, [alive, this, imageSize]() -> std::optional<QRect> {
            // Data that could not be decoded gives an empty size, which the crop then treats as no
            // image.
            if (alive.expired() || imageSize.isEmpty()) {
                return std::nullopt;
            }
            return toPixelRect(m_area, imageSize);
        });
    }
}

// The controller keeps its callback; from here on it answers nothing, so a later crop ends as a
// failure instead of reading a destroyed editor.
CropEditor::~CropEditor()
{
    m_alive.reset();
}

void CropEditor::setArea(const QRectF& area)
{
    // Asking for the area's own width sends it through the same limits as wheel and keys.
    const QRectF next = m_geometry.resized(area, area.width());
    if (next != m_area) {
        m_area = next;
        update();
    }
}

QRectF CropEditor::imageTarget() const
{
    if (m_image.isNull()) {
        return {};
    }
    // An image of 1000 x 500 in a widget of 384 x 256 is drawn at 384 x 192, starting 32 pixels
    // down, which makes scale() 0.384.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(), scaled);
    target.moveCenter(QRectF(rect()).center());
    return target;
}

double CropEditor::scale() const
{
    return m_image.isNull() ? 1.0 : imageTarget().width() / m_image.width();
}

void CropEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor::fromRgba(movraOf(this).color.surfaceVariant));
    if (m_image.isNull()) {
        return;
    }
    const QRectF target = imageTarget();
    painter.drawImage(target, m_image);

    const double s = scale();
    const QRectF crop(target.topLeft() + m_area.topLeft() * s, m_area.size() * s);
    QPainterPath outside;
    outside.addRect(target);
    QPainterPath inside;
    if (m_circular) {
        inside.addEllipse(crop);
    } else {
        inside.addRect(crop);
    }
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 140));
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(inside);
}

void CropEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_lastPos = event->position();
    }
}

void CropEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        return;
    }
    // At a scale of 0.384, a drag of 38.4 widget pixels moves the area by 100 source pixels.
    const QPointF delta = (event->position() - m_lastPos) / scale();
    m_lastPos = event->position();
    m_area = m_geometry.moved(m_area, delta);
    update();
}

void CropEditor::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

void CropEditor::wheelEvent(QWheelEvent* event)
{
    // One usual wheel notch is 120 units: scrolling up once asks for 360 from a width of 400,
    // scrolling down once for 440.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        m_area = m_geometry.resized(m_area, m_area.width() * (1.0 - 0.1 * steps));
        update();
    }
    // Accepted even without a vertical step, so that a scrolling parent does not move as well.
    event->accept();
}

void CropEditor::keyPressEvent(QKeyEvent* event)
{
    // Ten widget pixels in source pixels, about 26 at a scale of 0.384, but at least one when the
    // image is strongly enlarged.
    const double step = std::max(1.0, 10.0 / scale());
    switch (event->key()) {
    case Qt::Key_Left: m_area = m_geometry.moved(m_area, QPointF(-step, 0)); break;
    case Qt::Key_Right: m_area = m_geometry.moved(m_area, QPointF(step, 0)); break;
    case Qt::Key_Up: m_area = m_geometry.moved(m_area, QPointF(0, -step)); break;
    case Qt::Key_Down: m_area = m_geometry.moved(m_area, QPointF(0, step)); break;
    case Qt::Key_Plus: // closer: a smaller part of the image
        m_area = m_geometry.resized(m_area, m_area.width() * 0.9);
        break;
    case Qt::Key_Minus: m_area = m_geometry.resized(m_area, m_area.width() * 1.1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    update();
}

} // namespace movra
