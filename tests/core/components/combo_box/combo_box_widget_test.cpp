#include "core/design/focus/screen_order.h"
#include "core/components/combo_box/movra_combo_box.h"
#include "core/components/combo_box/movra_combo_box_list.h"
#include "core/components/combo_box/movra_combo_box_list_model.h"
#include "core/components/combo_box/movra_combo_box_rows.h"
#include "core/components/combo_box/movra_multi_select_combo_box.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/dropdown/movra_dropdown.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"
#include "tests/core/bloc/base/manual_async_delay.h"
#include "core/design/buttons/movra_button.h"
#include "tests/support/combo_box_rows.h"
#include "tests/support/qt_wait.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace std::chrono_literals;
using Group = MovraComboBoxOptionParent<QString, int>;
using Groups = QList<Group>;
using Selected = MovraComboBoxSelectedOption<QString, int>;
using Combo = MovraComboBox<QString, int>;

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
    }
}

// Pages answered at once from a fixed table; searching keeps options containing the text.
class PagedUseCase final : public MovraComboBoxUseCase<QString, int>
{
public:
    explicit PagedUseCase(QList<Groups> pages) : pages(std::move(pages)) {}

    QCoro::Task<Result<Groups>> get(int limit, int page) override
    {
        calls.append(QStringLiteral("get %1/%2").arg(page).arg(limit));
        co_return answer(page, {});
    }
    QCoro::Task<Result<Groups>> search(int limit, int page, QString query) override
    {
        calls.append(QStringLiteral("search %1/%2 %3").arg(page).arg(limit).arg(query));
        co_return answer(page, query);
    }
    QCoro::Task<Result<PaginatedData<Group>>> getPageForElement(Group, int) override
    {
        co_return Result<PaginatedData<Group>>::failure(
            std::make_shared<UnknownFailure>(500, QStringLiteral("unused")));
    }

    Result<Groups> answer(int page, const QString& query)
    {
        if (failOnPage == page) {
            return Result<Groups>::failure(std::make_shared<UnknownFailure>(500, QStringLiteral("boom")));
        }
        Groups groups = page - 1 < pages.size() ? pages[page - 1] : Groups{};
        if (!query.isEmpty()) {
            for (Group& g : groups) {
                g.options.removeIf([&](const auto& o) { return !o.label.contains(query, Qt::CaseInsensitive); });
            }
            groups.removeIf([](const Group& g) { return g.options.isEmpty(); });
        }
        return Result<Groups>::success(groups);
    }

    QList<Groups> pages;
    QStringList calls;
    int failOnPage = 0;
};

Group group(const char* parent, QList<MovraComboBoxOption<int>> options)
{
    return Group{QString::fromLatin1(parent), std::nullopt, std::move(options)};
}

class ComboBoxWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        window.resize(1400, 900);
        layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        layout->addWidget(before);
    }

    // Searches still waiting for their keystroke pause finish, so no suspended call outlives a test.
    void TearDown() override
    {
        delay->advance(1000ms);
        settle();
    }

    template<class W>
    W* place(W* widget)
    {
        layout->addWidget(widget);
        after = new QLineEdit(&window);
        after->setObjectName(QStringLiteral("after"));
        layout->addWidget(after);
        layout->addStretch();
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
        return widget;
    }

    Combo* groupedCombo(std::shared_ptr<PagedUseCase> useCase, Combo::Params extra = {})
    {
        extra.label = QStringLiteral("Owner");
        extra.useCase = std::move(useCase);
        extra.searchDelay = delay;
        // Like a real owner, it hands every reported selection back.
        extra.onChanged = [this](const std::optional<Selected>& s) {
            reported.append(s);
            if (owned) {
                Combo::Params next = owned->params();
                next.selectedOption = s;
                owned->update(next);
            }
        };
        owned = place(new Combo(std::move(extra), &window));
        return owned;
    }

    QWidget* editor(MovraComboBoxViewBase* combo) { return combo->inlineTextField()->editor(); }
    QLineEdit* line(MovraComboBoxViewBase* combo) { return combo->inlineTextField()->lineEdit(); }

    void focusField(MovraComboBoxViewBase* combo)
    {
        editor(combo)->setFocus(Qt::OtherFocusReason);
        settle();
    }

    void key(MovraComboBoxViewBase* combo, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : editor(combo);
        QTest::keyClick(target, k, mods);
        settle();
    }

    void type(MovraComboBoxViewBase* combo, const QString& text)
    {
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : editor(combo), text);
        settle();
        delay->advance(300ms);
        settle();
    }

    QWidget window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* before = nullptr;
    QLineEdit* after = nullptr;
    std::shared_ptr<testing::ManualAsyncDelay> delay = std::make_shared<testing::ManualAsyncDelay>();
    QList<std::optional<Selected>> reported;
    QPointer<Combo> owned;
};

using Index = std::optional<MovraComboBoxOptionIndex>;
Index at(int p, int o)
{
    return MovraComboBoxOptionIndex{p, o};
}

