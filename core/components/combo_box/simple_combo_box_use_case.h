#pragma once

#include "core/components/combo_box/movra_combo_box_types.h"

#include <stdexcept>

namespace movra {

// A fixed option list as one nameless group on page 1. Searching keeps the options whose
// label contains the text, ignoring case. Two use cases over equal lists are equal, so a
// combo box handed an equal list keeps what it has loaded.
template<class T>
class SimpleComboBoxUseCase final : public MovraComboBoxUseCase<MovraComboBoxNoParent, T>
{
public:
    using Group = MovraComboBoxOptionParent<MovraComboBoxNoParent, T>;
    using Groups = QList<Group>;

    static std::shared_ptr<SimpleComboBoxUseCase> fromOptions(QList<MovraComboBoxOption<T>> options)
    {
        return std::make_shared<SimpleComboBoxUseCase>(Groups{Group{std::nullopt, QString(), std::move(options)}});
    }

    explicit SimpleComboBoxUseCase(Groups groups) : m_groups(std::move(groups)) {}

    const Groups& groups() const { return m_groups; }

    QCoro::Task<Result<Groups>> get(int /*limit*/, int page) override
    {
        co_return Result<Groups>::success(page == 1 ? m_groups : Groups{});
    }

    QCoro::Task<Result<Groups>> search(int /*limit*/, int page, QString query) override
    {
        co_return Result<Groups>::success(page == 1 ? filtered(query) : Groups{});
    }

    // A fixed list has one page; nothing asks for the page of an element.
    QCoro::Task<Result<PaginatedData<Group>>> getPageForElement(Group, int) override
    {
        throw std::logic_error("SimpleComboBoxUseCase has no page for an element");
        co_return Result<PaginatedData<Group>>::success({});
    }

    Groups filtered(const QString& query) const
    {
        const QString wanted = query.toLower();
        Groups result;
        for (const Group& group : m_groups) {
            Group kept{group.parent, group.label, {}};
            for (const auto& option : group.options) {
                if (option.label.toLower().contains(wanted)) {
                    kept.options.append(option);
                }
            }
            if (!kept.options.isEmpty()) {
                result.append(std::move(kept));
            }
        }
        return result;
    }

    bool operator==(const SimpleComboBoxUseCase& other) const { return m_groups == other.m_groups; }

private:
    Groups m_groups;
};

} // namespace movra
