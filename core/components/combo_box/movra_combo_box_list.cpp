#include "core/components/combo_box/movra_combo_box_list.h"

#include "core/components/combo_box/movra_combo_box_list_model.h"

#include <QEvent>
#include <QMetaObject>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>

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
    : QAbstractScrollArea(parent)
    , m_model(model)
    , m_factory(std::move(factory))
    , m_sticky(hasStickyHeaders)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    connect(m_model, &QAbstractItemModel::modelReset, this, &MovraComboBoxList::onModelReset);
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        std::vector<int> rows;
        for (int row = from.row(); row <= to.row(); ++row) {
            rows.push_back(row);
        }
        rebuildRows(rows);
    });
    m_heights.assign(std::size_t(m_model->rowCount()), -1);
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
    const auto it = m_built.find(row);
    return it == m_built.end() ? nullptr : it->second;
}

std::vector<int> MovraComboBoxList::builtRows() const
{
    std::vector<int> rows;
    rows.reserve(m_built.size());
    for (const auto& [row, widget] : m_built) {
        rows.push_back(row);
    }
    return rows;
}

void MovraComboBoxList::onModelReset()
{
    for (auto& [row, widget] : m_built) {
        widget->hide();
        widget->deleteLater();
    }
    m_built.clear();
    m_heights.assign(std::size_t(m_model ? m_model->rowCount() : 0), -1);
    m_topsDirty = true;
    m_pinned = -1;
    m_lastRowSignalled = false;
    if (m_toTopOnReset) {
        m_toTopOnReset = false;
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
        if (m_built.count(row)) {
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
    if (m_built.count(row) || !m_factory) {
        return;
    }
    QWidget* widget = m_factory(row, viewport());
    if (!widget) {
        widget = new QWidget(viewport());
    }
    if (widget->parentWidget() != viewport()) {
        widget->setParent(viewport());
    }
    m_built.emplace(row, widget);
}

void MovraComboBoxList::dropRow(int row)
{
    const auto it = m_built.find(row);
    if (it == m_built.end()) {
        return;
    }
    // The row may be the one whose tap led here: it goes once its event is over.
    it->second->hide();
    it->second->deleteLater();
    m_built.erase(it);
}

int MovraComboBoxList::measure(QWidget* widget) const
{
    const int width = viewport()->width();
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return std::max(0, height);
}

int MovraComboBoxList::heightOf(int row) const
{
    const int measured = m_heights[std::size_t(row)];
    if (measured >= 0) {
        return measured;
    }
    const MovraComboBoxRowKind kind = m_model ? m_model->rowAt(row).kind : MovraComboBoxRowKind::option;
    const auto it = m_kindEstimate.find(int(kind));
    return it == m_kindEstimate.end() ? defaultHeight(kind) : it->second;
}

void MovraComboBoxList::updateTops() const
{
    if (!m_topsDirty) {
        return;
    }
    // Runs over every row on each change of a height in sight (several times per open of a list
    // of thousands): the estimates per kind and the model are looked up once, not per row.
    constexpr MovraComboBoxRowKind kinds[] = {MovraComboBoxRowKind::header, MovraComboBoxRowKind::option,
                                              MovraComboBoxRowKind::addNew, MovraComboBoxRowKind::loading};
    int estimate[std::size(kinds)];
    for (const MovraComboBoxRowKind kind : kinds) {
        const auto it = m_kindEstimate.find(int(kind));
        estimate[int(kind)] = it == m_kindEstimate.end() ? defaultHeight(kind) : it->second;
    }
    const MovraComboBoxListModel* model = m_model.data();
    const std::size_t count = m_heights.size();
    m_tops.resize(count + 1);
    int y = 0;
    for (std::size_t row = 0; row < count; ++row) {
        m_tops[row] = y;
        const int measured = m_heights[row];
        y += measured >= 0 ? measured
                           : estimate[int(model ? model->rowAt(int(row)).kind : MovraComboBoxRowKind::option)];
    }
    m_tops[count] = y;
    m_topsDirty = false;
}

int MovraComboBoxList::contentHeight() const
{
    updateTops();
    return m_tops.back();
}

int MovraComboBoxList::rowAtY(int y) const
{
    updateTops();
    const int count = int(m_heights.size());
    if (count == 0) {
        return -1;
    }
    const auto it = std::upper_bound(m_tops.begin(), m_tops.begin() + count, y);
    return std::clamp(int(it - m_tops.begin()) - 1, 0, count - 1);
}

QRect MovraComboBoxList::rowRect(int row) const
{
    if (row < 0 || row >= int(m_heights.size())) {
        return {};
    }
    updateTops();
    if (row == m_pinned) {
        if (QWidget* widget = rowWidget(row)) {
            return widget->geometry();
        }
    }
    return QRect(0, m_tops[std::size_t(row)] - verticalScrollBar()->value(), viewport()->width(), heightOf(row));
}

void MovraComboBoxList::updateScrollBar()
{
    const int visible = viewport()->height();
    verticalScrollBar()->setPageStep(std::max(1, visible));
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - visible));
}

