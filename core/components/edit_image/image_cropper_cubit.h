#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/edit_image/crop_controller.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

struct ImageCropperState : KivoCubitBaseState
{
    std::optional<QByteArray> initialImage; // shown on the image button until a new one is chosen
    std::optional<QByteArray> newImage;     // the chosen image that passed the checks
    std::optional<double> rawImageHeight;
    std::optional<double> rawImageWidth;
    std::optional<QByteArray> croppedImage;
    std::shared_ptr<CropController> controller;
    CropStatus cropStatus = CropStatus::nothing;
    bool initialOpened = false; // the file picker is open
    bool isAvatar = false;
    bool isFileDragged = false;

    // initialOpened takes part too: a change of it alone must not be dropped as "unchanged".
    bool operator==(const ImageCropperState&) const = default;
};

// Opens the file picker for one image and yields its bytes (none when nothing was chosen).
using ImageFilePicker = std::function<QCoro::Task<std::optional<QByteArray>>()>;

// Chooses an image (picker or drop), checks it, and crops it through the crop editor.
class ImageCropperCubit : public KivoCubitBase<ImageCropperState>
{
public:
    ImageCropperCubit(std::shared_ptr<CropController> controller, std::optional<QByteArray> image, bool isAvatar,
                      ImageFilePicker picker, QObject* parent = nullptr);
    ~ImageCropperCubit() override;

    // Opens the picker unless it is open already, then checks the chosen file.
    QCoro::Task<> pickImage();
    // Reads a dropped file and checks it.
    void dragAndDropImage(const QString& path);
    // Checks bytes as a chosen file (the picker's and the drop's common end).
    void checkAndAddImage(const QByteArray& bytes);

    // Starts the crop editor's crop: a circle for the avatar, a rectangle for the logo.
    void crop();
    // The crop editor's result: kept when it is still large enough.
    void saveCroppedImage(const QByteArray& bytes);
    // The crop editor failed.
    void emitFailure();
    // Header size of the bytes, also kept as the raw size; none when unreadable.
    std::optional<QSize> getImageInfo(const QByteArray& bytes);

    void updateCropperState(CropStatus status);
    void setIsFileDragged(bool dragged);
    void resetImage();
    void resetCroppedImage();
    void resetInitialImage();
    void reset();

private:
    void refuse(FailurePtr failure);

    ImageFilePicker m_picker;
};

} // namespace movra
