/*
 * Runs the image dialog from opening to result. The page creates one cubit for the dialog and one
 * for the cropper and provides both; the view finds them, builds the widgets and links the two
 * states. Saving a changed image sets the busy flag and starts a crop, the finished crop comes
 * back through the cropper's state into the dialog's, and that change closes the route. The show()
 * functions await the route and turn its QVariant back into an optional image.
 */
#include "core/components/edit_image/edit_image_dialog.h"

#include "core/components/routes/route_arguments.h"
#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/edit_image/edit_image_cubit.h"
#include "core/components/edit_image/image_checks.h"
#include "core/components/edit_image/movra_image_cropper.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dialogs/movra_file_dialog.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <stdexcept>

namespace movra {

namespace {

constexpr IconGlyph kChangeGlyph = 0xE012;
constexpr IconGlyph kDeleteGlyph = 0xE00B;

// The catalogue's text, or the English text before any catalogue is loaded.
QString text(QString (L10nInternal::*getter)() const, const char* english)
{
    // The fallback is decoded as UTF-8 because the size hints contain no-break spaces.
    const L10nInternal* l10n = L10n::currentOrNull();
    return l10n ? (l10n->*getter)() : QString::fromUtf8(english);
}

} // namespace

EditImageView::EditImageView(QWidget* parent)
    : QWidget(parent)
    , m_edit(findProvided<EditImageCubit>(parent))
    , m_cropper_cubit(findProvided<ImageCropperCubit>(parent))
{
    setObjectName(QStringLiteral("editImageView"));
    // Both cubits must be provided before the view is built; otherwise it stays an empty widget
    // without dialog or overlay.
    if (!m_edit || !m_cropper_cubit) {
        return;
    }
    const bool isAvatar = m_edit->state().isAvatar;

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    MovraAlertOptions hint;
    hint.text = isAvatar ? text(&L10nInternal::edit_image_dialog_technical_hint_avatar,
                                "Formats: JPG, PNG\nSize: min. 256 x 256\u00a0px, max. 3\u00a0MB")
                         : text(&L10nInternal::edit_image_dialog_technical_hint_logo,
                                "Formats: JPG, PNG\nSize: min. 768 x 256\u00a0px, max. 3\u00a0MB");
    hint.size = AlertSize::small;
    hint.style = AlertStyle::info;
    column->addWidget(new MovraAlert(hint, content));

    m_cropper = new MovraImageCropper(cropAspectRatio(isAvatar), isAvatar, content);
    m_cropper->setFixedHeight(256);
    column->addWidget(m_cropper);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(40);
    buttons->addStretch(1);
    m_change =
        MovraButton::link(MovraButtonOptions()
                              .withLabel(text(&L10nInternal::edit_image_dialog_change_image_button, "Change image"))
                              .withIcon(kChangeGlyph),
                          content);
    m_change->setObjectName(QStringLiteral("changeImageButton"));
    m_delete =
        MovraButton::link(MovraButtonOptions()
                              .withLabel(text(&L10nInternal::edit_image_dialog_delete_image_button, "Delete image"))
                              .withIcon(kDeleteGlyph),
                          content);
    m_delete->setObjectName(QStringLiteral("deleteImageButton"));
    buttons->addWidget(m_change);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Height the dialog gives beyond what these need stays below them: the hint keeps its own.
    column->addStretch(1);

    // The dialog keeps these callbacks, so they hold a guarded pointer and do nothing once the
    // view is gone.
    const QPointer<EditImageView> self(this);
    MovraSimpleDialogOptions options;
    options.title = isAvatar ? text(&L10nInternal::edit_tenant_view_dialog_image_form_avatar_title, "Practice image")
                             : text(&L10nInternal::edit_image_dialog_title_logo, "Practice logo");
    // The dialog's own failures (none so far, but any later one) go to the error box too.
    options.content = new BlocFailureListener<EditImageCubit>(content, this);
    options.contentStyle = MovraDialogContentStyle::shrinked;
    options.hasDataChanged = [self] { return self && self->m_edit && self->m_edit->hasDataChanged(); };
    options.primaryAction = MovraBottomButtonBarAction{text(&L10nInternal::common_save, "Save"), [self] {
                                                           if (self) {
                                                               self->save();
                                                           }
                                                       }};
    options.secondaryAction = MovraBottomButtonBarAction{dialog_texts::cancel(), [self] {
                                                             if (self) {
                                                                 self->cancel();
                                                             }
                                                         }};
    m_dialog = new MovraSimpleDialog(options, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_dialog);

    m_overlay = new MovraProgressIndicatorOverlay(text(&L10nInternal::common_loading_label, "Please wait"), this);
    m_overlay->setObjectName(QStringLiteral("editImageLoadingOverlay"));
    m_overlay->hide();

    // The buttons follow whether the dialog holds an image; the overlay follows the busy flag.
    const QPointer<ImageCropperCubit> cropper = m_cropper_cubit;
    const QPointer<EditImageCubit> edit = m_edit;
    selectFrom(
        *m_edit, this, [](const EditImageState& state) { return state.image.has_value(); },
        [this, cropper, edit](bool hasImage) {
            // Each change between having and not having an image replaces the callbacks; without
            // one, both buttons get an empty function.
            m_change->setOnPressed(hasImage ? std::function<void()>([cropper] {
                if (cropper) {
                    cropper->pickImage();
                }
            })
                                            : std::function<void()>());
            m_delete->setOnPressed(hasImage ? std::function<void()>([cropper, edit] {
                if (edit) {
                    edit->resetImage();
                }
                if (cropper) {
                    cropper->reset();
                }
            })
                                            : std::function<void()>());
        });
    selectFrom(
        *m_edit, this, [](const EditImageState& state) { return state.isLoading; },
        [this](bool loading) {
            // The overlay is in no layout, so its geometry is set by hand here and in
            // resizeEvent(), and it is raised to cover the dialog.
            m_overlay->setGeometry(rect());
            m_overlay->setVisible(loading);
            if (loading) {
                m_overlay->raise();
            }
        });

    // The cropper's choice and crop become the dialog's; a refused crop ends the busy state.
    listenTo<ImageCropperState>(
        *m_cropper_cubit, this, [edit](const ImageCropperState& previous, const ImageCropperState& current) {
            if (!edit) {
                return;
            }
            // A new choice and a finished crop both arrive here. The image is updated first,
            // because storing the crop sets off the listener below that closes the dialog. Other
            // changes of the cropper's state leave the dialog's image alone.
            if (previous.newImage != current.newImage || previous.croppedImage != current.croppedImage) {
                edit->updateImage(current.newImage);
                if (current.croppedImage) {
                    edit->setCroppedImage(*current.croppedImage);
                }
            }
            // Only a failure that has just appeared ends the busy state. Without this, save()
            // would go on returning early and the user could not try again.
            if (current.failure && !previous.failure && edit->state().isLoading) {
                edit->setIsLoading(false);
            }
        });
    listenTo<EditImageState>(
        *m_edit, this,
        [self](const EditImageState&, const EditImageState& current) {
            // The filter below lets only a changed crop through, so later states that still carry
            // the same crop do not close the route again.
            if (self && current.croppedImage) {
                self->close(current.croppedImage);
            }
        },
        [](const EditImageState& previous, const EditImageState& current) {
            return previous.croppedImage != current.croppedImage;
        });
}

// There are three ways out. An image equal to the initial one is handed back at once and
// uncropped, which also covers having had none and still having none. A deleted image closes with
// nothing. Any other image is cropped first, and the dialog closes when the crop arrives. The busy
// check keeps a second press from starting another crop.
void EditImageView::save()
{
    if (!m_edit || !m_cropper_cubit || m_edit->state().isLoading) {
        return;
    }
    const EditImageState& state = m_edit->state();
    if (state.image == m_edit->initialImage()) {
        close(state.image);
        return;
    }
    if (!state.image) {
        close(std::nullopt);
        return;
    }
    m_edit->setIsLoading(true);
    m_cropper_cubit->crop();
}

void EditImageView::cancel()
{
    if (m_edit) {
        // Cancelling hands back the initial image, so the caller gets the same answer as from a
        // route that ended without a result.
        close(m_edit->initialImage());
    }
}

void EditImageView::close(const std::optional<QByteArray>& image)
{
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop(EditImageDialog::resultVariant(image));
    }
}

void EditImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_overlay) {
        m_overlay->setGeometry(rect());
    }
}

EditImagePage::EditImagePage(std::optional<QByteArray> image, bool isAvatar, ImageFilePicker picker, QWidget* parent)
    : QWidget(parent)
    , m_edit(new EditImageCubit(image, isAvatar, this))
    , m_cropper(new ImageCropperCubit(std::make_shared<CropController>(), image, isAvatar,
                                      picker ? std::move(picker) : EditImageDialog::systemFilePicker(this), this))
{
    setObjectName(QStringLiteral("editImagePage"));
    // The view looks the cubits up in its constructor, so they have to be provided before it is
    // created.
    ProviderScope* scope = ProviderScope::of(this);
    scope->provide<EditImageCubit>(m_edit);
    scope->provide<ImageCropperCubit>(m_cropper);
    m_view = new EditImageView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

EditImagePage::~EditImagePage()
{
    // The cubits are children of the page and are deleted only after this body, so both can still
    // be closed here.
    m_cropper->close();
    m_edit->close();
}

EditImageDialog::Query EditImageDialog::query(bool isCircular)
{
    // Only the flag goes into the query; show() hands the image to the pusher as a separate
    // argument.
    return routes::ImageUploadArguments{isCircular, std::nullopt}.query();
}

// The image is taken by value so that it lives in the coroutine and can still serve as the
// fallback after the wait.
QCoro::Task<std::optional<QByteArray>> EditImageDialog::show(RoutePusher push, std::optional<QByteArray> image,
                                                             bool isCircular)
{
    if (!push) {
        co_return image;
    }
    // Built before the co_await: GCC 12 destroys temporaries of a conditional expression
    // inside a co_await operand twice.
    QVariant attached;
    // Without an image the attached value stays an invalid QVariant.
    if (image) {
        attached = QVariant(*image);
    }
    QCoro::Task<QVariant> pushed = push(routeName(), query(isCircular), std::move(attached));
    const QVariant result = co_await std::move(pushed);
    co_return resultFrom(result, image);
}

QCoro::Task<std::optional<QByteArray>> EditImageDialog::show(QWidget* context, std::optional<QByteArray> image,
                                                             bool isCircular, DialogRouteOptions options)
{
    DialogNavigator* navigator = DialogNavigator::of(context);
    // Without a navigator or a route no dialog appears, and the caller gets its image back
    // unchanged.
    if (navigator == nullptr) {
        co_return image;
    }
    QPointer<DialogRoute> route =
        navigator->push([image, isCircular](QWidget* parent) { return buildPage(parent, image, isCircular); }, options);
    if (!route) {
        co_return image;
    }
    const QVariant result = co_await route->result();
    co_return resultFrom(result, image);
}

EditImagePage* EditImageDialog::buildPage(QWidget* parent, std::optional<QByteArray> image, bool isAvatar,
                                          ImageFilePicker picker)
{
    return new EditImagePage(std::move(image), isAvatar, std::move(picker), parent);
}

ImageFilePicker EditImageDialog::systemFilePicker(QWidget* context)
{
    const QPointer<QWidget> guard(context);
    // The guard belongs to the picker object, not to the coroutine, and is read only before the
    // wait. Code after the co_await should use locals, as the picker may be gone by then.
    return [guard]() -> QCoro::Task<std::optional<QByteArray>> {
        const QString path = co_await MovraFileDialog::getOpenFileName(guard.data(), QString(), QString(),
                                                                       QStringLiteral("Images (*.png *.jpg *.jpeg)"));
        // An empty path means that the user chose nothing, which is no error.
        if (path.isEmpty()) {
            co_return std::nullopt;
        }
        std::optional<QByteArray> bytes = readImageFile(path);
        if (!bytes) {
            // Thrown so that whoever awaits the picker can tell an unreadable file from a
            // cancelled choice.
            throw std::runtime_error("The chosen file cannot be read");
        }
        co_return bytes;
    };
}

QVariant EditImageDialog::resultVariant(const std::optional<QByteArray>& image)
{
    // The optional itself is wrapped, not its bytes: a deleted image is then a valid QVariant
    // holding nothing, which resultFrom() can tell from a route closed without a result.
    return QVariant::fromValue(image);
}

std::optional<QByteArray> EditImageDialog::resultFrom(const QVariant& routeResult,
                                                      const std::optional<QByteArray>& initialImage)
{
    // With an initial image A, an invalid result gives A, a wrapped empty optional gives nothing,
    // and a wrapped B gives B.
    if (!routeResult.isValid()) {
        return initialImage;
    }
    if (routeResult.metaType() == QMetaType::fromType<std::optional<QByteArray>>()) {
        return routeResult.value<std::optional<QByteArray>>();
    }
    // A route may also answer with plain bytes, which count as the new image; a value of any other
    // type leaves the initial one.
    if (routeResult.metaType() == QMetaType::fromType<QByteArray>()) {
        return routeResult.toByteArray();
    }
    return initialImage;
}

} // namespace movra
