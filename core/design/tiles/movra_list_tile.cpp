/*
 * Builds three kinds of list widgets: a tile whose parts sit side by side or stacked, a row of
 * action buttons that folds the surplus into a more button, and a tile whose body opens and
 * closes. Both tiles lay themselves out through a DisplaySizeWatcher, once during construction and
 * again when it reports a change. The action row follows its own width instead:
 * planListTileActions says how many slots fit, a different number rebuilds the buttons, and
 * applyWrap then picks one line or two. The expansion tile's open state starts from the
 * constructor, may be replaced from a PageStorage at the first show, and is written back by
 * setExpanded.
 */
#include "core/design/tiles/movra_list_tile.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/icons/icon_font.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/theme/toolkit_theme.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QResizeEvent>

#include <cmath>
#include <limits>

namespace movra {

namespace {
// needsWrap adds this same gap, so its decision matches the real layout. planListTileActions has
// its own 8.0 between slots, which has to change along with this value.
constexpr int kActionGap = 8;
// The expansion tile's header: its padding inside the tile's one-pixel frame, the gap between
// its parts and the chevron's square.
constexpr int kTileFrame = 1;
constexpr int kHeaderPaddingX = 16;
constexpr int kHeaderPaddingY = 8;
constexpr int kHeaderGap = 8;
constexpr int kChevronSize = 32;
} // namespace

// The parts go into an inner widget that the tile builder wraps. leading and trailing may be null
// and are then left out; content is added unchecked and takes the spare room.
MovraListTile::MovraListTile(MovraTileStatus status, QWidget* leading, QWidget* content, QWidget* trailing,
                             std::function<void()> onTap, bool isSelected, bool isFocused, QWidget* parent)
    : QWidget(parent)
{
    auto* inner = new QWidget;
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, inner);
    m_row->setContentsMargins(16, 8, 16, 8);
    if (leading) {
        m_row->addWidget(leading, 0, Qt::AlignTop);
    }
    m_row->addWidget(content, 1);
    if (trailing) {
        m_row->addWidget(trailing, 0, Qt::AlignTop);
    }
    m_tile = new MovraTileBuilder(inner, std::move(onTap), isSelected, isFocused);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_tile);
    // A tile without status has no stripe (it would be drawn in no colour at all).
    if (status != MovraTileStatus::none) {
        // The stripe is a child of the tile but in no layout, so its geometry is set by hand: here
        // for the current height, later by eventFilter on each resize. raise() keeps it above the
        // tile's content.
        m_indicator = new MovraTileStateIndicator(status, m_tile);
        m_indicator->raise();
        // Pinned to the left edge from top to bottom.
        m_tile->installEventFilter(this);
        m_indicator->setGeometry(0, 0, 4, m_tile->height());
    }
    // Comes after m_row is built, because applyDisplaySize changes that layout's direction and
    // spacing.
    m_watcher = new DisplaySizeWatcher(this);
    connect(m_watcher, &DisplaySizeWatcher::changed, this, &MovraListTile::applyDisplaySize);
    applyDisplaySize(m_watcher->current());
}

bool MovraListTile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tile && event->type() == QEvent::Resize && m_indicator != nullptr) {
        m_indicator->setGeometry(0, 0, 4, m_tile->height());
    }
    // The resize is only observed: it is passed on, so the tile still handles it itself.
    return QWidget::eventFilter(watched, event);
}

bool MovraListTile::isStacked() const
{
    // Read from the layout itself, so there is no second flag to keep in step with
    // applyDisplaySize.
    return m_row->direction() == QBoxLayout::TopToBottom;
}

