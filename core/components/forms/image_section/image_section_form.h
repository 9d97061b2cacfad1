#pragma once

#include <QByteArray>
#include <QBoxLayout>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace movra {

class EditImageCard;

struct ImageSectionFormParams
{
    std::optional<QByteArray> logo;
    std::optional<QByteArray> avatar;
    std::function<void(const std::optional<QByteArray>&)> onAvatarChanged;
    std::function<void(const std::optional<QByteArray>&)> onLogoChanged;
    std::optional<QString> warning;
    QString avatarTitle;
    QString avatarDescription;
    QString logoTitle;
    QString logoDescription;
    // Opens the image dialog from `context` with an image (as a circle for the avatar) and
    // yields its result; by default the application's image dialog.
    std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context, std::optional<QByteArray> image,
                                                         bool isCircular)>
        editImage;
};

// The practice's avatar and logo, each on a card that opens the image dialog; side by side on
// large displays, the avatar above the logo otherwise.
class ImageSectionForm : public QWidget
{
    Q_OBJECT
public:
    explicit ImageSectionForm(ImageSectionFormParams params, QWidget* parent = nullptr);

    EditImageCard* avatarCard() const { return m_avatarCard; }
    EditImageCard* logoCard() const { return m_logoCard; }
    bool cardsSideBySide() const { return m_cards->direction() == QBoxLayout::LeftToRight; }

private:
    void open(bool isAvatar);
    void applyDisplaySize();

    ImageSectionFormParams m_params;
    EditImageCard* m_avatarCard;
    EditImageCard* m_logoCard;
    QBoxLayout* m_cards;
};

} // namespace movra
