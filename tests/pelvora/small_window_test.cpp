// The running application against the seeded backend in a small window (below 768 wide, half of a
// practice screen beside the practice-management program): each page or dialog shows its small
// layout, and it works there. And in the compact layout (up to 1279 wide) a lab-result table keeps
// the headings the large one shows. One test case per behaviour, so the test runner spreads them.
#include "tests/pelvora/screen_routes.h"

#include "core/bloc/provider_scope.h"
#include "core/components/features/device_management/box_sidebar.h"
#include "core/design/avatars/movra_avatar_accordion.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/tiles/movra_list_tile.h"
#include "pelvora/router/quarro_router.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;

const QSize kHalfScreen{700, 900};
const QSize kSmallest{480, 600};

// Finds and opens what it checks as the sweeps do (screen_routes.h), in a window it sizes itself.
class SmallWindow : public ScreenRoutes
{
protected:
    void SetUp() override
    {
        AppUnderTest::SetUp();
        signInToFirstPractice();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(router(), nullptr);
    }


    void page(const char* objectName)
    {
        ASSERT_TRUE(waitUntil([&] { return shown(objectName) != nullptr; }, objectName));
    }

    void customerDetails()
    {
        router()->goNamed(QStringLiteral("customerDetailsPage"),
                          {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}},
                          {{QStringLiteral("activeId"), id(seed::kAnimalBello)}});
        page("customerDetailsPage");
    }

    void caseDetails()
    {
        router()->goNamed(QStringLiteral("medicalCaseDetailsPage"),
                          {{QStringLiteral("medicalCaseId"), id(seed::kCaseBelloCheckUp)}});
        page("medicalCaseDetailsPage");
    }

    QWidget* dialog(const QString& route, const Query& query)
    {
        const int before = int(openLayers().size());
        (void)router()->push(route, query);
        if (!waitUntil([&] { return openLayers().size() > before; }, "the dialog")) {
            return nullptr;
        }
        return openLayers().constLast();
    }

    // Every part of `widget` lies within the window.
    ::testing::AssertionResult insideTheWindow(const QWidget* widget)
    {
        const QRect at(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
        if (window().rect().contains(at)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << widget->objectName().toStdString() << " at " << at.x() << "," << at.y() << " " << at.width() << " x "
               << at.height() << " outside " << window().width() << " x " << window().height();
    }
};

// The master-detail page: the summary of owner and animals stands above the tabs, collapsing as
// they scroll, instead of the 360-wide column beside them; a wide window brings the column back.
TEST_F(SmallWindow, CustomerDetailsShowTheSummaryAboveTheTabsInsteadOfTheMasterColumn)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    ASSERT_NO_FATAL_FAILURE(customerDetails());
    ASSERT_TRUE(waitUntil([&] { return shown("customerDetailsCompactSidebar") != nullptr; }, "the summary"));
    EXPECT_EQ(shown("customerDetailsSidebar"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown("customerDetailsTabs") != nullptr; }, "the tabs"));
    EXPECT_TRUE(insideTheWindow(shown("customerDetailsCompactSidebar")));

    ASSERT_NO_FATAL_FAILURE(resizeTo({1280, 900}));
    ASSERT_TRUE(waitUntil([&] { return shown("customerDetailsSidebar") != nullptr; }, "the master column"));
    EXPECT_EQ(shown("customerDetailsCompactSidebar"), nullptr);
}

// The chosen entry of the summary does not open in place: its "Show details" button opens its
// details in a dialog, which a wide window closes again.
TEST_F(SmallWindow, TheChosenAnimalOpensItsDetailsInADialog)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    ASSERT_NO_FATAL_FAILURE(customerDetails());
    movra::MovraAvatarAccordion* chosen = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            QWidget* summary = shown("customerDetailsCompactSidebar");
            if (summary == nullptr) {
                return false;
            }
            for (auto* accordion : allShown<movra::MovraAvatarAccordion>(summary)) {
                if (accordion->detailsButton() != nullptr && accordion->detailsButton()->isVisible()) {
                    chosen = accordion;
                    return true;
                }
            }
            return false;
        },
        "the chosen entry's details button"));
    auto* button = qobject_cast<QAbstractButton*>(chosen->detailsButton());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(insideTheWindow(button));
    const QPointer<movra::MovraAvatarAccordion> entry(chosen);
    // A real click, once the button is on screen: right after the summary is built its header is
    // still measured empty for a turn of the event loop, and the button has no height yet.
    ASSERT_TRUE(waitUntil([&] { return !button->visibleRegion().isEmpty(); }, "the details button on screen"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(waitUntil([&] { return entry && entry->dialog() != nullptr && entry->dialog()->isVisible(); },
                          "the details dialog"));
    EXPECT_TRUE(insideTheWindow(entry->dialog()));

    const QPointer<movra::MovraBasicDialog> details(entry->dialog());
    ASSERT_NO_FATAL_FAILURE(resizeTo({1280, 900}));
    EXPECT_TRUE(waitUntil([&] { return !details || !details->isVisible(); }, "the dialog closed in a wide window"));
}

// The device manager: the boxes' sidebar shows the active box, and the others are in the menu of
// its heading.
TEST_F(SmallWindow, TheBoxesSidebarShowsTheActiveBoxAndOffersTheOthersInAMenu)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    auto* entry = find<QAbstractButton>(window(), "navigationDeviceManager");
    ASSERT_NE(entry, nullptr);
    entry->click();
    ASSERT_NO_FATAL_FAILURE(page("deviceManagerPage"));
    movra::MovraSidebarSubtitle* heading = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (auto* subtitle : allShown<movra::MovraSidebarSubtitle>()) {
                if (subtitle->dropdown() != nullptr && subtitle->dropdown()->isVisible()) {
                    heading = subtitle;
                    return true;
                }
            }
            return false;
        },
        "the boxes' menu"));
    EXPECT_TRUE(insideTheWindow(heading->dropdown()));
    EXPECT_EQ(allShown<movra::BoxStatusSidebarItemLoaded>().size(), 1);
}

