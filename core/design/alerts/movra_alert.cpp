/*
 * Assembles three display widgets: a tinted message box, a labelled value with an avatar, and a
 * bordered card. Each constructor builds its whole layout once from its arguments and creates a
 * button only when the needed parts are given. The box and the card put their content into a
 * ThemedContainer, whose colours are supplied as functions of the palette. Widgets passed in are
 * added to the layouts, which reparent them. MovraInfoCard also keeps its title and buttons so
 * that minimumSizeHint can measure them.
 */
#include "core/design/alerts/movra_alert.h"

#include "core/design/alerts/themed_container.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace movra {

// A value outside the enum falls through the switch and gets the info colour.
QRgb alertBackground(AlertStyle style, const MovraColor& c)
{
    switch (style) {
    case AlertStyle::warning: return c.cautionBackground;
    case AlertStyle::error: return c.criticalBackground;
    case AlertStyle::info: return c.infoBackground;
    }
    return c.infoBackground;
}


// The two sizes use different options: large ignores title, iconData and tooltip, while small uses
// actionLabel only as a substitute tooltip.
MovraAlert::MovraAlert(MovraAlertOptions o, QWidget* parent) : QWidget(parent)
{
    auto* content = new QWidget;
    const bool large = o.size == AlertSize::large;
    if (large) {
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(
            new MovraText(MovraTextDef::bodyLarge(o.text, MovraTextOptions().withAlign(Qt::AlignHCenter))));
        // Handler and label are both needed; with either missing, no button is made and
        // actionButton() returns null.
        if (o.onPressed && o.actionLabel) {
            column->addSpacing(16);
            m_button = MovraButton::tertiary(MovraButtonOptions().withLabel(*o.actionLabel).withOnPressed(o.onPressed));
            column->addWidget(m_button, 0, Qt::AlignHCenter);
        }
    } else {
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        if (o.title) {
            texts->addWidget(new MovraText(MovraTextDef::bodyMedium(*o.title)));
        }
        texts->addWidget(new MovraText(MovraTextDef::bodySmall(o.text)));
        // Stretch 1 gives the texts the spare width and pushes the button to the far edge. Adding
        // the layout here is also what gives its labels their parent widget.
        row->addLayout(texts, 1);
        if (o.onPressed && o.iconData) {
            row->addSpacing(16);
            MovraButtonOptions bo;
            bo.withIcon(*o.iconData).withOnPressed(o.onPressed);
            // This button is given an icon but no label, so the label serves as its tooltip when
            // none is set.
            if (const auto tip = o.tooltip ? o.tooltip : o.actionLabel) {
                bo.withTooltip(*tip);
            }
            m_button = MovraButton::link(bo);
            row->addWidget(m_button, 0, Qt::AlignVCenter);
        }
    }
    MovraContainerOptions co;
    co.insets = large ? QMargins(32, 20, 32, 20) : QMargins(12, 8, 12, 8);
    const AlertStyle style = o.style;
    // Captures a copy of style, not o, so the function can still be called after this constructor
    // has returned.
    auto* box = new ThemedContainer(content, co, [style](const MovraColor& c) { return alertBackground(style, c); });
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(box);
}

MovraInfoBar::MovraInfoBar(MovraCircularAvatar* avatar, const QString& label, const QString& value,
                           std::optional<MovraButtonActionIcon> action, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(avatar, 0, Qt::AlignTop);
    row->addSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(new MovraText(
        MovraTextDef::bodySmall(label, MovraTextOptions().withColor(TextColor::secondary).withSoftWrap(false))));
    column->addWidget(new MovraText(
        MovraTextDef::bodySmall(value, MovraTextOptions().withColor(TextColor::primary).withSoftWrap(false))));
    row->addLayout(column, 1);
    row->addSpacing(8);
    if (action) {
        // Label, icon and tooltip are passed on one by one, so an action may lack some of them.
        MovraButtonOptions bo;
        if (action->label()) {
            bo.withLabel(*action->label());
        }
        if (action->iconData()) {
            bo.withIcon(*action->iconData());
        }
        if (action->tooltip()) {
            bo.withTooltip(*action->tooltip());
        }
        bo.withOnPressed(action->onPressed().function());
        row->addWidget(MovraButton::link(bo), 0, Qt::AlignTop);
    }
}

