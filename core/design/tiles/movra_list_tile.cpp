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
constexpr int kActionGap = 8;
// The expansion tile's header: its padding inside the tile's one-pixel frame, the gap between
// its parts and the chevron's square.
constexpr int kTileFrame = 1;
constexpr int kHeaderPaddingX = 16;
constexpr int kHeaderPaddingY = 8;
constexpr int kHeaderGap = 8;
constexpr int kChevronSize = 32;
}

MovraListTile::MovraListTile(MovraTileStatus status, QWidget* leading, QWidget* content, QWidget* trailing,
                             std::function<void()> onTap, bool isSelected, bool isFocused, QWidget* parent)
    : QWidget(parent)
{
    auto* inner = new QWidget;
    row_ = new QBoxLayout(QBoxLayout::LeftToRight, inner);
    row_->setContentsMargins(16, 8, 16, 8);
    if (leading) {
        row_->addWidget(leading, 0, Qt::AlignTop);
    }
    row_->addWidget(content, 1);
    if (trailing) {
        row_->addWidget(trailing, 0, Qt::AlignTop);
    }
    tile_ = new MovraTileBuilder(inner, std::move(onTap), isSelected, isFocused);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(tile_);
    // A tile without status has no stripe (it would be drawn in no colour at all).
    if (status != MovraTileStatus::none) {
        indicator_ = new MovraTileStateIndicator(status, tile_);
        indicator_->raise();
        // Pinned to the left edge from top to bottom.
        tile_->installEventFilter(this);
        indicator_->setGeometry(0, 0, 4, tile_->height());
    }
    watcher_ = new DisplaySizeWatcher(this);
    connect(watcher_, &DisplaySizeWatcher::changed, this, &MovraListTile::applyDisplaySize);
    applyDisplaySize(watcher_->current());
}

bool MovraListTile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tile_ && event->type() == QEvent::Resize && indicator_ != nullptr) {
        indicator_->setGeometry(0, 0, 4, tile_->height());
    }
    return QWidget::eventFilter(watched, event);
}

bool MovraListTile::isStacked() const
{
    return row_->direction() == QBoxLayout::TopToBottom;
}

