#include "core/components/paged_list/paginated_list_view.h"

#include "core/components/paged_list/load_more_wrapper.h"
#include "core/components/paged_list/paginated_list_focus_indicator_item.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace movra {

// One position of the list: a fixed-height stand-in until it is built, then its placeholder or
// its row.
class PaginatedListViewBase::Slot : public QWidget {
public:
    Slot(bool placeholder, int resultIndex) : isPlaceholder(placeholder), resultIndex(resultIndex) {
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    void adopt(QWidget *child) {
        layout->addWidget(child);
        // Shown now, not after the event loop's deferred show, so that the height it brings is
        // known when the list lays out and keeps its rows in place.
        child->show();
        built = true;
    }

    // The height of the slot at a width: its row's once built, else the one it had when its row
    // was released (or the estimate).
    int heightAt(int width) const {
        if (!built) {
            return unbuiltHeight;
        }
        return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    }

    // Gives the row up (it is built again when it comes back into view); the slot keeps its
    // height so that nothing around it moves.
    void release() {
        unbuiltHeight = height();
        QWidget *child = layout->count() > 0 ? layout->itemAt(0)->widget() : nullptr;
        if (child) {
            // Hidden and gone with the next turn of the event loop; taking it out of the window
            // at once would walk the window's whole focus chain for every row given up.
            child->hide();
            layout->removeWidget(child);
            child->deleteLater();
        }
        built = false;
        placeholder = nullptr;
        wrapper = nullptr;
        row = nullptr;
    }

    const bool isPlaceholder;
    int resultIndex; // -1 for a placeholder
    bool built = false;
    int unbuiltHeight = kEstimatedRowHeight;
    QVBoxLayout *layout;
    QWidget *placeholder = nullptr;
    LoadMoreWrapper *wrapper = nullptr;
    PaginatedListFocusIndicatorItem *row = nullptr;
};

PaginatedListViewBase::PaginatedListViewBase(const QString &debugLabel, QWidget *parent)
    : QScrollArea(parent), container_(new QWidget) {
    setObjectName(debugLabel);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setWidget(container_);
    container_->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisible(); });
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &PaginatedListViewBase::onFocusChanged);
}

PaginatedListViewBase::~PaginatedListViewBase() {
    // The rows are deleted after this body, by the widget base: a focused element among them moves
    // the focus as it goes, and that news must not reach the members already destroyed here.
    disconnect(focusWatch_);
    if (filtered_) {
        filtered_->removeEventFilter(this);
    }
}

bool PaginatedListViewBase::isBuilt(int position) const {
    return position >= 0 && position < slots_.size() && slots_[position]->built;
}

PaginatedListFocusIndicatorItem *PaginatedListViewBase::itemAt(int position) const {
    return position >= 0 && position < slots_.size() ? slots_[position]->row : nullptr;
}

LoadMoreWrapper *PaginatedListViewBase::wrapperAt(int position) const {
    return position >= 0 && position < slots_.size() ? slots_[position]->wrapper : nullptr;
}

QWidget *PaginatedListViewBase::placeholderAt(int position) const {
    return position >= 0 && position < slots_.size() ? slots_[position]->placeholder : nullptr;
}

int PaginatedListViewBase::slotTop(int position) const {
    return slots_[position]->y();
}

int PaginatedListViewBase::firstVisiblePosition() const {
    const int top = verticalScrollBar()->value();
    const auto it = std::partition_point(slots_.cbegin(), slots_.cend(),
                                         [top](const Slot *slot) { return slot->y() + slot->height() <= top; });
    return it == slots_.cend() ? int(slots_.size()) - 1 : int(it - slots_.cbegin());
}

void PaginatedListViewBase::scrollToPosition(int position) {
    if (position < 0 || position >= slots_.size()) {
        return;
    }
    verticalScrollBar()->setValue(slotTop(position));
    buildVisible();
    // Building rows above may have moved the target; the anchor keeps it, but a list too
    // short to scroll that far stays where it can.
}

PaginatedListViewBase::Slot *PaginatedListViewBase::makeSlot(int position) {
    const PaginatedListPosition what =
        paginatedListPosition(position, geometry_.offset, model_.resultCount, model_.hasNextPage, model_.isLoading);
    return new Slot(what.isPlaceholder, what.resultIndex);
}

