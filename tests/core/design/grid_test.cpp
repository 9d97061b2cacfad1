#include "core/design/grid/grid.h"
#include "core/design/older/kivo_theme.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace movra;

namespace {

QWidget* box(int h = 30)
{
    auto* w = new QWidget;
    w->setFixedHeight(h);
    return w;
}

} // namespace

TEST(GridConfig, ColumnWidthIsCutToTwoDecimals)
{
    EXPECT_DOUBLE_EQ(GridConfig::columnWidthFor(1000, 0), 76.0);
    EXPECT_DOUBLE_EQ(GridConfig::columnWidthFor(1000, 32), 73.33);
    EXPECT_DOUBLE_EQ(GridConfig::columnWidthFor(700, 0), 51.0);
    EXPECT_DOUBLE_EQ(GridConfig::columnWidthFor(1001, 16), 74.75);
    EXPECT_LE(GridConfig::columnWidthFor(88, 0), 0.0);
    EXPECT_EQ(gridCellWidth(3, GridConfig{16, 12, -2, 8, DisplaySize::small}), 0.0); // too narrow: no room
}

TEST(GridConfig, SpansFallBackToSmallerSizes)
{
    EXPECT_EQ(gridSpanFor(DisplaySize::small, 12, 6, 4), 12);
    EXPECT_EQ(gridSpanFor(DisplaySize::medium, 12, 6, 4), 6);
    EXPECT_EQ(gridSpanFor(DisplaySize::large, 12, 6, 4), 4);
    EXPECT_EQ(gridSpanFor(DisplaySize::medium, 12, std::nullopt, 6), 12);
    EXPECT_EQ(gridSpanFor(DisplaySize::large, 12, 8, std::nullopt), 8);
    EXPECT_EQ(gridSpanFor(DisplaySize::large, 12, std::nullopt, std::nullopt), 12);
}

TEST(GridConfig, EqualityHashAndTextForm)
{
    const GridConfig a{16, 12, 76.0, 8, DisplaySize::medium};
    GridConfig b = a;
    b.outerSpacing = 99; // takes no part in equality
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.displaySize = DisplaySize::large;
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.toString(), QStringLiteral("GridConfig(outerSpacing: 16.0, columns: 12, columnWidth: 76.0, "
                                           "innerSpacing: 8.0, displaySize: DisplaySize.medium)"));
    const GridConfig c{16, 12, 73.33, 8, DisplaySize::small};
    EXPECT_TRUE(c.toString().contains(QStringLiteral("columnWidth: 73.33,")));
    QWidget orphan;
    EXPECT_THROW(GridConfig::of(&orphan), std::logic_error);
}

class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        first = new GridItem(12, 6, 6, box());
        second = new GridItem(12, 6, 6, box());
        hidden = new GridItem(12, 0, std::nullopt, box());
        wrap = new GridWrap({first, hidden, second});
        container = new GridContainer(wrap);
        layout->addWidget(container);
        layout->addStretch();
    }
    void resize(int w)
    {
        window.resize(w, 600);
        window.show();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    QWidget window;
    GridContainer* container = nullptr;
    GridWrap* wrap = nullptr;
    GridItem* first = nullptr;
    GridItem* second = nullptr;
    GridItem* hidden = nullptr;
};

