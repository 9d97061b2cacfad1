#pragma once

#include "core/components/combo_box/movra_combo_box_types.h"

#include <QList>

#include <optional>

namespace movra::combo_box_navigation {

// Row counts are per group and include the group's add-new entry; a group whose list is not
// laid out counts as empty. There is no wrap-around.

// The row after `current` across groups; the first row when there is no current row; none
// after the last row.
std::optional<MovraComboBoxOptionIndex> nextIndex(const std::optional<MovraComboBoxOptionIndex>& current,
                                                  const QList<int>& rowCounts);

// The row before `current`; the last row of the preceding group at a group's start; none
// before the first group and when there is no current row.
std::optional<MovraComboBoxOptionIndex> previousIndex(const std::optional<MovraComboBoxOptionIndex>& current,
                                                      const QList<int>& rowCounts);

// The last row of the last group; none without groups or when the last group has no rows.
std::optional<MovraComboBoxOptionIndex> lastIndex(const QList<int>& rowCounts);

// Whether the row may be marked: its group exists and is laid out.
bool canMark(const MovraComboBoxOptionIndex& index, const QList<int>& rowCounts);

} // namespace movra::combo_box_navigation
