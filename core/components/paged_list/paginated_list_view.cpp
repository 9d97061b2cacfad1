#include "core/components/paged_list/paginated_list_view.h"

#include "core/components/paged_list/load_more_wrapper.h"
#include "core/components/paged_list/paginated_list_focus_indicator_item.h"
#include "core/design/focus/screen_order.h"
#include "core/design/theme/toolkit_theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>

namespace movra {

namespace {

// Why the focus came to the widget that has it: Qt tells only the widget itself, and the list
// must know whether Tab brought it in. One watch for the whole application notes the reason of
// every focus-in; the list reads it in the focus change that follows at once.
class TabFocusWatch : public QObject
{
public:
    static Qt::FocusReason reasonFor(const QWidget* widget)
    {
        const TabFocusWatch* watch = instance();
        if (!watch || !widget) {
            return Qt::OtherFocusReason;
        }
        // The widget hears of its focus before the application tells of the change.
        return watch->m_widget == widget ? watch->m_reason : watch->m_pending;
    }
    static void ensure() { instance(); }

    // Qt's focus chain is read only when the focus moves (Tab, Shift+Tab, a widget taking the
    // focus): a list whose rows changed puts them in its chain then, not at every scroll step.
    static void chainBeforeFocusMoves(PaginatedListViewBase* list)
    {
        if (TabFocusWatch* watch = instance(); watch && !watch->m_unchained.contains(list)) {
            watch->m_unchained.append(list);
        }
    }
    // A list going: its rows, deleted after its own members, may move the focus as they go.
    static void forget(PaginatedListViewBase* list)
    {
        if (TabFocusWatch* watch = instance()) {
            watch->m_unchained.removeAll(list);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_unchained.isEmpty() && movesFocus(event)) {
            const QList<QPointer<PaginatedListViewBase>> lists = std::exchange(m_unchained, {});
            for (PaginatedListViewBase* list : lists) {
                if (list) {
                    list->updateFocusChain();
                }
            }
        }
        if (event->type() == QEvent::FocusAboutToChange) {
            m_pending = static_cast<QFocusEvent*>(event)->reason();
        } else if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            // (The widget's style hears of the focus too.)
            m_widget = static_cast<QWidget*>(watched);
            m_reason = static_cast<QFocusEvent*>(event)->reason();
            m_pending = Qt::OtherFocusReason;
        }
        return false;
    }

private:
    static bool movesFocus(const QEvent* event)
    {
        if (event->type() == QEvent::FocusAboutToChange) {
            return true;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
            return false;
        }
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Tab || key == Qt::Key_Backtab;
    }

    static TabFocusWatch* instance()
    {
        static QPointer<TabFocusWatch> watch;
        if (!watch && QCoreApplication::instance()) {
            watch = new TabFocusWatch;
            watch->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watch);
        }
        return watch;
    }

    QPointer<QWidget> m_widget;
    Qt::FocusReason m_reason = Qt::OtherFocusReason;
    Qt::FocusReason m_pending = Qt::OtherFocusReason;
    QList<QPointer<PaginatedListViewBase>> m_unchained;
};

} // namespace

// One position of the list: its height, and once built its placeholder or its row.
struct PaginatedListViewBase::Slot
{
    Slot(bool placeholder, int resultIndex) : isPlaceholder(placeholder), resultIndex(resultIndex) {}

    const bool isPlaceholder;
    int resultIndex; // -1 for a placeholder
    int position = 0;
    // The row's height once built, else the one it had when its row was released, so that
    // nothing around it moves; -1 while it was never measured (it counts with the estimate).
    int height = -1;
    QWidget* widget = nullptr; // the placeholder or the wrapper, a child of the container
    QWidget* placeholder = nullptr;
    LoadMoreWrapper* wrapper = nullptr;
    PaginatedListFocusIndicatorItem* row = nullptr;
    bool built() const { return widget != nullptr; }
};

// The widget the rows are children of, as tall as the whole list.
class PaginatedListViewBase::Container : public QWidget
{
public:
    void setOpaque(bool opaque)
    {
        m_opaque = opaque;
        // Qt moves the pixels of an opaque widget when it scrolls, instead of painting it all.
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        // Its height changes as rows below come in; what is painted stays where it is.
        setAttribute(Qt::WA_StaticContents, opaque);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_opaque) {
            QPainter painter(this);
            painter.fillRect(event->rect(), QColor::fromRgba(movraOf(this).color.background));
        }
    }

