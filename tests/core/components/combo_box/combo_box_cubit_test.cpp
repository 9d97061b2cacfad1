/*
 * Drives a combo box's state machine directly, without any widget, and reads the outcome from the
 * cubit's state. The usual path is to load option groups, optionally set a selection, then type,
 * mark a row or open the overlay, and finally close it with submit, dismiss or cancel. Which
 * closing call is used, and what was done before it, decides whether the old selection stays, is
 * replaced or is cleared. The last test covers the use case that serves a fixed option list as
 * pages of groups.
 */
#include "core/components/combo_box/movra_combo_box_cubit.h"
#include "core/components/combo_box/simple_combo_box_use_case.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace movra {
namespace {

using Cubit = MovraComboBoxCubit<QString, int>;
using Group = MovraComboBoxOptionParent<QString, int>;
using Selected = MovraComboBoxSelectedOption<QString, int>;
using Option = MovraComboBoxOption<int>;

// A null parent becomes an absent one, not an empty string. Each group gets the same label, so a
// test can tell an untouched group from one that was merged or filtered, since those lose it.
Group group(const char* parent, QList<Option> options)
{
    return Group{parent ? std::optional<QString>(QString::fromLatin1(parent)) : std::nullopt, QStringLiteral("label"),
                 std::move(options)};
}

QList<int> valuesOf(const Group& g)
{
    QList<int> values;
    for (const Option& o : g.options) {
        values.append(o.value);
    }
    return values;
}

TEST(ComboBoxCubit, MergesGroupsSplitOverPagesAndMovesThemToTheirLastPlace)
{
    Cubit cubit;
    // Pages [A, B] and [C, B]: B's options of both pages, page order, at B's last place.
    cubit.updateOptionParents(
        {group("A", {{"a1", 1}}), group("B", {{"b1", 2}}), group("C", {{"c1", 3}}), group("B", {{"b2", 4}})});
    const auto& groups = cubit.state().optionParents;
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].parent, QStringLiteral("A"));
    EXPECT_EQ(groups[1].parent, QStringLiteral("C"));
    EXPECT_EQ(groups[2].parent, QStringLiteral("B"));
    EXPECT_EQ(valuesOf(groups[2]), (QList<int>{2, 4}));
    EXPECT_FALSE(groups[2].label.has_value()) << "a merged group carries no label";
    // Untouched groups keep their label.
    EXPECT_EQ(groups[0].label, QStringLiteral("label"));
}

TEST(ComboBoxCubit, ExcludedValuesAreDroppedAndEmptiedGroupsDisappear)
{
    // The constructor argument lists the values to leave out, here 2 and 3. A keeps only value 1
    // and, being changed, loses its label; B held nothing but 3 and vanishes; C is untouched and
    // keeps its label.
    Cubit cubit({2, 3});
    cubit.updateOptionParents({group("A", {{"a1", 1}, {"a2", 2}}), group("B", {{"b1", 3}}), group("C", {{"c1", 4}})});
    const auto& groups = cubit.state().optionParents;
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].parent, QStringLiteral("A"));
    EXPECT_EQ(valuesOf(groups[0]), QList<int>{1});
    EXPECT_FALSE(groups[0].label.has_value());
    EXPECT_EQ(groups[1].parent, QStringLiteral("C"));
    EXPECT_EQ(groups[1].label, QStringLiteral("label"));
}

// Options Bella and Belle in group A and Bella again in group B.
Cubit* filled(Cubit& cubit)
{
    // Bella has value 1 in A and value 3 in B, so a test can see which of two equal labels was
    // picked. Orphan sits in a group without a parent, at group index 2.
    cubit.updateOptionParents(
        {group("A", {{"Bella", 1}, {"Belle", 2}}), group("B", {{"Bella", 3}}), group(nullptr, {{"Orphan", 9}})});
    return &cubit;
}

TEST(ComboBoxCubit, SubmitSelectsTheOptionWhoseLabelEqualsTheTypedTextIgnoringCase)
{
    struct Case
    {
        const char* typed;
        std::optional<Selected> expected;
        std::optional<QString> queryAfter;
    };
    const Case cases[] = {
        // Exact label in another case: the first group's option, the text dropped.
        {"BELLA", Selected{"Bella", 1, QStringLiteral("A")}, std::nullopt},
        {"belle", Selected{"Belle", 2, QStringLiteral("A")}, std::nullopt},
        // A prefix of two labels matches nothing: no selection, the text stays.
        {"bel", std::nullopt, QStringLiteral("bel")},
        // Found only in a group without parent value: nothing is selected.
        {"orphan", std::nullopt, QStringLiteral("orphan")},
        // Empty text clears.
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Cubit cubit;
        filled(cubit);
        // Starting from a selection makes the empty expectations meaningful: for "bel", "orphan"
        // and "" the submit has to remove Belle, not merely fail to select something.
        cubit.selectOption(Selected{"Belle", 2, QStringLiteral("A")});
        cubit.search(QString::fromLatin1(c.typed));
        // Typing alone opens the overlay; without this check the closed state after submit would
        // prove nothing.
        ASSERT_TRUE(cubit.state().isOverlayVisible);
        cubit.submit();
        EXPECT_EQ(cubit.state().selectedOption, c.expected);
        EXPECT_EQ(cubit.state().searchQuery, c.queryAfter);
        EXPECT_FALSE(cubit.state().isOverlayVisible);
    }
}

