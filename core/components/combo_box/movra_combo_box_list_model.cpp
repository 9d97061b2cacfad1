/*
 * Flattens groups of options into one list of rows: a header per group, its options, an optional
 * add-new row, and one loading row at the very end. setGroups() builds the rows together with the
 * row at which each group starts, and the lookups between option indexes and rows rest on both
 * staying in step. Labels and marks are not stored but asked of the sources on each read. After a
 * mark changes, marksChanged() has to be called for views to hear of it.
 */
#include "core/components/combo_box/movra_combo_box_list_model.h"

#include <algorithm>

namespace movra {

MovraComboBoxListModel::MovraComboBoxListModel(Sources sources, QObject* parent)
    : QAbstractListModel(parent)
    , m_sources(std::move(sources))
{
}

// Replaces all rows in one reset. Counts {2, 0} with add-new and loading give header, two options,
// add-new, header, add-new, loading: 7 rows, with groups starting at 0 and 4.
void MovraComboBoxListModel::setGroups(const QList<int>& optionCounts, bool hasAddNewEntry, bool isLoading)
{
    beginResetModel();
    m_hasAddNewEntry = hasAddNewEntry;
    m_rows.clear();
    m_groupStarts.clear();
    std::size_t total = isLoading ? 1 : 0;
    for (int count : optionCounts) {
        // A negative count is taken as 0, here and in the loop below, so the reserved size matches
        // the rows added.
        total += std::size_t(std::max(0, count)) + (hasAddNewEntry ? 2 : 1);
    }
    m_rows.reserve(total);
    m_groupStarts.reserve(std::size_t(optionCounts.size()));
    for (int p = 0; p < optionCounts.size(); ++p) {
        // Taken before the header is added, so the start of a group is its header's row.
        m_groupStarts.push_back(int(m_rows.size()));
        m_rows.push_back(Row{MovraComboBoxRowKind::header, p, -1});
        const int count = std::max(0, optionCounts[p]);
        for (int o = 0; o < count; ++o) {
            m_rows.push_back(Row{MovraComboBoxRowKind::option, p, o});
        }
        if (hasAddNewEntry) {
            // The add-new row gets the index just past the last option, so rowOf() finds it like
            // an option.
            m_rows.push_back(Row{MovraComboBoxRowKind::addNew, p, count});
        }
    }
    if (isLoading) {
        m_rows.push_back(Row{MovraComboBoxRowKind::loading, -1, -1});
    }
    endResetModel();
}

void MovraComboBoxListModel::marksChanged(const QList<int>& rows)
{
    for (int row : rows) {
        // Rows out of range are skipped, so a -1 from rowOf() may be passed in.
        if (row >= 0 && row < rowCount()) {
            const QModelIndex at = index(row);
            emit dataChanged(at, at, {FocusedRole, SelectedRole});
        }
    }
}

int MovraComboBoxListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: no row has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MovraComboBoxListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = m_rows[std::size_t(index.row())];
    const bool isOption = row.kind == MovraComboBoxRowKind::option;
    switch (role) {
    case Qt::DisplayRole:
        return isOption && m_sources.label ? QVariant(m_sources.label(row.parentIndex, row.optionIndex)) : QVariant();
    case KindRole: return int(row.kind);
    case ParentIndexRole: return row.parentIndex;
    case OptionIndexRole: return row.optionIndex;
    case FocusedRole:
        // The add-new row can have the keyboard's mark but never the selection's. An unset source
        // reads as false.
        return (isOption || row.kind == MovraComboBoxRowKind::addNew) && m_sources.isFocused &&
               m_sources.isFocused(row.parentIndex, row.optionIndex);
    case SelectedRole:
        return isOption && m_sources.isSelected && m_sources.isSelected(row.parentIndex, row.optionIndex);
    default: return {};
    }
}

QHash<int, QByteArray> MovraComboBoxListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(ParentIndexRole, "parentIndex");
    names.insert(OptionIndexRole, "optionIndex");
    names.insert(FocusedRole, "isFocused");
    names.insert(SelectedRole, "isSelected");
    return names;
}

int MovraComboBoxListModel::rowOf(const MovraComboBoxOptionIndex& index) const
{
    if (index.parentIndex < 0 || index.parentIndex >= groupCount() || index.optionIndex < 0) {
        return -1;
    }
    const std::size_t start = std::size_t(m_groupStarts[std::size_t(index.parentIndex)]);
    // The group ends where the next one starts, or at the end of all rows for the last group.
    const std::size_t end = std::size_t(index.parentIndex + 1) < m_groupStarts.size()
                                ? std::size_t(m_groupStarts[std::size_t(index.parentIndex) + 1])
                                : m_rows.size();
    const std::size_t row = start + 1 + std::size_t(index.optionIndex);
    // With the 7 rows above, index 3 of group 0 reaches row 4, the next header, and is refused.
    // The last group's range also holds the loading row, hence the second test; the range is
    // tested first to keep the access in bounds.
    if (row >= end || m_rows[row].kind == MovraComboBoxRowKind::loading) {
        return -1;
    }
    return int(row);
}

int MovraComboBoxListModel::headerRowOf(int row) const
{
    // The loading row belongs to no group; its parent index of -1 must not reach the lookup below.
    // A header row gives itself.
    if (row < 0 || row >= rowCount() || m_rows[std::size_t(row)].kind == MovraComboBoxRowKind::loading) {
        return -1;
    }
    return m_groupStarts[std::size_t(m_rows[std::size_t(row)].parentIndex)];
}

int MovraComboBoxListModel::nextHeaderRowAfter(int row) const
{
    if (row < 0 || row >= rowCount() || m_rows[std::size_t(row)].kind == MovraComboBoxRowKind::loading) {
        return -1;
    }
    const std::size_t next = std::size_t(m_rows[std::size_t(row)].parentIndex) + 1;
    // The last group has no header after it and gives -1.
    return next < m_groupStarts.size() ? m_groupStarts[next] : -1;
}

// May be a header when the last group is empty; -1 when there are no rows but a loading one.
int MovraComboBoxListModel::lastContentRow() const
{
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (m_rows[std::size_t(row)].kind != MovraComboBoxRowKind::loading) {
            return row;
        }
    }
    return -1;
}

} // namespace movra
