/*
 * Shows one of three children depending on the cubit's state: a progress indicator while loading,
 * the image button while there is no new image, and the crop editor once there is one. Clicks and
 * dropped files go to the cubit, and the state it emits comes back through the bindings made in
 * the constructor. A change that decides the child rebuilds it, while the drag flag is passed to
 * the existing button.
 */
#include "core/components/edit_image/movra_image_cropper.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/edit_image/crop_editor.h"
#include "core/components/edit_image/edit_image_button.h"
#include "core/components/edit_image/image_checks.h"
#include "core/components/edit_image/image_cropper_cubit.h"
#include "core/design/progress/movra_progress_indicator.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace movra {

namespace {

// The first dropped file that is a local file, or "".
QString firstLocalFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    // The first URL alone is looked at, so further files in the same drop are ignored.
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        return {};
    }
    return urls.first().toLocalFile();
}

// What decides which child is shown; the drag flag and the crop status only update it.
bool shapeChanged(const ImageCropperState& previous, const ImageCropperState& current)
{
    // Compares the image bytes themselves, so swapping one image for another also rebuilds the
    // child and gives it the new picture.
    return previous.isLoading != current.isLoading || previous.newImage != current.newImage ||
           previous.initialImage != current.initialImage;
}

} // namespace

MovraImageCropper::MovraImageCropper(double aspectRatio, bool isAvatar, QWidget* parent)
    : QWidget(parent)
    , m_cubit(findProvided<ImageCropperCubit>(parent))
    , m_aspectRatio(aspectRatio)
    , m_isAvatar(isAvatar)
{
    setObjectName(QStringLiteral("movraImageCropper"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BlocFailureListener<ImageCropperCubit>(m_content, this));
    // Without a provided cubit the widget stays empty, and the drag handlers test the pointer
    // again for the same reason.
    if (!m_cubit) {
        return;
    }
    buildFrom<ImageCropperState>(
        *m_cubit, this, [this](const ImageCropperState& state) { rebuild(state); }, shapeChanged);
    // Kept apart from the rebuild so that dragging a file over the button updates it in place
    // instead of replacing it. While the indicator or the editor is shown there is no button to
    // update.
    selectFrom(
        *m_cubit, this, [](const ImageCropperState& state) { return state.isFileDragged; },
        [this](bool dragged) {
            if (m_button) {
                m_button->setFileDragged(dragged);
            }
        });
}

void MovraImageCropper::rebuild(const ImageCropperState& state)
{
    // A click on the button leads through pickImage to a loading state, so this can run while the
    // old button is still handling its click. deleteLater lets that finish, and hiding it keeps
    // the old child from showing beside the new one until then.
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_button = nullptr;
    m_editor = nullptr;
    QWidget* next = nullptr;
    if (state.isLoading) {
        next = new MovraProgressIndicator();
        // Each branch sets drop acceptance itself, since the value from the previous child would
        // otherwise remain. Drops are taken while the button is shown.
        setAcceptDrops(false);
    } else if (!state.newImage) {
        const QPointer<ImageCropperCubit> cubit = m_cubit;
        m_button = new EditImageButton(m_isAvatar ? EditImageButtonShape::circle : EditImageButtonShape::rectangle,
                                       state.initialImage, state.isFileDragged, [cubit] {
                                           if (cubit) {
                                               cubit->pickImage();
                                           }
                                       });
        next = m_button;
        setAcceptDrops(true);
    } else {
        // The editor gets the same minimum the checks use, 256 x 256 for an avatar and 768 x 256
        // for a logo, so its area can be held to a size that saveCroppedImage accepts.
        m_editor = new CropEditor(state.controller, *state.newImage, m_aspectRatio,
                                  QSizeF(minimumImageWidth(m_isAvatar), kMinImageHeight), m_isAvatar);
        next = m_editor;
        setAcceptDrops(false);
    }
    m_content->layout()->addWidget(next);
    m_current = next;
}

void MovraImageCropper::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_cubit || firstLocalFile(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // Qt delivers the later move and drop events only if the enter event was accepted.
    event->acceptProposedAction();
    m_cubit->setIsFileDragged(true);
}

void MovraImageCropper::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_cubit) {
        m_cubit->setIsFileDragged(false);
    }
    event->accept();
}

void MovraImageCropper::dropEvent(QDropEvent* event)
{
    const QString path = firstLocalFile(event->mimeData());
    if (!m_cubit || path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Qt sends no leave event after a drop, so the drag flag has to be cleared here.
    m_cubit->setIsFileDragged(false);
    m_cubit->dragAndDropImage(path);
}

} // namespace movra
