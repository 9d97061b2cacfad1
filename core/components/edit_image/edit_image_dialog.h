#pragma once

#include "core/components/edit_image/image_cropper_cubit.h"
#include "core/design/dialogs/dialog_navigator.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace movra {

class EditImageCubit;
class MovraButton;
class MovraImageCropper;
class MovraSimpleDialog;

// The dialog's content over the two state holders provided above it: the hint, the cropper,
// "Change image" / "Delete image", and "Save" / "Cancel".
class EditImageView : public QWidget
{
    Q_OBJECT
public:
    // Give the parent at creation: the state holders are found through it.
    explicit EditImageView(QWidget* parent);

    MovraSimpleDialog* dialog() const { return m_dialog; }
    MovraImageCropper* cropper() const { return m_cropper; }
    MovraButton* changeButton() const { return m_change; }
    MovraButton* deleteButton() const { return m_delete; }
    QWidget* loadingOverlay() const { return m_overlay; }

    // "Save": unchanged closes with the image, deleted closes with nothing, else crops.
    void save();
    void cancel();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void close(const std::optional<QByteArray>& image);

    QPointer<EditImageCubit> m_edit;
    QPointer<ImageCropperCubit> m_cropper_cubit;
    MovraSimpleDialog* m_dialog = nullptr;
    MovraImageCropper* m_cropper = nullptr;
    MovraButton* m_change = nullptr;
    MovraButton* m_delete = nullptr;
    QWidget* m_overlay = nullptr;
};

// The route's page: owns both state holders (closed with it) and shows the view.
class EditImagePage : public QWidget
{
    Q_OBJECT
public:
    EditImagePage(std::optional<QByteArray> image, bool isAvatar, ImageFilePicker picker, QWidget* parent);
    ~EditImagePage() override;

    EditImageCubit* editCubit() const { return m_edit; }
    ImageCropperCubit* cropperCubit() const { return m_cropper; }
    EditImageView* view() const { return m_view; }

private:
    EditImageCubit* m_edit;
    ImageCropperCubit* m_cropper;
    EditImageView* m_view;
};

// Entry of the image dialog: choose, crop, replace or remove a practice avatar (circle, 1:1) or
// logo (rectangle, 3:1). The result is the cropped image; the image it was opened with when
// nothing changed or the dialog was cancelled or closed; none when the image was deleted.
class EditImageDialog
{
public:
    EditImageDialog() = delete;

    static QString routeName() { return QStringLiteral("imageUpload"); }
    static QString routePath() { return QStringLiteral("/imageUpload"); }
    using Query = QList<QPair<QString, QString>>;
    static Query query(bool isCircular);

    // Pushes a named route and yields its result when it closes (the router's push).
    using RoutePusher = std::function<QCoro::Task<QVariant>(QString name, Query query, QVariant attached)>;
    static QCoro::Task<std::optional<QByteArray>> show(RoutePusher push, std::optional<QByteArray> image = {},
                                                       bool isCircular = false);
    // Without a router: straight onto the dialog navigator of `context`.
    static QCoro::Task<std::optional<QByteArray>> show(QWidget* context, std::optional<QByteArray> image = {},
                                                       bool isCircular = false, DialogRouteOptions options = {});

    // What the route builds; `picker` defaults to the system's file dialog.
    static EditImagePage* buildPage(QWidget* parent, std::optional<QByteArray> image, bool isAvatar,
                                    ImageFilePicker picker = {});
    // The picker over the system's file dialog, opened from `context`.
    static ImageFilePicker systemFilePicker(QWidget* context);

    // How the page hands its outcome to the route, and how it is read back: a route closed
    // without a result (close control, Escape, host gone) yields the initial image.
    static QVariant resultVariant(const std::optional<QByteArray>& image);
    static std::optional<QByteArray> resultFrom(const QVariant& routeResult,
                                                const std::optional<QByteArray>& initialImage);
};

} // namespace movra