void PaginatedListViewBase::build(Slot *slot) {
    if (slot->built) {
        return;
    }
    if (slot->isPlaceholder) {
        slot->placeholder = buildPlaceholder();
        slot->adopt(slot->placeholder ? slot->placeholder : new QWidget);
        return;
    }
    const int position = geometry_.offset + slot->resultIndex;
    const PaginatedListPosition what =
        paginatedListPosition(position, geometry_.offset, model_.resultCount, model_.hasNextPage, model_.isLoading);
    if (what.requestsPreviousPage) {
        requestPreviousPage();
    }
    QWidget *content = buildElement(slot->resultIndex);
    slot->row = new PaginatedListFocusIndicatorItem(content ? content : new QWidget, what.isFirst, what.isLast);
    connect(slot->row, &PaginatedListFocusIndicatorItem::moveRequested, this, &PaginatedListViewBase::moveFocus);
    slot->wrapper = new LoadMoreWrapper([this] { requestNextPage(); }, slot->row, what.moreMayCome, what.isLast);
    slot->adopt(slot->wrapper);
}

void PaginatedListViewBase::applyModel(const Model &model,
                                       const std::function<bool(int oldIndex, int newIndex)> &sameElement) {
    const int oldCount = model_.resultCount;
    model_ = model;
    geometry_ = paginatedListGeometry(model.pagesBefore, model.limit, model.resultCount, model.focusedIndex);

    Slot *anchor = nullptr;
    int anchorDelta = 0;
    if (positioned_ && !slots_.isEmpty()) {
        anchor = slots_[firstVisiblePosition()];
        anchorDelta = anchor->y() - verticalScrollBar()->value();
    }

    // Keep the rows of elements that stay: align the old first element in the new results,
    // then walk both lists, stepping over one removed element at a time.
    QList<Slot *> oldPlaceholders;
    QList<Slot *> oldElements(oldCount, nullptr);
    for (Slot *slot : std::as_const(slots_)) {
        if (slot->isPlaceholder) {
            oldPlaceholders << slot;
        } else if (slot->resultIndex >= 0 && slot->resultIndex < oldCount) {
            oldElements[slot->resultIndex] = slot;
        }
    }
    QList<Slot *> newElements(model.resultCount, nullptr);
    if (oldCount > 0) {
        int start = -1;
        for (int n = 0; n < model.resultCount && start < 0; ++n) {
            if (sameElement(0, n)) {
                start = n;
            }
        }
        for (int n = std::max(start, 0), o = 0; start >= 0 && n < model.resultCount && o < oldCount; ++n) {
            if (sameElement(o, n)) {
                newElements[n] = oldElements[o];
                oldElements[o++] = nullptr;
            } else if (o + 1 < oldCount && sameElement(o + 1, n)) {
                newElements[n] = oldElements[o + 1];
                oldElements[o + 1] = nullptr;
                o += 2;
            }
        }
    }

    QList<Slot *> next;
    next.reserve(geometry_.itemCount);
    for (int position = 0; position < geometry_.offset; ++position) {
        next << (oldPlaceholders.isEmpty() ? makeSlot(position) : oldPlaceholders.takeFirst());
    }
    for (int index = 0; index < model.resultCount; ++index) {
        Slot *slot = newElements[index] ? newElements[index] : makeSlot(geometry_.offset + index);
        slot->resultIndex = index;
        next << slot;
    }

    for (Slot *slot : std::as_const(oldPlaceholders)) {
        delete slot;
    }
    for (Slot *slot : std::as_const(oldElements)) {
        delete slot;
    }
    if (anchor && !next.contains(anchor)) {
        anchor = nullptr;
    }
    slots_ = std::move(next);
    for (Slot *slot : std::as_const(slots_)) {
        if (slot->parentWidget() != container_) {
            slot->setParent(container_);
            slot->show();
        }
    }

    // Rows that stay are rebuilt with their new flags.
    for (int position = geometry_.offset; position < slots_.size(); ++position) {
        Slot *slot = slots_[position];
        if (!slot->built) {
            continue;
        }
        const PaginatedListPosition what = paginatedListPosition(position, geometry_.offset, model.resultCount,
                                                                 model.hasNextPage, model.isLoading);
        slot->row->setEdges(what.isFirst, what.isLast);
        if (what.requestsPreviousPage) {
            requestPreviousPage();
        }
        slot->wrapper->setFlags(what.moreMayCome, what.isLast);
    }

    relayout();
    if (anchor) {
        verticalScrollBar()->setValue(anchor->y() - anchorDelta);
    }
    if (!positioned_) {
        positionAtStart();
    } else {
        buildVisible();
    }
}