private:
    bool m_opaque = false;
};

PaginatedListViewBase::PaginatedListViewBase(const QString& debugLabel, QWidget* parent)
    : QScrollArea(parent)
    , m_container(new Container)
{
    setObjectName(debugLabel);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar's slider moves at every step: a bar that paints all of itself (every style but one
    // whose bars fade over the content) spares the page under it from painting that strip again.
    if (!style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, verticalScrollBar())) {
        verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    setWidgetResizable(false);
    setWidget(m_container);
    m_container->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildVisible(); });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &PaginatedListViewBase::onFocusChanged);
    TabFocusWatch::ensure();
}

PaginatedListViewBase::~PaginatedListViewBase()
{
    // The rows are deleted after this body, by the widget base: a focused element among them moves
    // the focus as it goes, and that news must not reach the members already destroyed here.
    disconnect(m_focusWatch);
    TabFocusWatch::forget(this);
    if (m_filtered) {
        m_filtered->removeEventFilter(this);
    }
    qDeleteAll(m_slots);
}

void PaginatedListViewBase::setOpaqueBackground(bool opaque)
{
    static_cast<Container*>(m_container)->setOpaque(opaque);
}

bool PaginatedListViewBase::isBuilt(int position) const
{
    return position >= 0 && position < m_slots.size() && m_slots[position]->built();
}

PaginatedListFocusIndicatorItem* PaginatedListViewBase::itemAt(int position) const
{
    return position >= 0 && position < m_slots.size() ? m_slots[position]->row : nullptr;
}

LoadMoreWrapper* PaginatedListViewBase::wrapperAt(int position) const
{
    return position >= 0 && position < m_slots.size() ? m_slots[position]->wrapper : nullptr;
}

// The top of `position` in the container (the end of the list for the position after the last):
// the heights measured above it, the estimate for those not measured, and a gap after each.
long long PaginatedListViewBase::rawTop(int position) const
{
    long long height = 0;
    int count = 0;
    for (int i = position; i > 0; i -= i & -i) {
        height += m_heightSums[i - 1];
        count += m_measuredCounts[i - 1];
    }
    return height + (long long)(position - count) * estimatedHeight() + (long long)position * kGap;
}

void PaginatedListViewBase::addMeasure(int position, long long height, int count)
{
    for (int i = position + 1; i <= int(m_heightSums.size()); i += i & -i) {
        m_heightSums[i - 1] += height;
        m_measuredCounts[i - 1] += count;
    }
}

void PaginatedListViewBase::rebuildMeasures()
{
    const size_t n = size_t(m_slots.size());
    m_heightSums.assign(n, 0);
    m_measuredCounts.assign(n, 0);
    for (size_t i = 1; i <= n; ++i) {
        if (m_slots[int(i - 1)]->height >= 0) {
            m_heightSums[i - 1] += m_slots[int(i - 1)]->height;
            m_measuredCounts[i - 1] += 1;
        }
        const size_t up = i + (i & (~i + 1));
        if (up <= n) {
            m_heightSums[up - 1] += m_heightSums[i - 1];
            m_measuredCounts[up - 1] += m_measuredCounts[i - 1];
        }
    }
}

int PaginatedListViewBase::slotTop(int position) const
{
    if (position < 0 || position > m_slots.size() || m_heightSums.size() != size_t(m_slots.size())) {
        return 0;
    }
    // A list taller than a widget can be stops growing rather than overflowing.
    return int(std::min<long long>(rawTop(position), QWIDGETSIZE_MAX));
}