void MovraListTile::applyDisplaySize(DisplaySize size)
{
    // Only the large size puts the parts side by side; any other size stacks them, with the wider
    // spacing.
    const bool large = size == DisplaySize::large;
    m_row->setDirection(large ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_row->setSpacing(large ? 8 : 16);
}

// Reserves n equal slots with 8 between neighbours: three actions of 100 need 3 * 100 + 2 * 8 =
// 316. A maxVisible below 1 counts as 1.
ListTileActionsPlan planListTileActions(int maxVisible, double actionWidth, double available)
{
    ListTileActionsPlan plan;
    const int n = std::max(1, maxVisible);
    plan.reservedWidth = actionWidth * n + (n >= 2 ? 8.0 * (n - 1) : 0.0);
    // All slots or one, nothing between: with 316 reserved, 316 available shows three and 315
    // shows one. NaN means the width is unknown and gives n. An infinite action width never fits a
    // finite row, so that gives 1.
    plan.visible = (std::isnan(available) || std::isnan(plan.reservedWidth) || available >= plan.reservedWidth) ? n : 1;
    return plan;
}

MovraListTileActions::MovraListTileActions(int maxVisible, QList<MovraButtonAction> actions, double actionWidth,
                                           QWidget* parent)
    : QWidget(parent)
    , m_maxVisible(std::max(1, maxVisible))
    , m_actions(std::move(actions))
    , m_actionWidth(actionWidth)
{
    // Only the reserved width is used here, so the available width of 0 has no influence.
    const ListTileActionsPlan plan = planListTileActions(m_maxVisible, m_actionWidth, 0);
    if (std::isfinite(plan.reservedWidth)) {
        // The reserved width plus the more button in front of the slots.
        setMaximumWidth(static_cast<int>(std::ceil(plan.reservedWidth)) + 56);
    }
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // No width is known yet, so NaN asks for the full number of slots; resizeEvent corrects it.
    // The layout has to be installed first, since rebuild adds the row to it.
    rebuild(planListTileActions(m_maxVisible, m_actionWidth, std::numeric_limits<double>::quiet_NaN()).visible);
}

QSize MovraListTileActions::sizeHint() const
{
    // Asks for the whole reserved width, so a row with room shows every visible button.
    const QSize content = m_row ? m_row->sizeHint() : QSize();
    // Computed from m_maxVisible, not from the slots now shown. A row reduced to one button
    // therefore still asks for the full width and can grow back.
    const double reserved = planListTileActions(m_maxVisible, m_actionWidth, 0).reservedWidth;
    // With two slots of 100 and a more button 40 wide, the hint is 208 + 48 = 256, unless the
    // content itself is wider.
    const int moreWidth = m_more ? m_more->sizeHint().width() + 8 : 0;
    if (std::isfinite(reserved)) {
        return {std::max(content.width(), static_cast<int>(std::ceil(reserved)) + moreWidth), content.height()};
    }
    return content;
}

// Changes labels in place, without a rebuild. The first loop checks each button before the second
// changes any, so a result of false leaves the row untouched.
bool MovraListTileActions::setLabels(const QList<MovraButtonAction>& actions)
{
    // Actions inside a more button have no slot of their own to relabel, and another number of
    // actions needs other slots.
    if (m_more || actions.size() != m_actions.size() || actions.size() > m_slotWidgets.size()) {
        return false;
    }
    // The slots run from the last action to the first.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // With three slots, action 0 is at index 2 and action 2 at index 0. An empty placeholder
        // fails the cast. A label may only replace a label, not appear or vanish.
        auto* button = qobject_cast<MovraButton*>(m_slotWidgets.value(m_slotWidgets.size() - 1 - i));
        if (button == nullptr || actions[i].label().has_value() != button->options().label.has_value()) {
            return false;
        }
    }
    for (qsizetype i = 0; i < actions.size(); ++i) {
        auto* button = static_cast<MovraButton*>(m_slotWidgets[m_slotWidgets.size() - 1 - i]);
        m_actions[i] = actions[i];
        if (actions[i].label()) {
            // Starts from the button's present options, so everything but the label stays as it
            // was built.
            MovraButtonOptions options = button->options();
            options.label = *actions[i].label();
            button->setOptions(std::move(options));
        }
    }
    updateGeometry();
    return true;
}

void MovraListTileActions::resizeEvent(QResizeEvent* e)
{
    const int visible = planListTileActions(m_maxVisible, m_actionWidth, e->size().width()).visible;
    if (visible != m_visible) {
        rebuild(visible);
    }
    // Needed even when the slot count stays the same, because a new width alone can change the
    // wrapping.
    applyWrap(e->size().width());
}

bool MovraListTileActions::needsWrap(int width) const
{
    // Only a primary button that spans the row wraps: fixed-width slots keep the row's grid.
    if (!m_more || std::isfinite(m_actionWidth) || m_slotWidgets.size() != 1 || !m_slotWidgets.first()) {
        return false;
    }
    // With a more button of 40 and a primary button of 150, the line needs 40 + 8 + 150 = 198: it
    // wraps at 197 but not at 198.
    return m_more->sizeHint().width() + kActionGap + m_slotWidgets.first()->sizeHint().width() > width;
}

