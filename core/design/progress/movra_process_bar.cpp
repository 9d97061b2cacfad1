/*
 * Shows a process as a row of round step icons, with a pill among them that has four places for
 * steps and a more button. The bar passes the middle actions to the group, which lets
 * processGroupSlots decide which action goes where and then builds one box per slot. A step that
 * is drawn becomes an item whose colour style comes from processAvatarStyle. The widgets read
 * their actions once, in the constructors, so a changed action needs new widgets.
 */
#include "core/design/progress/movra_process_bar.h"

#include "core/design/alerts/themed_container.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/value_elements/value_elements.h"

#include <QHBoxLayout>
#include <QPainter>

namespace movra {

AvatarStyle processAvatarStyle(MovraProcessStateType state)
{
    switch (state) {
    case MovraProcessStateType::success: return AvatarStyle::success;
    case MovraProcessStateType::unknown: return AvatarStyle::warning;
    case MovraProcessStateType::negative: return AvatarStyle::error;
    case MovraProcessStateType::progress: return AvatarStyle::primary;
    case MovraProcessStateType::pending: return AvatarStyle::standard;
    }
    // Reached only by a value outside the enumeration. Without a default case the compiler can
    // report a new state that has no case here.
    return AvatarStyle::standard;
}

// Index 0 stands rightmost among the actions, and unused places follow on its right. Two actions
// give 1, 0, empty, empty; six give the fold of 3, 4 and 5, then 2, 1, 0. A count of zero gives
// four empty slots.
QList<ProcessSlot> processGroupSlots(int count)
{
    QList<ProcessSlot> result;
    if (count >= 4) {
        ProcessSlot fold{ProcessSlot::Kind::fold, -1, {}};
        for (int i = 3; i < count; ++i) {
            fold.foldIndices << i;
        }
        result << fold;
    }
    // After a fold this adds exactly three slots, so the padding below only runs for fewer than
    // four actions.
    for (int i = std::min(count, 3) - 1; i >= 0; --i) {
        result << ProcessSlot{ProcessSlot::Kind::action, i, {}};
    }
    while (result.size() < 4) {
        result << ProcessSlot{};
    }
    return result;
}

MovraProcessItem::MovraProcessItem(const MovraProcessAction& action, QWidget* parent) : QWidget(parent)
{
    MovraCircularAvatar::Options o;
    o.style = processAvatarStyle(action.state);
    o.size = AvatarSize::medium;
    o.onPressed = action.onPressed.function();
    o.hasDottedBorder = action.hasDottedBorder;
    m_avatar = MovraCircularAvatar::icon(action.iconData, o);
    auto* badge = new MovraBadge(BadgeStyle::warning, m_avatar, action.showBadge);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(badge);
    // Fixed only across, so a row with spare width does not stretch the icon; the vertical policy
    // stays as it was.
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

namespace {

// Three 2-pixel dots in `textSecondary`, centred.
class ThreeDots : public QWidget
{
public:
    ThreeDots() { setFixedSize(18, 5); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(movraOf(this).color.textSecondary));
        // The dots start at x = 2, 8 and 14, which leaves 2 pixels free on both sides of the 18.
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QRectF(2 + i * 6, 0, 2, 2));
        }
    }
};

