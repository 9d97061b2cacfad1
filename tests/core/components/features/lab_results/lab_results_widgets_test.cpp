/*
 * Builds the lab-result widgets from fixture data and checks them from outside: through child
 * lookups, displayed texts, clicks, positions and widths. The expander is the outermost widget and
 * holds either the result table or the details of the order; the table in turn holds one block per
 * lab result with its charts. Tests of content read the widgets without showing them. Tests of
 * geometry and visibility must first show the widget and let events run, since positions and sizes
 * are settled only then.
 */
#include "core/components/combo_box_domain/movra_lab_profile_combo_box_content.h"
#include "core/components/features/lab_results/lab_order_details.h"
#include "core/components/features/lab_results/lab_result_table_model.h"
#include "core/components/features/lab_results/medical_treatment_expander.h"
#include "core/components/features/lab_results/medical_treatment_lab_result_chart.h"
#include "core/components/features/lab_results/medical_treatment_table.h"
#include "core/components/features/lab_results/visibility_watcher.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/lab_results/lab_results_fixtures.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_lab_results;

// Needs a running QApplication, like any test that creates widgets. The language is loaded before
// each test because the texts are looked up while the widgets are built.
class LabResultsWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }
};

// Always adds one line, so the result gets a table even with a count of 0. The charts are named
// "chart 0", "chart 1" and so on, which lets a test find one by its title.
LabResult resultWithCharts(int chartCount)
{
    LabResult result;
    result.labResultLines << line(QStringLiteral("a"), 1, 1);
    for (int i = 0; i < chartCount; ++i) {
        LabResultChartData chart;
        chart.name = QStringLiteral("chart %1").arg(i);
        chart.points = {{0, 1}, {1, 2}};
        result.chartData << chart;
    }
    return result;
}

// Searches all levels below the root and includes hidden texts, so a match proves that the text
// exists, not that it can be seen.
QStringList texts(const QWidget* root)
{
    QStringList out;
    for (const MovraText* text : root->findChildren<MovraText*>()) {
        out << text->text();
    }
    return out;
}

// Three results are passed: two with lines and one with charts only. That makes two tables, and 2
// + 1 + 1 = 4 charts.
TEST_F(LabResultsWidgetsTest, EachLabResultHasItsTableAndChartsThenTheNotes)
{
    MedicalTreatment treatment = internalTreatment({resultWithCharts(2), resultWithCharts(1)});
    // Writing through labOrderResult relies on the results passed above; with an empty list the
    // fixture would leave it unset.
    treatment.labOrderResult->orderNotes = {TextElementParagraph{QStringLiteral("Sample haemolytic")}};
    // A result without lines shows its charts only.
    LabResult chartsOnly = resultWithCharts(1);
    chartsOnly.labResultLines.clear();
    treatment.labOrderResult->labResults << chartsOnly;

    bool pressed = false;
    MedicalTreatmentTable table(
        treatment, {}, {kivo_table::TableAction{QStringLiteral("Print"), 0xE059, [&pressed] { pressed = true; }}});
    const QList<MedicalTreatmentLabResultTable*> tables = table.list()->tables();
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(table.findChildren<MedicalTreatmentLabResultChart*>().size(), 4);
    // Every table carries the same headline.
    for (MedicalTreatmentLabResultTable* one : tables) {
        const QStringList shown = texts(one);
        EXPECT_TRUE(shown.contains(QStringLiteral("Lab result")));
        // The source line runs on after the title in one paragraph, never on a line of its own.
        EXPECT_NE(one->findChild<MovraTextWithTrailing*>(QStringLiteral("labHeadlineSubtitle")), nullptr);
        for (const QString& text : shown) {
            EXPECT_FALSE(text.trimmed().startsWith(QLatin1Char('|'))) << text.toStdString();
        }
    }
    // The charts of the first result come before the second table.
    const QWidget* firstBlock = tables[0]->parentWidget();
    EXPECT_EQ(firstBlock->findChildren<MedicalTreatmentLabResultChart*>().size(), 2);
    ASSERT_NE(table.findChild<MedicalTreatmentLabResultOrderNotes*>(), nullptr);
    EXPECT_TRUE(texts(&table).contains(QStringLiteral("Note from the lab")));

    // The button is taken from the second table, so the action has to be passed on to later tables
    // and not just to the first.
    const QList<MovraButton*> buttons = tables[1]->findChildren<MovraButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    buttons.first()->click();
    EXPECT_TRUE(pressed);
}

