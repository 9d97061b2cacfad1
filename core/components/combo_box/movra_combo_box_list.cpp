/*
 * Shows the rows of the combo box model in a scroll area, either as widgets from a row factory or
 * painted straight onto the viewport. Scrolling, resizing, model changes and theme changes all
 * lead to layoutRows, which finds the rows in sight, measures them, places the widgets and drops
 * those that left. Row positions are running sums over one height per row, with an estimate
 * standing in until a row is measured, so long lists need few widgets. Whoever changes a height
 * must also set m_topsDirty, or positions stay stale. Painting, hit testing and the pointer's
 * hover and press build on the range of rows the last layout stored.
 */
#include "core/components/combo_box/movra_combo_box_list.h"

#include "core/components/combo_box/movra_combo_box_list_model.h"
#include "core/design/theme/toolkit_theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QMetaObject>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>
#include <utility>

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
    // The kinds above have all returned; this line serves a value outside them and keeps the
    // function returning on every path.
    return 48;
}

// A dynamic property carries the mark, so any widget class can serve as a header. setPinnable
// writes it and layoutRows reads it.
constexpr const char* kPinnableProperty = "movraComboBoxPinnable";
// Measuring moves rows, which brings other rows into sight that need measuring in turn. The limit
// ends a layout whose heights never settle.
constexpr int kMaxLayoutPasses = 6;

} // namespace

MovraComboBoxList::MovraComboBoxList(MovraComboBoxListModel* model, RowFactory factory, bool hasStickyHeaders,
                                     QWidget* parent, PaintedRows painted)
    : QAbstractScrollArea(parent)
    , m_model(model)
    , m_factory(std::move(factory))
    , m_painted(std::move(painted))
    , m_sticky(hasStickyHeaders)
{
    setFrameShape(QFrame::NoFrame);
    // Painted rows show the pointer's hover without a widget of their own.
    viewport()->setMouseTracking(true);
    installAccessibility();
    // A click on the list leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    // A reset throws away everything kept per row, while changed data only touches the rows it
    // names.
    connect(m_model, &QAbstractItemModel::modelReset, this, &MovraComboBoxList::onModelReset);
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        std::vector<int> rows;
        for (int row = from.row(); row <= to.row(); ++row) {
            rows.push_back(row);
        }
        rebuildRows(rows);
    });
    // One entry per model row, where -1 stands for not measured. Its size must follow the row
    // count, because rows are used as indexes into it unchecked in several places.
    m_heights.assign(std::size_t(m_model->rowCount()), -1);
}

MovraComboBoxList::~MovraComboBoxList()
{
    dropAccessibleRows();
}

MovraComboBoxList::Marks MovraComboBoxList::paintedRowMarks(int row) const
{
    // The marks arrive as bits: 1 sets the first flag of the result and 2 the second, so 3 sets
    // both. A row that is not painted has neither.
    const int marks = isPaintedRow(row) && m_painted.marks ? m_painted.marks(row) : 0;
    return {(marks & 1) != 0, (marks & 2) != 0};
}

void MovraComboBoxList::tapPaintedRow(int row)
{
    if (isPaintedRow(row) && m_painted.tap) {
        // A copy: the tap may close the overlay and take the list with it.
        const auto tap = m_painted.tap;
        tap(row);
    }
}

// Without this mark a header scrolls away with its group, even when sticky headers are on.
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

bool MovraComboBoxList::isPaintedRow(int row) const
{
    // Without the model the combo box has gone, and with it what the rows say.
    return m_model && m_painted.isPainted && row >= 0 && row < int(m_heights.size()) && m_painted.isPainted(row);
}

QString MovraComboBoxList::paintedRowText(int row) const
{
    return isPaintedRow(row) && m_painted.text ? m_painted.text(row) : QString();
}

// The pinned header lies before the first row in sight, so it is put in front of the range: with
// header 4 pinned and rows 9 to 11 in sight the result is 4, 9, 10, 11.
std::vector<int> MovraComboBoxList::rowsInSight() const
{
    std::vector<int> rows;
    if (m_pinned >= 0 && m_pinned < m_first) {
        rows.push_back(m_pinned);
    }
    for (int row = m_first; row <= m_last && row < int(m_heights.size()); ++row) {
        rows.push_back(row);
    }
    return rows;
}

