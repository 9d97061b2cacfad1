#pragma once

#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "core/components/combo_box/movra_combo_box_types.h"

#include <QList>
#include <QString>

#include <optional>
#include <type_traits>

namespace movra {

// Where the keyboard works: typing in the text field, or moving the mark through the rows.
enum class MovraComboBoxFocusState { textField, overlay };

template<class P, class T>
struct MovraComboBoxState
{
    using Group = MovraComboBoxOptionParent<P, T>;
    using Selected = MovraComboBoxSelectedOption<P, T>;

    QList<Group> optionParents; // after exclusion and merging, in display order
    std::optional<Selected> selectedOption;
    std::optional<QString> searchQuery; // typed since the last selection or clearing
    bool isOverlayVisible = false;
    MovraComboBoxFocusState currentFocus = MovraComboBoxFocusState::textField;
    bool hasFocus = false;
    std::optional<MovraComboBoxOptionIndex> currentOptionIndex; // the row marked by the keyboard
    bool isFooterFocused = false;

    // The marked option with its group's parent; none for no mark, a mark outside the loaded
    // groups and a marked add-new entry.
    std::optional<Selected> focusedOption() const
    {
        if (!currentOptionIndex) {
            return std::nullopt;
        }
        const auto [p, o] = *currentOptionIndex;
        if (p < 0 || p >= optionParents.size() || o < 0 || o >= optionParents[p].options.size()) {
            return std::nullopt;
        }
        const Group& group = optionParents[p];
        return Selected{group.options[o].label, group.options[o].value, group.parent};
    }

    // The first loaded option with the selection's label and value.
    std::optional<MovraComboBoxOptionIndex> selectedOptionIndex() const
    {
        if (!selectedOption) {
            return std::nullopt;
        }
        for (int p = 0; p < optionParents.size(); ++p) {
            const auto& options = optionParents[p].options;
            for (int o = 0; o < options.size(); ++o) {
                if (options[o].value == selectedOption->value && options[o].label == selectedOption->label) {
                    return MovraComboBoxOptionIndex{p, o};
                }
            }
        }
        return std::nullopt;
    }

    bool isAddNewOptionFocused() const
    {
        return currentOptionIndex && currentOptionIndex->parentIndex >= 0 &&
               currentOptionIndex->parentIndex < optionParents.size() &&
               currentOptionIndex->optionIndex == optionParents[currentOptionIndex->parentIndex].options.size();
    }

    // The text the field shows while no row is marked.
    QString textFieldValue() const
    {
        if (searchQuery) {
            return *searchQuery;
        }
        return selectedOption ? selectedOption->label : QString();
    }

    // The derived values follow from the fields, so comparing the fields compares them too.
    bool operator==(const MovraComboBoxState&) const = default;
};

// Everything one combo box knows besides its loaded pages: the merged groups, the typed text,
// the selection, the overlay, the keyboard mark and the focus. It decides what Enter, leaving
// the field and a tap outside select. It loads nothing itself.
template<class P, class T>
class MovraComboBoxCubit : public SafeEmit<Cubit<MovraComboBoxState<P, T>>>
{
public:
    using State = MovraComboBoxState<P, T>;
    using Group = MovraComboBoxOptionParent<P, T>;
    using Selected = MovraComboBoxSelectedOption<P, T>;
    using Base = SafeEmit<Cubit<State>>;

    static constexpr bool kHasGroups = !std::is_same_v<P, MovraComboBoxNoParent>;

    explicit MovraComboBoxCubit(QList<T> excludedOptions = {}, QObject* parent = nullptr)
        : Base(State{}, parent)
        , m_excluded(std::move(excludedOptions))
    {
    }

    const QList<T>& excludedOptions() const { return m_excluded; }
    void setExcludedOptions(QList<T> excluded) { m_excluded = std::move(excluded); }

    void search(const QString& text)
    {
        State next = this->state();
        next.searchQuery = text;
        next.isOverlayVisible = true;
        next.currentOptionIndex.reset();
        next.currentFocus = MovraComboBoxFocusState::textField;
        next.isFooterFocused = false;
        this->emitState(std::move(next));
    }

    // Takes all groups loaded so far, drops the excluded values and merges split groups.
    void updateOptionParents(const QList<Group>& groups)
    {
        if (m_excluded.isEmpty()) {
            emitGroups(merge(groups));
            return;
        }
        QList<Group> kept;
        kept.reserve(groups.size());
        for (const Group& group : groups) {
            const bool touched = std::any_of(group.options.begin(), group.options.end(),
                                             [this](const auto& option) { return m_excluded.contains(option.value); });
            if (!touched) {
                kept.append(group);
                continue;
            }
            Group reduced{group.parent, std::nullopt, {}};
            for (const auto& option : group.options) {
                if (!m_excluded.contains(option.value)) {
                    reduced.options.append(option);
                }
            }
            if (!reduced.options.isEmpty()) {
                kept.append(std::move(reduced));
            }
        }
        emitGroups(merge(kept));
    }

