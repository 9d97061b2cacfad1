#include "core/components/combo_box/movra_combo_box_list.h"

#include "core/components/combo_box/movra_combo_box_list_model.h"

#include <QEvent>
#include <QMetaObject>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace movra {

namespace {

// What a row counts with before any row of its kind was measured.
int defaultHeight(MovraComboBoxRowKind kind)
{
    switch (kind) {
    case MovraComboBoxRowKind::header: return 16;
    case MovraComboBoxRowKind::option: return 48;
    case MovraComboBoxRowKind::addNew: return 56;
    case MovraComboBoxRowKind::loading: return 48;
    }
    return 48;
}

constexpr const char* kPinnableProperty = "movraComboBoxPinnable";
constexpr int kMaxLayoutPasses = 6;

} // namespace

MovraComboBoxList::MovraComboBoxList(MovraComboBoxListModel* model, RowFactory factory, bool hasStickyHeaders,
                                     QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), factory_(std::move(factory)), sticky_(hasStickyHeaders)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    connect(model_, &QAbstractItemModel::modelReset, this, &MovraComboBoxList::onModelReset);
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        std::vector<int> rows;
        for (int row = from.row(); row <= to.row(); ++row) {
            rows.push_back(row);
        }
        rebuildRows(rows);
    });
    heights_.assign(std::size_t(model_->rowCount()), -1);
}

MovraComboBoxList::~MovraComboBoxList() = default;

void MovraComboBoxList::setPinnable(QWidget* header)
{
    if (header) {
        header->setProperty(kPinnableProperty, true);
    }
}

QWidget* MovraComboBoxList::rowWidget(int row) const
{
    const auto it = built_.find(row);
    return it == built_.end() ? nullptr : it->second;
}

std::vector<int> MovraComboBoxList::builtRows() const
{
    std::vector<int> rows;
    rows.reserve(built_.size());
    for (const auto& [row, widget] : built_) {
        rows.push_back(row);
    }
    return rows;
}

void MovraComboBoxList::onModelReset()
{
    for (auto& [row, widget] : built_) {
        widget->hide();
        widget->deleteLater();
    }
    built_.clear();
    heights_.assign(std::size_t(model_ ? model_->rowCount() : 0), -1);
    topsDirty_ = true;
    pinned_ = -1;
    lastRowSignalled_ = false;
    if (toTopOnReset_) {
        toTopOnReset_ = false;
        // Only the value: the rows are laid out once, below.
        const QSignalBlocker quiet(verticalScrollBar());
        verticalScrollBar()->setValue(0);
    }
    layoutRows();
}

void MovraComboBoxList::rebuildRows(const std::vector<int>& rows)
{
    bool any = false;
    for (int row : rows) {
        if (built_.count(row)) {
            dropRow(row);
            any = true;
        }
    }
    if (any) {
        layoutRows();
    }
}

void MovraComboBoxList::buildRow(int row)
{
    if (built_.count(row) || !factory_) {
        return;
    }
    QWidget* widget = factory_(row, viewport());
    if (!widget) {
        widget = new QWidget(viewport());
    }
    if (widget->parentWidget() != viewport()) {
        widget->setParent(viewport());
    }
    built_.emplace(row, widget);
}

void MovraComboBoxList::dropRow(int row)
{
    const auto it = built_.find(row);
    if (it == built_.end()) {
        return;
    }
    // The row may be the one whose tap led here: it goes once its event is over.
    it->second->hide();
    it->second->deleteLater();
    built_.erase(it);
}

int MovraComboBoxList::measure(QWidget* widget) const
{
    const int width = viewport()->width();
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return std::max(0, height);
}

int MovraComboBoxList::heightOf(int row) const
{
    const int measured = heights_[std::size_t(row)];
    if (measured >= 0) {
        return measured;
    }
    const MovraComboBoxRowKind kind = model_ ? model_->rowAt(row).kind : MovraComboBoxRowKind::option;
    const auto it = kindEstimate_.find(int(kind));
    return it == kindEstimate_.end() ? defaultHeight(kind) : it->second;
}

void MovraComboBoxList::updateTops() const
{
    if (!topsDirty_) {
        return;
    }
    const std::size_t count = heights_.size();
    tops_.resize(count + 1);
    int y = 0;
    for (std::size_t row = 0; row < count; ++row) {
        tops_[row] = y;
        y += heightOf(int(row));
    }
    tops_[count] = y;
    topsDirty_ = false;
}

int MovraComboBoxList::contentHeight() const
{
    updateTops();
    return tops_.back();
}

int MovraComboBoxList::rowAtY(int y) const
{
    updateTops();
    const int count = int(heights_.size());
    if (count == 0) {
        return -1;
    }
    const auto it = std::upper_bound(tops_.begin(), tops_.begin() + count, y);
    return std::clamp(int(it - tops_.begin()) - 1, 0, count - 1);
}

QRect MovraComboBoxList::rowRect(int row) const
{
    if (row < 0 || row >= int(heights_.size())) {
        return {};
    }
    updateTops();
    if (row == pinned_) {
        if (QWidget* widget = rowWidget(row)) {
            return widget->geometry();
        }
    }
    return QRect(0, tops_[std::size_t(row)] - verticalScrollBar()->value(), viewport()->width(), heightOf(row));
}