void MovraListTileActions::applyWrap(int width)
{
    const bool wrap = needsWrap(width);
    // Past this check there is a more button and exactly one slot: needsWrap requires both before
    // wrapping, and rebuild clears m_wrapped whenever it replaces them.
    if (wrap == m_wrapped) {
        return;
    }
    m_wrapped = wrap;
    // The same buttons move between the two lines (a button replaced under the pointer would
    // lose the click that is on its way): the more button keeps its place at the start, the
    // primary button takes the whole next line.
    QWidget* primary = m_slotWidgets.first();
    m_top->removeWidget(m_more);
    m_top->removeWidget(primary);
    m_bottom->removeWidget(primary);
    // Only the stretch is left by now. takeAt hands over ownership, so the item has to be deleted
    // here.
    while (QLayoutItem* item = m_top->takeAt(0)) {
        delete item;
    }
    if (wrap) {
        m_top->addWidget(m_more);
        m_top->addStretch();
        m_bottom->addWidget(primary, 1);
    } else {
        m_top->addStretch();
        m_top->addWidget(m_more);
        m_top->addWidget(primary, 1);
    }
    // The second line changes the height the row asks for, so the parent layout has to ask again.
    updateGeometry();
}

// Replaces the whole row with one of `visible` slots. The old row goes through deleteLater, so its
// buttons outlive an event they may still be handling.
void MovraListTileActions::rebuild(int visible)
{
    m_visible = visible;
    if (m_row) {
        layout()->removeWidget(m_row);
        m_row->deleteLater();
    }
    // These pointers refer to widgets of the old row and must not be used again. The new row is
    // built on one line, so m_wrapped has to be false or applyWrap would misjudge what it finds.
    m_more = nullptr;
    m_wrapped = false;
    m_slotWidgets.clear();
    m_row = new QWidget;
    auto* column = new QVBoxLayout(m_row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kActionGap);
    m_top = new QHBoxLayout;
    m_top->setSpacing(kActionGap);
    m_bottom = new QHBoxLayout;
    m_bottom->setSpacing(kActionGap);
    column->addLayout(m_top);
    column->addLayout(m_bottom);
    QHBoxLayout* l = m_top;
    l->addStretch();
    // With five actions and two visible, actions 0 and 1 get slots and actions 2 to 4 go into the
    // more button.
    if (m_actions.size() > m_visible) {
        QList<MovraButtonAction> rest(m_actions.begin() + m_visible, m_actions.end());
        m_more = new MovraMoreButton(
            MovraButtonActionMore<MovraButtonAction>(IconGlyph(0xE055), rest, MoreButtonType::tertiary));
        l->addWidget(m_more);
    }
    // Counts down so that the first action, the primary one, ends up last in the row. Three slots
    // for two actions give a placeholder, action 1, action 0.
    for (int i = m_visible - 1; i >= 0; --i) {
        QWidget* slot = nullptr;
        if (i < m_actions.size()) {
            const MovraButtonAction& a = m_actions[i];
            MovraButtonOptions bo;
            if (a.label()) {
                bo.withLabel(*a.label());
            }
            if (a.iconData()) {
                bo.withIcon(*a.iconData());
            }
            bo.withOnPressed(a.onPressed().function()).withExpanded();
            slot = i == 0 ? MovraButton::primary(bo) : MovraButton::tertiary(bo);
        } else {
            // Keeps the remaining buttons in place.
            slot = new QWidget;
        }
        if (std::isfinite(m_actionWidth)) {
            slot->setMaximumWidth(static_cast<int>(m_actionWidth));
            // An empty widget asks for no width, so a maximum alone would let the placeholder
            // collapse; a fixed width holds its slot.
            if (i >= m_actions.size()) {
                slot->setFixedWidth(static_cast<int>(m_actionWidth));
            }
        }
        m_slotWidgets << slot;
        l->addWidget(slot, 1);
    }
    layout()->addWidget(m_row);
    applyWrap(width());
    updateGeometry();
}

namespace {

// The header of an expansion tile: a click anywhere on it opens or closes the tile.
class ClickableHeader : public QWidget
{
public:
    explicit ClickableHeader(std::function<void()> onClick) : m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press keeps it from travelling on to the parent widgets.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Dragging off the header before releasing cancels the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            m_onClick();
        }
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// Starts at the widget itself and looks only at direct children on each level, so the nearest
// storage wins. Returns null if no level has one.
PageStorage* PageStorage::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* s = w->findChild<PageStorage*>(QString(), Qt::FindDirectChildrenOnly)) {
            return s;
        }
    }
    return nullptr;
}