void MovraListTile::applyDisplaySize(DisplaySize size)
{
    const bool large = size == DisplaySize::large;
    row_->setDirection(large ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    row_->setSpacing(large ? 8 : 16);
}

ListTileActionsPlan planListTileActions(int maxVisible, double actionWidth, double available)
{
    ListTileActionsPlan plan;
    const int n = std::max(1, maxVisible);
    plan.reservedWidth = actionWidth * n + (n >= 2 ? 8.0 * (n - 1) : 0.0);
    plan.visible = (std::isnan(available) || std::isnan(plan.reservedWidth) || available >= plan.reservedWidth) ? n : 1;
    return plan;
}

MovraListTileActions::MovraListTileActions(int maxVisible, QList<MovraButtonAction> actions, double actionWidth,
                                           QWidget* parent)
    : QWidget(parent), maxVisible_(std::max(1, maxVisible)), actions_(std::move(actions)), actionWidth_(actionWidth)
{
    const ListTileActionsPlan plan = planListTileActions(maxVisible_, actionWidth_, 0);
    if (std::isfinite(plan.reservedWidth)) {
        // The reserved width plus the more button in front of the slots.
        setMaximumWidth(static_cast<int>(std::ceil(plan.reservedWidth)) + 56);
    }
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    rebuild(planListTileActions(maxVisible_, actionWidth_, std::numeric_limits<double>::quiet_NaN()).visible);
}

QSize MovraListTileActions::sizeHint() const
{
    // Asks for the whole reserved width, so a row with room shows every visible button.
    const QSize content = row_ ? row_->sizeHint() : QSize();
    const double reserved = planListTileActions(maxVisible_, actionWidth_, 0).reservedWidth;
    const int moreWidth = more_ ? more_->sizeHint().width() + 8 : 0;
    if (std::isfinite(reserved)) {
        return {std::max(content.width(), static_cast<int>(std::ceil(reserved)) + moreWidth), content.height()};
    }
    return content;
}

void MovraListTileActions::resizeEvent(QResizeEvent* e)
{
    const int visible = planListTileActions(maxVisible_, actionWidth_, e->size().width()).visible;
    if (visible != visible_) {
        rebuild(visible);
    }
    applyWrap(e->size().width());
}

bool MovraListTileActions::needsWrap(int width) const
{
    // Only a primary button that spans the row wraps: fixed-width slots keep the row's grid.
    if (!more_ || std::isfinite(actionWidth_) || slotWidgets_.size() != 1 || !slotWidgets_.first()) {
        return false;
    }
    return more_->sizeHint().width() + kActionGap + slotWidgets_.first()->sizeHint().width() > width;
}

void MovraListTileActions::applyWrap(int width)
{
    const bool wrap = needsWrap(width);
    if (wrap == wrapped_) {
        return;
    }
    wrapped_ = wrap;
    // The same buttons move between the two lines (a button replaced under the pointer would
    // lose the click that is on its way): the more button keeps its place at the start, the
    // primary button takes the whole next line.
    QWidget* primary = slotWidgets_.first();
    top_->removeWidget(more_);
    top_->removeWidget(primary);
    bottom_->removeWidget(primary);
    while (QLayoutItem* item = top_->takeAt(0)) {
        delete item;
    }
    if (wrap) {
        top_->addWidget(more_);
        top_->addStretch();
        bottom_->addWidget(primary, 1);
    } else {
        top_->addStretch();
        top_->addWidget(more_);
        top_->addWidget(primary, 1);
    }
    updateGeometry();
}

void MovraListTileActions::rebuild(int visible)
{
    visible_ = visible;
    if (row_) {
        layout()->removeWidget(row_);
        row_->deleteLater();
    }
    more_ = nullptr;
    wrapped_ = false;
    slotWidgets_.clear();
    row_ = new QWidget;
    auto* column = new QVBoxLayout(row_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kActionGap);
    top_ = new QHBoxLayout;
    top_->setSpacing(kActionGap);
    bottom_ = new QHBoxLayout;
    bottom_->setSpacing(kActionGap);
    column->addLayout(top_);
    column->addLayout(bottom_);
    QHBoxLayout* l = top_;
    l->addStretch();
    if (actions_.size() > visible_) {
        QList<MovraButtonAction> rest(actions_.begin() + visible_, actions_.end());
        more_ = new MovraMoreButton(MovraButtonActionMore<MovraButtonAction>(IconGlyph(0xE055), rest,
                                                                              MoreButtonType::tertiary));
        l->addWidget(more_);
    }
    for (int i = visible_ - 1; i >= 0; --i) {
        QWidget* slot = nullptr;
        if (i < actions_.size()) {
            const MovraButtonAction& a = actions_[i];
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
        if (std::isfinite(actionWidth_)) {
            slot->setMaximumWidth(static_cast<int>(actionWidth_));
            if (i >= actions_.size()) {
                slot->setFixedWidth(static_cast<int>(actionWidth_));
            }
        }
        slotWidgets_ << slot;
        l->addWidget(slot, 1);
    }
    layout()->addWidget(row_);
    applyWrap(width());
    updateGeometry();
}

namespace {

// The header of an expansion tile: a click anywhere on it opens or closes the tile.
class ClickableHeader : public QWidget
{
public:
    explicit ClickableHeader(std::function<void()> onClick) : onClick_(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            onClick_();
        }
    }

private:
    std::function<void()> onClick_;
};

} // namespace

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
    const auto it = values_.constFind(key);
    return it == values_.constEnd() ? std::nullopt : std::optional<bool>(*it);
}

MovraExpansionTile::MovraExpansionTile(MovraTileStatus status, QWidget* title, QWidget* subtitle,
                                       QList<QWidget*> trailing, QWidget* content, bool initiallyExpanded,
                                       int subtitleFlex, QString storageKey, QWidget* parent)
    : QWidget(parent), expanded_(initiallyExpanded), key_(std::move(storageKey)),
      animation_(new QVariantAnimation(this)), bodyAnimation_(new QVariantAnimation(this))
{
    animation_->setDuration(200);
    animation_->setEasingCurve(QEasingCurve::InCubic);
    animation_->setStartValue(0.0);
    animation_->setEndValue(0.25);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        turns_ = v.toDouble();
        chevron_->setIconTurns(turns_);
    });

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new ClickableHeader([this] { toggle(); });
    chevron_ = MovraButton::link(MovraButtonOptions().withIcon(glyphs::chevronRight).withOnPressed([this] { toggle(); }));
    chevron_->setFixedSize(kChevronSize, kChevronSize);
    headerGrid_ = new QGridLayout(header);
    headerGrid_->setContentsMargins(kHeaderPaddingX, kHeaderPaddingY, kHeaderPaddingX, kHeaderPaddingY);
    headerGrid_->setSpacing(kHeaderGap);
    title_ = title;
    subtitle_ = subtitle;
    trailing_ = trailing;
    subtitleFlex_ = std::max(1, subtitleFlex);
    watcher_ = new DisplaySizeWatcher(this);
    connect(watcher_, &DisplaySizeWatcher::changed, this, &MovraExpansionTile::arrangeHeader);
    arrangeHeader(watcher_->current());
    if (status != MovraTileStatus::none) {
        auto* indicator = new MovraTileStateIndicator(status, header);
        indicator->setGeometry(0, 0, 4, 2000);
    }
    column->addWidget(header);
    body_ = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(new MovraDivider);
    bodyLayout->addWidget(content);
    column->addWidget(body_);
    auto* tile = new MovraTileBuilder(inner);
    tile->setFocusPolicy(Qt::NoFocus);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(tile);
    // An open body is shown with the tile. Showing it here would polish it and lay it out at the
    // size of a widget never placed, texts and all, for nothing.
    if (!expanded_) {
        body_->hide();
    }
    turns_ = expanded_ ? 0.25 : 0;
    chevron_->setIconTurns(turns_);

    // The body grows and shrinks with the application's expansion motion; once it has arrived it
    // has no height limit (open) or is hidden (closed).
    bodyAnimation_->setDuration(100);
    bodyAnimation_->setEasingCurve(QEasingCurve::InOutSine);
    connect(bodyAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { body_->setMaximumHeight(v.toInt()); });
    connect(bodyAnimation_, &QVariantAnimation::finished, this, [this] {
        body_->setVisible(expanded_);
        body_->setMaximumHeight(QWIDGETSIZE_MAX);
    });
}