TEST_F(ComboBoxWidgetTest, ArrowsMoveTheMarkAcrossGroupsToTheFooterAndEnterSelects)
{
    auto useCase = std::make_shared<PagedUseCase>(
        QList<Groups>{{group("A", {{"Anna", 1}, {"Arno", 2}}), group("B", {{"Bert", 3}})}});
    Combo::Params params;
    int footerPresses = 0;
    params.footerAction =
        MovraComboBoxFooterAction(QStringLiteral("New owner"), ActionCallback([&] { ++footerPresses; }));
    Combo* combo = groupedCombo(useCase, params);
    auto& cubit = combo->cubit();
    focusField(combo);

    key(combo, Qt::Key_Down); // closed: opens, nothing selected so nothing marked
    ASSERT_TRUE(cubit.state().isOverlayVisible);
    ASSERT_TRUE(combo->overlayController().isShowing());
    EXPECT_EQ(cubit.state().currentOptionIndex, std::nullopt);
    EXPECT_EQ(combo->rowCounts(), (QList<int>{2, 1}));

    key(combo, Qt::Key_Down);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(0, 0));
    EXPECT_EQ(line(combo)->text(), QStringLiteral("Anna")) << "the field shows the marked label";
    key(combo, Qt::Key_Down);
    key(combo, Qt::Key_Down);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(1, 0));
    key(combo, Qt::Key_Down);
    EXPECT_TRUE(cubit.state().isFooterFocused);
    key(combo, Qt::Key_Down);
    EXPECT_TRUE(cubit.state().isFooterFocused) << "no wrap-around";
    key(combo, Qt::Key_Up);
    EXPECT_FALSE(cubit.state().isFooterFocused);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(1, 0));
    key(combo, Qt::Key_Home);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(0, 0));
    key(combo, Qt::Key_End);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(1, 0));
    key(combo, Qt::Key_Up);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(0, 1));

    key(combo, Qt::Key_Return);
    EXPECT_FALSE(cubit.state().isOverlayVisible);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], (Selected{"Arno", 2, QStringLiteral("A")}));
    EXPECT_EQ(line(combo)->text(), QStringLiteral("Arno"));
    EXPECT_EQ(footerPresses, 0);

    // Closed with a loaded selection: Down opens and marks the selection.
    key(combo, Qt::Key_Down);
    EXPECT_TRUE(cubit.state().isOverlayVisible);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(0, 1));
    // Up on the first row stays there: no wrapping, nothing chosen, the list open.
    key(combo, Qt::Key_Home);
    key(combo, Qt::Key_Up);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(0, 0));
    EXPECT_TRUE(cubit.state().isOverlayVisible);
    EXPECT_EQ(reported.size(), 1) << "marking is not choosing";
    // Escape closes the list and keeps the value.
    key(combo, Qt::Key_Escape);
    EXPECT_FALSE(cubit.state().isOverlayVisible);
    EXPECT_EQ(cubit.state().selectedOption, (Selected{"Arno", 2, QStringLiteral("A")}));
    EXPECT_EQ(line(combo)->text(), QStringLiteral("Arno"));
    // Opened by the arrow with Alt, the mark starts on the chosen option too.
    key(combo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(cubit.state().isOverlayVisible);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(0, 1));
    // Enter on the footer runs it and clears.
    key(combo, Qt::Key_End);
    key(combo, Qt::Key_Down);
    key(combo, Qt::Key_Return);
    EXPECT_EQ(footerPresses, 1);
    EXPECT_FALSE(cubit.state().isOverlayVisible);
    EXPECT_FALSE(cubit.state().selectedOption.has_value());
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[1], std::nullopt);
}

TEST_F(ComboBoxWidgetTest, EnterOnAnAddNewEntryRunsItWithItsGroupsParent)
{
    auto useCase =
        std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}}), group("B", {{"Bert", 3}})}});
    Combo::Params params;
    QList<std::optional<QString>> pressed;
    params.optionAction = MovraComboBoxOptionAction<QString>(
        QStringLiteral("Add animal"), [&](const std::optional<QString>& parent) { pressed.append(parent); });
    Combo* combo = groupedCombo(useCase, params);
    auto& cubit = combo->cubit();
    focusField(combo);
    type(combo, QStringLiteral("n"));
    ASSERT_TRUE(cubit.state().isOverlayVisible);
    EXPECT_EQ(combo->rowCounts(), (QList<int>{2})) << "Anna and the group's add-new entry";
    key(combo, Qt::Key_Down);
    EXPECT_EQ(line(combo)->text(), QStringLiteral("Anna"));
    key(combo, Qt::Key_Down);
    EXPECT_TRUE(cubit.state().isAddNewOptionFocused());
    EXPECT_EQ(line(combo)->text(), QString()) << "an add-new entry empties the field";
    EXPECT_EQ(cubit.state().searchQuery, QStringLiteral("n")) << "the search text is not changed";
    key(combo, Qt::Key_Return);
    EXPECT_EQ(pressed, (QList<std::optional<QString>>{QStringLiteral("A")}));
    EXPECT_FALSE(cubit.state().isOverlayVisible);
    EXPECT_FALSE(cubit.state().searchQuery.has_value());
}

TEST_F(ComboBoxWidgetTest, EscapeAndTabLeaveTheField)
{
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}, {"Arno", 2}})}});
    Combo* combo = groupedCombo(useCase);
    auto& cubit = combo->cubit();
    focusField(combo);

    // Tab with the overlay open after typing an exact label: selected, focus moves on.
    type(combo, QStringLiteral("arno"));
    ASSERT_TRUE(cubit.state().isOverlayVisible);
    key(combo, Qt::Key_Tab);
    EXPECT_EQ(cubit.state().selectedOption, (Selected{"Arno", 2, QStringLiteral("A")}));
    // The field's clear button is the next stop, then the control after the field.
    ASSERT_NE(combo->inlineTextField()->actionButton(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), combo->inlineTextField()->actionButton());
    // On from there as the root element moves it.
    movra::focusNextInScope(QApplication::focusWidget(), true);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_FALSE(cubit.state().hasFocus);

    // Escape in a closed combo box is left to the elements around it (a dialog's close path):
    // the value stays.
    focusField(combo);
    QKeyEvent probe(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor(combo), &probe);
    EXPECT_FALSE(probe.isAccepted());
    key(combo, Qt::Key_Escape);
    EXPECT_EQ(cubit.state().selectedOption, (Selected{"Arno", 2, QStringLiteral("A")}));
    EXPECT_EQ(line(combo)->text(), QStringLiteral("Arno"));
    key(combo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// A field that always holds a value (the application's language): no clear button, and text
// deleted to nothing, left with Tab or Return, gives the value back instead of emptying it.
TEST_F(ComboBoxWidgetTest, AFieldThatMustHoldAValueCannotBeEmptied)
{
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}, {"Arno", 2}})}});
    Combo::Params params;
    params.isClearable = false;
    Combo* combo = groupedCombo(useCase, params);
    auto& cubit = combo->cubit();
    focusField(combo);
    type(combo, QStringLiteral("arno"));
    key(combo, Qt::Key_Return);
    ASSERT_EQ(cubit.state().selectedOption, (Selected{"Arno", 2, QStringLiteral("A")}));
    MovraButton* action = combo->inlineTextField()->actionButton();
    EXPECT_TRUE(action == nullptr || !action->isEnabled()) << "no clear button";
    for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab}) {
        focusField(combo);
        QTest::keyClick(editor(combo), Qt::Key_A, Qt::ControlModifier);
        type(combo, QString());
        QTest::keyClick(editor(combo), Qt::Key_Backspace);
        settle();
        delay->advance(300ms);
        settle();
        key(combo, leave);
        EXPECT_EQ(cubit.state().selectedOption, (Selected{"Arno", 2, QStringLiteral("A")})) << leave;
        EXPECT_EQ(line(combo)->text(), QStringLiteral("Arno")) << leave;
    }
}