std::optional<bool> PageStorage::read(const QString& key) const
{
    const auto it = m_values.constFind(key);
    // An empty result means nothing was stored for the key, which differs from a stored false.
    return it == m_values.constEnd() ? std::nullopt : std::optional<bool>(*it);
}

MovraExpansionTile::MovraExpansionTile(MovraTileStatus status, QWidget* title, QWidget* subtitle,
                                       QList<QWidget*> trailing, QWidget* content, bool initiallyExpanded,
                                       int subtitleFlex, QString storageKey, QWidget* parent)
    : QWidget(parent)
    , m_expanded(initiallyExpanded)
    , m_key(std::move(storageKey))
    , m_animation(new QVariantAnimation(this))
    , m_bodyAnimation(new QVariantAnimation(this))
{
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    // From 0 turns when closed to a quarter turn when open. setExpanded plays it backwards to
    // close. The places that set m_turns directly use the same two values.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(0.25);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_turns = v.toDouble();
        m_chevron->setIconTurns(m_turns);
    });

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new ClickableHeader([this] { toggle(); });
    m_chevron =
        MovraButton::link(MovraButtonOptions().withIcon(glyphs::chevronRight).withOnPressed([this] { toggle(); }));
    m_chevron->setFixedSize(kChevronSize, kChevronSize);
    m_headerGrid = new QGridLayout(header);
    m_headerGrid->setContentsMargins(kHeaderPaddingX, kHeaderPaddingY, kHeaderPaddingX, kHeaderPaddingY);
    m_headerGrid->setSpacing(kHeaderGap);
    m_title = title;
    m_subtitle = subtitle;
    m_trailing = trailing;
    m_subtitleFlex = std::max(1, subtitleFlex);
    // The grid, the chevron and the stored parts have to exist by now, since arrangeHeader places
    // them.
    m_watcher = new DisplaySizeWatcher(this);
    connect(m_watcher, &DisplaySizeWatcher::changed, this, &MovraExpansionTile::arrangeHeader);
    arrangeHeader(m_watcher->current());
    if (status != MovraTileStatus::none) {
        auto* indicator = new MovraTileStateIndicator(status, header);
        // Far taller than a header is expected to be: a child is clipped to its parent, so the
        // stripe fills the header without following its resizes.
        indicator->setGeometry(0, 0, 4, 2000);
    }
    column->addWidget(header);
    m_body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(new MovraDivider);
    bodyLayout->addWidget(content);
    column->addWidget(m_body);
    auto* tile = new MovraTileBuilder(inner);
    tile->setFocusPolicy(Qt::NoFocus);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(tile);
    // An open body is shown with the tile. Showing it here would polish it and lay it out at the
    // size of a widget never placed, texts and all, for nothing.
    if (!m_expanded) {
        m_body->hide();
    }
    m_turns = m_expanded ? 0.25 : 0;
    m_chevron->setIconTurns(m_turns);

    // The body grows and shrinks with the application's expansion motion; once it has arrived it
    // has no height limit (open) or is hidden (closed).
    m_bodyAnimation->setDuration(100);
    m_bodyAnimation->setEasingCurve(QEasingCurve::InOutSine);
    connect(m_bodyAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_body->setMaximumHeight(v.toInt()); });
    // The body stays visible while it shrinks and is hidden only here. Lifting the limit lets an
    // open body follow later changes of its content.
    connect(m_bodyAnimation, &QVariantAnimation::finished, this, [this] {
        m_body->setVisible(m_expanded);
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
    });
}

MovraExpansionTile::HeaderLine MovraExpansionTile::largeHeaderLine()
{
    // Gives 1 + 16 + 32 + 8 = 57 before the title, 8 between parts and 1 + 16 = 17 after the last
    // one.
    return {kTileFrame + kHeaderPaddingX + kChevronSize + kHeaderGap, kHeaderGap, kTileFrame + kHeaderPaddingX};
}

bool MovraExpansionTile::isBodyMoving() const
{
    // Covers the body's height only; the chevron turns for 200 ms against the body's 100 and may
    // still be moving.
    return m_bodyAnimation->state() == QAbstractAnimation::Running;
}