int PaginatedListViewBase::positionAt(int y) const
{
    if (m_slots.isEmpty() || m_heightSums.size() != size_t(m_slots.size())) {
        return 0;
    }
    // The position whose row, with the gap after it, holds y: the last one starting at or
    // above it.
    int low = 0;
    int high = int(m_slots.size()) - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (slotTop(middle) <= y) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

int PaginatedListViewBase::firstVisiblePosition() const
{
    // A row is visible while its bottom is below the top of the view; the gap after it is not.
    const int top = verticalScrollBar()->value();
    int position = positionAt(top);
    if (position + 1 < m_slots.size() && slotTop(position) + extentOf(m_slots[position]) <= top) {
        ++position;
    }
    return position;
}

void PaginatedListViewBase::scrollToPosition(int position)
{
    if (position < 0 || position >= m_slots.size()) {
        return;
    }
    verticalScrollBar()->setValue(slotTop(position));
    buildVisible();
    // Building rows above may have moved the target; the anchor keeps it, but a list too
    // short to scroll that far stays where it can.
}

PaginatedListViewBase::Slot* PaginatedListViewBase::makeSlot(int position)
{
    const PaginatedListPosition what =
        paginatedListPosition(position, m_geometry.offset, m_model.resultCount, m_model.hasNextPage, m_model.isLoading);
    return new Slot(what.isPlaceholder, what.resultIndex);
}

int PaginatedListViewBase::estimatedHeight() const
{
    return m_measuredCount > 0 ? int(m_measuredSum / m_measuredCount) : kEstimatedRowHeight;
}

int PaginatedListViewBase::extentOf(const Slot* slot) const
{
    return slot->height >= 0 ? slot->height : estimatedHeight();
}

void PaginatedListViewBase::measured(Slot* slot, int height)
{
    if (slot->height == height) {
        return;
    }
    // Only a slot that is in the list counts in the sums over positions (a slot leaving it
    // during a new state is no longer there).
    const bool listed = slot->position >= 0 && slot->position < m_slots.size() && m_slots[slot->position] == slot &&
                        m_heightSums.size() == size_t(m_slots.size());
    if (slot->height >= 0) {
        m_measuredSum -= slot->height;
        --m_measuredCount;
        if (listed) {
            addMeasure(slot->position, -slot->height, -1);
        }
    }
    slot->height = height;
    if (height >= 0) {
        m_measuredSum += height;
        ++m_measuredCount;
        if (listed) {
            addMeasure(slot->position, height, 1);
        }
    }
}

int PaginatedListViewBase::heightOf(const Slot* slot, int width) const
{
    if (!slot->built()) {
        return extentOf(slot);
    }
    // As a layout would size it, also before it is shown: its hint within its minimum and
    // maximum.
    const QWidget* widget = slot->widget;
    const int hint = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return std::max(
        std::clamp(hint, widget->minimumHeight(), std::max(widget->maximumHeight(), widget->minimumHeight())), 0);
}

void PaginatedListViewBase::build(Slot* slot)
{
    if (slot->built()) {
        return;
    }
    // Built inside the container, so that rows that follow the size of their window see the
    // list's window from the start instead of building once for a window of their own.
    QWidget* widget = nullptr;
    if (slot->isPlaceholder) {
        slot->placeholder = buildPlaceholder(m_container);
        widget = slot->placeholder ? slot->placeholder : new QWidget(m_container);
    } else {
        const int position = m_geometry.offset + slot->resultIndex;
        const PaginatedListPosition what = paginatedListPosition(position, m_geometry.offset, m_model.resultCount,
                                                                 m_model.hasNextPage, m_model.isLoading);
        if (what.requestsPreviousPage) {
            requestPreviousPage();
        }
        if (!reuseSpare(slot, what.isFirst, what.isLast, what.moreMayCome)) {
            const int resultIndex = slot->resultIndex;
            slot->wrapper = new LoadMoreWrapper(
                [this] { requestNextPage(); },
                [this, slot, resultIndex, what](QWidget* wrapper) {
                    slot->row = new PaginatedListFocusIndicatorItem(
                        [this, resultIndex](QWidget* row) { return buildElement(resultIndex, row); }, what.isFirst,
                        what.isLast, wrapper);
                    return slot->row;
                },
                what.moreMayCome, what.isLast, m_container);
            connect(slot->row, &PaginatedListFocusIndicatorItem::moveRequested, this,
                    &PaginatedListViewBase::moveFocus);
        }
        widget = slot->wrapper;
    }
    slot->widget = widget;
    if (widget->parentWidget() != m_container) {
        widget->setParent(m_container);
    }
    // Placed where the slot is and shown now, not after the event loop's deferred show, so that
    // the height it brings is known when the list lays out and keeps its rows in place. It
    // starts at the height its position counts with; the layout that follows measures it once.
    const int width = viewport()->width();
    widget->setGeometry(0, slotTop(slot->position), width, extentOf(slot));
    widget->show();
    m_built << slot;
}

bool PaginatedListViewBase::reuseSpare(Slot* slot, bool isFirst, bool isLast, bool moreMayCome)
{
    while (!m_spare.isEmpty()) {
        LoadMoreWrapper* wrapper = m_spare.takeFirst();
        auto* row = qobject_cast<PaginatedListFocusIndicatorItem*>(wrapper->content());
        if (row && rebindElement(row->content(), slot->resultIndex)) {
            // As a row built for this position: its edges, the request for more, no focus, and
            // no hover. A row scrolled away from under a still pointer is not told that the
            // pointer left, neither then nor when it is hidden.
            for (QWidget* widget : row->findChildren<QWidget*>()) {
                if (widget->testAttribute(Qt::WA_Hover) || widget->testAttribute(Qt::WA_UnderMouse)) {
                    widget->setAttribute(Qt::WA_UnderMouse, false);
                    QEvent leave(QEvent::Leave);
                    QCoreApplication::sendEvent(widget, &leave);
                }
            }
            row->setEdges(isFirst, isLast);
            row->setFocusFlag(false);
            wrapper->setFlags(moreMayCome, isLast);
            slot->wrapper = wrapper;
            slot->row = row;
            return true;
        }
        wrapper->hide();
        wrapper->deleteLater();
    }
    return false;
}

// Gives the row up (it is built again, or a spare row rebound, when its position comes back
// into view); the slot keeps its height.
void PaginatedListViewBase::release(Slot* slot)
{
    if (!slot->built()) {
        return;
    }
    measured(slot, slot->widget->height());
    // Kept for rebinding or gone with the next turn of the event loop; taking it out of the
    // window at once would walk the window's whole focus chain for every row given up. A row
    // kept while the list builds stays shown where it was, out of view: the row built next takes
    // it as it is, and hiding and showing again would walk all its widgets twice. What is left
    // over is hidden when the building ends (hideSpare).
    if (!slot->isPlaceholder && slot->row && rebindsElements() && m_spare.size() < kSpareRows) {
        if (!m_building) {
            slot->widget->hide();
        }
        m_spare << slot->wrapper;
    } else {
        slot->widget->hide();
        slot->widget->deleteLater();
    }
    slot->widget = nullptr;
    slot->placeholder = nullptr;
    slot->wrapper = nullptr;
    slot->row = nullptr;
    m_built.removeOne(slot);
}

// A slot whose element left the list goes with its row at once.
void PaginatedListViewBase::discard(Slot* slot)
{
    if (m_current == slot) {
        m_current = nullptr;
    }
    measured(slot, -1);
    m_built.removeOne(slot);
    delete slot->widget;
    delete slot;
}

void PaginatedListViewBase::applyModel(const Model& model,
                                       const std::function<bool(int oldIndex, int newIndex)>& sameElement)
{
    const int oldCount = m_model.resultCount;
    m_model = model;
    m_geometry = paginatedListGeometry(model.pagesBefore, model.limit, model.resultCount, model.focusedIndex);

    Slot* anchor = nullptr;
    int anchorDelta = 0;
    if (m_positioned && !m_slots.isEmpty()) {
        const int first = firstVisiblePosition();
        anchor = m_slots[first];
        anchorDelta = slotTop(first) - verticalScrollBar()->value();
    }

    // Keep the rows of elements that stay: align the old first element in the new results,
    // then walk both lists, stepping over one removed element at a time.
    QList<Slot*> oldPlaceholders;
    QList<Slot*> oldElements(oldCount, nullptr);
    for (Slot* slot : std::as_const(m_slots)) {
        if (slot->isPlaceholder) {
            oldPlaceholders << slot;
        } else if (slot->resultIndex >= 0 && slot->resultIndex < oldCount) {
            oldElements[slot->resultIndex] = slot;
        } else {
            discard(slot);
        }
    }
    QList<Slot*> newElements(model.resultCount, nullptr);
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

    QList<Slot*> next;
    next.reserve(m_geometry.itemCount);
    for (int position = 0; position < m_geometry.offset; ++position) {
        next << (oldPlaceholders.isEmpty() ? makeSlot(position) : oldPlaceholders.takeFirst());
    }
    for (int index = 0; index < model.resultCount; ++index) {
        Slot* slot = newElements[index] ? newElements[index] : makeSlot(m_geometry.offset + index);
        slot->resultIndex = index;
        next << slot;
    }

    if (anchor && (oldPlaceholders.contains(anchor) || oldElements.contains(anchor))) {
        anchor = nullptr;
    }
    for (Slot* slot : std::as_const(oldPlaceholders)) {
        discard(slot);
    }
    for (Slot* slot : std::as_const(oldElements)) {
        if (slot) {
            discard(slot);
        }
    }
    m_slots = std::move(next);
    for (int position = 0; position < m_slots.size(); ++position) {
        m_slots[position]->position = position;
    }
    rebuildMeasures();

    // Rows that stay are rebuilt with their new flags.
    for (Slot* slot : std::as_const(m_built)) {
        if (slot->isPlaceholder || !slot->row) {
            continue;
        }
        const PaginatedListPosition what = paginatedListPosition(slot->position, m_geometry.offset, model.resultCount,
                                                                 model.hasNextPage, model.isLoading);
        slot->row->setEdges(what.isFirst, what.isLast);
        if (what.requestsPreviousPage) {
            requestPreviousPage();
        }
        slot->wrapper->setFlags(what.moreMayCome, what.isLast);
    }

    relayout();
    if (anchor) {
        verticalScrollBar()->setValue(slotTop(anchor->position) - anchorDelta);
    }
    if (!m_positioned) {
        positionAtStart();
    } else {
        buildVisible();
    }
}

void PaginatedListViewBase::anchoredRelayout()
{
    const int first = m_slots.isEmpty() ? -1 : firstVisiblePosition();
    Slot* anchor = first < 0 ? nullptr : m_slots[first];
    const int anchorDelta = anchor ? slotTop(first) - verticalScrollBar()->value() : 0;
    relayout();
    if (anchor) {
        verticalScrollBar()->setValue(slotTop(anchor->position) - anchorDelta);
    }
}

// Every position one below the other, kGap apart. Positions without a row count with their
// remembered height, so laying out a long list asks only the rows that exist, and only those
// are moved.
void PaginatedListViewBase::relayout()
{
    const int width = viewport()->width();
    for (Slot* slot : std::as_const(m_built)) {
        measured(slot, heightOf(slot, width));
    }
    for (Slot* slot : std::as_const(m_built)) {
        const QRect place(0, slotTop(slot->position), width, slot->height);
        if (slot->widget->geometry() != place) {
            slot->widget->setGeometry(place);
        }
    }
    const long long height = m_slots.isEmpty() ? 0 : std::max<long long>(rawTop(int(m_slots.size())) - kGap, 0);
    m_container->resize(width, int(std::min<long long>(height, QWIDGETSIZE_MAX)));
}

void PaginatedListViewBase::buildVisible()
{
    if (m_building || !m_positioned || m_slots.isEmpty()) {
        return;
    }
    m_building = true;
    // A list that rebinds keeps a row drifting out of reach (up to one view's height further)
    // until a row it builds takes it: a step that builds no row then hides none either, and a
    // row is rebound and moved in the step that needs it, never hidden and shown again. Rows
    // further away (after a jump) are given up first, to be rebound to the rows built now.
    const bool rebinds = rebindsElements();
    const int slack = rebinds ? viewport()->height() : 0;
    if (rebinds) {
        releaseFar(slack);
    }
    // Building changes heights; a few rounds settle it. The first visible row stays in place.
    for (int round = 0; round < 8; ++round) {
        const int value = verticalScrollBar()->value();
        const int first = firstVisiblePosition();
        Slot* anchor = m_slots[first];
        const int anchorDelta = slotTop(first) - value;
        const int from = std::max(std::min(positionAt(value - kCacheExtent), first - 1), 0);
        const int to = positionAt(value + viewport()->height() + kCacheExtent);
        bool builtAny = false;
        for (int position = from; position <= to; ++position) {
            if (!m_slots[position]->built()) {
                if (rebinds && m_spare.isEmpty() && !m_slots[position]->isPlaceholder) {
                    releaseFarthest();
                }
                build(m_slots[position]);
                builtAny = true;
            }
        }
        if (!builtAny) {
            break;
        }
        relayout();
        verticalScrollBar()->setValue(slotTop(anchor->position) - anchorDelta);
    }
    releaseFar(slack);
    hideSpare();
    m_building = false;
    TabFocusWatch::chainBeforeFocusMoves(this);
}

// The rows given up and not taken again are no part of the list: neither the keyboard, nor
// the accessibility tree, nor a paint may find them.
void PaginatedListViewBase::hideSpare()
{
    for (LoadMoreWrapper* wrapper : std::as_const(m_spare)) {
        if (!wrapper->isHidden()) {
            wrapper->hide();
        }
    }
}

// Qt's focus chain holds the rows where they were made, after whatever the window made before
// them: Shift+Tab from a control after the list would pass over it, and Tab from there would fall
// into it. The built rows' stops follow the list itself, in their order.
void PaginatedListViewBase::updateFocusChain()
{
    QList<Slot*> built = m_built;
    std::sort(built.begin(), built.end(), [](const Slot* a, const Slot* b) { return a->position < b->position; });
    QWidget* previous = this;
    for (Slot* slot : std::as_const(built)) {
        if (!slot->row || slot->widget->isHidden()) {
            continue;
        }
        for (QWidget* stop : slot->row->focusStops()) {
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

// How far out of reach a built row lies (0: within reach, or it holds the focus, which stays).
int PaginatedListViewBase::distanceOutOfReach(const Slot* slot, int beyond) const
{
    const int reach = kReleaseExtent + (rebindsElements() ? 0 : viewport()->height()) + beyond;
    const int top = verticalScrollBar()->value() - reach;
    const int bottom = verticalScrollBar()->value() + viewport()->height() + reach;
    const int y = slotTop(slot->position);
    const int distance = std::max(top - (y + extentOf(slot)), y - bottom);
    if (distance <= 0) {
        return 0;
    }
    QWidget* focus = QApplication::focusWidget();
    return focus && slot->widget->isAncestorOf(focus) ? 0 : distance;
}

// Rows far outside the view are given up (a long list would otherwise keep every row it ever
// showed); the row that holds the focus stays.
void PaginatedListViewBase::releaseFar(int beyond)
{
    const QList<Slot*> built = m_built;
    for (Slot* slot : built) {
        if (distanceOutOfReach(slot, beyond) > 0) {
            release(slot);
        }
    }
}

void PaginatedListViewBase::releaseFarthest()
{
    Slot* farthest = nullptr;
    int distance = 0;
    for (Slot* slot : std::as_const(m_built)) {
        if (slot->isPlaceholder) {
            continue;
        }
        if (const int d = distanceOutOfReach(slot, 0); d > distance) {
            farthest = slot;
            distance = d;
        }
    }
    if (farthest) {
        release(farthest);
    }
}

void PaginatedListViewBase::positionAtStart()
{
    if (m_slots.isEmpty() || viewport()->height() <= 0 || !isVisible()) {
        return;
    }
    m_positioned = true;
    relayout();
    scrollToPosition(std::clamp(m_geometry.startPosition, 0, int(m_slots.size()) - 1));
}

void PaginatedListViewBase::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (!m_positioned) {
        positionAtStart();
        return;
    }
    anchoredRelayout();
    buildVisible();
}

void PaginatedListViewBase::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (!m_positioned) {
        positionAtStart();
    }
}

namespace {

// Arrow keys stay with elements that edit text or values.
bool ownsArrowKeys(const QObject* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

} // namespace

// Tab walks the current row's stops; from its last (first) stop it leaves the list for the
// element after (before) it. Rows are made while the list lives, so their place in Qt's focus
// chain says nothing about the list's place; the widget tree around the list does.
bool PaginatedListViewBase::focusNextPrevChild(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    if (PaginatedListFocusIndicatorItem* row = rowOf(focus)) {
        const QList<QWidget*> stops = row->focusStops();
        const qsizetype at = stops.indexOf(focus);
        // The row itself (a row without stops, or one clicked beside them) goes on to its first.
        const qsizetype target = at >= 0 ? at + (next ? 1 : -1) : (next ? 0 : -1);
        if (target >= 0 && target < stops.size()) {
            stops[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            ensureWidgetVisible(stops[target], 0, 0);
            return true;
        }
    }
    leave(next);
    return true;
}

void PaginatedListViewBase::leave(bool next)
{
    focusOutOf(this, next);
}

PaginatedListFocusIndicatorItem* PaginatedListViewBase::rowOf(QWidget* widget) const
{
    if (!widget || !isAncestorOf(widget)) {
        return nullptr;
    }
    for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        if (auto* row = qobject_cast<PaginatedListFocusIndicatorItem*>(w)) {
            return row;
        }
    }
    return nullptr;
}

PaginatedListViewBase::Slot* PaginatedListViewBase::slotOfRow(const PaginatedListFocusIndicatorItem* row) const
{
    if (!row) {
        return nullptr;
    }
    const auto it =
        std::find_if(m_built.cbegin(), m_built.cend(), [row](const Slot* slot) { return slot->row == row; });
    return it == m_built.cend() ? nullptr : *it;
}

PaginatedListViewBase::Slot* PaginatedListViewBase::currentSlot() const
{
    if (m_current) {
        return m_current;
    }
    if (m_model.focusedIndex && *m_model.focusedIndex >= 0 &&
        m_geometry.offset + *m_model.focusedIndex < m_slots.size()) {
        return m_slots[m_geometry.offset + *m_model.focusedIndex];
    }
    if (m_slots.size() <= m_geometry.offset) {
        return nullptr;
    }
    // The first loaded row in view.
    return m_slots[std::max(m_positioned ? firstVisiblePosition() : 0, m_geometry.offset)];
}

int PaginatedListViewBase::currentPosition() const
{
    const Slot* slot = currentSlot();
    return slot ? slot->position : -1;
}

void PaginatedListViewBase::enterCurrent(bool forward)
{
    Slot* slot = currentSlot();
    if (!slot || slot->isPlaceholder) {
        return;
    }
    if (!slot->built()) {
        build(slot);
        relayout();
    }
    if (!slot->row) {
        return;
    }
    ensureWidgetVisible(slot->widget, 0, 0);
    const QScopedValueRollback<bool> entering(m_entering, true);
    if (forward) {
        slot->row->focusFirst(Qt::TabFocusReason);
    } else {
        slot->row->focusLast(Qt::BacktabFocusReason);
    }
}

void PaginatedListViewBase::onFocusChanged(QWidget* old, QWidget* now)
{
    PaginatedListFocusIndicatorItem* oldRow = rowOf(old);
    PaginatedListFocusIndicatorItem* newRow = rowOf(now);
    // Tab and Shift+Tab come into the list at the row they left it from, not at whichever row
    // Qt's focus chain holds first (or last): Tab at its first stop, Shift+Tab at its last. A click
    // or the application choosing a row keeps its choice.
    const Qt::FocusReason reason = TabFocusWatch::reasonFor(now);
    if (newRow && !oldRow && !m_entering && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
        Slot* arrived = slotOfRow(newRow);
        Slot* current = currentSlot();
        if (arrived && current && arrived != current && !current->isPlaceholder) {
            enterCurrent(reason == Qt::TabFocusReason);
            return;
        }
    }
    if (newRow) {
        if (Slot* slot = slotOfRow(newRow)) {
            m_current = slot;
        }
    }
    if (oldRow && oldRow != newRow) {
        oldRow->setFocusFlag(false);
    }
    if (newRow) {
        newRow->setFocusFlag(true);
    }
    if (m_filtered) {
        m_filtered->removeEventFilter(this);
        m_filtered = nullptr;
    }
    // The row handles keys on itself; keys on an element inside it pass through here first.
    if (newRow && now != newRow) {
        now->installEventFilter(this);
        m_filtered = now;
    }
}

bool PaginatedListViewBase::eventFilter(QObject* watched, QEvent* event)
{
    // A row that changes its height later (a text that wraps, a progress row) must not push
    // the rows in view around.
    if (watched == m_container && event->type() == QEvent::LayoutRequest && m_positioned && !m_building) {
        m_building = true;
        anchoredRelayout();
        m_building = false;
        buildVisible();
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched == m_filtered && !ownsArrowKeys(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (PaginatedListFocusIndicatorItem* row = rowOf(m_filtered)) {
                if (row->handleDirectionalKey(key->key())) {
                    return true;
                }
            }
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void PaginatedListViewBase::moveFocus(PaginatedListFocusIndicatorItem* from, int direction)
{
    const auto it =
        std::find_if(m_built.cbegin(), m_built.cend(), [from](const Slot* slot) { return slot->row == from; });
    if (it == m_built.cend()) {
        return;
    }
    const int target = (*it)->position + direction;
    if (target < m_geometry.offset || target >= m_slots.size()) {
        return;
    }
    Slot* slot = m_slots[target];
    if (!slot->built()) {
        build(slot);
        relayout();
    }
    ensureWidgetVisible(slot->widget, 0, 0);
    if (slot->row) {
        slot->row->focusFirst(direction > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
}

} // namespace movra
