#pragma once

#include "core/bloc/kivo_cubit_base.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <optional>

namespace movra {

struct EditImageState : KivoCubitBaseState
{
    std::optional<QByteArray> image; // what the dialog holds now; none after "Delete image"
    bool isAvatar = false;
    std::optional<QByteArray> croppedImage;

    bool operator==(const EditImageState&) const = default;
};

// The image dialog's own state: the image it holds, the finished crop and the busy flag.
class EditImageCubit : public KivoCubitBase<EditImageState>
{
public:
    EditImageCubit(std::optional<QByteArray> image, bool isAvatar, QObject* parent = nullptr);

    const std::optional<QByteArray>& initialImage() const { return m_initialImage; }

    void updateImage(std::optional<QByteArray> image);
    void setCroppedImage(const QByteArray& image);
    void resetImage();
    // "Save" starts a crop; a refused crop clears the flag again so the dialog stays usable.
    void setIsLoading(bool loading = true);
    bool hasDataChanged() const { return state().image != m_initialImage; }

private:
    std::optional<QByteArray> m_initialImage;
};

} // namespace movra
