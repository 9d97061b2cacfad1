#pragma once

#include "core/components/edit_image/image_crop.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <memory>

namespace movra {

class CropController;

// Our crop editor: the image at its own aspect ratio with a crop area of a fixed ratio over it
// (drawn as a circle when circular). Dragging moves the area, the wheel or +/- scale it, the
// arrow keys move it; it never leaves the image nor shrinks below the minimum source size.
class CropEditor : public QWidget
{
    Q_OBJECT
public:
    CropEditor(std::shared_ptr<CropController> controller, const QByteArray& source, double aspectRatio,
               QSizeF minimumSourceSize, bool circular, QWidget* parent = nullptr);
    ~CropEditor() override;

    // The crop area in source pixels.
    QRectF area() const { return m_area; }
    void setArea(const QRectF& area);
    const CropGeometry& geometry() const { return m_geometry; }
    bool isCircular() const { return m_circular; }

    QSize sizeHint() const override { return QSize(384, 256); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the image is drawn, and the factor from source pixels to widget pixels.
    QRectF imageTarget() const;
    double scale() const;

    std::shared_ptr<CropController> m_controller;
    QImage m_image;
    CropGeometry m_geometry;
    QRectF m_area;
    bool m_circular;
    bool m_dragging = false;
    QPointF m_lastPos;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace movra