void PaginatedListViewBase::anchoredRelayout() {
    Slot *anchor = slots_.isEmpty() ? nullptr : slots_[firstVisiblePosition()];
    const int anchorDelta = anchor ? anchor->y() - verticalScrollBar()->value() : 0;
    relayout();
    if (anchor) {
        verticalScrollBar()->setValue(anchor->y() - anchorDelta);
    }
}

// Every position one below the other, kGap apart. Positions without a row count with their
// remembered height, so laying out a long list asks only the rows that exist.
void PaginatedListViewBase::relayout() {
    const int width = viewport()->width();
    int y = 0;
    for (Slot *slot : std::as_const(slots_)) {
        const int height = std::max(slot->heightAt(width), 0);
        slot->setGeometry(0, y, width, height);
        y += height + kGap;
    }
    container_->resize(width, std::max(slots_.isEmpty() ? 0 : y - kGap, 0));
}

void PaginatedListViewBase::buildVisible() {
    if (building_ || !positioned_) {
        return;
    }
    building_ = true;
    // Building changes heights; a few rounds settle it. The first visible row stays in place.
    for (int round = 0; round < 8; ++round) {
        const int top = verticalScrollBar()->value() - kCacheExtent;
        const int bottom = verticalScrollBar()->value() + viewport()->height() + kCacheExtent;
        Slot *anchor = slots_.isEmpty() ? nullptr : slots_[firstVisiblePosition()];
        const int anchorDelta = anchor ? anchor->y() - verticalScrollBar()->value() : 0;
        bool builtAny = false;
        for (int position = std::max(firstVisiblePosition() - 1, 0); position < slots_.size(); ++position) {
            Slot *slot = slots_[position];
            if (slot->y() >= bottom) {
                break;
            }
            if (!slot->built) {
                build(slot);
                builtAny = true;
            }
        }
        for (int position = firstVisiblePosition() - 1; position >= 0; --position) {
            Slot *slot = slots_[position];
            if (slot->y() + slot->height() <= top) {
                break;
            }
            if (!slot->built) {
                build(slot);
                builtAny = true;
            }
        }
        if (!builtAny) {
            break;
        }
        relayout();
        if (anchor) {
            verticalScrollBar()->setValue(anchor->y() - anchorDelta);
        }
    }
    releaseFar();
    building_ = false;
}

// Rows far outside the view are given up (a long list would otherwise keep every row it ever
// showed); the row that holds the focus stays.
void PaginatedListViewBase::releaseFar() {
    const int reach = kReleaseExtent + viewport()->height();
    const int top = verticalScrollBar()->value() - reach;
    const int bottom = verticalScrollBar()->value() + viewport()->height() + reach;
    QWidget *focus = QApplication::focusWidget();
    for (Slot *slot : std::as_const(slots_)) {
        if (slot->built && (slot->y() + slot->height() < top || slot->y() > bottom) &&
            !(focus && slot->isAncestorOf(focus))) {
            slot->release();
        }
    }
}

void PaginatedListViewBase::positionAtStart() {
    if (slots_.isEmpty() || viewport()->height() <= 0 || !isVisible()) {
        return;
    }
    positioned_ = true;
    relayout();
    scrollToPosition(std::clamp(geometry_.startPosition, 0, int(slots_.size()) - 1));
}

void PaginatedListViewBase::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    if (!positioned_) {
        positionAtStart();
        return;
    }
    anchoredRelayout();
    buildVisible();
}

void PaginatedListViewBase::showEvent(QShowEvent *event) {
    QScrollArea::showEvent(event);
    if (!positioned_) {
        positionAtStart();
    }
}

