#pragma once

#include "core/components/paged_list/paginated_list_layout.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace movra {

class LoadMoreWrapper;
class PaginatedListFocusIndicatorItem;

// The scrolling part of a paged list, independent of the element type. Every position of the
// list has a slot; a slot builds its row only once it comes into view (or near it), so the
// last row - which asks for the next page - is built when the user reaches it, and rows of
// earlier pages are placeholders until they are loaded. Rows keep their widgets while their
// element stays in the list and they stay near the view, so focus and scroll position survive
// new pages; a row far out of view is given up and built anew when it comes back.
class PaginatedListViewBase : public QScrollArea {
    Q_OBJECT
public:
    // The list as the current state describes it.
    struct Model {
        int pagesBefore = 0;
        int limit = 0;
        int resultCount = 0;
        bool hasNextPage = false;
        bool isLoading = false;
        std::optional<int> focusedIndex; // -1: the focused element is not loaded
    };

    static constexpr int kGap = 8;
    static constexpr int kEstimatedRowHeight = 64;
    // How far beyond the visible area rows are built.
    static constexpr int kCacheExtent = 250;
    // How far beyond the visible area (besides one view's height) built rows are kept.
    static constexpr int kReleaseExtent = 2000;

    explicit PaginatedListViewBase(const QString &debugLabel, QWidget *parent = nullptr);
    ~PaginatedListViewBase() override;

    int itemCount() const { return slots_.size(); }
    int offset() const { return geometry_.offset; }
    int startPosition() const { return geometry_.startPosition; }
    bool isBuilt(int position) const;
    // The row of a loaded position once built (null for placeholders and unbuilt rows).
    PaginatedListFocusIndicatorItem *itemAt(int position) const;
    LoadMoreWrapper *wrapperAt(int position) const;
    QWidget *placeholderAt(int position) const;
    // The position shown at the top of the viewport.
    int firstVisiblePosition() const;
    void scrollToPosition(int position);

protected:
    // Applies a new state; `sameElement(oldIndex, newIndex)` tells whether a loaded row can be
    // kept for the element now at newIndex.
    void applyModel(const Model &model, const std::function<bool(int oldIndex, int newIndex)> &sameElement);

    virtual QWidget *buildPlaceholder() = 0;
    virtual QWidget *buildElement(int resultIndex) = 0;
    virtual void requestPreviousPage() = 0;
    virtual void requestNextPage() = 0;

    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Slot;

    Slot *makeSlot(int position);
    void build(Slot *slot);
    void relayout();
    void anchoredRelayout();
    void buildVisible();
    void releaseFar();
    void positionAtStart();
    PaginatedListFocusIndicatorItem *rowOf(QWidget *widget) const;
    void onFocusChanged(QWidget *old, QWidget *now);
    void moveFocus(PaginatedListFocusIndicatorItem *from, int direction);
    int slotTop(int position) const;

    QWidget *container_;
    QList<Slot *> slots_;
    Model model_;
    PaginatedListGeometry geometry_;
    bool positioned_ = false;
    bool building_ = false;
    QPointer<QWidget> filtered_;
    QMetaObject::Connection focusWatch_;
};

} // namespace movra