void MovraExpansionTile::arrangeHeader(DisplaySize size)
{
    // Deletes the layout items, not the widgets, which stay children of the header and are placed
    // again below.
    while (m_headerGrid->count() > 0) {
        delete m_headerGrid->takeAt(0);
    }
    // Stretches outlive the items. Without the reset, the title would keep its share from the
    // large layout after a change to a smaller one.
    for (int c = 0; c < m_headerGrid->columnCount(); ++c) {
        m_headerGrid->setColumnStretch(c, 0);
    }
    // The number of columns: chevron, title, the middle one and the trailing parts. Two trailing
    // parts give 5, which the subtitle spans on its own line.
    const int last = 3 + static_cast<int>(m_trailing.size());
    if (size == DisplaySize::large) {
        // One line: chevron, title, subtitle with its share, trailing parts.
        m_headerGrid->addWidget(m_chevron, 0, 0, Qt::AlignVCenter);
        m_headerGrid->addWidget(m_title, 0, 1, Qt::AlignVCenter);
        m_headerGrid->addWidget(m_subtitle, 0, 2, Qt::AlignVCenter);
        m_headerGrid->setColumnStretch(1, m_titleFlex);
        m_headerGrid->setColumnStretch(2, m_subtitleFlex);
        for (int i = 0; i < m_trailing.size(); ++i) {
            m_headerGrid->addWidget(m_trailing[i], 0, 3 + i, Qt::AlignVCenter);
        }
    } else {
        // Chevron, title, space and trailing parts, with the subtitle on the line below.
        m_headerGrid->addWidget(m_chevron, 0, 0, Qt::AlignVCenter);
        m_headerGrid->addWidget(m_title, 0, 1, Qt::AlignVCenter);
        // Column 2 stays empty on the first line and takes the spare width, pushing the trailing
        // parts to the far end.
        m_headerGrid->setColumnStretch(2, 1);
        for (int i = 0; i < m_trailing.size(); ++i) {
            m_headerGrid->addWidget(m_trailing[i], 0, 3 + i, Qt::AlignVCenter);
        }
        m_headerGrid->addWidget(m_subtitle, 1, 0, 1, last);
    }
}

void MovraExpansionTile::setTitleFlex(int flex)
{
    m_titleFlex = std::max(1, flex);
    // Stretches are set only in arrangeHeader, so it has to run again. The title's flex shows in
    // the large layout alone.
    arrangeHeader(m_watcher->current());
}

void MovraExpansionTile::showEvent(QShowEvent*)
{
    // Storage is read at the first show only, as the parent chain may be incomplete during
    // construction. Later shows keep the current state.
    if (m_storageRead) {
        return;
    }
    m_storageRead = true;
    if (const PageStorage* storage = PageStorage::of(this)) {
        // A stored state overrides the constructor's and is applied without animation.
        if (const auto stored = storage->read(m_key); stored && *stored != m_expanded) {
            m_expanded = *stored;
            m_body->setVisible(m_expanded);
            m_turns = m_expanded ? 0.25 : 0;
            m_chevron->setIconTurns(m_turns);
        }
    }
}

void MovraExpansionTile::setExpanded(bool expanded)
{
    if (expanded == m_expanded) {
        return;
    }
    m_expanded = expanded;
    if (PageStorage* storage = PageStorage::of(this)) {
        storage->write(m_key, m_expanded);
    }
    // A motion reversed halfway continues from the height reached: reopened at 60 of 200, the body
    // grows from 60.
    const int from = m_body->isVisible() ? m_body->height() : 0;
    // Stopping partway does not emit finished, so the old motion cannot hide the body or lift its
    // limit under the new one.
    m_bodyAnimation->stop();
    if (!isVisible()) {
        // Nothing to watch: the body takes its end state at once.
        m_body->setVisible(m_expanded);
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        int to = 0;
        if (m_expanded) {
            QLayout* l = m_body->layout();
            // Wrapped text makes the height depend on the width. A hidden body may not have its
            // final width yet, so the tile's width is used.
            to = l && l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : m_body->sizeHint().height();
            // Limited before it is shown, or the body could appear at full height before the
            // animation starts.
            m_body->setMaximumHeight(from);
            m_body->show();
        }
        m_bodyAnimation->setStartValue(from);
        m_bodyAnimation->setEndValue(to);
        m_bodyAnimation->start();
    }
    // Started from a stop, a forward run begins at 0 turns and a backward run at 0.25.
    m_animation->stop();
    m_animation->setDirection(m_expanded ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_animation->start();
}

} // namespace movra
