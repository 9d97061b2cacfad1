/*
 * Holds the state of choosing and cropping one image and turns each outcome into a new state.
 * Picked and dropped files meet in checkAndAddImage, which stores accepted bytes as newImage or
 * sets a failure. crop() merely starts the work in the shared controller, whose listeners bring
 * status and result back into the cubit. Changes are made on a copy of the state and take effect
 * with emitState, so a method that calls another emitting method has to copy afterwards.
 */
#include "core/components/edit_image/image_cropper_cubit.h"

#include "core/components/edit_image/image_checks.h"
#include "core/components/edit_image/image_failures.h"
#include "tulm_api/failures/unknown_failure.h"

#include <exception>

namespace movra {

namespace {

ImageCropperState initialState(std::shared_ptr<CropController> controller, std::optional<QByteArray> image,
                               bool isAvatar)
{
    ImageCropperState state;
    state.initialImage = std::move(image);
    state.controller = std::move(controller);
    state.isAvatar = isAvatar;
    return state;
}

FailurePtr unknownFailure(const QString& text)
{
    return makeFailure<UnknownFailure>(std::make_shared<ExceptionError>(text));
}

} // namespace

// A null controller is replaced by a fresh one, which is why the other methods use
// state().controller without a test. The listeners capture a QPointer because the controller is
// shared and can be held by others as well.
ImageCropperCubit::ImageCropperCubit(std::shared_ptr<CropController> controller, std::optional<QByteArray> image,
                                     bool isAvatar, ImageFilePicker picker, QObject* parent)
    : KivoCubitBase<ImageCropperState>(
          initialState(controller ? controller : std::make_shared<CropController>(), std::move(image), isAvatar),
          parent)
    , m_picker(std::move(picker))
{
    // The controller outlives nothing of ours: its listeners are removed in the destructor.
    const QPointer<ImageCropperCubit> self(this);
    state().controller->setStatusListener([self](CropStatus status) {
        if (self) {
            self->updateCropperState(status);
        }
    });
    state().controller->setResultListener([self](const Result<QByteArray>& result) {
        if (!self) {
            return;
        }
        if (result.isSuccess()) {
            self->saveCroppedImage(result.data());
        } else {
            // The result's own failure is not passed on; the state gets the general text set in
            // emitFailure.
            self->emitFailure();
        }
    });
}

ImageCropperCubit::~ImageCropperCubit()
{
    // The state can keep the controller in use elsewhere after this object is gone, so both
    // listeners are replaced by empty ones.
    state().controller->setStatusListener({});
    state().controller->setResultListener({});
}

// No load(): an action that shows only its failure, and as a load it would drop the answer of a
// read under way; its calls are awaited through guard().
QCoro::Task<> ImageCropperCubit::pickImage()
{
    // initialOpened acts as the lock against a second picker. It is set before the first co_await,
    // so another click during the wait returns here, and each path that ends in a choice, no
    // choice or a failure clears it again.
    if (state().initialOpened || isClosed()) {
        co_return;
    }
    ImageCropperState opening = state();
    opening.isLoading = true;
    opening.initialOpened = true;
    emitState(opening);
    std::optional<QByteArray> bytes;
    try {
        if (m_picker) {
            bytes = co_await guard([&] { return m_picker(); });
        }
    } catch (const OperationCancelled&) {
        // Cancellation is no error for the user, so it ends the call without putting a failure in
        // the state.
        co_return;
    } catch (const std::exception& error) {
        refuse(makeFailure<UnknownFailure>(ExceptionError::fromException(error)));
        co_return;
    } catch (...) {
        refuse(makeFailure<UnknownFailure>(ExceptionError::unknown()));
        co_return;
    }
    // Reached when nothing was chosen and also when no picker was given. Both flags are cleared on
    // a fresh copy, since the state may have changed during the wait; the images stay as they
    // were.
    if (!bytes) {
        ImageCropperState closed = state();
        closed.isLoading = false;
        closed.initialOpened = false;
        emitState(closed);
        co_return;
    }
    checkAndAddImage(*bytes);
}

void ImageCropperCubit::dragAndDropImage(const QString& path)
{
    ImageCropperState loading = state();
    loading.isLoading = true;
    emitState(loading);
    const std::optional<QByteArray> bytes = readImageFile(path);
    // A file over the byte limit still yields bytes and is refused by the check below, so this
    // failure stands for a file that could not be opened or read.
    if (!bytes) {
        refuse(unknownFailure(QStringLiteral("The dropped file cannot be read")));
        return;
    }
    checkAndAddImage(*bytes);
}

// A refusal leaves newImage untouched, so an image accepted earlier is kept. The raw size is
// updated even for a refused picture if its header could be read; otherwise the previous values
// remain.
void ImageCropperCubit::checkAndAddImage(const QByteArray& bytes)
{
    const ImageCheckOutcome outcome = checkImageBytes(bytes, state().isAvatar);
    ImageCropperState next = state();
    if (outcome.size) {
        next.rawImageWidth = double(outcome.size->width());
        next.rawImageHeight = double(outcome.size->height());
    }
    next.isLoading = false;
    next.initialOpened = false;
    if (outcome.accepted()) {
        next.newImage = bytes;
    } else {
        next.failure = outcome.failure;
    }
    emitState(next);
}

void ImageCropperCubit::crop()
{
    // Returns no image: the outcome arrives through the result listener and ends in
    // saveCroppedImage or emitFailure.
    state().controller->crop(state().isAvatar);
}

void ImageCropperCubit::saveCroppedImage(const QByteArray& bytes)
{
    // getImageInfo emits a state of its own, so the copy below must be taken after it; an earlier
    // copy would overwrite the new raw size with the old one.
    const std::optional<QSize> size = getImageInfo(bytes);
    ImageCropperState next = state();
    // The minimum is tested again because a crop is smaller than its source: a 900 x 300 logo cut
    // to 700 x 233 now fails in both directions.
    if (!size || !isImageSizeSufficient(*size, minimumImageWidth(next.isAvatar))) {
        next.failure = makeFailure<PictureDimensionToSmall>(next.isAvatar ? PictureDimensionToSmall::avatarErrorCode()
                                                                          : PictureDimensionToSmall::logoErrorCode());
        next.isLoading = false;
    } else {
        next.croppedImage = bytes;
    }
    emitState(next);
}

void ImageCropperCubit::emitFailure()
{
    ImageCropperState next = state();
    next.failure = unknownFailure(QStringLiteral("The image could not be cropped"));
    next.isLoading = false;
    emitState(next);
}

// Despite reading like a query it changes the state when the header is readable. Unreadable bytes
// emit nothing and leave the earlier raw size in place.
std::optional<QSize> ImageCropperCubit::getImageInfo(const QByteArray& bytes)
{
    const std::optional<QSize> size = readImageHeaderSize(bytes);
    if (size) {
        ImageCropperState next = state();
        next.rawImageWidth = double(size->width());
        next.rawImageHeight = double(size->height());
        emitState(next);
    }
    return size;
}

void ImageCropperCubit::updateCropperState(CropStatus status)
{
    ImageCropperState next = state();
    next.cropStatus = status;
    emitState(next);
}

void ImageCropperCubit::setIsFileDragged(bool dragged)
{
    ImageCropperState next = state();
    next.isFileDragged = dragged;
    emitState(next);
}

// Without newImage the cropper goes back to its image button, which shows initialImage if that is
// still set.
void ImageCropperCubit::resetImage()
{
    ImageCropperState next = state();
    next.newImage.reset();
    emitState(next);
}

void ImageCropperCubit::resetCroppedImage()
{
    ImageCropperState next = state();
    next.croppedImage.reset();
    emitState(next);
}

void ImageCropperCubit::resetInitialImage()
{
    ImageCropperState next = state();
    next.initialImage.reset();
    emitState(next);
}

// Each call emits, so listeners may see the steps in between, such as newImage gone while
// croppedImage is still there.
void ImageCropperCubit::reset()
{
    resetImage();
    resetCroppedImage();
    resetInitialImage();
}

// Common end of a pick or drop that yielded no bytes because of an error. Clearing initialOpened
// together with isLoading lets the picker be opened again.
void ImageCropperCubit::refuse(FailurePtr failure)
{
    ImageCropperState next = state();
    next.failure = std::move(failure);
    next.isLoading = false;
    next.initialOpened = false;
    emitState(next);
}

} // namespace movra
