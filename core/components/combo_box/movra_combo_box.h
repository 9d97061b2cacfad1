#pragma once

#include "core/bloc/async_delay.h"
#include "core/bloc/paginated_data_bloc.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/safe_post_frame_callback.h"
#include "core/components/combo_box/movra_combo_box_cubit.h"
#include "core/components/combo_box/movra_combo_box_view.h"
#include "core/components/combo_box/simple_combo_box_use_case.h"
#include "core/design/text/movra_text.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

template<class P, class T>
struct MovraComboBoxParams
{
    using Selected = MovraComboBoxSelectedOption<P, T>;
    using Group = MovraComboBoxOptionParent<P, T>;
    using ItemBuilder =
        std::function<QWidget*(const MovraComboBoxOption<T>& option, bool isFocused, bool isSelected, QWidget* parent)>;

    QString label;
    std::shared_ptr<MovraComboBoxUseCase<P, T>> useCase;
    std::optional<Selected> selectedOption;
    std::function<void(const std::optional<Selected>&)> onChanged;
    std::optional<MovraFormValidator> validator;
    bool isEnabled = true;
    std::optional<double> overlayHeight;
    std::function<QWidget*(const Group& group, QWidget* parent)> parentBuilder;
    ItemBuilder itemBuilder; // none: the label as body text
    std::function<QWidget*(const Selected& selection, QWidget* parent)> selectedOptionBuilder;
    std::optional<MovraComboBoxOptionAction<P>> optionAction;
    std::optional<MovraComboBoxFooterAction> footerAction;
    std::optional<MovraAlertOptions> alert;
    bool hasStickyHeaders = false;
    bool clearAfterSelection = false;
    // False for a field that always holds a value (the application's language): no clear
    // button, and a field emptied by typing keeps its value.
    bool isClearable = true;
    QList<T> excludedOptions;
    bool indentOptions = false;
    // How the search waits for further keystrokes; tests move time by hand.
    std::shared_ptr<AsyncDelay> searchDelay;
};

// The one searchable selection field: a text field whose overlay lists the matching options
// grouped under parents, read page by page (10 groups a page) from a use case. It owns its
// two state holders (the combo box's own and the paged data) and provides them to its subtree.
template<class P, class T>
class MovraComboBox : public MovraComboBoxViewBase
{
public:
    using Params = MovraComboBoxParams<P, T>;
    using Selected = MovraComboBoxSelectedOption<P, T>;
    using Group = MovraComboBoxOptionParent<P, T>;
    using Cubit = MovraComboBoxCubit<P, T>;
    using PagedBloc = PaginatedDataBloc<Group>;

    static constexpr int kPageSize = 10;

    explicit MovraComboBox(Params params, QWidget* parent = nullptr)
        : MovraComboBoxViewBase(viewConfigOf(params), parent)
        , m_params(std::move(params))
        , m_known(m_params.selectedOption)
    {
        m_cubit = new Cubit(m_params.excludedOptions, this);
        ProviderScope::of(this)->template provide<Cubit>(m_cubit);
        m_cubit->subscribe(this,
                           [this](const auto& previous, const auto& current) { onCubitChanged(previous, current); });
        createPagedData();
        initialiseView();
        pushSnapshot();
        if (m_params.selectedOption) {
            // Chosen at once as well, so a form checked before its first frame (a save right after
            // opening) finds the given choice instead of an empty required field.
            chooseGiven();
        }
    }

    ~MovraComboBox() override
    {
        shutdownView();
        m_cubit->close();
        if (m_paged) {
            m_paged->close();
        }
    }

    Cubit& cubit() const { return *m_cubit; }
    PagedBloc& pagedData() const { return *m_paged; }
    const Params& params() const { return m_params; }