namespace {

bool takesTabFocus(const QWidget *widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() && widget->isEnabled() &&
           !widget->focusProxy();
}

// Arrow keys stay with elements that edit text or values.
bool ownsArrowKeys(const QObject *widget) {
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QComboBox *>(widget);
}

} // namespace

namespace {

// The first (or last) widget of a subtree, in tree order, that Tab can stop at.
QWidget *tabStopIn(QWidget *root, bool first) {
    if (!root->isVisible()) {
        return nullptr;
    }
    if (first && takesTabFocus(root)) {
        return root;
    }
    QList<QWidget *> children = root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    if (!first) {
        std::reverse(children.begin(), children.end());
    }
    for (QWidget *child : std::as_const(children)) {
        if (child->isWindow()) {
            continue;
        }
        if (QWidget *stop = tabStopIn(child, first)) {
            return stop;
        }
    }
    return !first && takesTabFocus(root) ? root : nullptr;
}

} // namespace

// The list is one stop of the Tab order: Tab and Shift+Tab from inside leave it for the
// element after or before it. Rows are made while the list lives, so their place in Qt's focus
// chain says nothing about the list's place; the widget tree around the list does.
bool PaginatedListViewBase::focusNextPrevChild(bool next) {
    for (QWidget *inner = this; inner && !inner->isWindow(); inner = inner->parentWidget()) {
        QWidget *parent = inner->parentWidget();
        if (!parent) {
            break;
        }
        QList<QWidget *> siblings = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        qsizetype index = siblings.indexOf(inner);
        for (qsizetype i = next ? index + 1 : index - 1; i >= 0 && i < siblings.size(); i += next ? 1 : -1) {
            if (siblings[i]->isWindow()) {
                continue;
            }
            if (QWidget *stop = tabStopIn(siblings[i], next)) {
                stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        if (!next && takesTabFocus(parent)) {
            parent->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

PaginatedListFocusIndicatorItem *PaginatedListViewBase::rowOf(QWidget *widget) const {
    if (!widget || !isAncestorOf(widget)) {
        return nullptr;
    }
    for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        if (auto *row = qobject_cast<PaginatedListFocusIndicatorItem *>(w)) {
            return row;
        }
    }
    return nullptr;
}

void PaginatedListViewBase::onFocusChanged(QWidget *old, QWidget *now) {
    PaginatedListFocusIndicatorItem *oldRow = rowOf(old);
    PaginatedListFocusIndicatorItem *newRow = rowOf(now);
    if (oldRow && oldRow != newRow) {
        oldRow->setFocusFlag(false);
    }
    if (newRow) {
        newRow->setFocusFlag(true);
    }
    if (filtered_) {
        filtered_->removeEventFilter(this);
        filtered_ = nullptr;
    }
    // The row handles keys on itself; keys on an element inside it pass through here first.
    if (newRow && now != newRow) {
        now->installEventFilter(this);
        filtered_ = now;
    }
}

bool PaginatedListViewBase::eventFilter(QObject *watched, QEvent *event) {
    // A row that changes its height later (a text that wraps, a progress row) must not push
    // the rows in view around.
    if (watched == container_ && event->type() == QEvent::LayoutRequest && positioned_ && !building_) {
        building_ = true;
        anchoredRelayout();
        building_ = false;
        buildVisible();
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched == filtered_ && !ownsArrowKeys(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (PaginatedListFocusIndicatorItem *row = rowOf(filtered_)) {
                if (row->handleDirectionalKey(key->key())) {
                    return true;
                }
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void PaginatedListViewBase::moveFocus(PaginatedListFocusIndicatorItem *from, int direction) {
    const auto it = std::find_if(slots_.cbegin(), slots_.cend(), [from](const Slot *slot) { return slot->row == from; });
    if (it == slots_.cend()) {
        return;
    }
    const int target = int(it - slots_.cbegin()) + direction;
    if (target < geometry_.offset || target >= slots_.size()) {
        return;
    }
    Slot *slot = slots_[target];
    if (!slot->built) {
        build(slot);
        relayout();
    }
    ensureWidgetVisible(slot, 0, 0);
    slot->row->focusFirst(direction > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace movra