TEST_F(ComboBoxWidgetTest, LeavingWithTextThatMatchesNothingShowsTheInvalidEntryMessage)
{
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}})}});
    Combo* combo = groupedCombo(useCase);
    focusField(combo);
    type(combo, QStringLiteral("zz"));
    after->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_FALSE(combo->cubit().state().isOverlayVisible);
    ASSERT_TRUE(combo->formField()->displayedMessage().has_value());
    EXPECT_EQ(*combo->formField()->displayedMessage(), QStringLiteral("Please select an entry from the list."));
}

TEST_F(ComboBoxWidgetTest, PagesAreMergedAndPagingStopsAtAnEmptyPage)
{
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}}), group("B", {{"Bert", 2}})},
                                                                {group("B", {{"Bob", 3}}), group("C", {{"Cleo", 4}})}});
    Combo* combo = groupedCombo(useCase);
    EXPECT_EQ(useCase->calls, QStringList{QStringLiteral("get 1/10")}) << "page size 10, first page at once";
    focusField(combo);
    key(combo, Qt::Key_Down);
    settle();
    // The last row came into sight: pages 2 and 3 (empty) were asked for, then no more.
    EXPECT_EQ(useCase->calls,
              (QStringList{QStringLiteral("get 1/10"), QStringLiteral("get 2/10"), QStringLiteral("get 3/10")}));
    const auto& groups = combo->cubit().state().optionParents;
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[1].parent, QStringLiteral("B"));
    EXPECT_EQ(groups[1].options.size(), 2);
    EXPECT_EQ(combo->rowCounts(), (QList<int>{1, 2, 1}));

    // Searching restarts from page 1 with the text as typed.
    useCase->calls.clear();
    type(combo, QStringLiteral("b"));
    ASSERT_FALSE(useCase->calls.isEmpty());
    EXPECT_EQ(useCase->calls.first(), QStringLiteral("search 1/10 b"));
    EXPECT_EQ(combo->cubit().state().optionParents.size(), 1);
}

TEST_F(ComboBoxWidgetTest, EmptyFirstPageAndFailuresShowTheirAlerts)
{
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}})}});
    useCase->failOnPage = 2;
    Combo* combo = groupedCombo(useCase);
    focusField(combo);
    key(combo, Qt::Key_Down);
    // Page 2 failed while a group was listed: the error alert replaces the list.
    ASSERT_TRUE(combo->pagedData().state().failure);
    EXPECT_TRUE(combo->overlayContent()->findChild<MovraAlert*>(QStringLiteral("comboBoxFailure")));
    EXPECT_EQ(combo->rowCounts(), (QList<int>{0}));

    // A search without results: "No search results", and no second page is asked for.
    useCase->calls.clear();
    type(combo, QStringLiteral("xyz"));
    EXPECT_EQ(useCase->calls, QStringList{QStringLiteral("search 1/10 xyz")});
    auto* none = combo->overlayContent()->findChild<MovraAlert*>(QStringLiteral("comboBoxNoResults"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isVisible());
}

TEST_F(ComboBoxWidgetTest, GivingTheReportedSelectionBackDoesNotReportItAgain)
{
    auto useCase =
        std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Same", 1}}), group("B", {{"Same", 1}})}});
    Combo* combo = groupedCombo(useCase);
    // The helper's owner hands the selection back at once.
    combo->cubit().selectOption(Selected{"Same", 1, QStringLiteral("A")});
    settle();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(combo->params().selectedOption, reported.last());
    // The same label and value from another group is another selection.
    combo->cubit().selectOption(Selected{"Same", 1, QStringLiteral("B")});
    EXPECT_EQ(reported.size(), 2);
}

TEST_F(ComboBoxWidgetTest, AnotherUseCaseObjectIsNotUsedByAPagedComboBox)
{
    auto first = std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}})}});
    Combo* combo = groupedCombo(first);
    auto* paged = &combo->pagedData();
    auto second = std::make_shared<PagedUseCase>(QList<Groups>{{group("Z", {{"Zoe", 9}})}});
    Combo::Params params = combo->params();
    params.useCase = second;
    combo->update(params);
    focusField(combo);
    type(combo, QStringLiteral("a"));
    EXPECT_EQ(&combo->pagedData(), paged);
    EXPECT_TRUE(second->calls.isEmpty());
    EXPECT_TRUE(first->calls.contains(QStringLiteral("search 1/10 a")));
}

TEST_F(ComboBoxWidgetTest, OnASmallDisplayTheOverlayCoversTheWindowWithItsOwnField)
{
    window.resize(700, 900);
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}, {"Arno", 2}})}});
    Combo* combo = groupedCombo(useCase);
    focusField(combo);
    key(combo, Qt::Key_Down);
    ASSERT_TRUE(combo->overlayController().isShowing());
    MovraTextField* own = combo->fullScreenTextField();
    ASSERT_TRUE(own);
    EXPECT_EQ(QApplication::focusWidget(), own->editor()) << "the full-screen field takes the focus";
    EXPECT_EQ(combo->dropdown()->overlay()->geometry(), window.rect());
    type(combo, QStringLiteral("arno"));
    EXPECT_EQ(combo->cubit().state().searchQuery, QStringLiteral("arno"));
    key(combo, Qt::Key_Return);
    EXPECT_EQ(combo->cubit().state().selectedOption, (Selected{"Arno", 2, QStringLiteral("A")}));
    EXPECT_FALSE(combo->overlayController().isShowing());
    EXPECT_EQ(QApplication::focusWidget(), editor(combo)) << "closing returns the focus to the inline field";
}