// The case list: the actions of a case tile take the tile's whole width.
TEST_F(SmallWindow, CaseTileButtonsTakeTheWholeWidthOfTheTile)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo({480, 800}));
    router()->go(QStringLiteral("/patient_manager"));
    ASSERT_NO_FATAL_FAILURE(page("patientManagerPage"));
    QList<QPair<QWidget*, QWidget*>> buttons;
    ASSERT_TRUE(waitUntil(
        [&] {
            buttons.clear();
            for (auto* actions : allShown<movra::MovraListTileActions>()) {
                for (QWidget* slot : actions->slotWidgets()) {
                    if (slot != nullptr && slot->isVisible()) {
                        buttons.append({slot, actions});
                    }
                }
            }
            // Once the tiles are laid out for the small window: a button as wide as its tile.
            return !buttons.isEmpty() && std::all_of(buttons.cbegin(), buttons.cend(),
                                                     [](const auto& pair) { return pair.first->width() > 220; });
        },
        "a case tile's buttons as wide as the tile"));
    // Wider than the 220 of a wide window, reaching the tile's end (a "more" button may stand
    // before it).
    for (const auto& [button, actions] : buttons) {
        EXPECT_GT(button->width(), 220) << button->objectName().toStdString();
        EXPECT_EQ(button->mapTo(actions, QPoint(button->width(), 0)).x(), actions->width());
        EXPECT_LE(button->mapTo(&window(), QPoint(button->width(), 0)).x(), window().width());
    }
}

// A dialog takes the whole window, its close and save buttons inside it.
TEST_F(SmallWindow, ADialogFillsTheWindowWithItsButtonsInside)
{
    for (const QSize& size : {kSmallest, kHalfScreen}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        QWidget* layer =
            dialog(QStringLiteral("editCustomer"), {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}});
        ASSERT_NE(layer, nullptr);
        movra::MovraBasicDialog* frame = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto frames = allShown<movra::MovraBasicDialog>(layer);
                frame = frames.isEmpty() ? nullptr : frames.constFirst();
                return frame != nullptr;
            },
            "the dialog"));
        EXPECT_GE(frame->width(), layer->width() - 1) << size.width();
        EXPECT_TRUE(insideTheWindow(frame));
        QWidget* close = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (close = shown("close-button-dialog-headline-bar", layer)) != nullptr; },
                              "the close button"));
        EXPECT_TRUE(insideTheWindow(close));
        QWidget* save = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (save = shown("primaryButton", layer)) != nullptr; }, "the save button"));
        EXPECT_TRUE(insideTheWindow(save));
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        ASSERT_TRUE(waitUntil([&] { return openLayers().isEmpty(); }, "the dialog closed"));
    }
}

// The patient's history as a table: the paged table with its header row and its column buttons.
TEST_F(SmallWindow, ThePatientHistoryTablePagesItsColumnsWithButtons)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    ASSERT_NO_FATAL_FAILURE(caseDetails());
    QWidget* layer = dialog(QStringLiteral("patientHistory"),
                            {{QStringLiteral("isTableTab"), QStringLiteral("true")},
                             {QStringLiteral("medicalTreatmentId"), id(seed::kTreatmentBelloChemistry)}});
    ASSERT_NE(layer, nullptr);
    movra::kivo_table::KivoScrollableTable* table = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto tables = allShown<movra::kivo_table::KivoScrollableTable>(layer);
            table = tables.isEmpty() ? nullptr : tables.constFirst();
            return table != nullptr && table->header() != nullptr && table->header()->headerRow() != nullptr &&
                   !allShown<QAbstractButton>(table->header()).isEmpty();
        },
        "the paged table with its header row"));
    EXPECT_TRUE(table->header()->headerRow()->isVisible());
    EXPECT_TRUE(insideTheWindow(table->header()));
    // The table alone: the graphs beside it would be too narrow to read.
    EXPECT_EQ(shown("patientHistoryTableGraphs", layer), nullptr);
    int columnButtons = 0;
    for (auto* button : allShown<QAbstractButton>(table->header())) {
        EXPECT_TRUE(insideTheWindow(button));
        ++columnButtons;
    }
    EXPECT_GE(columnButtons, 2);
}