// Stacks the fold's double avatar with the dots 2 pixels below its bottom edge.
class FoldSlot : public QWidget
{
public:
    // The dots become a child after the avatar and are therefore painted over it where the two
    // overlap.
    FoldSlot(QWidget* avatar, bool dots) : m_avatar(avatar)
    {
        m_avatar->setParent(this);
        if (dots) {
            m_dots = new ThreeDots;
            m_dots->setParent(this);
        }
    }
    // Only the avatar counts towards the size; the dots claim no room of their own in the layout.
    QSize sizeHint() const override { return m_avatar->sizeHint(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // There is no layout here, so both children are placed by hand and must be placed again on
    // each resize.
    void resizeEvent(QResizeEvent*) override
    {
        const QSize a = m_avatar->sizeHint();
        m_avatar->setGeometry((width() - a.width()) / 2, (height() - a.height()) / 2, a.width(), a.height());
        if (m_dots) {
            m_dots->move((width() - m_dots->width()) / 2, m_avatar->geometry().bottom() + 1 + 2 - 3);
        }
    }

private:
    QWidget* m_avatar;
    QWidget* m_dots = nullptr;
};

} // namespace

MovraProcessGroup::MovraProcessGroup(QList<MovraProcessAction> actions,
                                     MovraButtonActionMore<MovraButtonAction> moreAction, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Puts the content in a box of fixed width, so an empty slot takes as much room as a filled
    // one. A stretch follows every box but the fifth, which spreads the boxes evenly from end to
    // end. Five boxes of 44 make 220, which with the insets of 4 + 4 stays within the pill's 232.
    auto addSlot = [&](QWidget* content) {
        auto* box = new QWidget;
        box->setFixedWidth(44);
        auto* l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        if (content) {
            l->addWidget(content, 0, Qt::AlignCenter);
        }
        m_slots << box;
        layout->addWidget(box);
        if (m_slots.size() < 5) {
            layout->addStretch();
        }
    };
    for (const ProcessSlot& slot : processGroupSlots(static_cast<int>(actions.size()))) {
        switch (slot.kind) {
        case ProcessSlot::Kind::action: addSlot(new MovraProcessItem(actions[slot.index])); break;
        case ProcessSlot::Kind::fold: {
            const MovraProcessAction& r0 = actions[slot.foldIndices[0]];
            // With exactly four actions the fold holds one step, which is drawn as an ordinary
            // item with its callback and badge.
            if (slot.foldIndices.size() == 1) {
                addSlot(new MovraProcessItem(r0));
                break;
            }
            // Works on a copy, as the fifth action loses its callback and badge when drawn in the
            // pair; the fourth keeps both.
            MovraProcessAction r1 = actions[slot.foldIndices[1]];
            r1.onPressed = {};
            r1.showBadge = false;
            auto* pair = new MovraDoubleAvatar(new MovraProcessItem(r1), new MovraProcessItem(r0),
                                               MovraDoubleAvatarType::process);
            // Dots mean that steps are hidden: five actions fill the pair exactly, six leave one
            // undrawn.
            addSlot(new FoldSlot(pair, slot.foldIndices.size() >= 3));
            break;
        }
        case ProcessSlot::Kind::empty: addSlot(nullptr); break;
        }
    }
    // Must come after the loop: the four slots fill boxes 0 to 3, and callers of slotBoxes()
    // expect this button in the last.
    addSlot(new MovraMoreButton(moreAction));

    MovraContainerOptions o;
    o.width = 232;
    o.height = 48;
    o.radius = 24;
    o.insets = QMargins(4, 0, 4, 0);
    auto* pill = new ThemedContainer(
        row, o, [](const MovraColor& c) { return c.background; },
        [](const MovraColor& c) {
            return std::optional<MovraContainerBorder>(MovraContainerBorder{1, c.border});
        });
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pill);
    // A pill of fixed size: the spread slots inside must not make the group take the room a wide
    // row leaves over, which pushed the steps around it apart.
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

MovraProcessBar::MovraProcessBar(QList<MovraProcessAction> startActions, QList<MovraProcessAction> groupActions,
                                 MovraProcessAction endAction, MovraButtonActionMore<MovraButtonAction> moreAction,
                                 bool showStartActions, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (showStartActions) {
        for (const MovraProcessAction& a : startActions) {
            row->addWidget(new MovraProcessItem(a));
        }
    }
    row->addWidget(new MovraProcessGroup(std::move(groupActions), std::move(moreAction)));
    row->addWidget(new MovraProcessItem(endAction));
    // Takes up the spare width, so the steps stay together at the start of the row.
    row->addStretch();
}

} // namespace movra