// Groups "A", "B", ... of `size` options each, labelled with their group and number.
Groups manyGroups(int groups, int size)
{
    Groups result;
    for (int g = 0; g < groups; ++g) {
        const QString parent(QChar(u'A' + g));
        Group group{parent, std::nullopt, {}};
        for (int o = 0; o < size; ++o) {
            group.options.append({QStringLiteral("%1 %2").arg(parent).arg(o), g * 1000 + o});
        }
        result.append(group);
    }
    return result;
}

// A row of the list is a list tile: its label or content keeps 16 pixels to the tile's sides and
// 8 to its top and bottom, so the keyboard's mark never touches the text.
TEST_F(ComboBoxWidgetTest, ARowKeepsItsContentAwayFromTheTilesEdges)
{
    auto* tile = new MovraComboBoxTileRow(0, true, false, &window);
    auto* content = new MovraText(QStringLiteral("Kyi Leo"), TextLevel::bodySmall, tile);
    tile->setContent(content, [] {});
    layout->addWidget(tile);
    window.show();
    settle();
    const int textHeight = content->sizeHint().height();
    // Text, 8 above and below it inside the tile's border, and the 8-pixel gap under the row; the
    // row keeps its height when the keyboard's mark (a wider border) comes or goes.
    const MovraThemeData& theme = movraOf(&window);
    const int marked =
        comboBoxLabelRowHeight(theme, QStringLiteral("Kyi Leo"), TileStates{false, false, true, false}, 0, 300);
    EXPECT_GE(marked, textHeight + 2 * 8 + 8);
    EXPECT_EQ(comboBoxLabelRowHeight(theme, QStringLiteral("Kyi Leo"), TileStates{}, 0, 300), marked);
    EXPECT_EQ(comboBoxLabelRowHeight(theme, QStringLiteral("Kyi Leo"), TileStates{true, true, false, false}, 0, 300),
              marked);
    ASSERT_TRUE(tile->tile());
    const QRect inTile = QRect(content->mapTo(tile->tile(), QPoint(0, 0)), content->size());
    EXPECT_GE(inTile.left(), 16);
    EXPECT_GE(inTile.top(), 8);
    EXPECT_LE(inTile.right(), tile->tile()->width() - 16);
    EXPECT_LE(inTile.bottom(), tile->tile()->height() - 8);
}

TEST_F(ComboBoxWidgetTest, AGroupHeaderStaysPinnedWhileItsRowsScrollAndOnlyRowsInSightAreBuilt)
{
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{manyGroups(3, 40)});
    Combo::Params params;
    params.hasStickyHeaders = true;
    params.overlayHeight = 300;
    params.parentBuilder = [](const Group& g, QWidget* parent) -> QWidget* {
        auto* text = new MovraText(QStringLiteral("Group ") + *g.parent, TextLevel::labelLarge, parent);
        text->setObjectName(QStringLiteral("header-") + *g.parent);
        return text;
    };
    Combo* combo = groupedCombo(useCase, params);
    focusField(combo);
    key(combo, Qt::Key_Down, Qt::AltModifier);
    MovraComboBoxList* list = combo->optionList();
    ASSERT_TRUE(list);
    const int rows = combo->optionModel()->rowCount();
    EXPECT_EQ(rows, 3 * 41);
    QTRY_VERIFY(!list->rowsInSight().empty());
    EXPECT_LT(int(list->rowsInSight().size()), 20) << "only the rows in sight are laid out";
    EXPECT_EQ(list->builtRows(), std::vector<int>{0}) << "the header has a widget, the painted options none";
    EXPECT_EQ(list->pinnedHeaderRow(), -1) << "at the top the header is in its own place";

    list->verticalScrollBar()->setValue(300);
    settle();
    // Group A's header is pinned at the top with its rows scrolling under it.
    ASSERT_EQ(list->pinnedHeaderRow(), 0);
    QWidget* header = list->rowWidget(0);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(header->geometry().top(), 0);
    EXPECT_TRUE(header->findChild<MovraText*>(QStringLiteral("header-A")));
    const std::vector<int> inSight = list->rowsInSight();
    ASSERT_GE(inSight.size(), 2u);
    EXPECT_EQ(inSight.front(), 0) << "the pinned header";
    const int firstInSight = inSight[1];
    EXPECT_GT(firstInSight, 1) << "the rows above the scrolled position are gone";
    EXPECT_LT(list->rowRect(firstInSight).top(), header->geometry().bottom()) << "a row under the header";
    EXPECT_TRUE(list->isPaintedRow(firstInSight));

    // Past group B's own header, B's header takes the pinned place.
    const int headerB = combo->optionModel()->rowOf({1, 0}) - 1;
    list->scrollToRow(headerB + 5, 0);
    settle();
    EXPECT_EQ(list->pinnedHeaderRow(), headerB);
    EXPECT_TRUE(list->rowWidget(headerB)->findChild<MovraText*>(QStringLiteral("header-B")));
    EXPECT_FALSE(list->rowWidget(0)) << "A's header is gone with its rows";
}

