#pragma once

#include "core/design/buttons/button_style.h"
#include "core/design/icons/icon_font.h"
#include "core/design/theme/movra_color.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraButton;

enum class AvatarSize { large, medium, small };
enum class AvatarStyle { standard, primary, warning, error, info, success, transparent, image, tertiary };

int avatarDiameter(AvatarSize size); // 64, 32, 24

// The fill of a style in its resting, hovered and pressed state.
struct AvatarStyleColors
{
    QRgb fill = 0;
    QRgb hovered = 0;
    QRgb pressed = 0;
};
AvatarStyleColors avatarStyleColors(AvatarStyle style, const MovraColor& colors);

// Everything the circle routine paints, resolved from the avatar's fields and its states.
struct AvatarCircleLook
{
    QRgb fill = 0;
    QRgb ringColor = 0; // solid ring and dashes
    bool solidRing = false;
    double ringWidth = 0;
    double darken = 0; // black over the image or the transparent background
    bool dottedRing = false;
    double circleDiameter = 0; // the filled circle; the whole avatar is avatarDiameter(size)
    bool operator==(const AvatarCircleLook&) const = default;
};

struct AvatarLookParams
{
    AvatarStyle style = AvatarStyle::standard;
    AvatarSize size = AvatarSize::medium;
    bool hasBorder = false;
    bool hasDottedBorder = false;
    bool clickable = false;
};
AvatarCircleLook resolveAvatarLook(const AvatarLookParams& params, const InteractionStates& states,
                                   const MovraColor& colors);

// The first user-perceived character of each name, joined and upper-cased.
QString avatarInitials(const QString& firstName, const QString& secondName);

struct MovraCircularAvatarOptions
{
    std::function<void()> onPressed;
    AvatarStyle style = AvatarStyle::standard;
    AvatarSize size = AvatarSize::medium;
    std::optional<QString> imageUrl;
    bool hasDottedBorder = false;
    std::optional<QString> tooltip;
    bool hasBorder = false;
};

// The round badge of a person, an animal, a device or a state: a circle in a style colour with
// initials, a short text, an icon, a network picture or nothing; clickable when it has a
// callback (then it is an avatar-type button and follows hover, press and focus).
class MovraCircularAvatar : public QWidget
{
    Q_OBJECT
public:
    using Options = MovraCircularAvatarOptions;

    // `content` (may be null) is owned by the avatar and centred in its circle.
    MovraCircularAvatar(QWidget* content, Options options, QWidget* parent = nullptr);

    static MovraCircularAvatar* icon(IconGlyph glyph, Options options = {}, QWidget* parent = nullptr);
    // The initials of the two names; a person's icon when both are empty.
    static MovraCircularAvatar* initials(const QString& firstName, const QString& secondName,
                                         AvatarSize size = AvatarSize::medium,
                                         AvatarStyle style = AvatarStyle::standard, QWidget* parent = nullptr);
    // The initials of a name written as one text ("Anna Schmidt": the first and the last word).
    static MovraCircularAvatar* initialsOf(const QString& fullName, AvatarSize size = AvatarSize::medium,
                                           AvatarStyle style = AvatarStyle::standard, QWidget* parent = nullptr);
    static MovraCircularAvatar* text(const QString& text, AvatarSize size = AvatarSize::medium,
                                     AvatarStyle style = AvatarStyle::standard, QWidget* parent = nullptr);
    static MovraCircularAvatar* image(const QString& imageUrl, QWidget* parent = nullptr);
    static MovraCircularAvatar* empty(QWidget* parent = nullptr);

    const Options& options() const { return m_options; }
    QWidget* content() const { return m_content; }
    // Shows another text (a text avatar) or glyph (an icon avatar) in place, as an avatar made
    // with it would; false, changing nothing, when this avatar is not of that kind or is
    // pressable, or when the change would add or remove its content.
    bool setText(const QString& text);
    bool setIcon(IconGlyph glyph);
    MovraButton* button() const { return m_button; }
    bool isClickable() const { return m_button != nullptr; }
    // The look as painted now (for the current interaction states).
    AvatarCircleLook look() const;
    InteractionStates states() const;
    bool hasImage() const { return !m_image.isNull(); }
    const QImage& loadedImage() const { return m_image; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();
    void requestImage();
    // Inside a disabled form field, which paints its box in the `disabled` colour.
    bool liesInDisabledField() const;

    Options m_options;
    QPointer<QWidget> m_content;
    MovraButton* m_button = nullptr;
    QImage m_image;
};

// Paints the circle of an avatar into `rect` (a square of the avatar's diameter).
void paintAvatarCircle(QPainter& painter, const QRectF& rect, const AvatarCircleLook& look, AvatarStyle style,
                       const QImage& image);

enum class MovraDoubleAvatarType { process, standard };

// Two overlapping elements: the second lies on top, shifted right, with a transparent gap of
// 2 pixels cut out of the first around it.
class MovraDoubleAvatar : public QWidget
{
    Q_OBJECT
public:
    MovraDoubleAvatar(QWidget* first, QWidget* second, MovraDoubleAvatarType type, QWidget* parent = nullptr);
    static int offsetFor(MovraDoubleAvatarType type) { return type == MovraDoubleAvatarType::process ? 8 : 22; }

    QWidget* first() const { return m_first; }
    QWidget* second() const { return m_second; }
    // Where the initials of a first avatar are drawn, in its own coordinates: centred in the part
    // of its circle that the second one leaves in sight, smaller where they would not fit there.
    // Empty when the first element is not an avatar with a text.
    QRectF firstTextRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_first;
    QWidget* m_second;
    MovraDoubleAvatarType m_type;
};

} // namespace movra