    // The owner's rebuild with new parameters.
    void update(Params next)
    {
        const bool validatorChanged = validatorsOf(next.validator) != validatorsOf(m_params.validator);
        // The owner's word differs from the last one or from what it was told since (a list that
        // puts the stored value back after a failed save hands the same parameter again).
        const bool selectionChanged = next.selectedOption != m_params.selectedOption || next.selectedOption != m_known;
        const bool enabledChanged = next.isEnabled != m_params.isEnabled;
        const bool excludedChanged = next.excludedOptions.constData() != m_params.excludedOptions.constData() ||
                                     next.excludedOptions.size() != m_params.excludedOptions.size();
        bool replaceUseCase = false;
        const auto oldSimple = std::dynamic_pointer_cast<SimpleComboBoxUseCase<T>>(m_params.useCase);
        const auto newSimple = std::dynamic_pointer_cast<SimpleComboBoxUseCase<T>>(next.useCase);
        if constexpr (std::is_same_v<P, MovraComboBoxNoParent>) {
            replaceUseCase = oldSimple && newSimple && !(*oldSimple == *newSimple);
        }
        // Other use cases stay for the life of the field: paging goes on where it is.
        auto keptUseCase = replaceUseCase ? next.useCase : m_params.useCase;
        m_params = std::move(next);
        m_params.useCase = std::move(keptUseCase);
        setLabel(m_params.label);
        if (validatorChanged) {
            setValidator(m_params.validator);
        }
        if (enabledChanged) {
            setViewEnabled(m_params.isEnabled);
        }
        if (replaceUseCase) {
            // Cleared first: a fixed list answers at once, while the new holder is created.
            m_cubit->updateOptionParents({});
            createPagedData();
        }
        if (excludedChanged) {
            m_cubit->setExcludedOptions(m_params.excludedOptions);
            m_paged->add(PaginatedRefreshPageEvent{});
        }
        if (selectionChanged) {
            // Chosen at once, so that the next frame shows it (a choice named in a new language says
            // it with the page's other texts), and again after that frame, as a new field is.
            m_known = m_params.selectedOption;
            chooseGiven();
            m_paged->add(PaginatedRefreshPageEvent{});
        }
        pushSnapshot();
    }

protected:
    void search(const QString& text) override { m_cubit->search(text); }
    void submit() override { m_cubit->submit(); }
    void dismiss() override { m_cubit->dismiss(); }
    void cancel() override { m_cubit->cancel(); }
    void clear() override { m_cubit->clear(); }
    void toggleOverlay() override { m_cubit->toggleOverlay(); }
    void updateOverlayVisibility(bool visible) override { m_cubit->updateOverlayVisibility(visible); }
    void updateCurrentOptionIndex(std::optional<MovraComboBoxOptionIndex> index) override
    {
        m_cubit->updateCurrentOptionIndex(index);
    }
    void updateFooterFocus(bool focused) override { m_cubit->updateFooterFocus(focused); }
    void focusChanged(bool hasFocus) override { m_cubit->focusChanged(hasFocus); }
    bool isValidTextValue(const QString& text) const override { return m_cubit->isValidTextValue(text); }
    void selectRow(int p, int o) override
    {
        const auto& groups = m_cubit->state().optionParents;
        if (p < 0 || p >= groups.size() || o < 0 || o >= groups[p].options.size()) {
            return;
        }
        const auto& option = groups[p].options[o];
        m_cubit->selectOption(Selected{option.label, option.value, groups[p].parent});
    }
    void pressOptionAction(int p) override
    {
        const auto& groups = m_cubit->state().optionParents;
        if (m_params.optionAction && p >= 0 && p < groups.size()) {
            const std::optional<P> parent = groups[p].parent;
            m_params.optionAction->press(parent);
        }
    }
    void loadNextPage() override
    {
        if (m_paged && !m_paged->isClosed()) {
            m_paged->add(PaginatedLoadNextPageEvent{});
        }
    }
    QWidget* buildOptionContent(int p, int o, bool isFocused, bool isSelected, QWidget* parent) override
    {
        const auto& option = m_cubit->state().optionParents[p].options[o];
        if (m_params.itemBuilder) {
            return m_params.itemBuilder(option, isFocused, isSelected, parent);
        }
        return new MovraText(
            isSelected ? MovraTextDef::bodyMedium(option.label) : MovraTextDef::bodySmall(option.label), parent);
    }
    QString optionLabel(int p, int o) const override
    {
        const auto& groups = m_cubit->state().optionParents;
        return p >= 0 && p < groups.size() && o >= 0 && o < groups[p].options.size() ? groups[p].options[o].label
                                                                                     : QString();
    }
    bool isRowSelected(int p, int o) const override
    {
        const auto& s = m_cubit->state();
        return s.selectedOption && p < s.optionParents.size() && o < s.optionParents[p].options.size() &&
               s.optionParents[p].options[o].value == s.selectedOption->value;
    }
    QWidget* buildParentHeader(int p, QWidget* parent) override
    {
        return m_params.parentBuilder ? m_params.parentBuilder(m_cubit->state().optionParents[p], parent) : nullptr;
    }
    QWidget* buildSelectedOption(QWidget* parent) override
    {
        const auto& selection = m_cubit->state().selectedOption;
        return m_params.selectedOptionBuilder && selection ? m_params.selectedOptionBuilder(*selection, parent)
                                                           : nullptr;
    }

private:
    // The owner's choice, at once and again once the events under way are handled. A choice made
    // in between stands: putting the parameter back then would report a value nobody picked (from
    // a field already replaced, too).
    void chooseGiven()
    {
        const std::optional<Selected> given = m_params.selectedOption;
        m_cubit->selectOption(given);
        safePostFrameCallback(this, [this, given] {
            if (m_params.selectedOption == given && m_cubit->state().selectedOption == given) {
                m_cubit->selectOption(given);
            }
        });
    }