TEST_F(ComboBoxWidgetTest, TheMarkedRowIsInSightAndATapOnARowReachedByScrollingSelectsIt)
{
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{manyGroups(1, 200)});
    Combo::Params params;
    params.overlayHeight = 300;
    Combo* combo = groupedCombo(useCase, params);
    auto& cubit = combo->cubit();
    focusField(combo);
    key(combo, Qt::Key_Down, Qt::AltModifier);
    MovraComboBoxList* list = combo->optionList();
    ASSERT_TRUE(list);

    // End marks the last row: it is in sight whole, the first rows are out of sight.
    key(combo, Qt::Key_End);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(0, 199));
    const QRect last = combo->shownRowRect(0, 199);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_EQ(last, list->rowRect(combo->optionModel()->rowOf({0, 199}))) << "not cut by the list's edge";
    EXPECT_TRUE(combo->shownRowRect(0, 0).isEmpty());
    EXPECT_EQ(line(combo)->text(), QStringLiteral("A 199"));
    // Up moves the mark with the list.
    key(combo, Qt::Key_Up);
    EXPECT_EQ(cubit.state().currentOptionIndex, at(0, 198));
    EXPECT_FALSE(combo->shownRowRect(0, 198).isEmpty());
    key(combo, Qt::Key_Home);
    EXPECT_FALSE(combo->shownRowRect(0, 0).isEmpty());
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);

    // Scroll by hand to the middle and tap a row that came into sight on the way.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    settle();
    const std::vector<int> inSight = list->rowsInSight();
    const int row = inSight[inSight.size() / 2];
    const auto& target = combo->optionModel()->rowAt(row);
    const testing::ComboBoxRow shown = testing::shownComboBoxRow(target.optionIndex, &window);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown.name, QStringLiteral("A %1").arg(target.optionIndex));
    shown.click();
    settle();
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(),
              (Selected{QStringLiteral("A %1").arg(target.optionIndex), target.optionIndex, QStringLiteral("A")}));
    EXPECT_FALSE(cubit.state().isOverlayVisible);
}

// ---- simple and multi-select ----

using Simple = MovraSimpleComboBox<QString>;

TEST_F(ComboBoxWidgetTest, SimpleComboBoxFiltersSelectsByTypedTextAndKeepsAnEqualList)
{
    QList<std::optional<MovraComboBoxOption<QString>>> changes;
    Simple::Params params;
    params.label = QStringLiteral("Species");
    params.options = {{QStringLiteral("Dog"), QStringLiteral("dog")}, {QStringLiteral("Cat"), QStringLiteral("cat")}};
    params.onChanged = [&](const auto& option) { changes.append(option); };
    params.searchDelay = delay;
    auto* simple = place(new Simple(params, &window));
    auto* combo = simple->comboBox();
    focusField(combo);

    type(combo, QStringLiteral("o"));
    ASSERT_EQ(combo->cubit().state().optionParents.size(), 1);
    EXPECT_EQ(combo->cubit().state().optionParents[0].options.size(), 1);
    EXPECT_EQ(combo->cubit().state().optionParents[0].options[0].label, QStringLiteral("Dog"));

    line(combo)->clear();
    type(combo, QStringLiteral("CAT"));
    key(combo, Qt::Key_Tab);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], (MovraComboBoxOption<QString>{QStringLiteral("Cat"), QStringLiteral("cat")}));

    // An equal list keeps the paged data; another list starts again.
    auto* paged = &combo->pagedData();
    params.selectedOption = changes[0];
    simple->update(params);
    EXPECT_EQ(&combo->pagedData(), paged);
    params.options.append({QStringLiteral("Cow"), QStringLiteral("cow")});
    simple->update(params);
    settle();
    EXPECT_NE(&combo->pagedData(), paged);
    EXPECT_EQ(changes.size(), 1);
}

// A closed list handed options in another language (the language field after a switch) builds
// nothing in its hidden overlay, and opens again with the new names and the choice marked.
TEST_F(ComboBoxWidgetTest, AClosedListTakesRenamedOptionsWhenItOpensAgainAndBuildsNothingMeanwhile)
{
    Simple::Params params;
    params.label = QStringLiteral("Language");
    params.isClearable = false;
    params.options = {{QStringLiteral("German"), QStringLiteral("de")},
                      {QStringLiteral("Dutch"), QStringLiteral("nl")}};
    params.selectedOption = params.options[1];
    params.searchDelay = delay;
    auto* simple = place(new Simple(params, &window));
    auto* combo = simple->comboBox();
    focusField(combo);
    key(combo, Qt::Key_Down);
    ASSERT_TRUE(combo->cubit().state().isOverlayVisible);
    ASSERT_EQ(testing::shownComboBoxRow(0, &window).name, QStringLiteral("German"));
    key(combo, Qt::Key_Escape);
    ASSERT_FALSE(combo->cubit().state().isOverlayVisible);
    struct BuiltIn : QObject
    {
        QPointer<QWidget> overlay;
        int built = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::ChildAdded && overlay && watched->isWidgetType() &&
                (watched == overlay || overlay->isAncestorOf(static_cast<QWidget*>(watched)))) {
                ++built;
            }
            return false;
        }
    } closed;
    closed.overlay = combo->overlayContent();
    ASSERT_TRUE(closed.overlay);
    qApp->installEventFilter(&closed);

    params.options = {{QStringLiteral("Deutsch"), QStringLiteral("de")},
                      {QStringLiteral("Niederländisch"), QStringLiteral("nl")}};
    params.selectedOption = params.options[1];
    simple->update(params);
    settle();
    qApp->removeEventFilter(&closed);
    EXPECT_EQ(closed.built, 0) << "nothing built in the closed list";
    EXPECT_EQ(line(combo)->text(), QStringLiteral("Niederländisch"));

    key(combo, Qt::Key_Down);
    ASSERT_TRUE(combo->cubit().state().isOverlayVisible);
    const testing::ComboBoxRow german = testing::shownComboBoxRow(0, &window);
    const testing::ComboBoxRow dutch = testing::shownComboBoxRow(1, &window);
    EXPECT_EQ(german.name, QStringLiteral("Deutsch"));
    EXPECT_EQ(dutch.name, QStringLiteral("Niederländisch"));
    EXPECT_TRUE(dutch.selected);
}