    void focusChanged(bool hasFocus)
    {
        State next = this->state();
        next.hasFocus = hasFocus;
        this->emitState(std::move(next));
    }

    void updateCurrentOptionIndex(std::optional<MovraComboBoxOptionIndex> index)
    {
        State next = this->state();
        next.currentOptionIndex = index;
        next.currentFocus = MovraComboBoxFocusState::overlay;
        this->emitState(std::move(next));
    }

    void updateFooterFocus(bool focused)
    {
        State next = this->state();
        next.isFooterFocused = focused;
        this->emitState(std::move(next));
    }

    void updateOverlayVisibility(bool visible)
    {
        State next = this->state();
        next.isOverlayVisible = visible;
        if (!visible) {
            next.currentOptionIndex.reset();
            next.currentFocus = MovraComboBoxFocusState::textField;
        }
        this->emitState(std::move(next));
    }

    void toggleOverlay() { updateOverlayVisibility(!this->state().isOverlayVisible); }

    void selectOption(std::optional<Selected> option)
    {
        State next = this->state();
        next.selectedOption = std::move(option);
        next.currentOptionIndex.reset();
        next.isOverlayVisible = false;
        next.searchQuery.reset();
        this->emitState(std::move(next));
    }

    // Enter.
    void submit()
    {
        const State& s = this->state();
        if (s.currentFocus == MovraComboBoxFocusState::textField && !s.focusedOption()) {
            selectQueryOption();
            return;
        }
        selectFocusedOption();
    }

    // Tap outside, leaving with Tab, closing the full-screen overlay: a typed label is taken, a
    // marked option is only a mark (only Return or a click chooses it).
    void dismiss()
    {
        const State& s = this->state();
        if (s.currentFocus == MovraComboBoxFocusState::textField && s.searchQuery) {
            selectQueryOption();
        } else {
            cancel();
        }
    }

    // Escape: the list closes and the field keeps the value it had; what was typed goes.
    void cancel()
    {
        State next = this->state();
        next.searchQuery.reset();
        next.isOverlayVisible = false;
        next.currentOptionIndex.reset();
        next.currentFocus = MovraComboBoxFocusState::textField;
        next.isFooterFocused = false;
        this->emitState(std::move(next));
    }

    // Drops the typed text, the selection and the mark; the overlay stays as it is.
    void clear()
    {
        State next = this->state();
        next.searchQuery.reset();
        next.selectedOption.reset();
        next.currentOptionIndex.reset();
        next.isFooterFocused = false;
        this->emitState(std::move(next));
    }

    // Empty text, or the label of a loaded option ignoring case.
    bool isValidTextValue(const std::optional<QString>& text) const
    {
        if (!text || text->isEmpty()) {
            return true;
        }
        const QString wanted = text->toLower();
        for (const Group& group : this->state().optionParents) {
            for (const auto& option : group.options) {
                if (option.label.toLower() == wanted) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    void emitGroups(QList<Group> groups)
    {
        State next = this->state();
        next.optionParents = std::move(groups);
        this->emitState(std::move(next));
    }

    // A group whose parent value appeared before takes the earlier one's options first and
    // moves to its own (later) position.
    static QList<Group> merge(const QList<Group>& groups)
    {
        QList<Group> result;
        result.reserve(groups.size());
        for (const Group& group : groups) {
            const auto found = std::find_if(result.begin(), result.end(),
                                            [&group](const Group& g) { return g.parent == group.parent; });
            if (found == result.end()) {
                result.append(group);
                continue;
            }
            Group joined{group.parent, std::nullopt, found->options + group.options};
            result.erase(found);
            result.append(std::move(joined));
        }
        return result;
    }

    void selectFocusedOption()
    {
        if (auto focused = this->state().focusedOption()) {
            selectOption(std::move(focused));
        }
    }

    void selectQueryOption()
    {
        const State& s = this->state();
        if (!s.searchQuery || s.searchQuery->isEmpty()) {
            State next = s;
            next.isOverlayVisible = false;
            next.searchQuery.reset();
            next.selectedOption.reset();
            this->emitState(std::move(next));
            return;
        }
        const QString wanted = s.searchQuery->toLower();
        for (const Group& group : s.optionParents) {
            for (const auto& option : group.options) {
                if (option.label.toLower() != wanted) {
                    continue;
                }
                if constexpr (!kHasGroups) {
                    selectOption(Selected{option.label, option.value, std::nullopt});
                    return;
                } else {
                    if (!group.parent) {
                        noMatch();
                        return;
                    }
                    selectOption(Selected{option.label, option.value, group.parent});
                    return;
                }
            }
        }
        noMatch();
    }

    // The typed text stays for the user to correct; the selection is gone.
    void noMatch()
    {
        State next = this->state();
        next.isOverlayVisible = false;
        next.selectedOption.reset();
        this->emitState(std::move(next));
    }

    QList<T> m_excluded;
};

} // namespace movra
