#pragma once

#include "core/components/edit_image/crop_editor.h"
#include "core/components/edit_image/edit_image_button.h"

#include <QPointer>
#include <QWidget>

namespace movra {

class ImageCropperCubit;
struct ImageCropperState;

// The cropper element over the ImageCropperCubit provided above it: a progress indicator while
// loading, the image button inside a file-drop area while no image is chosen, else the crop
// editor. The cubit's failures are shown in the error box and then cleared.
class MovraImageCropper : public QWidget
{
    Q_OBJECT
public:
    // Give the parent at creation: the cubit and the error box are found through it.
    MovraImageCropper(double aspectRatio, bool isAvatar, QWidget* parent);

    EditImageButton* imageButton() const { return m_button; }
    CropEditor* cropEditor() const { return m_editor; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild(const ImageCropperState& state);

    QPointer<ImageCropperCubit> m_cubit;
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_current;
    QPointer<EditImageButton> m_button;
    QPointer<CropEditor> m_editor;
    double m_aspectRatio;
    bool m_isAvatar;
};

} // namespace movra