// Takes value before label, the reverse of the constructor's order; both are strings, so a swapped
// call would still compile.
MovraInfoBar* MovraInfoBar::sidebar(IconGlyph iconData, const QString& value, const QString& label,
                                    std::optional<MovraButtonActionIcon> action, QWidget* parent)
{
    MovraCircularAvatar::Options o;
    o.style = AvatarStyle::transparent;
    return new MovraInfoBar(MovraCircularAvatar::icon(iconData, o), label, value, std::move(action), parent);
}

MovraInfoCard::MovraInfoCard(MovraAvatarTitle* avatarTitle, std::optional<MovraButtonActionIcon> topAction,
                             std::optional<MovraButtonAction> bottomAction, QList<QWidget*> children,
                             MovraInfoCardStyle style, QWidget* parent)
    : QWidget(parent)
    , m_avatarTitle(avatarTitle)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* stack = new QWidget;
    stack->setFixedHeight(128);
    // The corner button lies over the title's top corner, beside the centred avatar and above
    // the texts, so the texts keep the card's full width instead of giving up a button's width
    // on both sides.
    auto* stackLayout = new QGridLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    // Title and corner button share grid cell (0, 0), which is what lets them overlap.
    stackLayout->addWidget(avatarTitle, 0, 0, Qt::AlignTop);
    if (topAction) {
        MovraButtonOptions bo;
        if (topAction->iconData()) {
            bo.withIcon(*topAction->iconData());
        }
        if (topAction->tooltip()) {
            bo.withTooltip(*topAction->tooltip());
        }
        bo.withOnPressed(topAction->onPressed().function());
        m_corner = MovraButton::link(bo);
        stackLayout->addWidget(m_corner, 0, 0, Qt::AlignTop | Qt::AlignRight);
        // Above the title, so the title's area never takes the button's clicks.
        m_corner->raise();
    }
    column->addWidget(stack);
    for (QWidget* child : children) {
        column->addWidget(child);
    }
    // With the column's spacing of 8 on both sides, this strip makes a gap of 8 + 8 + 8 = 24
    // between the content and a bottom action.
    auto* strip = new QWidget;
    strip->setFixedHeight(8);
    column->addWidget(strip);
    if (bottomAction) {
        MovraButtonOptions bo;
        if (bottomAction->label()) {
            bo.withLabel(*bottomAction->label());
        }
        if (bottomAction->iconData()) {
            bo.withIcon(*bottomAction->iconData());
        }
        bo.withOnPressed(bottomAction->onPressed().function()).withExpanded();
        m_bottom = style == MovraInfoCardStyle::error ? MovraButton::tertiary(bo) : MovraButton::secondary(bo);
        column->addWidget(m_bottom);
    } else if (style == MovraInfoCardStyle::large) {
        // Only a large card without an action reserves this height; small and error cards without
        // one end at the strip.
        auto* placeholder = new QWidget;
        placeholder->setFixedHeight(40);
        column->addWidget(placeholder);
    }
    MovraContainerOptions co;
    // minimumSizeHint repeats these insets and the border width of 1 as numbers of its own, so a
    // change here has to be made there too.
    co.insets = QMargins(16, 16, 16, 16);
    auto* box = new ThemedContainer(
        content, co,
        [style](const MovraColor& c) { return style == MovraInfoCardStyle::error ? c.surfaceVariant : c.surface; },
        [](const MovraColor& c) {
            return std::optional<MovraContainerBorder>(MovraContainerBorder{1, c.border});
        });
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(box);
}

QSize MovraInfoCard::minimumSizeHint() const
{
    QSize hint = QWidget::minimumSizeHint();
    // Holds the wider of two needs. An avatar 64 wide and a corner button 32 wide need 64 + 2 *
    // (32 + 8) = 144; if the bottom button asks for 120, 144 wins, and insets and border make the
    // minimum 144 + 32 + 2 = 178.
    int inner = 0;
    if (m_bottom) {
        inner = m_bottom->sizeHint().width();
    }
    if (m_corner && m_avatarTitle && m_avatarTitle->avatar()) {
        // The avatar sits in the middle, the button in the top-right corner: room for the button
        // and a gap on each side of the avatar keeps them apart.
        inner = qMax(inner, m_avatarTitle->avatar()->sizeHint().width() + 2 * (m_corner->sizeHint().width() + 8));
    }
    // The container's insets (16 on each side) and its one-pixel border.
    hint.setWidth(qMax(hint.width(), inner + 2 * 16 + 2));
    return hint;
}

} // namespace movra
