#pragma once

#include "core/bloc/paginated_data_bloc.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/paged_list/paginated_list_layout.h"
#include "core/components/paged_list/paginated_list_view.h"
#include "tulm_api/failures/failure.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <typeinfo>

class QVBoxLayout;

namespace movra {

// "PaginatedListView-" and the readable name of a type.
QString paginatedListViewLabel(const std::type_info &type);

// The element-type independent frame of a paged list: one content at a time.
class PaginatedListBase : public QWidget {
    Q_OBJECT
public:
    explicit PaginatedListBase(QWidget *parent = nullptr);
    QWidget *content() const { return content_; }
    PaginatedListContent contentKind() const { return kind_; }

protected:
    void setContent(QWidget *content, PaginatedListContent kind);

private:
    QVBoxLayout *layout_;
    QPointer<QWidget> content_;
    PaginatedListContent kind_ = PaginatedListContent::loading;
};

// The loaded elements of a paged-data holder in a list that can open at any element, loads
// the page before when its first loaded row is built and the next page when its last row is,
// and moves the keyboard focus from row to row with the arrow keys.
template <class T>
class PaginatedListView : public PaginatedListViewBase {
public:
    using ItemBuilder = std::function<QWidget *(QWidget *parent, const T &element)>;
    using ItemRebinder = std::function<bool(QWidget *item, const T &element)>;
    using PlaceholderBuilder = std::function<QWidget *(QWidget *parent)>;

    PaginatedListView(PaginatedDataBloc<T> *bloc, ItemBuilder itemBuilder, PlaceholderBuilder placeholderBuilder,
                      QWidget *parent = nullptr)
        : PaginatedListViewBase(paginatedListViewLabel(typeid(T)), parent), bloc_(bloc), blocGuard_(bloc),
          itemBuilder_(std::move(itemBuilder)), placeholderBuilder_(std::move(placeholderBuilder)) {}

    void update(const PaginatedDataState<T> &state) {
        const QList<T> previous = results_;
        results_ = state.results;
        state_ = state;
        requested_ = false;
        Model model;
        model.pagesBefore = state.firstPageLoaded - 1;
        model.limit = state.limit;
        model.resultCount = int(state.results.size());
        model.hasNextPage = state.hasNextPage;
        model.isLoading = state.isLoading;
        if (state.focusedResult) {
            model.focusedIndex = int(state.results.indexOf(*state.focusedResult));
        }
        applyModel(model, [&previous, this](int oldIndex, int newIndex) {
            return previous[oldIndex] == results_[newIndex];
        });
    }

    const QList<T> &results() const { return results_; }
    // Rows given up are rebound to new elements with it instead of being deleted.
    void setItemRebinder(ItemRebinder rebinder) { itemRebinder_ = std::move(rebinder); }

protected:
    QWidget *buildPlaceholder(QWidget *parent) override {
        return placeholderBuilder_ ? placeholderBuilder_(parent) : nullptr;
    }
    QWidget *buildElement(int resultIndex, QWidget *parent) override {
        return itemBuilder_ ? itemBuilder_(parent, results_[resultIndex]) : nullptr;
    }
    bool rebindsElements() const override { return bool(itemRebinder_); }
    bool rebindElement(QWidget *element, int resultIndex) override {
        return itemRebinder_ && element && itemRebinder_(element, results_[resultIndex]);
    }
    void requestPreviousPage() override { post(PaginatedLoadPreviousPageEvent{}); }
    void requestNextPage() override { post(PaginatedLoadNextPageEvent{}); }

private:
    // Rows ask while the list is being rebuilt from a state; the request goes to the holder
    // after that, once per state, and not while the holder is loading anyway.
    template <class Event>
    void post(Event event) {
        if (requested_ || state_.isLoading) {
            return;
        }
        requested_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, event] {
                if (blocGuard_ && !bloc_->isClosed()) {
                    bloc_->add(event);
                }
            },
            Qt::QueuedConnection);
    }

    PaginatedDataBloc<T> *bloc_;
    QPointer<QObject> blocGuard_;
    ItemBuilder itemBuilder_;
    ItemRebinder itemRebinder_;
    PlaceholderBuilder placeholderBuilder_;
    QList<T> results_;
    PaginatedDataState<T> state_;
    bool requested_ = false;
};

