#include "core/design/avatars/movra_avatar_bar.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/text/movra_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace movra {

MovraAvatarTitle::MovraAvatarTitle(MovraCircularAvatar* avatar, const QString& title, std::optional<QString> subtitle,
                                   std::optional<QString> secondSubtitle, bool isLarge, QWidget* parent)
    : QWidget(parent)
    , m_avatar(avatar)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    // A long title (a dialog's name in French or Spanish) wraps onto a second line before it is cut.
    auto titleDef = MovraTextDef::make(title, isLarge ? TextLevel::headlineLarge : TextLevel::headlineMedium,
                                       MovraTextOptions().withAlign(Qt::AlignHCenter).withMaxLines(2));
    column->addWidget(new MovraText(titleDef));
    if (subtitle) {
        // One line that ends in an ellipsis when it is too long: wrapped and cut after its
        // first line, "chemistry-analyser" would read as "chemistry-".
        column->addWidget(new MovraText(MovraTextDef::bodySmall(*subtitle, MovraTextOptions()
                                                                               .withAlign(Qt::AlignHCenter)
                                                                               .withColor(TextColor::secondary)
                                                                               .withSoftWrap(false)
                                                                               .withMaxLines(1))));
    }
    if (secondSubtitle) {
        column->addWidget(new MovraText(MovraTextDef::bodySmall(
            *secondSubtitle,
            MovraTextOptions().withAlign(Qt::AlignHCenter).withColor(TextColor::secondary).withMaxLines(2))));
    }
}

MovraAvatarBar::MovraAvatarBar(MovraAvatarBarOptions o, QWidget* parent) : QWidget(parent)
{
    // A bar that takes presses holds its row in a button; any other holds it itself (a widget
    // between would only be one more in every list of such bars).
    const bool pressable = o.onPressed && o.onPressed->onPressed();
    QWidget* content = pressable ? new QWidget : this;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (o.avatar && o.secondAvatar) {
        m_leading = new MovraDoubleAvatar(o.avatar, o.secondAvatar, MovraDoubleAvatarType::standard);
    } else if (o.avatar) {
        m_leading = o.avatar;
    } else if (o.secondAvatar) {
        // Only a second avatar: no leading element, but the space before the texts stays.
        o.secondAvatar->deleteLater();
    }
    if (m_leading) {
        row->addWidget(m_leading, 0, Qt::AlignTop);
    }
    if (o.avatar || o.secondAvatar) {
        m_leadingSpacing = 8;
        row->addSpacing(8);
    }
    m_texts = new QWidget;
    auto* column = new QVBoxLayout(m_texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MovraTextDef title = MovraTextDef::bodyMedium(o.title);
    title.maxLines = o.maxLines;
    m_title = new MovraTextWithTrailing(title, o.titleTrailing, o.tag, o.maxLines);
    column->addWidget(m_title);
    const std::optional<QString> subtitles[] = {o.subtitle, o.secondSubtitle};
    for (const auto& sub : subtitles) {
        if (sub) {
            MovraTextDef def = MovraTextDef::bodySmall(*sub, MovraTextOptions().withColor(TextColor::secondary));
            def.maxLines = o.maxLines;
            auto* text = new MovraText(def);
            if (&sub == &subtitles[0]) {
                m_subtitle = text;
            }
            column->addWidget(text);
        }
    }
    row->addWidget(m_texts, 1, Qt::AlignTop);
    if (o.trailing) {
        row->addWidget(o.trailing, 0, Qt::AlignTop);
    }
    for (const auto& action : {o.primaryAction, o.secondaryAction}) {
        if (!action) {
            continue;
        }
        MovraButtonOptions bo;
        if (action->iconData()) {
            bo.withIcon(*action->iconData());
        }
        if (action->tooltip()) {
            bo.withTooltip(*action->tooltip());
        }
        bo.withOnPressed(action->onPressed().function());
        auto* button = MovraButton::link(bo);
        m_actionButtons << button;
        row->addWidget(button, 0, Qt::AlignTop);
    }

    if (pressable) {
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* button = new MovraButton(
            ButtonType::link, MovraButtonOptions().withOnPressed(o.onPressed->onPressed().function()).withExpanded());
        button->setChild(content);
        // The icon actions inside stay pressable; a press anywhere else is not taken by the
        // texts, so it reaches the bar's button.
        content->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        if (button->layout()) {
            button->layout()->setContentsMargins(0, 0, 0, 0);
        }
        m_pressTarget = button;
        outer->addWidget(button);
    }
}

void MovraAvatarBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

bool MovraAvatarBar::setSubtitle(const QString& subtitle)
{
    if (!m_subtitle) {
        return false;
    }
    m_subtitle->setText(subtitle);
    return true;
}

} // namespace movra