// Print and open actions are handed in as callbacks. The internal details get none and have no
// print button; the external ones get both, and the clicks must reach them.
TEST_F(LabResultsWidgetsTest, OrderDetailsHeadersAndEntries)
{
    LabOrderDetails internal(std::get<MedicalTreatmentInternal>(internalTreatment().variant).labOrder);
    EXPECT_EQ(internal.header()->orderIdText(), QStringLiteral("Order number: 0123"));
    EXPECT_EQ(internal.header()->printButton(), nullptr);

    int printed = 0;
    QStringList opened;
    const QList<TestGuide> guides{testGuide("t1", "Thyroxine", "T4"), testGuide("t2", "Cortisol", "CO"),
                                  testGuide("t3", "Fructosamine", "FR")};
    // Copies the order out of a temporary treatment, which is gone at the end of this statement.
    const ExternalLabOrder order = *externalTreatment(std::nullopt, QString(), std::nullopt).externalLabOrder();
    ExternalLabOrderDetails external(
        order, guides, [&printed] { ++printed; }, [&opened](const TestGuideId& id) { opened << id.value(); });
    // The order has neither a barcode nor an order number, so the header shows a placeholder
    // instead of an empty number.
    EXPECT_EQ(external.header()->orderIdText(), QStringLiteral("Order number: N/A"));
    ASSERT_NE(external.header()->printButton(), nullptr);
    external.header()->printButton()->click();
    EXPECT_EQ(printed, 1);
    // The order lists t1 and t3, yet there is an entry for each of the three guides: the widget
    // shows the guides it is given and does not filter them by the order.
    ASSERT_EQ(external.entries().size(), 3);
    for (MovraLabProfileComboBoxContent* entry : external.entries()) {
        ASSERT_EQ(entry->actionButtons().size(), 1);
        entry->actionButtons().first()->click();
    }
    // The ids arrive in click order, so this also proves that the entries keep the order of the
    // guides and that each button carries the id of its own guide.
    EXPECT_EQ(opened, (QStringList{"t1", "t2", "t3"}));
}

// A profile with one parameter is presented as that parameter, with its short name as the tag and
// no list below. A larger profile has a title with a count and a list of its parameters.
TEST_F(LabResultsWidgetsTest, InternalProfileEntryTexts)
{
    LabProfile single;
    LabProfileParameter p;
    p.labParameterId = LabProfileParameterReferenceId(QStringLiteral("glu"));
    p.shortName = QStringLiteral("GLU");
    single.parameters << p;
    const MovraLabProfileComboBoxContentData one = MovraLabProfileComboBoxContent::internalData(single, false);
    EXPECT_EQ(one.title, QStringLiteral("reference_data_glu"));
    EXPECT_EQ(one.tag, QStringLiteral("GLU"));
    EXPECT_TRUE(one.parameterLine().isEmpty());
    EXPECT_FALSE(one.boxLine().has_value());

    LabProfile standard;
    standard.kivoProfileReferenceId = KivoProfileReferenceId(QStringLiteral("kp"));
    standard.boxName = QStringLiteral("Box");
    standard.deviceName = QStringLiteral("Dev");
    for (int i = 0; i < 12; ++i) {
        LabProfileParameter q;
        q.shortName = QStringLiteral("P%1").arg(i);
        q.parameterGroupSortKey = 1;
        q.sortKey = i;
        // P0 to P9 belong to the profile, P10 and P11 do not. This gives the 10 in the title and
        // the "(+2)" behind it.
        q.includedInKivoProfile = i < 10;
        standard.parameters << q;
    }
    const MovraLabProfileComboBoxContentData many = MovraLabProfileComboBoxContent::internalData(standard, true);
    EXPECT_EQ(many.title, QStringLiteral("reference_data_kp (N/A) | 10"));
    EXPECT_EQ(many.titleTrailing, QStringLiteral("(+2)"));
    EXPECT_EQ(many.boxLine(), QStringLiteral("Box  |  Dev"));
    // Sort keys compare as text: 1_10 before 1_2.
    const QList<std::pair<QString, bool>> line = many.parameterLine();
    ASSERT_EQ(line.size(), 12);
    // Sorted as text the keys run 1_0, 1_1, 1_10, 1_11, 1_2, so P10 stands at index 2. Its flag is
    // false because it is one of the two added parameters.
    EXPECT_EQ(line[1].first, QStringLiteral("P1, "));
    EXPECT_EQ(line[2].first, QStringLiteral("P10, "));
    EXPECT_FALSE(line[2].second);
}

