#pragma once

#include <QAbstractListModel>
#include <QList>

#include "core/components/combo_box/movra_combo_box_types.h"

#include <functional>
#include <vector>

namespace movra {

// What one row of a combo box's option list is.
enum class MovraComboBoxRowKind {
    header,  // the group's header, or the gap between groups without one
    option,  // one option of the group
    addNew,  // the group's add-new entry
    loading, // the progress row under the last group while a page loads
};

// The option list of a combo box as flat rows: per group its header, its options and, with an
// option action, its add-new entry; a loading row at the end while a further page loads. It holds
// positions only: labels and marks are read from the combo box when a row is asked for, so a
// list of thousands of options costs a few bytes per row and nothing is built here.
class MovraComboBoxListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        ParentIndexRole,
        OptionIndexRole,
        FocusedRole,
        SelectedRole,
    };

    struct Row
    {
        MovraComboBoxRowKind kind = MovraComboBoxRowKind::option;
        int parentIndex = 0;
        int optionIndex = 0;
    };

    struct Sources
    {
        std::function<QString(int parentIndex, int optionIndex)> label;
        std::function<bool(int parentIndex, int optionIndex)> isFocused;
        std::function<bool(int parentIndex, int optionIndex)> isSelected;
    };

    explicit MovraComboBoxListModel(Sources sources, QObject* parent = nullptr);

    // Replaces every row.
    void setGroups(const QList<int>& optionCounts, bool hasAddNewEntry, bool isLoading);
    // The marks of some rows changed: tells the views about the rows given.
    void marksChanged(const QList<int>& rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const Row& rowAt(int row) const { return m_rows[std::size_t(row)]; }
    int groupCount() const { return int(m_groupStarts.size()); }
    // The flat row of an option or add-new entry; -1 when there is none.
    int rowOf(const MovraComboBoxOptionIndex& index) const;
    // The header row of the group that `row` belongs to; -1 for the loading row.
    int headerRowOf(int row) const;
    // The header row of the group after the one `row` belongs to; -1 after the last group.
    int nextHeaderRowAfter(int row) const;
    // The last row that is no loading row; -1 without groups.
    int lastContentRow() const;

private:
    Sources m_sources;
    std::vector<Row> m_rows;
    std::vector<int> m_groupStarts; // header row of each group
    bool m_hasAddNewEntry = false;
};

} // namespace movra
