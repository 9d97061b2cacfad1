#pragma once

#include "core/bloc/paginated_data_use_case.h"
#include "core/design/buttons/button_actions.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace movra {

// The parent type of combo boxes whose options are not grouped.
using MovraComboBoxNoParent = std::monostate;

// One offered value and the text that shows it (and that typed text is matched against).
template<class T>
struct MovraComboBoxOption
{
    QString label;
    T value;

    bool operator==(const MovraComboBoxOption&) const = default;
};

// A chosen option together with the parent value of the group it was chosen from (none for
// combo boxes without groups). Two choices of one option from different groups differ.
template<class P, class T>
struct MovraComboBoxSelectedOption
{
    QString label;
    T value;
    std::optional<P> parent;

    bool operator==(const MovraComboBoxSelectedOption&) const = default;
};

// One group of options under a parent value. Groups with equal parent values are one group,
// also when they arrive split over two pages. The label is never shown.
template<class P, class T>
struct MovraComboBoxOptionParent
{
    std::optional<P> parent;
    std::optional<QString> label;
    QList<MovraComboBoxOption<T>> options;

    bool operator==(const MovraComboBoxOptionParent& other) const
    {
        return parent == other.parent && options == other.options && label == other.label;
    }
};

// The add-new entry that ends every group; pressed with the group's parent value.
template<class P>
struct MovraComboBoxOptionAction
{
    QString label;
    std::shared_ptr<std::function<void(const std::optional<P>&)>> onPressed;

    MovraComboBoxOptionAction(QString label, std::function<void(const std::optional<P>&)> callback)
        : label(std::move(label))
        , onPressed(std::make_shared<std::function<void(const std::optional<P>&)>>(std::move(callback)))
    {
    }
    void press(const std::optional<P>& parent) const
    {
        if (onPressed && *onPressed) {
            (*onPressed)(parent);
        }
    }
    bool operator==(const MovraComboBoxOptionAction&) const = default;
};

// The entry under the option list: a label (required) and an optional callback.
using MovraComboBoxFooterAction = MovraButtonAction;

// The position of one row among the loaded groups; an optionIndex equal to the group's option
// count is the group's add-new entry.
struct MovraComboBoxOptionIndex
{
    int parentIndex = 0;
    int optionIndex = 0;

    bool operator==(const MovraComboBoxOptionIndex&) const = default;
};

inline constexpr MovraComboBoxOptionIndex kFirstComboBoxRow{0, 0};

// The source of a combo box's option groups, read in pages of 10 groups.
template<class P, class T>
using MovraComboBoxUseCase = PaginatedDataUseCase<MovraComboBoxOptionParent<P, T>>;

} // namespace movra
