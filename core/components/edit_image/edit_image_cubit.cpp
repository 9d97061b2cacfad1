/*
 * Keeps the dialog's state and emits it whole: each setter copies the current state, changes one
 * field and emits the copy, so the other fields carry over. The image given at the start is kept
 * apart and is what changes are measured against.
 */
#include "core/components/edit_image/edit_image_cubit.h"

namespace movra {

namespace {

EditImageState initialState(const std::optional<QByteArray>& image, bool isAvatar)
{
    EditImageState state;
    state.image = image;
    state.isAvatar = isAvatar;
    return state;
}

} // namespace

// The base class is built first and copies the image, so moving it afterwards is fine.
EditImageCubit::EditImageCubit(std::optional<QByteArray> image, bool isAvatar, QObject* parent)
    : KivoCubitBase<EditImageState>(initialState(image, isAvatar), parent)
    , m_initialImage(std::move(image))
{
}

void EditImageCubit::updateImage(std::optional<QByteArray> image)
{
    EditImageState next = state();
    next.image = std::move(image);
    emitState(next);
}

void EditImageCubit::setCroppedImage(const QByteArray& image)
{
    EditImageState next = state();
    next.croppedImage = image;
    emitState(next);
}

void EditImageCubit::resetImage()
{
    EditImageState next = state();
    next.image.reset();
    emitState(next);
}

void EditImageCubit::setIsLoading(bool loading)
{
    EditImageState next = state();
    next.isLoading = loading;
    emitState(next);
}

} // namespace movra