// Sets only the treatment and leaves the other options at their defaults. With these the expander
// shows results where there are any, so tests of the order details switch showResults off
// themselves.
MedicalTreatmentExpanderOptions expanderOptions(MedicalTreatment treatment)
{
    MedicalTreatmentExpanderOptions options;
    options.treatment = std::move(treatment);
    return options;
}

// The expander chooses its content by the same conditions as showsResults: a finished treatment,
// existing results and the option switched on. In the other cases it falls back to the details of
// the internal or the external order.
TEST_F(LabResultsWidgetsTest, ExpanderShowsResultsOrOrderDetails)
{
    LabResult result = resultWithCharts(0);
    struct Case
    {
        MedicalTreatment treatment;
        bool showResults;
        bool expectTable;
    };
    const Case cases[] = {
        {internalTreatment({result}), true, true},
        {internalTreatment({result}, MedicalTreatmentProgressState::proceeding), true, false},
        {internalTreatment({result}, MedicalTreatmentProgressState::partialCompleted), true, true},
        {internalTreatment({result}), false, false},
        {externalTreatment(LabResultType::finalResult, QStringLiteral("B"), std::nullopt), false, false},
    };
    for (const Case& c : cases) {
        MedicalTreatmentExpanderOptions options = expanderOptions(c.treatment);
        options.showResults = c.showResults;
        MedicalTreatmentExpander expander(options);
        ASSERT_NE(expander.content(), nullptr);
        // The cast yields null for another widget type, so this compares whether the content is a
        // result table with what the case expects.
        EXPECT_EQ(qobject_cast<MedicalTreatmentTable*>(expander.content()) != nullptr, c.expectTable);
        if (!c.expectTable) {
            EXPECT_TRUE(qobject_cast<LabOrderDetails*>(expander.content()) ||
                        qobject_cast<ExternalLabOrderDetails*>(expander.content()));
        }
        EXPECT_TRUE(expander.tile()->isExpanded());
        // The tag's name is built from the treatment's id, which allows one treatment to be found
        // among several.
        EXPECT_EQ(expander.timeTag()->objectName(), QStringLiteral("medical-treatment-") + c.treatment.id.value());
    }
}