void MovraComboBoxList::updateScrollBar()
{
    const int visible = viewport()->height();
    verticalScrollBar()->setPageStep(std::max(1, visible));
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - visible));
}

void MovraComboBoxList::scrollToRow(int row, double alignment)
{
    if (row < 0 || row >= int(heights_.size())) {
        return;
    }
    updateTops();
    const int visible = viewport()->height();
    const int target = tops_[std::size_t(row)] - int((visible - heightOf(row)) * alignment);
    verticalScrollBar()->setValue(std::clamp(target, 0, verticalScrollBar()->maximum()));
    layoutRows();
}

void MovraComboBoxList::layoutRows()
{
    if (!model_) {
        return; // the combo box went first; the overlay goes with its dropdown
    }
    if (laying_) {
        relayoutAgain_ = true;
        return;
    }
    laying_ = true;
    const int width = viewport()->width();
    if (width != lastWidth_) {
        // Heights follow the width: rows measure again as they are built.
        std::fill(heights_.begin(), heights_.end(), -1);
        kindEstimate_.clear();
        topsDirty_ = true;
        lastWidth_ = width;
    }
    const int count = int(heights_.size());
    int first = 0;
    int last = -1;
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        relayoutAgain_ = false;
        updateScrollBar();
        const int visible = viewport()->height();
        if (count == 0 || visible <= 0 || width <= 0) {
            last = -1;
            break;
        }
        const int top = verticalScrollBar()->value();
        first = rowAtY(top);
        last = rowAtY(top + visible - 1);
        bool changed = false;
        for (int row = first; row <= last; ++row) {
            buildRow(row);
            const int height = measure(built_.at(row));
            if (height != heights_[std::size_t(row)]) {
                heights_[std::size_t(row)] = height;
                const int kind = int(model_->rowAt(row).kind);
                if (!kindEstimate_.count(kind)) {
                    kindEstimate_[kind] = height;
                }
                topsDirty_ = true;
                changed = true;
            }
        }
        if (!changed && !relayoutAgain_) {
            break;
        }
    }
    updateTops();
    // The pinned header: the header of the group at the top, once its own place scrolled away.
    int pinned = -1;
    int pinnedY = 0;
    if (sticky_ && last >= 0) {
        const int top = verticalScrollBar()->value();
        const int header = model_->headerRowOf(first);
        if (header >= 0 && tops_[std::size_t(header)] < top) {
            buildRow(header);
            QWidget* widget = built_.at(header);
            if (widget->property(kPinnableProperty).toBool()) {
                if (heights_[std::size_t(header)] < 0) {
                    const int measured = measure(widget);
                    if (measured != heightOf(header)) {
                        // Rows below move with it: lay out once more.
                        topsDirty_ = true;
                        relayoutAgain_ = true;
                    }
                    heights_[std::size_t(header)] = measured;
                    updateTops();
                }
                const int height = heights_[std::size_t(header)];
                pinnedY = 0;
                const int next = model_->nextHeaderRowAfter(first);
                if (next >= 0) {
                    pinnedY = std::min(0, tops_[std::size_t(next)] - top - height);
                }
                if (pinnedY + height > 0) {
                    pinned = header;
                }
            }
        }
    }
    pinned_ = pinned;
    std::vector<int> gone;
    for (const auto& [row, widget] : built_) {
        if ((row < first || row > last) && row != pinned) {
            gone.push_back(row);
        }
    }
    for (int row : gone) {
        dropRow(row);
    }
    const int top = verticalScrollBar()->value();
    for (const auto& [row, widget] : built_) {
        const int y = row == pinned ? pinnedY : tops_[std::size_t(row)] - top;
        widget->setGeometry(0, y, width, heights_[std::size_t(row)]);
        if (widget->isHidden()) {
            widget->show();
        }
    }
    if (pinned >= 0) {
        built_.at(pinned)->raise();
    }
    laying_ = false;
    if (relayoutAgain_) {
        relayoutAgain_ = false;
        QMetaObject::invokeMethod(this, [this] { layoutRows(); }, Qt::QueuedConnection);
    }
    const int lastContent = model_->lastContentRow();
    if (!lastRowSignalled_ && lastContent >= 0 && built_.count(lastContent)) {
        lastRowSignalled_ = true;
        QMetaObject::invokeMethod(this, &MovraComboBoxList::lastRowBuilt, Qt::QueuedConnection);
    }
}

void MovraComboBoxList::scrollContentsBy(int, int)
{
    layoutRows();
}

void MovraComboBoxList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutRows();
}

bool MovraComboBoxList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A built row's size changed: measure the rows in sight again.
        for (const auto& [row, widget] : built_) {
            heights_[std::size_t(row)] = -1;
        }
        topsDirty_ = true;
        layoutRows();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

QSize MovraComboBoxList::sizeHint() const
{
    const int f = 2 * frameWidth();
    const int h = fontMetrics().height();
    const QSize content(viewport()->width() > 0 ? viewport()->width() : 12 * h, contentHeight());
    return (QSize(f, f) + content).boundedTo(QSize(36 * h, 24 * h));
}

QSize MovraComboBoxList::minimumSizeHint() const
{
    return QSize(0, 0);
}

} // namespace movra