// Rows of plain labels are painted by the list itself: the marks and the pointer's hover show on
// them in either theme, and only the tile, not the gap under it, takes a click.
TEST_F(ComboBoxWidgetTest, PaintedRowsShowTheirMarksAndHoverInEitherThemeAndTakeClicksOnTheirTile)
{
    QList<std::optional<MovraComboBoxOption<QString>>> changes;
    Simple::Params params;
    params.label = QStringLiteral("Species");
    params.options = {{QStringLiteral("Dog"), QStringLiteral("dog")},
                      {QStringLiteral("Cat"), QStringLiteral("cat")},
                      {QStringLiteral("Cow"), QStringLiteral("cow")},
                      {QStringLiteral("Dromedary ").repeated(60).trimmed(), QStringLiteral("dromedary")}};
    params.selectedOption = params.options[1];
    params.onChanged = [&](const auto& option) { changes.append(option); };
    params.searchDelay = delay;
    auto* simple = place(new Simple(params, &window));
    auto* combo = simple->comboBox();
    focusField(combo);
    key(combo, Qt::Key_Down);
    ASSERT_TRUE(combo->overlayController().isShowing());
    EXPECT_EQ(combo->cubit().state().currentOptionIndex, at(0, 1)) << "the mark starts on the chosen option";
    ASSERT_TRUE(combo->optionList());
    EXPECT_FALSE(combo->optionList()->verticalScrollBar()->isVisible()) << "four rows need no scroll bar";
    // A label longer than the list is wide wraps: its row grows by the lines it needs.
    EXPECT_GT(combo->shownRowRect(0, 3).height(), combo->shownRowRect(0, 2).height() + 10);
    EXPECT_EQ(combo->shownRowRect(0, 0).height(), combo->shownRowRect(0, 2).height());

    // The colour of a tile's top edge, where its border runs.
    const auto edge = [](const testing::ComboBoxRow& row) { return QColor(row.image().pixel(row.box.width() / 2, 0)); };
    const auto near = [](const QColor& a, QRgb b) {
        const QColor e = QColor::fromRgba(b);
        return std::abs(a.red() - e.red()) <= 8 && std::abs(a.green() - e.green()) <= 8 &&
               std::abs(a.blue() - e.blue()) <= 8;
    };
    struct Case
    {
        const char* name;
        Brightness brightness;
    };
    for (const Case& c :
         {Case{"light", Brightness::light}, Case{"dark", Brightness::dark}, Case{"light", Brightness::light}}) {
        SCOPED_TRACE(c.name);
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().forBrightness(c.brightness)));
        settle();
        const MovraColor& colors = movraOf(combo->optionList()).color;
        const testing::ComboBoxRow cow = testing::shownComboBoxRow(2, &window);
        ASSERT_TRUE(cow);
        cow.hover();
        settle();
        const testing::ComboBoxRow dog = testing::shownComboBoxRow(0, &window);
        const testing::ComboBoxRow cat = testing::shownComboBoxRow(1, &window);
        ASSERT_TRUE(dog && cat);
        EXPECT_EQ(cat.name, QStringLiteral("Cat"));
        EXPECT_TRUE(near(edge(cat), colors.focus)) << edge(cat).name().toStdString();
        EXPECT_TRUE(near(edge(testing::shownComboBoxRow(2, &window)), colors.primaryHovered));
        EXPECT_TRUE(near(edge(dog), colors.divider)) << edge(dog).name().toStdString();
    }

    // A click into the gap under a tile chooses nothing; a click on the tile chooses its option.
    const testing::ComboBoxRow cow = testing::shownComboBoxRow(2, &window);
    QTest::mouseClick(cow.surface, Qt::LeftButton, {}, QPoint(cow.box.center().x(), cow.box.bottom() - 2));
    settle();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(combo->overlayController().isShowing());
    cow.click();
    settle();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], params.options[2]);
    EXPECT_FALSE(combo->overlayController().isShowing());
}

// Assistive technology finds the painted rows as list items that say their labels and marks, and
// pressing one chooses it.
TEST_F(ComboBoxWidgetTest, PaintedRowsAreListItemsThatSayTheirLabelsAndMarks)
{
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{manyGroups(1, 200)});
    Combo::Params params;
    params.overlayHeight = 300;
    params.selectedOption = Selected{QStringLiteral("A 2"), 2, QStringLiteral("A")};
    Combo* combo = groupedCombo(useCase, params);
    focusField(combo);
    key(combo, Qt::Key_Down, Qt::AltModifier);
    key(combo, Qt::Key_Down);
    MovraComboBoxList* list = combo->optionList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->verticalScrollBar()->isVisible()) << "200 rows need a scroll bar from the first frame";
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list->viewport());
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->role(), QAccessible::List);
    ASSERT_EQ(rows->childCount(), int(list->rowsInSight().size()));
    QStringList names;
    QAccessibleInterface* marked = nullptr;
    QAccessibleInterface* chosen = nullptr;
    for (int i = 0; i < rows->childCount(); ++i) {
        QAccessibleInterface* item = rows->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(rows->indexOfChild(item), i);
        if (item->role() != QAccessible::ListItem) {
            continue; // the group's gap
        }
        names << item->text(QAccessible::Name);
        EXPECT_FALSE(item->rect().isEmpty());
        EXPECT_EQ(rows->childAt(item->rect().center().x(), item->rect().center().y()), item);
        if (item->state().focused) {
            marked = item;
        }
        if (item->state().selected) {
            chosen = item;
        }
    }
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(names.mid(0, 4), (QStringList{"A 0", "A 1", "A 2", "A 3"}));
    ASSERT_TRUE(marked && chosen);
    EXPECT_EQ(marked->text(QAccessible::Name), QStringLiteral("A 3")) << "Down moved the mark on from the chosen row";
    EXPECT_EQ(chosen->text(QAccessible::Name), QStringLiteral("A 2"));

    QAccessibleInterface* second = nullptr;
    for (int i = 0; i < rows->childCount(); ++i) {
        if (rows->child(i)->text(QAccessible::Name) == QStringLiteral("A 1")) {
            second = rows->child(i);
        }
    }
    ASSERT_TRUE(second && second->actionInterface());
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(), (Selected{QStringLiteral("A 1"), 1, QStringLiteral("A")}));
    EXPECT_FALSE(combo->cubit().state().isOverlayVisible);
}

