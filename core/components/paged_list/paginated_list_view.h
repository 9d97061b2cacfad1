#pragma once

#include "core/components/paged_list/paginated_list_layout.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>
#include <vector>

namespace movra {

class LoadMoreWrapper;
class PaginatedListFocusIndicatorItem;

// The scrolling part of a paged list, independent of the element type. Every position of the
// list has a slot, a plain record of its height; a slot builds its row widget only once it
// comes into view (or near it), so the last row - which asks for the next page - is built when
// the user reaches it, and rows of earlier pages are placeholders until they are loaded. Rows
// keep their widgets while their element stays in the list and they stay near the view, so
// focus and scroll position survive new pages; a row far out of view is given up and built
// anew when it comes back. A scroll step thus touches only the rows near the view, however
// long the list.
//
// A list whose elements can be rebound keeps a few rows it gives up, hidden, and rebinds one to
// the element of a row it builds next, instead of building a new row and deleting an old one:
// a step down a long list then changes the texts of one row rather than making its widgets. Such
// a list keeps a row drifting out of reach built until a row it builds takes it, so a step moves
// and rebinds that row instead of hiding one and showing another.
//
// On an opaque background the list paints that colour itself, and Qt scrolls it by moving the
// pixels already painted: a step paints only the strip it uncovers.
class PaginatedListViewBase : public QScrollArea
{
    Q_OBJECT
public:
    // The list as the current state describes it.
    struct Model
    {
        int pagesBefore = 0;
        int limit = 0;
        int resultCount = 0;
        bool hasNextPage = false;
        bool isLoading = false;
        std::optional<int> focusedIndex; // -1: the focused element is not loaded
    };

    static constexpr int kGap = 8;
    // The height of a position never measured while no row was measured yet.
    static constexpr int kEstimatedRowHeight = 64;
    // How far beyond the visible area rows are built.
    static constexpr int kCacheExtent = 250;
    // How far beyond the visible area (besides one view's height) built rows are kept. Every row
    // kept is a widget that each paint and layout of the list walks past, in view or not. A list
    // that rebinds its rows keeps them only this far (and one view's height further until a row
    // it builds takes them): rebinding a row costs less than keeping many.
    static constexpr int kReleaseExtent = 500;
    // How many given-up rows are kept for rebinding (a jump gives up more at once).
    static constexpr int kSpareRows = 16;

    explicit PaginatedListViewBase(const QString& debugLabel, QWidget* parent = nullptr);
    ~PaginatedListViewBase() override;

    int itemCount() const { return m_slots.size(); }
    int offset() const { return m_geometry.offset; }
    int startPosition() const { return m_geometry.startPosition; }
    // Paints the container in the design's background colour (the colour the list stands on).
    void setOpaqueBackground(bool opaque);
    bool isBuilt(int position) const;
    // The row of a loaded position once built (null for placeholders and unbuilt rows).
    PaginatedListFocusIndicatorItem* itemAt(int position) const;
    LoadMoreWrapper* wrapperAt(int position) const;
    // The given-up rows kept hidden for rebinding.
    int spareRowCount() const { return int(m_spare.size()); }
    // The position shown at the top of the viewport.
    int firstVisiblePosition() const;
    // The position of the row the keyboard works on: the row that had the focus last, else the
    // focused element's, else the first one shown; -1 for an empty list. Tab and Shift+Tab
    // from outside come back to it.
    int currentPosition() const;
    void scrollToPosition(int position);
    // Puts the built rows' stops into Qt's focus chain after the list, in the list's order. Done
    // by itself before the focus next moves; the walk over every row's controls is too costly for
    // each scroll step.
    void updateFocusChain();

protected:
    // Applies a new state; `sameElement(oldIndex, newIndex)` tells whether a loaded row can be
    // kept for the element now at newIndex.
    void applyModel(const Model& model, const std::function<bool(int oldIndex, int newIndex)>& sameElement);

    // Built as children of `parent`, which is in the list's window already.
    virtual QWidget* buildPlaceholder(QWidget* parent) = 0;
    virtual QWidget* buildElement(int resultIndex, QWidget* parent) = 0;
    // Whether element widgets can be rebound, and the rebinding of one built by buildElement
    // to the element at resultIndex (false: it cannot be, and a new one is built).
    virtual bool rebindsElements() const { return false; }
    virtual bool rebindElement(QWidget* element, int resultIndex)
    {
        Q_UNUSED(element);
        Q_UNUSED(resultIndex);
        return false;
    }
    virtual void requestPreviousPage() = 0;
    virtual void requestNextPage() = 0;

    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Slot;
    class Container;

    Slot* makeSlot(int position);
    void build(Slot* slot);
    // Takes a spare row for the slot's element; false when none could be rebound.
    bool reuseSpare(Slot* slot, bool isFirst, bool isLast, bool moreMayCome);
    void release(Slot* slot);
    void hideSpare();
    void discard(Slot* slot);
    int heightOf(const Slot* slot, int width) const;
    // Positions never measured count with the mean height of those that were, so that the
    // list's length and the rows below move little as rows are built.
    int estimatedHeight() const;
    int extentOf(const Slot* slot) const;
    void measured(Slot* slot, int height);
    // The position whose row covers `y` of the container (the last one below the end).
    int positionAt(int y) const;
    void relayout();
    void anchoredRelayout();
    void buildVisible();
    // Gives up the rows further than `beyond` out of the reach that built rows are kept in.
    void releaseFar(int beyond = 0);
    // Gives up the row the farthest out of that reach, if any, to be rebound to the row built next.
    void releaseFarthest();
    int distanceOutOfReach(const Slot* slot, int beyond) const;
    void positionAtStart();
    PaginatedListFocusIndicatorItem* rowOf(QWidget* widget) const;
    Slot* slotOfRow(const PaginatedListFocusIndicatorItem* row) const;
    Slot* currentSlot() const;
    // Gives the focus to the current row (its first or last stop), building it when needed.
    void enterCurrent(bool forward);
    // Moves the focus to the stop after (before) the list, wrapping around the dialog or window.
    void leave(bool next);
    void onFocusChanged(QWidget* old, QWidget* now);
    void moveFocus(PaginatedListFocusIndicatorItem* from, int direction);
    int slotTop(int position) const;
    // The tops come from running sums over the positions, kept as Fenwick trees, so that a row
    // measured anew costs a few steps instead of a walk over the whole list.
    long long rawTop(int position) const;
    void addMeasure(int position, long long height, int count);
    void rebuildMeasures();

    QWidget* m_container;
    QList<Slot*> m_slots;
    // Over the positions: the heights of those measured, and how many are measured.
    std::vector<long long> m_heightSums;
    std::vector<int> m_measuredCounts;
    // The slots whose row is built, in no order.
    QList<Slot*> m_built;
    // Rows given up and kept hidden, to be rebound to the next element built.
    QList<LoadMoreWrapper*> m_spare;
    long long m_measuredSum = 0;
    int m_measuredCount = 0;
    Model m_model;
    PaginatedListGeometry m_geometry;
    bool m_positioned = false;
    bool m_building = false;
    bool m_entering = false;
    Slot* m_current = nullptr;
    QPointer<QWidget> m_filtered;
    QMetaObject::Connection m_focusWatch;
};

} // namespace movra