void MovraComboBoxList::refreshPaintedRows()
{
    bool any = false;
    for (auto& [row, marks] : m_paintedMarks) {
        const int now = m_painted.marks ? m_painted.marks(row) : 0;
        if (now != marks) {
            marks = now;
            // The marks can change a row's height, so a row with other marks is measured again and
            // not merely repainted.
            m_heights[std::size_t(row)] = -1;
            m_topsDirty = true;
            any = true;
        }
    }
    // Laid out after the loop, because layoutRows itself adds to and erases from m_paintedMarks.
    if (any) {
        layoutRows();
        viewport()->update();
    }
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

// Row numbers mean other rows after a reset, so everything keyed by them goes. The estimates per
// kind stay, which gives the new rows likely heights at once.
void MovraComboBoxList::onModelReset()
{
    for (auto& [row, widget] : m_built) {
        widget->hide();
        // Deleted later, since the reset may come out of an event that one of these widgets is
        // still handling.
        widget->deleteLater();
    }
    m_built.clear();
    m_paintedMarks.clear();
    dropAccessibleRows();
    m_heights.assign(std::size_t(m_model ? m_model->rowCount() : 0), -1);
    m_topsDirty = true;
    // The value -1 means none: no pinned header, nothing in sight, no hovered and no pressed row.
    m_pinned = -1;
    m_first = 0;
    m_last = -1;
    m_hovered = -1;
    m_pressed = -1;
    viewport()->update();
    // Lets lastRowBuilt go out once more for the new set of rows.
    m_lastRowSignalled = false;
    if (m_toTopOnReset) {
        m_toTopOnReset = false;
        // Only the value: the rows are laid out once, below.
        const QSignalBlocker quiet(verticalScrollBar());
        verticalScrollBar()->setValue(0);
    }
    layoutRows();
}

// Makes the named rows appear afresh. A built row is dropped and the layout builds it again if it
// is in sight; a painted row loses its height and is measured again. A row that is neither built
// nor measured needs nothing, as it is read from the model when it comes into sight.
void MovraComboBoxList::rebuildRows(const std::vector<int>& rows)
{
    bool any = false;
    for (int row : rows) {
        if (m_built.count(row)) {
            dropRow(row);
            any = true;
        } else if (isPaintedRow(row) && m_heights[std::size_t(row)] >= 0) {
            m_heights[std::size_t(row)] = -1;
            m_paintedMarks.erase(row);
            m_topsDirty = true;
            viewport()->update();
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
        // An empty widget takes the place of a missing one, so that m_built has an entry for the
        // row. It has no size hint, and measure turns that into a height of 0.
        widget = new QWidget(viewport());
    }
    if (widget->parentWidget() != viewport()) {
        // Changing the parent hides a widget; layoutRows shows it again once it has its place.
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
    // Never below 0, because a negative height would read as not measured.
    return std::max(0, height);
}

// The measured height if there is one, else the estimate for the row's kind, else the fixed
// default. An unmeasured option counts 48 until some option has been measured at, say, 32, and 32
// from then on.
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
    // Indexed by the kind's integer value, so the kinds must be numbered from 0 without gaps, and
    // a new kind must join the list above.
    int estimate[std::size(kinds)];
    for (const MovraComboBoxRowKind kind : kinds) {
        const auto it = m_kindEstimate.find(int(kind));
        estimate[int(kind)] = it == m_kindEstimate.end() ? defaultHeight(kind) : it->second;
    }
    const MovraComboBoxListModel* model = m_model.data();
    const std::size_t count = m_heights.size();
    // One entry more than there are rows: the last is the height of the whole content. Heights 16,
    // 48 and 48 give the tops 0, 16, 64 and 112, and an empty list gives a single 0.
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
    // Finds the first row that starts below y and takes the one before it. With tops 0, 16 and 64,
    // y 15 is row 0 and y 16 is row 1. Where rows of height 0 share a top, the last of them wins;
    // a y outside the content gives the first or last row.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.begin() + count, y);
    return std::clamp(int(it - m_tops.begin()) - 1, 0, count - 1);
}

// In viewport coordinates, empty for a row that does not exist. A pinned header is where its
// widget was put, not where its place in the content would be.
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

// Returns true when placing the bar changed the viewport's width, which makes the heights measured
// so far invalid.
bool MovraComboBoxList::updateScrollBar(bool placeBar)
{
    const int visible = viewport()->height();
    const int range = std::max(0, contentHeight() - visible);
    verticalScrollBar()->setPageStep(std::max(1, visible));
    // A smaller range can move the scroll value, which comes back through scrollContentsBy as a
    // nested layoutRows; m_laying turns that into a request for another pass.
    verticalScrollBar()->setRange(0, range);
    // The scroll area shows or hides its bar after the range changed, in a queued call: after the
    // first frame, whose rows would then be measured and painted again at another width. Setting
    // the policy again places the bar now.
    if (!placeBar || !isVisible() || verticalScrollBar()->isVisibleTo(this) == (range > 0)) {
        return false;
    }
    const int width = viewport()->width();
    setVerticalScrollBarPolicy(verticalScrollBarPolicy());
    return viewport()->width() != width;
}

void MovraComboBoxList::scrollToRow(int row, double alignment)
{
    if (row < 0 || row >= int(m_heights.size())) {
        return;
    }
    updateTops();
    const int visible = viewport()->height();
    // An alignment of 0 puts the row at the top, 1 at the bottom and 0.5 in the middle: a row of
    // height 48 at 480 in a viewport of 240 gives 480 - 96 = 384. Rows above that were never
    // measured count with their estimates.
    const int target = m_tops[std::size_t(row)] - int((visible - heightOf(row)) * alignment);
    verticalScrollBar()->setValue(std::clamp(target, 0, verticalScrollBar()->maximum()));
    layoutRows();
}

// Repeats measuring until the rows in sight and their heights agree, then pins a header, drops
// what left the sight and places the rest. With options estimated at 48 in a viewport of 240, the
// first pass measures rows 0 to 4. If they turn out 32 high, the second pass reaches row 7, and
// the third finds nothing changed and ends.
void MovraComboBoxList::layoutRows()
{
    if (!m_model) {
        return; // the combo box went first; the overlay goes with its dropdown
    }
    if (m_laying) {
        // Called from within itself, by a scroll bar change or a row being built: only noted,
        // since a nested run would alter m_built under the outer one.
        m_relayoutAgain = true;
        return;
    }
    m_laying = true;
    int width = viewport()->width();
    // Kept to decide at the end whether the painted rows have to be drawn again.
    const int shownTop = verticalScrollBar()->value();
    const int shownFirst = m_first;
    const int shownLast = m_last;
    bool remeasured = false;
    const int count = int(m_heights.size());
    int first = 0;
    int last = -1;
    bool barPlaced = false;
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        m_relayoutAgain = false;
        width = viewport()->width();
        if (width != m_lastWidth) {
            // Heights follow the width: rows measure again as they come into sight.
            std::fill(m_heights.begin(), m_heights.end(), -1);
            m_paintedMarks.clear();
            m_kindEstimate.clear();
            m_topsDirty = true;
            m_lastWidth = width;
        }
        // Once per layout, so that rows whose heights follow the width cannot make the bar come
        // and go for ever; a further change is left to the scroll area.
        if (updateScrollBar(!barPlaced)) {
            barPlaced = true;
            continue; // the scroll bar came or went: the rows have another width
        }
        const int visible = viewport()->height();
        if (count == 0 || visible <= 0 || width <= 0) {
            last = -1;
            break;
        }
        const int top = verticalScrollBar()->value();
        first = rowAtY(top);
        // The last pixel in sight, not the one after it: from 100 with 240 visible that is 339.
        last = rowAtY(top + visible - 1);
        bool changed = false;
        for (int row = first; row <= last; ++row) {
            int height = 0;
            if (isPaintedRow(row)) {
                if (m_heights[std::size_t(row)] >= 0) {
                    continue; // measured while in sight; its marks or the width changing clear it
                }
                height = std::max(0, m_painted.height(row, width));
                // Stored together with the height, so that refreshPaintedRows compares against the
                // marks the height was measured with.
                m_paintedMarks[row] = m_painted.marks ? m_painted.marks(row) : 0;
                remeasured = true;
            } else {
                buildRow(row);
                height = measure(m_built.at(row));
            }
            if (height != m_heights[std::size_t(row)]) {
                m_heights[std::size_t(row)] = height;
                const int kind = int(m_model->rowAt(row).kind);
                // The first row measured of a kind sets the estimate for all unmeasured ones.
                // Later rows do not change it, so the content height does not swing with each new
                // row.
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
    if (viewport()->width() != width) {
        m_relayoutAgain = true; // out of passes while the bar came or went: once more, queued
    }
    for (int row = first; row <= last; ++row) {
        if (m_heights[std::size_t(row)] < 0) {
            // Out of passes before the row was measured: measured now, never laid out unmeasured.
            if (isPaintedRow(row)) {
                m_heights[std::size_t(row)] = std::max(0, m_painted.height(row, width));
                m_paintedMarks[row] = m_painted.marks ? m_painted.marks(row) : 0;
            } else {
                buildRow(row);
                m_heights[std::size_t(row)] = measure(m_built.at(row));
            }
            m_topsDirty = true;
            remeasured = true;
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
            // This header may lie above the rows in sight. If it does not get pinned after all, it
            // is dropped again below with the others out of range.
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
                    // The next group's header pushes the pinned one out: with a height of 16 and
                    // the next header 10 below the top, the pinned one sits at -6. Once it is
                    // pushed out entirely, nothing is pinned.
                    pinnedY = std::min(0, m_tops[std::size_t(next)] - top - height);
                }
                if (pinnedY + height > 0) {
                    pinned = header;
                }
            }
        }
    }
    m_pinned = pinned;
    m_first = first;
    m_last = last;
    // Collected first, because dropRow erases from the map this loop walks.
    std::vector<int> gone;
    for (const auto& [row, widget] : m_built) {
        if ((row < first || row > last) && row != pinned) {
            gone.push_back(row);
        }
    }
    for (int row : gone) {
        dropRow(row);
    }
    for (auto it = m_paintedMarks.begin(); it != m_paintedMarks.end();) {
        it = it->first < first || it->first > last ? m_paintedMarks.erase(it) : std::next(it);
    }
    const int top = verticalScrollBar()->value();
    for (const auto& [row, widget] : m_built) {
        const int y = row == pinned ? pinnedY : m_tops[std::size_t(row)] - top;
        widget->setGeometry(0, y, width, m_heights[std::size_t(row)]);
        // A child created after its parent was shown stays hidden until it is shown itself. Doing
        // so after setGeometry keeps it from flashing up in the wrong place.
        if (widget->isHidden()) {
            widget->show();
        }
    }
    if (pinned >= 0) {
        // Rows built later would otherwise be stacked above the header and cover it while they
        // scroll beneath.
        m_built.at(pinned)->raise();
    }
    if (m_painted.paint && (remeasured || top != shownTop || first != shownFirst || last != shownLast)) {
        viewport()->update();
    }
    // The rows may have moved under a resting pointer, which sends no move event, so the hovered
    // row is looked up again.
    if (m_pointer) {
        setHoveredRow(paintedRowAt(*m_pointer));
    }
    m_laying = false;
    if (m_relayoutAgain) {
        m_relayoutAgain = false;
        // Queued, so that a layout which does not settle still lets the event loop run between
        // rounds.
        QMetaObject::invokeMethod(
            this, [this] { layoutRows(); }, Qt::QueuedConnection);
    }
    const int lastContent = m_model->lastContentRow();
    if (!m_lastRowSignalled && lastContent >= 0 && lastContent >= first && lastContent <= last) {
        // Signalled once per reset however often the row comes into sight. The queued call lets a
        // receiver change the model without doing so in the middle of this layout.
        m_lastRowSignalled = true;
        QMetaObject::invokeMethod(this, &MovraComboBoxList::lastRowBuilt, Qt::QueuedConnection);
    }
}

// The distances are not needed: layoutRows reads the scroll value itself and places the rows from
// it.
void MovraComboBoxList::scrollContentsBy(int, int)
{
    layoutRows();
}

void MovraComboBoxList::paintEvent(QPaintEvent* event)
{
    if (!m_model || !m_painted.paint || m_last < 0) {
        return;
    }
    updateTops();
    QPainter painter(viewport());
    const int top = verticalScrollBar()->value();
    const int width = viewport()->width();
    for (int row = m_first; row <= m_last && row < int(m_heights.size()); ++row) {
        // Rows with widgets draw themselves. A row whose height was just cleared has no valid box
        // until the next layout.
        if (!isPaintedRow(row) || m_heights[std::size_t(row)] < 0) {
            continue;
        }
        const QRect box(0, m_tops[std::size_t(row)] - top, width, m_heights[std::size_t(row)]);
        if (box.intersects(event->rect())) {
            m_painted.paint(painter, row, box, row == m_hovered, row == m_pressed);
        }
    }
}

// The painted row that a tap at this viewport position would hit, or -1. The combo box can narrow
// the area with tapBox, so a point inside a row may still miss it.
int MovraComboBoxList::paintedRowAt(const QPoint& pos) const
{
    if (!m_painted.paint || m_last < 0 || !viewport()->rect().contains(pos)) {
        return -1;
    }
    const int row = rowAtY(pos.y() + verticalScrollBar()->value());
    if (row < m_first || row > m_last || row == m_pinned || !isPaintedRow(row)) {
        return -1;
    }
    const QRect box = rowRect(row);
    return (m_painted.tapBox ? m_painted.tapBox(row, box) : box).contains(pos) ? row : -1;
}

void MovraComboBoxList::updatePaintedRow(int row)
{
    // Accepts -1, so callers can pass the old hovered or pressed row without checking.
    if (row >= 0 && row < int(m_heights.size())) {
        viewport()->update(rowRect(row));
    }
}

void MovraComboBoxList::setHoveredRow(int row)
{
    if (row == m_hovered) {
        return;
    }
    updatePaintedRow(m_hovered);
    m_hovered = row;
    updatePaintedRow(m_hovered);
}

// Returns true only for a press on a painted row and the release that belongs to it; everything
// else goes on to the scroll area's own handling.
bool MovraComboBoxList::pointerEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        m_pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
        setHoveredRow(paintedRowAt(*m_pointer));
        return false;
    }
    case QEvent::Leave:
        m_pointer.reset();
        setHoveredRow(-1);
        if (m_pressed >= 0) {
            // Leaving the list gives up the press, so a later release taps nothing.
            updatePaintedRow(std::exchange(m_pressed, -1));
        }
        return false;
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so two quick taps need it to count as
    // two.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = mouse->button() == Qt::LeftButton ? paintedRowAt(mouse->position().toPoint()) : -1;
        if (row < 0) {
            return false;
        }
        updatePaintedRow(m_pressed);
        m_pressed = row;
        updatePaintedRow(row);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || m_pressed < 0) {
            return false;
        }
        // Cleared before the tap, which may take the list with it. A release on another row than
        // the press only ends the pressed look.
        const int pressed = std::exchange(m_pressed, -1);
        updatePaintedRow(pressed);
        if (paintedRowAt(mouse->position().toPoint()) == pressed) {
            // Must stay the last use of the list in this branch, as it may be gone when the tap
            // returns.
            tapPaintedRow(pressed);
        }
        return true;
    }
    default: return false;
    }
}

