/*
 * Steps a position through a list of groups by plain arithmetic on the row counts passed in.
 * Nothing is kept between calls, so the counts have to match the list as it stands at each call.
 */
#include "core/components/combo_box/movra_combo_box_navigation.h"

namespace movra::combo_box_navigation {

std::optional<MovraComboBoxOptionIndex> nextIndex(const std::optional<MovraComboBoxOptionIndex>& current,
                                                  const QList<int>& rowCounts)
{
    if (!current) {
        return kFirstComboBoxRow;
    }
    // With counts {3, 0, 2} and current {0, 2}, candidate 3 fails in group 0, 0 fails in the empty
    // group 1, and {2, 0} is returned.
    int candidate = current->optionIndex + 1;
    // A negative parentIndex starts at group 0, so rowCounts is not indexed below its start.
    for (int group = std::max(0, current->parentIndex); group < rowCounts.size(); ++group) {
        if (candidate < rowCounts[group]) {
            return MovraComboBoxOptionIndex{group, candidate};
        }
        candidate = 0;
    }
    return std::nullopt;
}

std::optional<MovraComboBoxOptionIndex> previousIndex(const std::optional<MovraComboBoxOptionIndex>& current,
                                                      const QList<int>& rowCounts)
{
    if (!current) {
        return std::nullopt;
    }
    if (current->optionIndex - 1 >= 0) {
        return MovraComboBoxOptionIndex{current->parentIndex, current->optionIndex - 1};
    }
    const int group = current->parentIndex - 1;
    if (group < 0 || group >= rowCounts.size()) {
        return std::nullopt;
    }
    return MovraComboBoxOptionIndex{group, rowCounts[group] - 1};
}

std::optional<MovraComboBoxOptionIndex> lastIndex(const QList<int>& rowCounts)
{
    if (rowCounts.isEmpty() || rowCounts.last() <= 0) {
        return std::nullopt;
    }
    return MovraComboBoxOptionIndex{int(rowCounts.size()) - 1, rowCounts.last() - 1};
}

bool canMark(const MovraComboBoxOptionIndex& index, const QList<int>& rowCounts)
{
    // The group's bounds come first because the later terms index rowCounts with it.
    return index.parentIndex >= 0 && index.parentIndex < rowCounts.size() && rowCounts[index.parentIndex] > 0 &&
           index.optionIndex >= 0 && index.optionIndex < rowCounts[index.parentIndex];
}

} // namespace movra::combo_box_navigation
