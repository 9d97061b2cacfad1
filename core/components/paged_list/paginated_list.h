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
QString paginatedListViewLabel(const std::type_info& type);

// The element-type independent frame of a paged list: one content at a time.
class PaginatedListBase : public QWidget
{
    Q_OBJECT
public:
    explicit PaginatedListBase(QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }
    PaginatedListContent contentKind() const { return m_kind; }

protected:
    void setContent(QWidget* content, PaginatedListContent kind);

private:
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    PaginatedListContent m_kind = PaginatedListContent::loading;
};

// The loaded elements of a paged-data holder in a list that can open at any element, loads
// the page before when its first loaded row is built and the next page when its last row is,
// and moves the keyboard focus from row to row with the arrow keys.
template<class T>
class PaginatedListView : public PaginatedListViewBase
{
public:
    using ItemBuilder = std::function<QWidget*(QWidget* parent, const T& element)>;
    using ItemRebinder = std::function<bool(QWidget* item, const T& element)>;
    using PlaceholderBuilder = std::function<QWidget*(QWidget* parent)>;

    PaginatedListView(PaginatedDataBloc<T>* bloc, ItemBuilder itemBuilder, PlaceholderBuilder placeholderBuilder,
                      QWidget* parent = nullptr)
        : PaginatedListViewBase(paginatedListViewLabel(typeid(T)), parent)
        , m_bloc(bloc)
        , m_blocGuard(bloc)
        , m_itemBuilder(std::move(itemBuilder))
        , m_placeholderBuilder(std::move(placeholderBuilder))
    {
    }

    void update(const PaginatedDataState<T>& state)
    {
        const QList<T> previous = m_results;
        m_results = state.results;
        m_state = state;
        m_requested = false;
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
            return previous.at(oldIndex) == m_results.at(newIndex);
        });
    }

    const QList<T>& results() const { return m_results; }
    // Rows given up are rebound to new elements with it instead of being deleted.
    void setItemRebinder(ItemRebinder rebinder) { m_itemRebinder = std::move(rebinder); }

protected:
    QWidget* buildPlaceholder(QWidget* parent) override
    {
        return m_placeholderBuilder ? m_placeholderBuilder(parent) : nullptr;
    }
    QWidget* buildElement(int resultIndex, QWidget* parent) override
    {
        return m_itemBuilder ? m_itemBuilder(parent, m_results.at(resultIndex)) : nullptr;
    }
    bool rebindsElements() const override { return bool(m_itemRebinder); }
    bool rebindElement(QWidget* element, int resultIndex) override
    {
        return m_itemRebinder && element && m_itemRebinder(element, m_results.at(resultIndex));
    }
    void requestPreviousPage() override { post(PaginatedLoadPreviousPageEvent{}); }
    void requestNextPage() override { post(PaginatedLoadNextPageEvent{}); }

private:
    // Rows ask while the list is being rebuilt from a state; the request goes to the holder
    // after that, once per state, and not while the holder is loading anyway.
    template<class Event>
    void post(Event event)
    {
        if (m_requested || m_state.isLoading) {
            return;
        }
        m_requested = true;
        QMetaObject::invokeMethod(
            this,
            [this, event] {
                if (m_blocGuard && !m_bloc->isClosed()) {
                    m_bloc->add(event);
                }
            },
            Qt::QueuedConnection);
    }

    PaginatedDataBloc<T>* m_bloc;
    QPointer<QObject> m_blocGuard;
    ItemBuilder m_itemBuilder;
    ItemRebinder m_itemRebinder;
    PlaceholderBuilder m_placeholderBuilder;
    // Shares its elements with the holder's state: read only through at(), since a write access
    // (operator[]) would copy the whole list, some 240 KB for 10,000 customers.
    QList<T> m_results;
    PaginatedDataState<T> m_state;
    bool m_requested = false;
};

// A paged list over a paged-data holder: the loading, failure, empty and no-result views, or
// the list of loaded elements. It follows every state of the holder.
template<class T>
class PaginatedList : public PaginatedListBase
{
public:
    struct Builders
    {
        std::function<QWidget*(QWidget* parent)> loading;
        std::function<QWidget*(QWidget* parent, const T& element)> item;
        // Makes an item built by `item` show another element (false: it cannot); with it the
        // list rebinds the rows it gives up instead of deleting them and building new ones.
        std::function<bool(QWidget* item, const T& element)> rebind;
        std::function<QWidget*(QWidget* parent)> placeholder;
        std::function<QWidget*(QWidget* parent, const FailurePtr& failure)> failure;
        std::function<QWidget*(QWidget* parent)> noResult;
        std::function<QWidget*(QWidget* parent)> empty;
        // The list stands on the design's background colour: it paints it and scrolls by moving
        // what it has painted.
        bool opaqueBackground = false;
    };

    PaginatedList(PaginatedDataBloc<T>* bloc, Builders builders, QWidget* parent = nullptr)
        : PaginatedListBase(parent)
        , m_bloc(bloc)
        , m_builders(std::move(builders))
    {
        if (m_bloc) {
            buildFrom<PaginatedDataState<T>>(*m_bloc, this,
                                             [this](const PaginatedDataState<T>& state) { onState(state); });
        }
    }

    // The holder provided above `parent`.
    static PaginatedList* provided(QWidget* parent, Builders builders)
    {
        return new PaginatedList(findProvided<PaginatedDataBloc<T>>(parent), std::move(builders), parent);
    }

    PaginatedListView<T>* listView() const { return static_cast<PaginatedListView<T>*>(m_view.data()); }

private:
    void onState(const PaginatedDataState<T>& state)
    {
        const PaginatedListContent kind = choosePaginatedListContent(state.isLoading, !state.results.isEmpty(),
                                                                     state.failure != nullptr, state.isSearching());
        if (kind == PaginatedListContent::list) {
            // A new focused element makes a new list that opens at it.
            if (!m_view || contentKind() != kind || m_viewFocus != state.focusedResult) {
                auto* view = new PaginatedListView<T>(m_bloc, m_builders.item, m_builders.placeholder);
                view->setItemRebinder(m_builders.rebind);
                view->setOpaqueBackground(m_builders.opaqueBackground);
                m_view = view;
                m_viewFocus = state.focusedResult;
                view->update(state);
                setContent(view, kind);
            } else {
                listView()->update(state);
            }
            return;
        }
        const bool changed = !content() || contentKind() != kind ||
                             (kind == PaginatedListContent::failure && !sameFailure(m_shownFailure, state.failure));
        if (!changed) {
            return;
        }
        m_view = nullptr;
        m_shownFailure = state.failure;
        setContent(buildFor(kind, state), kind);
    }

    QWidget* buildFor(PaginatedListContent kind, const PaginatedDataState<T>& state) const
    {
        switch (kind) {
        case PaginatedListContent::loading: return m_builders.loading ? m_builders.loading(nullptr) : nullptr;
        case PaginatedListContent::failure:
            return m_builders.failure ? m_builders.failure(nullptr, state.failure) : nullptr;
        case PaginatedListContent::empty: return m_builders.empty ? m_builders.empty(nullptr) : nullptr;
        case PaginatedListContent::noResult: return m_builders.noResult ? m_builders.noResult(nullptr) : nullptr;
        case PaginatedListContent::list: return nullptr;
        }
        return nullptr;
    }

    PaginatedDataBloc<T>* m_bloc;
    Builders m_builders;
    QPointer<PaginatedListViewBase> m_view;
    std::optional<T> m_viewFocus;
    FailurePtr m_shownFailure;
};

} // namespace movra