void MovraComboBoxList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutRows();
}

bool MovraComboBoxList::viewportEvent(QEvent* event)
{
    if (pointerEvent(event)) {
        return true;
    }
    if (event->type() == themeChangeEventType() && m_painted.paint) {
        // Other fonts and colours: the painted rows measure again.
        for (int row = 0; row < int(m_heights.size()); ++row) {
            if (isPaintedRow(row)) {
                m_heights[std::size_t(row)] = -1;
            }
        }
        m_paintedMarks.clear();
        // The first option measured with the new fonts sets a fresh estimate; the old one would
        // misplace the rows not yet measured.
        m_kindEstimate.erase(int(MovraComboBoxRowKind::option));
        m_topsDirty = true;
        layoutRows();
        viewport()->update();
    }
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
        // Handled here in full: the rows are placed by layoutRows and the viewport has no layout
        // of its own to run.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

QSize MovraComboBoxList::sizeHint() const
{
    const int f = 2 * frameWidth();
    const int h = fontMetrics().height();
    const QSize content(viewport()->width() > 0 ? viewport()->width() : 12 * h, contentHeight());
    // Follows the content up to a limit that grows with the font: at a font height of 20 the hint
    // is at most 720 by 480. The row heights behind it are partly estimates until the rows have
    // been in sight.
    return (QSize(f, f) + content).boundedTo(QSize(36 * h, 24 * h));
}

QSize MovraComboBoxList::minimumSizeHint() const
{
    // Lets the surrounding layout shrink the list as far as it needs, since the content scrolls.
    return QSize(0, 0);
}

} // namespace movra
