/*
 * Shows two image cards in a scrolling column and runs the image dialog for the one that is
 * pressed. A press goes through open(), which starts the dialog with the remembered image; its
 * result comes back asynchronously, replaces that image and is then passed to the owner's
 * callback. The display size alone decides how the cards are arranged.
 */
#include "core/components/forms/image_section/image_section_form.h"

#include "core/components/edit_image/edit_image_button.h"
#include "core/components/edit_image/edit_image_dialog.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/theme/toolkit_theme.h"

#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {
namespace {

constexpr int kSpacing = 8;

// The column scrolls when its place is shorter than its content; inside a page that scrolls
// (the practice dialog) it asks for its content's whole height, so only the page has a bar.
class ColumnScrollArea : public QScrollArea
{
public:
    bool hasHeightForWidth() const override { return true; }
    // The height comes from the content, not from the scroll area, so a parent layout can give the
    // column all the room it needs at that width. Without content it is 0.
    int heightForWidth(int width) const override
    {
        const QWidget* content = widget();
        if (content == nullptr) {
            return 0;
        }
        return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    }
    QSize sizeHint() const override
    {
        const QSize hint = QScrollArea::sizeHint();
        // The height is asked for at the present width, since stacked cards need more of it than
        // cards side by side; with no width yet, the hint's own width serves.
        return {hint.width(), heightForWidth(width() > 0 ? width() : hint.width())};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // A new width gives the cards a new height (they stack on narrow pages).
        if (event->size().width() != event->oldSize().width()) {
            // Makes the parent layout ask for the height again. Limiting this to width changes
            // keeps the resize that follows, which may change only the height, from asking once
            // more.
            updateGeometry();
        }
    }
};

// The dialog's result goes to the callback only while the form still exists.
QCoro::Task<> reportWhenClosed(QPointer<QWidget> form, QCoro::Task<std::optional<QByteArray>> dialog,
                               std::function<void(const std::optional<QByteArray>&)> onChanged)
{
    // The form may be deleted during this wait. The parameters are taken by value so that they
    // live in the coroutine until the dialog ends, and the guarded pointer must be checked before
    // onChanged, which uses the form.
    const std::optional<QByteArray> result = co_await std::move(dialog);
    if (form && onChanged) {
        onChanged(result);
    }
}

} // namespace

ImageSectionForm::ImageSectionForm(ImageSectionFormParams params, QWidget* parent)
    : QWidget(parent)
    , m_params(std::move(params))
{
    // Filling in the default here lets open() call editImage without checking it.
    if (!m_params.editImage) {
        m_params.editImage = [](QWidget* context, std::optional<QByteArray> image, bool isCircular) {
            return EditImageDialog::show(context, std::move(image), isCircular);
        };
    }
    // Created without a parent; the scroll area takes ownership in setWidget.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    if (m_params.warning) {
        MovraAlertOptions alert;
        alert.text = *m_params.warning;
        alert.size = AlertSize::small;
        alert.style = AlertStyle::warning;
        auto* warning = new MovraAlert(alert);
        warning->setObjectName(QStringLiteral("imageSectionWarning"));
        column->addWidget(warning);
    }
    m_avatarCard = new EditImageCard(m_params.avatarTitle, m_params.avatarDescription, EditImageButtonShape::circle,
                                     m_params.avatar, [this] { open(true); });
    m_avatarCard->setObjectName(QStringLiteral("avatarCard"));
    m_logoCard = new EditImageCard(m_params.logoTitle, m_params.logoDescription, EditImageButtonShape::rectangle,
                                   m_params.logo, [this] { open(false); });
    m_logoCard->setObjectName(QStringLiteral("logoCard"));
    m_cards = new QBoxLayout(QBoxLayout::TopToBottom);
    m_cards->setSpacing(kSpacing);
    // Equal stretch factors share the width evenly between the cards when they stand side by side.
    m_cards->addWidget(m_avatarCard, 1);
    m_cards->addWidget(m_logoCard, 1);
    column->addLayout(m_cards);
    // Takes the spare height, so the cards stay at the top of a tall page.
    column->addStretch(1);

    auto* scroll = new ColumnScrollArea;
    // Lets the content follow the width of the viewport; otherwise it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    auto* watcher = new DisplaySizeWatcher(this);
    connect(watcher, &DisplaySizeWatcher::changed, this, [this] { applyDisplaySize(); });
    // Sets the first arrangement, as the signal reports only later changes. m_cards must exist by
    // now.
    applyDisplaySize();
}

void ImageSectionForm::applyDisplaySize()
{
    m_cards->setDirection(displaySizeOf(this) == DisplaySize::large ? QBoxLayout::LeftToRight
                                                                    : QBoxLayout::TopToBottom);
}

void ImageSectionForm::open(bool isAvatar)
{
    const std::optional<QByteArray> current = isAvatar ? m_params.avatar : m_params.logo;
    // An empty result is handled like any other: it clears the remembered image and reaches the
    // callback as no image.
    auto onChanged = [this, isAvatar](const std::optional<QByteArray>& image) {
        // Remembered so that the dialog opens with it next time, as after the dialog's rebuild.
        (isAvatar ? m_params.avatar : m_params.logo) = image;
        const auto& callback = isAvatar ? m_params.onAvatarChanged : m_params.onLogoChanged;
        if (callback) {
            callback(image);
        }
    };
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, so open() returns while the dialog is still showing.
    reportWhenClosed(QPointer<QWidget>(this), m_params.editImage(this, current, isAvatar), std::move(onChanged));
}

} // namespace movra
