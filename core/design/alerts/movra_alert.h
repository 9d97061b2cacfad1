#pragma once

#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/buttons/button_actions.h"
#include "core/design/icons/icon_font.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraButton;

enum class AlertSize { small, large };
enum class AlertStyle { warning, error, info };
QRgb alertBackground(AlertStyle style, const MovraColor& colors);

struct MovraAlertOptions
{
    QString text;
    std::optional<QString> title;
    std::optional<QString> actionLabel;
    std::function<void()> onPressed;
    std::optional<IconGlyph> iconData;
    std::optional<QString> tooltip;
    AlertSize size = AlertSize::small;
    AlertStyle style = AlertStyle::info;
};

// A tinted message box: small inside forms and sidebars (title, text and an icon action), or
// large and centred on an empty page (text and a tertiary button).
class MovraAlert : public QWidget
{
    Q_OBJECT
public:
    explicit MovraAlert(MovraAlertOptions options, QWidget* parent = nullptr);
    // The action button, when the alert shows one.
    MovraButton* actionButton() const { return m_button; }

private:
    MovraButton* m_button = nullptr;
};

// A labelled value with a leading avatar and an optional link action.
class MovraInfoBar : public QWidget
{
    Q_OBJECT
public:
    MovraInfoBar(MovraCircularAvatar* avatar, const QString& label, const QString& value,
                 std::optional<MovraButtonActionIcon> primaryTrailingAction = {}, QWidget* parent = nullptr);
    // The sidebar form: a transparent icon avatar.
    static MovraInfoBar* sidebar(IconGlyph iconData, const QString& value, const QString& label,
                                 std::optional<MovraButtonActionIcon> primaryTrailingAction = {},
                                 QWidget* parent = nullptr);
};

enum class MovraInfoCardStyle { small, large, error };

// A bordered card: avatar title (with an optional corner action), free content and a bottom action.
class MovraInfoCard : public QWidget
{
    Q_OBJECT
public:
    MovraInfoCard(MovraAvatarTitle* avatarTitle, std::optional<MovraButtonActionIcon> topAction,
                  std::optional<MovraButtonAction> bottomAction, QList<QWidget*> children, MovraInfoCardStyle style,
                  QWidget* parent = nullptr);
    MovraButton* bottomButton() const { return m_bottom; }
    MovraButton* cornerButton() const { return m_corner; }

    // Never narrower than its whole bottom label, nor than keeps the centred avatar clear of the
    // corner button; long texts elide instead.
    QSize minimumSizeHint() const override;

private:
    MovraAvatarTitle* m_avatarTitle = nullptr;
    MovraButton* m_corner = nullptr;
    MovraButton* m_bottom = nullptr;
};

} // namespace movra
