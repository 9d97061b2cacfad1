/*
 * Lays out a dialog's sidebar as a padded column with a divider beside it and paints its own
 * background. Section and navigation come ready-made from the caller, and either may be null.
 */
#include "core/design/dialogs/movra_dialog_sidebar.h"

#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace movra {

MovraDialogSideBar::MovraDialogSideBar(IconGlyph icon, const QString& title, QWidget* sidebarSection,
                                       QWidget* navigation, QWidget* parent)
    : QWidget(parent)
    , m_navigation(navigation)
{
    setObjectName(QStringLiteral("movra-dialog-sidebar-frame"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* column = new QWidget(this);
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(0);
    // The avatar title in its large form: the icon in a large primary circle, the title below.
    MovraCircularAvatarOptions avatar;
    avatar.size = AvatarSize::large;
    avatar.style = AvatarStyle::primary;
    l->addWidget(
        new MovraAvatarTitle(MovraCircularAvatar::icon(icon, avatar), title, std::nullopt, std::nullopt, true, column));
    l->addSpacing(16);
    // The second gap is added only with a section, so leaving it out does not double the space
    // above the navigation.
    if (sidebarSection) {
        l->addWidget(sidebarSection);
        l->addSpacing(16);
    }
    if (navigation) {
        l->addWidget(navigation, 1);
    } else {
        // Takes the free height in place of the navigation, which keeps the avatar title at the
        // top.
        l->addStretch(1);
    }
    row->addWidget(column, 1);
    // Added to the outer row and not to the column, so the 16 pixel margins do not shorten it.
    row->addWidget(new MovraDivider(MovraDividerOptions{false, 1, 0, 0, std::nullopt}, this));
}

void MovraDialogSideBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.surface));
}

} // namespace movra