TEST(ComboBoxCubit, UngroupedComboBoxSelectsTheTypedOptionWithoutParent)
{
    MovraComboBoxCubit<MovraComboBoxNoParent, int> cubit;
    using G = MovraComboBoxOptionParent<MovraComboBoxNoParent, int>;
    // With the no-parent type an absent parent is normal and the option can be selected, unlike
    // Orphan in a cubit whose parents are strings.
    cubit.updateOptionParents({G{std::nullopt, QString(), {{"Dog", 1}, {"Cat", 2}}}});
    cubit.search(QStringLiteral("cAt"));
    // Dismissing after typing matches the text just as submit does: "cAt" equals "Cat" when case
    // is ignored, which gives value 2.
    cubit.dismiss();
    ASSERT_TRUE(cubit.state().selectedOption.has_value());
    EXPECT_EQ(cubit.state().selectedOption->value, 2);
    EXPECT_EQ(cubit.state().selectedOption->label, QStringLiteral("Cat"));
    EXPECT_FALSE(cubit.state().selectedOption->parent.has_value());
}

TEST(ComboBoxCubit, DismissDependsOnWhatTheUserDidBefore)
{
    const Selected kept{"Belle", 2, QStringLiteral("A")};
    {
        SCOPED_TRACE("opened with the toggle only: the selection stays");
        Cubit cubit;
        filled(cubit);
        cubit.selectOption(kept);
        cubit.toggleOverlay();
        cubit.dismiss();
        EXPECT_EQ(cubit.state().selectedOption, kept);
        EXPECT_FALSE(cubit.state().isOverlayVisible);
    }
    {
        SCOPED_TRACE("a row marked with the keyboard is only a mark: the value stays, the typed text goes");
        Cubit cubit;
        filled(cubit);
        cubit.selectOption(kept);
        cubit.search(QStringLiteral("b"));
        // Index {1, 0} is Bella with value 3, so a dismiss that took the marked row would change
        // the selection from 2 to 3. Submit does take the marked row.
        cubit.updateCurrentOptionIndex(MovraComboBoxOptionIndex{1, 0});
        cubit.dismiss();
        EXPECT_EQ(cubit.state().selectedOption, kept);
        EXPECT_FALSE(cubit.state().searchQuery.has_value());
        EXPECT_FALSE(cubit.state().isOverlayVisible);
    }
    {
        SCOPED_TRACE("cancelled (Escape) after typing: the value stays");
        Cubit cubit;
        filled(cubit);
        cubit.selectOption(kept);
        cubit.search(QStringLiteral("bel"));
        // The same text "bel" clears the selection on submit. Cancel ignores it, and the field
        // shows the label of the kept option again.
        cubit.cancel();
        EXPECT_EQ(cubit.state().selectedOption, kept);
        EXPECT_EQ(cubit.state().textFieldValue(), kept.label);
        EXPECT_FALSE(cubit.state().isOverlayVisible);
    }
    {
        SCOPED_TRACE("text deleted to empty clears the selection");
        Cubit cubit;
        filled(cubit);
        cubit.selectOption(kept);
        cubit.search(QString());
        cubit.dismiss();
        EXPECT_FALSE(cubit.state().selectedOption.has_value());
        EXPECT_FALSE(cubit.state().searchQuery.has_value());
    }
    {
        SCOPED_TRACE("a marked add-new entry selects nothing");
        Cubit cubit;
        filled(cubit);
        cubit.selectOption(kept);
        cubit.toggleOverlay();
        // Group A has options 0 and 1, so option index 2, one past the last, stands for the
        // group's add-new entry. It counts as focused but yields no option.
        cubit.updateCurrentOptionIndex(MovraComboBoxOptionIndex{0, 2});
        EXPECT_TRUE(cubit.state().isAddNewOptionFocused());
        EXPECT_FALSE(cubit.state().focusedOption().has_value());
        cubit.dismiss();
        EXPECT_EQ(cubit.state().selectedOption, kept);
    }
}