// A paged list over a paged-data holder: the loading, failure, empty and no-result views, or
// the list of loaded elements. It follows every state of the holder.
template <class T>
class PaginatedList : public PaginatedListBase {
public:
    struct Builders {
        std::function<QWidget *(QWidget *parent)> loading;
        std::function<QWidget *(QWidget *parent, const T &element)> item;
        // Makes an item built by `item` show another element (false: it cannot); with it the
        // list rebinds the rows it gives up instead of deleting them and building new ones.
        std::function<bool(QWidget *item, const T &element)> rebind;
        std::function<QWidget *(QWidget *parent)> placeholder;
        std::function<QWidget *(QWidget *parent, const FailurePtr &failure)> failure;
        std::function<QWidget *(QWidget *parent)> noResult;
        std::function<QWidget *(QWidget *parent)> empty;
        // The list stands on the design's background colour: it paints it and scrolls by moving
        // what it has painted.
        bool opaqueBackground = false;
    };

    PaginatedList(PaginatedDataBloc<T> *bloc, Builders builders, QWidget *parent = nullptr)
        : PaginatedListBase(parent), bloc_(bloc), builders_(std::move(builders)) {
        if (bloc_) {
            buildFrom<PaginatedDataState<T>>(*bloc_, this, [this](const PaginatedDataState<T> &state) {
                onState(state);
            });
        }
    }

    // The holder provided above `parent`.
    static PaginatedList *provided(QWidget *parent, Builders builders) {
        return new PaginatedList(findProvided<PaginatedDataBloc<T>>(parent), std::move(builders), parent);
    }

    PaginatedListView<T> *listView() const { return static_cast<PaginatedListView<T> *>(view_.data()); }

private:
    void onState(const PaginatedDataState<T> &state) {
        const PaginatedListContent kind = choosePaginatedListContent(state.isLoading, !state.results.isEmpty(),
                                                                     state.failure != nullptr, state.isSearching());
        if (kind == PaginatedListContent::list) {
            // A new focused element makes a new list that opens at it.
            if (!view_ || contentKind() != kind || viewFocus_ != state.focusedResult) {
                auto *view = new PaginatedListView<T>(bloc_, builders_.item, builders_.placeholder);
                view->setItemRebinder(builders_.rebind);
                view->setOpaqueBackground(builders_.opaqueBackground);
                view_ = view;
                viewFocus_ = state.focusedResult;
                view->update(state);
                setContent(view, kind);
            } else {
                listView()->update(state);
            }
            return;
        }
        const bool changed = !content() || contentKind() != kind ||
                             (kind == PaginatedListContent::failure && !sameFailure(shownFailure_, state.failure));
        if (!changed) {
            return;
        }
        view_ = nullptr;
        shownFailure_ = state.failure;
        setContent(buildFor(kind, state), kind);
    }

    QWidget *buildFor(PaginatedListContent kind, const PaginatedDataState<T> &state) const {
        switch (kind) {
        case PaginatedListContent::loading: return builders_.loading ? builders_.loading(nullptr) : nullptr;
        case PaginatedListContent::failure:
            return builders_.failure ? builders_.failure(nullptr, state.failure) : nullptr;
        case PaginatedListContent::empty: return builders_.empty ? builders_.empty(nullptr) : nullptr;
        case PaginatedListContent::noResult: return builders_.noResult ? builders_.noResult(nullptr) : nullptr;
        case PaginatedListContent::list: return nullptr;
        }
        return nullptr;
    }

    PaginatedDataBloc<T> *bloc_;
    Builders builders_;
    QPointer<PaginatedListViewBase> view_;
    std::optional<T> viewFocus_;
    FailurePtr shownFailure_;
};

} // namespace movra