// The treatment's lab-result table in the compact layouts keeps the header row the large one
// shows, else the values would stand unlabelled.
TEST_F(SmallWindow, TheResultTableKeepsItsHeadingsInTheCompactLayouts)
{
    for (const QSize& size : {QSize{1000, 650}, kHalfScreen}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        ASSERT_NO_FATAL_FAILURE(caseDetails());
        QList<movra::kivo_table::KivoTable*> tables;
        ASSERT_TRUE(waitUntil(
            [&] {
                tables = allShown<movra::kivo_table::KivoTable>();
                return !tables.isEmpty();
            },
            "a result table"));
        for (auto* table : tables) {
            ASSERT_NE(table->header(), nullptr);
            ASSERT_NE(table->header()->headerRow(), nullptr) << size.width();
            EXPECT_TRUE(table->header()->headerRow()->isVisible()) << size.width();
        }
    }
}

// The history's graphs in the compact layout: the table beside each graph keeps its heading row.
TEST_F(SmallWindow, TheHistoryGraphTablesKeepTheirHeadingsInTheCompactLayout)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo({1000, 650}));
    ASSERT_NO_FATAL_FAILURE(caseDetails());
    QWidget* layer = dialog(QStringLiteral("patientHistory"),
                            {{QStringLiteral("isTableTab"), QStringLiteral("false")},
                             {QStringLiteral("medicalTreatmentId"), id(seed::kTreatmentBelloChemistry)}});
    ASSERT_NE(layer, nullptr);
    QList<movra::kivo_table::KivoTable*> tables;
    ASSERT_TRUE(waitUntil(
        [&] {
            tables.clear();
            if (QWidget* side = shown("graphViewHistoryTable", layer)) {
                tables = allShown<movra::kivo_table::KivoTable>(side);
            }
            return !tables.isEmpty();
        },
        "a graph's side table"));
    for (auto* table : tables) {
        ASSERT_NE(table->header()->headerRow(), nullptr);
        EXPECT_TRUE(table->header()->headerRow()->isVisible());
    }
}

// The history's graph tab on small and medium displays: one card per parameter, its graph with
// the whole side table below it; a wide window puts the table beside the graph again.
TEST_F(SmallWindow, TheHistoryGraphTabStacksEachParametersTableUnderItsGraph)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    ASSERT_NO_FATAL_FAILURE(caseDetails());
    QWidget* layer = dialog(QStringLiteral("patientHistory"),
                            {{QStringLiteral("isTableTab"), QStringLiteral("false")},
                             {QStringLiteral("medicalTreatmentId"), id(seed::kTreatmentBelloChemistry)}});
    ASSERT_NE(layer, nullptr);
    const auto cardsIn = [&](const char* name) {
        QList<QWidget*> cards;
        for (QWidget* card : layer->findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (card->isVisible()) {
                cards.append(card);
            }
        }
        return cards;
    };
    const auto graphIn = [](QWidget* card) -> QWidget* {
        for (QWidget* child : card->findChildren<QWidget*>()) {
            if (child->inherits("movra::ParameterHistoryGraph") && child->isVisible()) {
                return child;
            }
        }
        return nullptr;
    };
    for (const QSize& size : {kHalfScreen, kSmallest, QSize{1000, 650}}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        QList<QWidget*> cards;
        ASSERT_TRUE(waitUntil(
            [&] {
                cards = cardsIn("historyGraphCard");
                return !cards.isEmpty() && cards.constFirst()->height() > 0;
            },
            "the stacked cards"));
        EXPECT_TRUE(cardsIn("historyGraphRow").isEmpty()) << size.width();
        QWidget* area = shown("patientHistoryGraphCards", layer);
        ASSERT_NE(area, nullptr);
        for (QWidget* card : cards) {
            QWidget* graph = graphIn(card);
            QWidget* table = shown("graphViewHistoryTable", card);
            ASSERT_NE(graph, nullptr) << size.width();
            ASSERT_NE(table, nullptr) << size.width();
            // The table below the graph, the whole of it in the card (it does not scroll there).
            EXPECT_GE(table->mapTo(card, QPoint(0, 0)).y(), graph->mapTo(card, QPoint(0, graph->height())).y());
            EXPECT_LE(table->mapTo(card, QPoint(0, table->height())).y(), card->height());
            for (QWidget* up = table->parentWidget(); up != card; up = up->parentWidget()) {
                EXPECT_NE(up->objectName(), QStringLiteral("graphViewHistoryTableScroll"));
            }
            // As wide as the dialog lets it be: nothing beside it.
            EXPECT_GE(graph->width(), card->width() / 2) << size.width();
            EXPECT_LE(card->mapTo(&window(), QPoint(card->width(), 0)).x(), window().width()) << size.width();
        }
    }
    const int parameters = int(cardsIn("historyGraphCard").size());

    ASSERT_NO_FATAL_FAILURE(resizeTo({1600, 900}));
    ASSERT_TRUE(waitUntil([&] { return int(cardsIn("historyGraphRow").size()) == parameters; }, "a row per parameter"));
    EXPECT_TRUE(cardsIn("historyGraphCard").isEmpty());
}

} // namespace