// An owner that keeps the choice itself and never hands it back (the given choice stays its
// parameter) hears of every real change, also of the return to the value it gave, and of
// nothing else: the given choice put back once the events under way are handled does not undo
// a pick made before that, nor report it. Each case picks its rows in turn, before any event is
// handled (as a test or a quick user does) or after each.
TEST_F(ComboBoxWidgetTest, AnOwnerThatKeepsTheChoiceHearsOfEveryChangeBackToTheGivenOne)
{
    using Option = MovraComboBoxOption<QString>;
    const Option dog{QStringLiteral("Dog"), QStringLiteral("dog")};
    const Option cat{QStringLiteral("Cat"), QStringLiteral("cat")};
    const Option cow{QStringLiteral("Cow"), QStringLiteral("cow")};
    const struct
    {
        const char* what;
        QList<Option> picks;
        bool settleBetween;
        QList<Option> heard;
    } cases[] = {
        {"away and back", {cat, dog}, true, {cat, dog}},
        {"away and back before the events under way", {cat, dog}, false, {cat, dog}},
        {"away only, before the events under way", {cat}, false, {cat}},
        {"the given one again", {dog}, true, {}},
        {"through another to the given one", {cat, cow, dog}, true, {cat, cow, dog}},
        {"the same one twice", {cat, cat}, true, {cat}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList heard;
        Simple::Params params;
        params.label = QStringLiteral("Species");
        params.options = {dog, cat, cow};
        params.selectedOption = dog;
        params.onChanged = [&](const std::optional<Option>& option) {
            ASSERT_TRUE(option.has_value());
            heard.append(option->value);
        };
        params.searchDelay = delay;
        auto* simple = new Simple(params, &window);
        layout->addWidget(simple);
        auto* combo = simple->comboBox();
        for (const Option& pick : c.picks) {
            combo->cubit().selectOption(Simple::Inner::Selected{pick.label, pick.value, std::nullopt});
            if (c.settleBetween) {
                settle();
            }
        }
        settle();
        QStringList expected;
        for (const Option& option : c.heard) {
            expected.append(option.value);
        }
        EXPECT_EQ(heard.join(u' ').toStdString(), expected.join(u' ').toStdString());
        const auto& shown = combo->cubit().state().selectedOption;
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->value, c.picks.back().value) << "the last pick is the field's value";
        delete simple;
    }
}

using Multi = MovraMultiSelectComboBox<QString, int>;

TEST_F(ComboBoxWidgetTest, MultiSelectAddsChosenOptionsAboveTheFieldAndRequiresOne)
{
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}, {"Arno", 2}})}});
    QList<QList<Selected>> reports;
    Multi* multi = nullptr;
    Multi::Params params;
    params.label = QStringLiteral("Tests");
    params.useCase = useCase;
    params.searchDelay = delay;
    params.selectedItemBuilder = [](const Selected& s, std::function<void()>, QWidget* parent) {
        auto* text = new MovraText(s.label, TextLevel::bodyMedium, parent);
        text->setObjectName(QStringLiteral("chosen-") + s.label);
        return text;
    };
    params.onChanged = [&](const QList<Selected>& list) { reports.append(list); };
    multi = place(new Multi(params, &window));
    auto* combo = multi->comboBox();

    // Focus the dialog put there and left again: the user has not touched the field yet.
    focusField(combo);
    after->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_FALSE(combo->formField()->displayedMessage().has_value());
    // Clicked into and left again: still untouched.
    editor(combo)->setFocus(Qt::MouseFocusReason);
    settle();
    after->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_FALSE(combo->formField()->displayedMessage().has_value());
    // A search typed, deleted again and left with nothing chosen: "Required".
    focusField(combo);
    type(combo, QStringLiteral("x"));
    key(combo, Qt::Key_Backspace);
    delay->advance(300ms);
    settle();
    after->setFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_TRUE(combo->formField()->displayedMessage().has_value());
    EXPECT_EQ(*combo->formField()->displayedMessage(), QStringLiteral("Required"));

    focusField(combo);
    type(combo, QStringLiteral("anna"));
    key(combo, Qt::Key_Return);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], (QList<Selected>{{"Anna", 1, QStringLiteral("A")}}));
    EXPECT_TRUE(multi->findChild<MovraText*>(QStringLiteral("chosen-Anna")));
    EXPECT_EQ(line(combo)->text(), QString()) << "the field is cleared after each choice";
    EXPECT_FALSE(combo->cubit().state().selectedOption.has_value());
    // Still offered (once the cleared search has reloaded) until the owner hands the new list back.
    delay->advance(300ms);
    settle();
    EXPECT_EQ(combo->cubit().state().optionParents.value(0).options.size(), 2);

    params.selectedOptions = reports[0];
    multi->update(params);
    settle();
    ASSERT_EQ(combo->cubit().state().optionParents.size(), 1);
    EXPECT_EQ(combo->cubit().state().optionParents[0].options.size(), 1);
    EXPECT_EQ(combo->cubit().state().optionParents[0].options[0].label, QStringLiteral("Arno"));
    EXPECT_EQ(reports.size(), 1);
}

} // namespace
} // namespace movra

namespace movra {
namespace {

// A form column without a closing stretch hands its spare height to whatever may grow: the chosen
// entry must keep the height it needs instead of filling the column.
TEST_F(ComboBoxWidgetTest, AChosenEntryKeepsItsOwnHeightInAColumnWithSpareRoom)
{
    auto useCase = std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}})}});
    Combo::Params params;
    params.label = QStringLiteral("Owner");
    params.useCase = useCase;
    params.searchDelay = delay;
    params.selectedOptionBuilder = [](const Selected& s, QWidget* parent) -> QWidget* {
        return new QLabel(s.label, parent);
    };
    params.selectedOption = Selected{"Anna", 1, QStringLiteral("A")};
    auto* combo = new Combo(std::move(params), &window);
    layout->addWidget(combo);
    window.show();
    settle();

    QTRY_VERIFY(combo->selectedOptionField() != nullptr && combo->selectedOptionField()->isVisible());
    MovraFormField* chosen = combo->selectedOptionField();
    EXPECT_LE(chosen->height(), chosen->sizeHint().height());
    EXPECT_LT(combo->height(), 200) << "the column's spare height went to the chosen entry";
}

