#pragma once

#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/button_actions.h"
#include "core/design/text/movra_text_style.h"

#include <QWidget>

#include <optional>

namespace movra {

class MovraText;
class MovraTextWithTrailing;

// A large avatar over centred texts (the information card).
class MovraAvatarTitle : public QWidget
{
    Q_OBJECT
public:
    MovraAvatarTitle(MovraCircularAvatar* avatar, const QString& title, std::optional<QString> subtitle = {},
                     std::optional<QString> secondSubtitle = {}, bool isLarge = false, QWidget* parent = nullptr);
    MovraCircularAvatar* avatar() const { return m_avatar; }

private:
    MovraCircularAvatar* m_avatar;
};

// The value of an avatar bar handed to an accordion's expanded content; equal by value.
struct MovraAvatarBarAction
{
    QString title;
    std::optional<QString> subtitle;
    // Builds the avatar anew for each place it is shown.
    std::function<MovraCircularAvatar*()> avatar;
};

struct MovraAvatarBarOptions
{
    QString title;
    std::optional<QString> tag;
    std::optional<QString> subtitle;
    std::optional<QString> secondSubtitle;
    QWidget* trailing = nullptr;
    std::optional<MovraTextDef> titleTrailing;
    MovraCircularAvatar* avatar = nullptr;
    QWidget* secondAvatar = nullptr;
    std::optional<MovraButtonActionOnPressed> onPressed;
    std::optional<MovraButtonActionIcon> primaryAction;
    std::optional<MovraButtonActionIcon> secondaryAction;
    std::optional<int> maxLines;
};

// An avatar before a title (with tag and trailing text), subtitles and up to two icon actions.
class MovraAvatarBar : public QWidget
{
    Q_OBJECT
public:
    explicit MovraAvatarBar(MovraAvatarBarOptions options, QWidget* parent = nullptr);

    // The leading part (avatar, double avatar, or none) and the 8-pixel space after it.
    QWidget* leading() const { return m_leading; }
    int leadingSpacing() const { return m_leadingSpacing; }
    QWidget* texts() const { return m_texts; }
    // New texts in place; setSubtitle is false, changing nothing, for a bar made without one.
    void setTitle(const QString& title);
    bool setSubtitle(const QString& subtitle);
    QList<QWidget*> actionButtons() const { return m_actionButtons; }
    // The button that makes the whole bar pressable (none without onPressed).
    QWidget* pressTarget() const { return m_pressTarget; }

private:
    QWidget* m_pressTarget = nullptr;
    QWidget* m_leading = nullptr;
    int m_leadingSpacing = 0;
    QWidget* m_texts = nullptr;
    MovraTextWithTrailing* m_title = nullptr;
    MovraText* m_subtitle = nullptr;
    QList<QWidget*> m_actionButtons;
};

} // namespace movra