MovraExpansionTile::HeaderLine MovraExpansionTile::largeHeaderLine()
{
    return {kTileFrame + kHeaderPaddingX + kChevronSize + kHeaderGap, kHeaderGap, kTileFrame + kHeaderPaddingX};
}

bool MovraExpansionTile::isBodyMoving() const
{
    return bodyAnimation_->state() == QAbstractAnimation::Running;
}

void MovraExpansionTile::arrangeHeader(DisplaySize size)
{
    while (headerGrid_->count() > 0) {
        delete headerGrid_->takeAt(0);
    }
    for (int c = 0; c < headerGrid_->columnCount(); ++c) {
        headerGrid_->setColumnStretch(c, 0);
    }
    const int last = 3 + static_cast<int>(trailing_.size());
    if (size == DisplaySize::large) {
        // One line: chevron, title, subtitle with its share, trailing parts.
        headerGrid_->addWidget(chevron_, 0, 0, Qt::AlignVCenter);
        headerGrid_->addWidget(title_, 0, 1, Qt::AlignVCenter);
        headerGrid_->addWidget(subtitle_, 0, 2, Qt::AlignVCenter);
        headerGrid_->setColumnStretch(1, titleFlex_);
        headerGrid_->setColumnStretch(2, subtitleFlex_);
        for (int i = 0; i < trailing_.size(); ++i) {
            headerGrid_->addWidget(trailing_[i], 0, 3 + i, Qt::AlignVCenter);
        }
    } else {
        // Chevron, title, space and trailing parts, with the subtitle on the line below.
        headerGrid_->addWidget(chevron_, 0, 0, Qt::AlignVCenter);
        headerGrid_->addWidget(title_, 0, 1, Qt::AlignVCenter);
        headerGrid_->setColumnStretch(2, 1);
        for (int i = 0; i < trailing_.size(); ++i) {
            headerGrid_->addWidget(trailing_[i], 0, 3 + i, Qt::AlignVCenter);
        }
        headerGrid_->addWidget(subtitle_, 1, 0, 1, last);
    }
}

void MovraExpansionTile::setTitleFlex(int flex)
{
    titleFlex_ = std::max(1, flex);
    arrangeHeader(watcher_->current());
}

void MovraExpansionTile::showEvent(QShowEvent*)
{
    if (storageRead_) {
        return;
    }
    storageRead_ = true;
    if (const PageStorage* storage = PageStorage::of(this)) {
        if (const auto stored = storage->read(key_); stored && *stored != expanded_) {
            expanded_ = *stored;
            body_->setVisible(expanded_);
            turns_ = expanded_ ? 0.25 : 0;
            chevron_->setIconTurns(turns_);
        }
    }
}

void MovraExpansionTile::setExpanded(bool expanded)
{
    if (expanded == expanded_) {
        return;
    }
    expanded_ = expanded;
    if (PageStorage* storage = PageStorage::of(this)) {
        storage->write(key_, expanded_);
    }
    const int from = body_->isVisible() ? body_->height() : 0;
    bodyAnimation_->stop();
    if (!isVisible()) {
        // Nothing to watch: the body takes its end state at once.
        body_->setVisible(expanded_);
        body_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        int to = 0;
        if (expanded_) {
            QLayout* l = body_->layout();
            to = l && l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : body_->sizeHint().height();
            body_->setMaximumHeight(from);
            body_->show();
        }
        bodyAnimation_->setStartValue(from);
        bodyAnimation_->setEndValue(to);
        bodyAnimation_->start();
    }
    animation_->stop();
    animation_->setDirection(expanded_ ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    animation_->start();
}

} // namespace movra