TEST_F(GridTest, HalfCellsShareALineFromMediumUp)
{
    resize(1000);
    EXPECT_EQ(container->config().displaySize, DisplaySize::medium);
    EXPECT_DOUBLE_EQ(container->config().columnWidth, 76.0);
    EXPECT_EQ(first->width(), 6 * 76 + 40);
    EXPECT_EQ(second->y(), first->y());
    EXPECT_EQ(second->x(), first->width() + 8); // the hidden cell leaves no gap
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(GridTest, SmallWindowsStackFullWidthCells)
{
    resize(700);
    EXPECT_EQ(container->config().displaySize, DisplaySize::small);
    EXPECT_NEAR(first->width(), 700, 1);
    EXPECT_TRUE(hidden->isVisible()); // span 12 on small
    EXPECT_EQ(hidden->y(), first->y() + first->height() + 8);
    EXPECT_EQ(second->y(), hidden->y() + hidden->height() + 8);
}

TEST_F(GridTest, ACellNarrowerThanItsContentNeedsTakesAWholeLine)
{
    // 1000 px: half cells are 496 px wide.
    for (const int least : {400, 600}) {
        SCOPED_TRACE(least);
        first->child()->setMinimumWidth(least);
        resize(1000);
        QApplication::processEvents();
        if (least <= 496) {
            EXPECT_EQ(first->width(), 6 * 76 + 40);
            EXPECT_EQ(second->y(), first->y());
        } else {
            EXPECT_EQ(first->width(), 1000);
            EXPECT_GE(second->y(), first->y() + first->height() + 8) << "the next cell goes to the next line";
            EXPECT_EQ(second->width(), 6 * 76 + 40) << "a cell whose content fits keeps its span";
        }
    }
}

// Cards of one grid all take the span the widest need asks for: the column count follows what
// fits, from the design's four per line down to one.
TEST(GridWrapUniform, TheColumnCountFollowsTheWidestCellsNeed)
{
    struct Case
    {
        int least;
        int perLine;
    };
    // 1000 px, medium: span 3 is 244 px, span 4 328, span 6 496, span 12 1000.
    const Case cases[] = {{200, 4}, {244, 4}, {300, 3}, {400, 2}, {600, 1}, {1200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.least);
        QWidget window;
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        QList<GridItem*> cards;
        for (int i = 0; i < 4; ++i) {
            cards << new GridItem(12, 3, 3, box());
        }
        cards[2]->child()->setMinimumWidth(c.least); // one card needs more than the others
        auto* wrap = new GridWrap(cards);
        wrap->setUniformCells(true);
        layout->addWidget(new GridContainer(wrap));
        layout->addStretch();
        window.resize(1000, 600);
        window.show();
        QApplication::processEvents();
        QApplication::processEvents();
        int onFirstLine = 0;
        for (GridItem* card : cards) {
            EXPECT_EQ(card->width(), cards.first()->width()) << "the cards stay alike";
            EXPECT_GE(card->width(), qMin(c.least, 1000));
            onFirstLine += card->y() == cards.first()->y() ? 1 : 0;
        }
        EXPECT_EQ(onFirstLine, c.perLine);
    }
}

TEST_F(GridTest, NarrowContainerOnAWideWindowIsLarge)
{
    resize(1400);
    EXPECT_EQ(container->config().displaySize, DisplaySize::large);
    GridConfig seen;
    QObject::connect(container, &GridContainer::configChanged, [&](const GridConfig& c) { seen = c; });
    resize(760); // crossing 767 changes every grid at once
    EXPECT_EQ(seen.displaySize, DisplaySize::small);
}

TEST(GridRow, HiddenCellsTakeZeroWidthOnOneLine)
{
    QWidget window;
    setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    window.resize(1000, 300);
    auto* a = new GridItem(4, std::nullopt, std::nullopt, box());
    auto* gone = new GridItem(0, std::nullopt, std::nullopt, box());
    auto* b = new GridItem(4, std::nullopt, std::nullopt, box());
    auto* row = new GridRow({a, gone, b});
    auto* container = new GridContainer(row, {}, &window);
    container->resize(1000, 100);
    window.show();
    QApplication::processEvents();
    row->resize(1000, row->sizeHint().height());
    EXPECT_EQ(gone->width(), 0);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(b->x() + b->width(), 1000); // space-between
    EXPECT_EQ(a->y(), b->y());
}

TEST(ResponsiveLayout, OwnBoundariesDifferFromDisplaySize)
{
    EXPECT_EQ(widgetDisplaySizeFor(766.9), WidgetDisplaySize::small);
    EXPECT_EQ(widgetDisplaySizeFor(767), WidgetDisplaySize::medium);
    EXPECT_EQ(widgetDisplaySizeFor(1278.9), WidgetDisplaySize::medium);
    EXPECT_EQ(widgetDisplaySizeFor(1279), WidgetDisplaySize::large);
    EXPECT_EQ(widgetDisplaySizeFor(std::numeric_limits<double>::infinity()), WidgetDisplaySize::large);
    EXPECT_EQ(widgetDisplaySizeName(WidgetDisplaySize::medium), QStringLiteral("WidgetDisplaySize.medium"));
    EXPECT_EQ(displaySizeFromWidth(767), DisplaySize::small);

    auto* large = new QLabel(QStringLiteral("large"));
    auto* small = new QLabel(QStringLiteral("small"));
    ResponsiveLayout layout(large, small);
    const std::pair<int, QWidget*> cases[] = {{767, small}, {1279, large}, {1278, small}, {500, small}};
    for (const auto& [w, expected] : cases) {
        layout.resize(w, 100);
        layout.show();
        QApplication::processEvents();
        EXPECT_EQ(layout.currentLayout(), expected) << w;
    }
}