// Inside a treatment's card, what was ordered stands at the inset of the results: its title lines
// start where the results' headline starts, and its entries keep the same distance from both edges.
TEST_F(LabResultsWidgetsTest, OrderDetailsStandAtTheInsetOfTheResults)
{
    // Gives the x position of the first visible text that matches, measured from the card's left
    // edge, or -1 if there is none. Hidden texts are skipped, so the card has to be shown before.
    const auto leftOf = [](const QWidget& card, const QString& text) {
        for (const MovraText* t : card.findChildren<MovraText*>()) {
            if (t->text() == text && t->isVisible()) {
                return t->mapTo(&card, QPoint(0, 0)).x();
            }
        }
        return -1;
    };
    // Showing alone is not enough: the posted layout events must be delivered before positions can
    // be read.
    const auto show = [](MedicalTreatmentExpander& expander) {
        expander.resize(700, 900);
        expander.show();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    MedicalTreatmentExpander results(expanderOptions(internalTreatment({resultWithCharts(1)})));
    show(results);
    const int inset = leftOf(results, L10n::current().lab_order_result_dialog_title());
    // Rejects the -1 of a missing headline as well. Without this stop, two texts that are both
    // missing would compare as equal further down.
    ASSERT_GT(inset, 8);
    // A chart under the table keeps the table's margins: its title does not touch the card's edge.
    EXPECT_EQ(leftOf(results, QStringLiteral("chart 0")), inset);

    MedicalTreatmentExpanderOptions internalOrder = expanderOptions(internalTreatment({resultWithCharts(0)}));
    // The treatment has a result with a line and would show its table by default; this option
    // alone leads to the order details.
    internalOrder.showResults = false;
    MedicalTreatmentExpanderOptions externalOrder =
        expanderOptions(externalTreatment(LabResultType::finalResult, QStringLiteral("B"), std::nullopt));
    externalOrder.showResults = false;
    // The external details build their entries from these guides. Without one the column would
    // have no entry below its header to measure.
    externalOrder.testGuides = {testGuide("t1", "Thyroxine", "T4")};
    for (const MedicalTreatmentExpanderOptions& options : {internalOrder, externalOrder}) {
        MedicalTreatmentExpander order(options);
        show(order);
        ASSERT_NE(order.content(), nullptr);
        // Both orders run through the same checks, so the name of the content tells in a failure
        // message which of them it was.
        SCOPED_TRACE(order.content()->objectName().toStdString());
        EXPECT_EQ(leftOf(order, L10n::current().order_details_header_lab_order()), inset);
        EXPECT_EQ(order.findChild<QWidget*>(QStringLiteral("orderDetailsOrderId"))->mapTo(&order, QPoint(0, 0)).x(),
                  inset);
        const QLayout* column = order.content()->layout();
        // Item 0 is the header and item 1 the first entry. An item that is a layout or a spacer
        // has no widget, hence the null check that follows.
        ASSERT_GT(column->count(), 1);
        const QWidget* entry = column->itemAt(1)->widget();
        ASSERT_NE(entry, nullptr);
        const int left = entry->mapTo(&order, QPoint(0, 0)).x();
        EXPECT_EQ(left, inset);
        // What remains to the right of the entry. With an inset of 24 in a card of 700, an entry
        // has to be 652 wide: 700 - (24 + 652) = 24.
        EXPECT_EQ(order.width() - (left + entry->width()), inset) << "as far from the right edge";
    }
}

// The lab's notes below the results are a block of the results' grid: they start at the results'
// inset and end as far from the card's right edge, instead of touching the card.
TEST_F(LabResultsWidgetsTest, NotesStandAtTheInsetOfTheResults)
{
    MedicalTreatment treatment = internalTreatment({resultWithCharts(1)});
    treatment.labOrderResult->orderNotes = {TextElementParagraph{QStringLiteral("Sample haemolytic")}};
    MedicalTreatmentExpander expander(expanderOptions(treatment));
    expander.resize(700, 1400);
    expander.show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Stays at -1 if no visible headline is found, and the assertion after the loop then ends the
    // test before anything is compared with it.
    int inset = -1;
    for (const MovraText* t : expander.findChildren<MovraText*>()) {
        if (t->text() == L10n::current().lab_order_result_dialog_title() && t->isVisible()) {
            inset = t->mapTo(&expander, QPoint(0, 0)).x();
        }
    }
    ASSERT_GT(inset, 8);
    const QWidget* notes = expander.findChild<MedicalTreatmentLabResultOrderNotes*>();
    ASSERT_NE(notes, nullptr);
    const int left = notes->mapTo(&expander, QPoint(0, 0)).x();
    EXPECT_EQ(left, inset);
    // The left edge alone would also match if the notes ran on to the card's right edge, so the
    // remaining width is compared as well.
    EXPECT_EQ(expander.width() - (left + notes->width()), inset) << "as far from the right edge";
}

// The expander lies between two spacers of 600 in an area 200 high, so scrolling can bring its
// time tag out of view, partly in and fully in. The read callback may fire only on the change to
// fully visible.
TEST_F(LabResultsWidgetsTest, UnreadTreatmentIsMarkedOnceWhenItsLineIsFullyVisible)
{
    QScrollArea area;
    area.resize(600, 200);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* spacer = new QWidget;
    spacer->setFixedHeight(600);
    layout->addWidget(spacer);
    MedicalTreatment treatment = internalTreatment();
    // Without this flag the callback stays silent however visible the tag is, as the next test
    // shows.
    treatment.unread = true;
    MedicalTreatmentExpanderOptions options = expanderOptions(treatment);
    int reads = 0;
    options.onRead = [&reads] { ++reads; };
    auto* expander = new MedicalTreatmentExpander(options);
    layout->addWidget(expander);
    auto* below = new QWidget;
    // Gives the area room to scroll beyond the expander. Without it the scroll bar could stop
    // before the positions that are set below.
    below->setFixedHeight(600);
    layout->addWidget(below);
    area.setWidget(column);
    area.setWidgetResizable(true);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QWidget* tag = expander->timeTag();
    // The watcher follows the scrolled content by itself; only the events need to run.
    auto settle = [&] {
        QApplication::processEvents();
        QApplication::processEvents();
    };
    settle();
    EXPECT_EQ(expander->watcher()->lastFraction(), 0.0);
    EXPECT_EQ(reads, 0);

    // Scroll so that only the upper half of the tag shows.
    const int tagTop = tag->mapTo(column, QPoint(0, 0)).y();
    // Puts the bottom of the viewport at the middle of the tag. With a tag at 620 that is 20 high
    // and a viewport of 200, the value is 620 + 10 - 200 = 430, and the view ends at 630.
    area.verticalScrollBar()->setValue(tagTop + tag->height() / 2 - area.viewport()->height());
    settle();
    EXPECT_GT(expander->watcher()->lastFraction(), 0.0);
    EXPECT_LT(expander->watcher()->lastFraction(), 1.0);
    EXPECT_EQ(reads, 0);

    // The tag now stands 20 pixels below the top of the view and is fully visible, so this is the
    // first time that the callback may run.
    area.verticalScrollBar()->setValue(tagTop - 20);
    settle();
    EXPECT_EQ(expander->watcher()->lastFraction(), 1.0);
    EXPECT_EQ(reads, 1);
    // Staying in view does not mark again; leaving and coming back does (until the item gets
    // the updated treatment).
    area.verticalScrollBar()->setValue(tagTop - 10);
    settle();
    EXPECT_EQ(reads, 1);
    area.verticalScrollBar()->setValue(0);
    settle();
    area.verticalScrollBar()->setValue(tagTop - 20);
    settle();
    EXPECT_EQ(reads, 2);
}

// The tag is fully visible here too, so the count of 0 is due to the treatment being read already
// and not to the position.
TEST_F(LabResultsWidgetsTest, ReadTreatmentIsNotMarked)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    int reads = 0;
    MedicalTreatmentExpanderOptions options = expanderOptions(internalTreatment());
    options.onRead = [&reads] { ++reads; };
    auto* expander = new MedicalTreatmentExpander(options);
    layout->addWidget(expander);
    window.resize(600, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    // Asks for a check directly, so the fraction is up to date without any scrolling.
    expander->watcher()->check();
    EXPECT_EQ(expander->watcher()->lastFraction(), 1.0);
    EXPECT_EQ(reads, 0);
}

// The columns of a treatment's lab-result table are parts of the width the timeline gives the
// table, also after the window has grown.
TEST_F(LabResultsWidgetsTest, TableColumnsFollowTheWidthOfItsContainer)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* expander = new MedicalTreatmentExpander(expanderOptions(internalTreatment({resultWithCharts(0)})));
    layout->addWidget(expander);
    // Has to be set before show: the window is laid out like a visible one but does not appear on
    // the screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1300, 900);
    window.show();
    // The cast fails if the expander shows order details, so the assertion below also confirms
    // that the results are displayed.
    auto* treatmentTable = qobject_cast<MedicalTreatmentTable*>(expander->content());
    ASSERT_NE(treatmentTable, nullptr);
    ASSERT_EQ(treatmentTable->list()->tables().size(), 1);
    kivo_table::KivoTable* table = treatmentTable->list()->tables().front()->table();
    ASSERT_NE(table, nullptr);
    // Goes up and then down again, so a table that only grows with its window, or keeps its first
    // width, is noticed.
    for (const int width : {1300, 1900, 1400}) {
        window.resize(width, 900);
        QApplication::processEvents();
        QApplication::processEvents();
        const GridContainer* grid = table->grid();
        // Allows less than 100 pixels for the margins around the table. The column check below
        // uses the grid's own width and would also pass for a grid that is far too narrow.
        EXPECT_GT(grid->width(), width - 100) << width;
        EXPECT_EQ(grid->config().columnWidth, GridConfig::columnWidthFor(grid->width(), 32)) << width;
        const QList<kivo_table::KivoTableRow*> rows = table->body()->rows();
        ASSERT_FALSE(rows.isEmpty());
        // The parameter column spans 5 of the 12 columns on a large display.
        ASSERT_NE(rows.front()->fixedCell(), nullptr);
        // Five columns and the four gaps of 8 between them. With a column width of 90 this gives 5
        // * 90 + 4 * 8 = 482.
        const double expected = 5 * grid->config().columnWidth + 4 * 8;
        // Widget widths are whole pixels while the expected width may have a fraction, so a
        // difference of up to one pixel is accepted.
        EXPECT_NEAR(rows.front()->fixedCell()->width(), expected, 1.0) << width;
    }
}

} // namespace
} // namespace movra