// Stacked in one form, a field showing a rich chosen entry and a plain one keep their list arrows
// in one line: the arrow stands as far from the field's right border in both.
TEST_F(ComboBoxWidgetTest, TheArrowOfAChosenEntryStandsWhereTheArrowOfAPlainFieldStands)
{
    const auto params = [this](bool rich) {
        Combo::Params p;
        p.label = QStringLiteral("Owner");
        p.useCase = std::make_shared<PagedUseCase>(QList<Groups>{{group("A", {{"Anna", 1}})}});
        p.searchDelay = delay;
        if (rich) {
            p.selectedOptionBuilder = [](const Selected& s, QWidget* parent) -> QWidget* {
                return new QLabel(s.label, parent);
            };
        }
        p.selectedOption = Selected{"Anna", 1, QStringLiteral("A")};
        return p;
    };
    auto* rich = new Combo(params(true), &window);
    layout->addWidget(rich);
    auto* plain = place(new Combo(params(false), &window));
    QTRY_VERIFY(rich->selectedOptionField() != nullptr && rich->selectedOptionField()->isVisible());

    const auto inset = [this](QWidget* field, QWidget* arrow) {
        const int fieldRight = field->mapTo(&window, QPoint(field->width(), 0)).x();
        return fieldRight - arrow->mapTo(&window, arrow->rect().center()).x();
    };
    QWidget* plainArrow =
        plain->inlineTextField()->findChild<QWidget*>(QStringLiteral("movraTextFieldSecondaryAction"));
    ASSERT_NE(plainArrow, nullptr);
    MovraButton* richArrow = nullptr;
    for (MovraButton* b : rich->selectedOptionField()->findChildren<MovraButton*>()) {
        if (b->options().tooltip == L10n::current().tooltip_action_toggle_combobox()) {
            richArrow = b;
        }
    }
    ASSERT_NE(richArrow, nullptr);
    EXPECT_EQ(inset(rich->selectedOptionField(), richArrow), inset(plain->inlineTextField(), plainArrow));
}

} // namespace
} // namespace movra

namespace movra {
namespace {

// Clicks as the window system delivers them: press, a small move, release, each through the
// window, so that Qt itself gives the focus to what the press lands on.
void windowClick(QWidget* target, QPoint offset = {})
{
    QWidget* top = target->window();
    QWindow* handle = top->windowHandle();
    const QPoint at = target->mapTo(top, target->rect().center()) + offset;
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseMove(handle, at + QPoint(1, 1));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(1, 1));
    settle();
}

// A settings page holds its fields in a scroll area, which takes the focus of a click that
// lands on something that does not take it itself, such as the field's arrow.
TEST_F(ComboBoxWidgetTest, TheArrowOpensAndClosesTheListWithTheFirstClickWhereverTheFocusWas)
{
    Simple::Params params;
    params.label = QStringLiteral("Language");
    params.options = {{QStringLiteral("Deutsch"), QStringLiteral("de")},
                      {QStringLiteral("English"), QStringLiteral("en")},
                      {QStringLiteral("Français"), QStringLiteral("fr")}};
    params.selectedOption = params.options[0];
    params.searchDelay = delay;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* simple = new Simple(params, page);
    simple->setFixedWidth(300);
    column->addWidget(simple);
    column->addStretch();
    scroll->setWidget(page);
    place(scroll);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* combo = simple->comboBox();
    QTRY_VERIFY(combo->cubit().state().selectedOption.has_value());
    const auto listShown = [&] {
        auto* overlay = combo->dropdown()->overlay();
        return overlay != nullptr && overlay->isVisible();
    };
    const auto arrow = [&] { return combo->inlineTextField()->secondaryButton(); };

    struct Case
    {
        const char* name;
        std::function<void()> focusFirst;
    };
    const Case cases[] = {
        {"focus in the field", [&] { windowClick(editor(combo)); }},
        {"focus elsewhere on the page",
         [&] {
             scroll->setFocus(Qt::OtherFocusReason);
             settle();
         }},
        {"focus in another field", [&] { windowClick(after); }},
        {"list closed by Escape",
         [&] {
             windowClick(arrow());
             ASSERT_TRUE(listShown());
             key(combo, Qt::Key_Escape);
             ASSERT_FALSE(listShown());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.focusFirst();
        ASSERT_FALSE(listShown());
        windowClick(arrow());
        EXPECT_TRUE(listShown());
        windowClick(arrow());
        EXPECT_FALSE(listShown());
        EXPECT_EQ(combo->cubit().state().selectedOption->value, QStringLiteral("de"));
    }
}


// The window system may deliver a click into a window in the background before it tells the
// window that it is active again; the field that held the focus then learns only late that the
// focus went to the pressed button, and must not take it back while the button is held.
TEST_F(ComboBoxWidgetTest, AButtonPressedWhileTheWindowComesBackKeepsItsPressAndTheFocus)
{
    Simple::Params params;
    params.label = QStringLiteral("Language");
    params.options = {{QStringLiteral("Deutsch"), QStringLiteral("de")},
                      {QStringLiteral("English"), QStringLiteral("en")}};
    params.selectedOption = params.options[0];
    params.searchDelay = delay;
    auto* simple = place(new Simple(params, &window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    auto* button =
        MovraButton::primary(MovraButtonOptions().withLabel(QStringLiteral("Edit")).withOnPressed([&] { ++clicks; }));
    layout->insertWidget(0, button);
    settle();
    auto* combo = simple->comboBox();
    QTRY_VERIFY(combo->cubit().state().selectedOption.has_value());
    windowClick(editor(combo));
    ASSERT_EQ(QApplication::focusWidget(), editor(combo));

    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    settle();
    const QPoint at = button->mapTo(&window, button->rect().center());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
    QApplication::setActiveWindow(&window);
    settle();
    EXPECT_TRUE(button->isDown());
    EXPECT_EQ(QApplication::focusWidget(), button);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
    settle();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(combo->cubit().state().hasFocus);
}
} // namespace
} // namespace movra