TEST(ComboBoxCubit, SubmitWithAMarkedRowSelectsIt)
{
    Cubit cubit;
    filled(cubit);
    // No label equals "zzz", so the selection can only come from the mark at {0, 1}, which is
    // Belle with value 2. The mark wins over the typed text.
    cubit.search(QStringLiteral("zzz"));
    cubit.updateCurrentOptionIndex(MovraComboBoxOptionIndex{0, 1});
    EXPECT_EQ(cubit.state().currentFocus, MovraComboBoxFocusState::overlay);
    cubit.submit();
    EXPECT_EQ(cubit.state().selectedOption, (Selected{"Belle", 2, QStringLiteral("A")}));
    EXPECT_FALSE(cubit.state().searchQuery.has_value());
    EXPECT_FALSE(cubit.state().currentOptionIndex.has_value());
}

TEST(ComboBoxCubit, ClosingDropsTheMarkAndClearKeepsTheOverlay)
{
    Cubit cubit;
    filled(cubit);
    cubit.selectOption(Selected{"Bella", 3, QStringLiteral("B")});
    EXPECT_EQ(cubit.state().selectedOptionIndex(), (MovraComboBoxOptionIndex{1, 0}))
        << "the selection is found by label and value, not by the first equal label";
    // Overlay, mark and footer focus are set first so that clear has something to reset; it must
    // leave just the overlay as it was.
    cubit.updateOverlayVisibility(true);
    cubit.updateCurrentOptionIndex(MovraComboBoxOptionIndex{0, 0});
    cubit.updateFooterFocus(true);
    cubit.clear();
    EXPECT_TRUE(cubit.state().isOverlayVisible);
    EXPECT_FALSE(cubit.state().selectedOption.has_value());
    EXPECT_FALSE(cubit.state().currentOptionIndex.has_value());
    EXPECT_FALSE(cubit.state().isFooterFocused);
    // Clear has removed the earlier mark, so a new one is needed to show that closing drops it and
    // hands the focus back to the text field.
    cubit.updateCurrentOptionIndex(MovraComboBoxOptionIndex{0, 1});
    cubit.updateOverlayVisibility(false);
    EXPECT_FALSE(cubit.state().currentOptionIndex.has_value());
    EXPECT_EQ(cubit.state().currentFocus, MovraComboBoxFocusState::textField);
}

TEST(ComboBoxCubit, ValidTextIsEmptyOrALoadedLabelIgnoringCase)
{
    Cubit cubit;
    filled(cubit);
    EXPECT_TRUE(cubit.isValidTextValue(std::nullopt));
    EXPECT_TRUE(cubit.isValidTextValue(QString()));
    EXPECT_TRUE(cubit.isValidTextValue(QStringLiteral("bELLE")));
    // A prefix is not enough: "Bel" starts Belle but equals no label.
    EXPECT_FALSE(cubit.isValidTextValue(QStringLiteral("Bel")));
}

TEST(ComboBoxCubit, NothingIsEmittedAfterClose)
{
    Cubit cubit;
    // A closed cubit ignores later calls, so the search leaves its state unchanged.
    cubit.close();
    cubit.search(QStringLiteral("x"));
    EXPECT_FALSE(cubit.state().searchQuery.has_value());
}

TEST(SimpleComboBoxUseCase, OnePageFilteredByContainedTextAndEqualByOptions)
{
    using UseCase = SimpleComboBoxUseCase<int>;
    const auto useCase = UseCase::fromOptions({{"Dog", 1}, {"Cat", 2}});
    // Blocks until the coroutine has finished, so that the checks can read its result in sequence.
    auto run = [](QCoro::Task<Result<UseCase::Groups>> task) { return QCoro::waitFor(std::move(task)); };
    const auto page1 = run(useCase->get(10, 1));
    ASSERT_TRUE(page1.isSuccess());
    ASSERT_EQ(page1.data().size(), 1);
    EXPECT_EQ(page1.data()[0].options.size(), 2);
    // Both options fit on page 1, and any later page is an empty success, which tells a caller
    // that paging is over.
    EXPECT_TRUE(run(useCase->get(10, 2)).data().isEmpty());

    const auto o = run(useCase->search(10, 1, QStringLiteral("O")));
    ASSERT_EQ(o.data().size(), 1);
    EXPECT_EQ(o.data()[0].options, (QList<MovraComboBoxOption<int>>{{"Dog", 1}}));
    // Without a match the result holds no group at all, rather than one group with no options.
    EXPECT_TRUE(run(useCase->search(10, 1, QStringLiteral("x"))).data().isEmpty());
    EXPECT_TRUE(run(useCase->search(10, 2, QStringLiteral("o"))).data().isEmpty());

    // Two separately built objects compare equal because their options do; object identity plays
    // no part.
    EXPECT_EQ(*useCase, *UseCase::fromOptions({{"Dog", 1}, {"Cat", 2}}));
    EXPECT_FALSE(*useCase == *UseCase::fromOptions({{"Dog", 1}}));
}

} // namespace
} // namespace movra
