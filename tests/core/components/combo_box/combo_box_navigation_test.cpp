/*
 * Checks the index arithmetic that moves the keyboard mark through grouped rows. Each function
 * takes the number of laid-out rows per group, and an absent index means that no row is marked or
 * none can be reached.
 */
#include "core/components/combo_box/movra_combo_box_navigation.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace nav = combo_box_navigation;
using Index = std::optional<MovraComboBoxOptionIndex>;

Index at(int p, int o)
{
    return MovraComboBoxOptionIndex{p, o};
}

TEST(ComboBoxNavigation, DownAndUpWalkAcrossGroupsWithoutWrapping)
{
    // Down from {0, 1} skips the empty group and lands on {2, 0}. Up from {2, 0} does not skip: it
    // gives 0 - 1 = -1 in group 1, which canMark then refuses.
    const QList<int> rows{2, 0, 1}; // the middle group is not laid out
    struct Case
    {
        Index current;
        Index next;
        Index previous;
    };
    const Case cases[] = {
        {std::nullopt, at(0, 0), std::nullopt},
        {at(0, 0), at(0, 1), std::nullopt},
        {at(0, 1), at(2, 0), at(0, 0)},
        {at(2, 0), std::nullopt, at(1, -1)}, // a group without rows cannot be marked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current
                         ? QStringLiteral("%1,%2").arg(c.current->parentIndex).arg(c.current->optionIndex).toStdString()
                         : std::string("none"));
        EXPECT_EQ(nav::nextIndex(c.current, rows), c.next);
        EXPECT_EQ(nav::previousIndex(c.current, rows), c.previous);
    }
    EXPECT_FALSE(nav::canMark(MovraComboBoxOptionIndex{1, -1}, rows));
    EXPECT_TRUE(nav::canMark(MovraComboBoxOptionIndex{2, 0}, rows));
    EXPECT_FALSE(nav::canMark(MovraComboBoxOptionIndex{3, 0}, rows));
}

TEST(ComboBoxNavigation, LastRowNeedsALaidOutLastGroup)
{
    EXPECT_EQ(nav::lastIndex({2, 3}), at(1, 2));
    // An empty last group gives no result; the search does not fall back to group 0.
    EXPECT_EQ(nav::lastIndex({2, 0}), std::nullopt);
    EXPECT_EQ(nav::lastIndex({}), std::nullopt);
}

} // namespace
} // namespace movra