void MovraComboBoxList::scrollToRow(int row, double alignment)
{
    if (row < 0 || row >= int(m_heights.size())) {
        return;
    }
    updateTops();
    const int visible = viewport()->height();
    const int target = m_tops[std::size_t(row)] - int((visible - heightOf(row)) * alignment);
    verticalScrollBar()->setValue(std::clamp(target, 0, verticalScrollBar()->maximum()));
    layoutRows();
}

void MovraComboBoxList::layoutRows()
{
    if (!m_model) {
        return; // the combo box went first; the overlay goes with its dropdown
    }
    if (m_laying) {
        m_relayoutAgain = true;
        return;
    }
    m_laying = true;
    const int width = viewport()->width();
    if (width != m_lastWidth) {
        // Heights follow the width: rows measure again as they are built.
        std::fill(m_heights.begin(), m_heights.end(), -1);
        m_kindEstimate.clear();
        m_topsDirty = true;
        m_lastWidth = width;
    }
    const int count = int(m_heights.size());
    int first = 0;
    int last = -1;
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        m_relayoutAgain = false;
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
            const int height = measure(m_built.at(row));
            if (height != m_heights[std::size_t(row)]) {
                m_heights[std::size_t(row)] = height;
                const int kind = int(m_model->rowAt(row).kind);
                if (!m_kindEstimate.count(kind)) {
                    m_kindEstimate[kind] = height;
                }
                m_topsDirty = true;
                changed = true;
            }
        }
        if (!changed && !m_relayoutAgain) {
            break;
        }
    }
    updateTops();
    // The pinned header: the header of the group at the top, once its own place scrolled away.
    int pinned = -1;
    int pinnedY = 0;
    if (m_sticky && last >= 0) {
        const int top = verticalScrollBar()->value();
        const int header = m_model->headerRowOf(first);
        if (header >= 0 && m_tops[std::size_t(header)] < top) {
            buildRow(header);
            QWidget* widget = m_built.at(header);
            if (widget->property(kPinnableProperty).toBool()) {
                if (m_heights[std::size_t(header)] < 0) {
                    const int measured = measure(widget);
                    if (measured != heightOf(header)) {
                        // Rows below move with it: lay out once more.
                        m_topsDirty = true;
                        m_relayoutAgain = true;
                    }
                    m_heights[std::size_t(header)] = measured;
                    updateTops();
                }
                const int height = m_heights[std::size_t(header)];
                pinnedY = 0;
                const int next = m_model->nextHeaderRowAfter(first);
                if (next >= 0) {
                    pinnedY = std::min(0, m_tops[std::size_t(next)] - top - height);
                }
                if (pinnedY + height > 0) {
                    pinned = header;
                }
            }
        }
    }
    m_pinned = pinned;
    std::vector<int> gone;
    for (const auto& [row, widget] : m_built) {
        if ((row < first || row > last) && row != pinned) {
            gone.push_back(row);
        }
    }
    for (int row : gone) {
        dropRow(row);
    }
    const int top = verticalScrollBar()->value();
    for (const auto& [row, widget] : m_built) {
        const int y = row == pinned ? pinnedY : m_tops[std::size_t(row)] - top;
        widget->setGeometry(0, y, width, m_heights[std::size_t(row)]);
        if (widget->isHidden()) {
            widget->show();
        }
    }
    if (pinned >= 0) {
        m_built.at(pinned)->raise();
    }
    m_laying = false;
    if (m_relayoutAgain) {
        m_relayoutAgain = false;
        QMetaObject::invokeMethod(
            this, [this] { layoutRows(); }, Qt::QueuedConnection);
    }
    const int lastContent = m_model->lastContentRow();
    if (!m_lastRowSignalled && lastContent >= 0 && m_built.count(lastContent)) {
        m_lastRowSignalled = true;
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
        // A built row's size may have changed: measure the rows in sight again. Showing a new row
        // asks for this too, so rows that keep their heights leave the list as it is.
        bool changed = false;
        for (const auto& [row, widget] : m_built) {
            if (measure(widget) != m_heights[std::size_t(row)]) {
                m_heights[std::size_t(row)] = -1;
                changed = true;
            }
        }
        if (changed) {
            m_topsDirty = true;
            layoutRows();
        }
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