    // A field that must hold a value, left with its text emptied and no option marked.
    bool keepsValue() const
    {
        const auto& s = m_cubit->state();
        return !m_params.isClearable && !s.focusedOption() && s.searchQuery && s.searchQuery->trimmed().isEmpty();
    }

    static MovraComboBoxViewConfig viewConfigOf(const Params& p)
    {
        MovraComboBoxViewConfig c;
        c.label = p.label;
        c.validator = p.validator;
        c.isEnabled = p.isEnabled;
        c.isClearable = p.isClearable;
        c.overlayHeight = p.overlayHeight;
        c.hasParentBuilder = static_cast<bool>(p.parentBuilder);
        c.hasSelectedOptionBuilder = static_cast<bool>(p.selectedOptionBuilder);
        c.hasItemBuilder = static_cast<bool>(p.itemBuilder);
        if (p.optionAction) {
            c.optionActionLabel = p.optionAction->label;
        }
        c.footerAction = p.footerAction;
        c.alert = p.alert;
        c.hasStickyHeaders = p.hasStickyHeaders;
        c.indentOptions = p.indentOptions;
        return c;
    }

    static ValidatorList validatorsOf(const std::optional<MovraFormValidator>& v)
    {
        return v ? v->validators() : ValidatorList{};
    }

    void createPagedData()
    {
        if (m_paged) {
            m_paged->close();
            m_paged->deleteLater();
        }
        auto delay = m_params.searchDelay ? m_params.searchDelay : std::make_shared<QtAsyncDelay>();
        m_paged = new PagedBloc(m_params.useCase, kPageSize, std::move(delay), this);
        ProviderScope::of(this)->template provide<PagedBloc>(m_paged);
        m_paged->subscribe(this, [this](const auto& previous, const auto& current) {
            if (previous.results != current.results) {
                m_cubit->updateOptionParents(current.results);
            }
            pushSnapshot();
        });
        m_paged->add(PaginatedLoadNextPageEvent{});
    }

    void onCubitChanged(const typename Cubit::State& previous, const typename Cubit::State& current)
    {
        if (previous.optionParents != current.optionParents) {
            ++m_groupsRevision;
        }
        if (previous.selectedOption != current.selectedOption) {
            ++m_selectionRevision;
        }
        if (previous.searchQuery != current.searchQuery) {
            ++m_searchRevision;
        }
        if (previous.searchQuery != current.searchQuery && m_paged) {
            m_paged->add(PaginatedSearchEvent{current.searchQuery.value_or(QString())});
        }
        pushSnapshot();
        // Told against what the owner knows (its parameter, or the choice reported since), not
        // against the parameter alone: an owner that keeps the choice without handing it back
        // would otherwise never hear of a return to the first value.
        if (previous.selectedOption != current.selectedOption && current.selectedOption != m_known) {
            const QPointer<QWidget> self(this);
            const auto selection = current.selectedOption;
            m_known = selection;
            if (m_params.onChanged) {
                m_params.onChanged(selection);
            }
            if (self && m_params.clearAfterSelection) {
                m_known.reset(); // the field empties itself: no choice taken back
                m_cubit->clear();
            }
        }
    }

    void pushSnapshot()
    {
        const auto& s = m_cubit->state();
        MovraComboBoxViewSnapshot v;
        for (const Group& group : s.optionParents) {
            v.optionCounts.append(int(group.options.size()));
        }
        v.groupsRevision = m_groupsRevision;
        v.selectionRevision = m_selectionRevision;
        v.searchRevision = m_searchRevision;
        v.currentOptionIndex = s.currentOptionIndex;
        v.selectedOptionIndex = s.selectedOptionIndex();
        if (const auto focused = s.focusedOption()) {
            v.focusedOptionLabel = focused->label;
        }
        v.isAddNewOptionFocused = s.isAddNewOptionFocused();
        v.isFooterFocused = s.isFooterFocused;
        v.isOverlayVisible = s.isOverlayVisible;
        v.currentFocus = s.currentFocus;
        v.hasFocus = s.hasFocus;
        v.hasSelection = s.selectedOption.has_value();
        v.textFieldValue = s.textFieldValue();
        if (m_paged) {
            const auto& paged = m_paged->state();
            v.isLoading = paged.isLoading;
            v.hasNextPage = paged.hasNextPage;
            v.failure = paged.failure;
        }
        applySnapshot(v);
    }

    Params m_params;
    std::optional<Selected> m_known; // what the owner knows: its parameter, or the choice reported since
    Cubit* m_cubit = nullptr;
    PagedBloc* m_paged = nullptr;
    quint64 m_groupsRevision = 0;
    quint64 m_selectionRevision = 0;
    quint64 m_searchRevision = 0;
};

} // namespace movra
