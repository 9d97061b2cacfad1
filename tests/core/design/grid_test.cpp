#include "core/design/grid/grid.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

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

// A form of grids in a scroll area whose vertical bar comes and goes: the bar takes width from
// the form, and at the narrower width the half cells no longer hold their content, so every pair
// stacks and the form grows past the viewport. Both states are consistent; the layout must pick
// one and stay there instead of asking the grid about one width and getting the answer for the
// other (which recursed through the scroll area's resize handling until the stack ran out).
class GridInScrollArea : public ::testing::Test, public QObject
{
protected:
    static constexpr int kWindowWidth = 1000; // medium: the cells span 6 columns
    static constexpr int kCellHeight = 100;

    // `fitting`: the half cells hold their content at every width, so only the column width
    // decides whether a pair shares a line; otherwise the content needs just over what half a
    // line beside the bar gives.
    void build(bool fitting)
    {
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        layout->addWidget(scroll);
        const int bar = scroll->verticalScrollBar()->sizeHint().width();
        ASSERT_GT(bar, 2);
        // Half a line at the full width holds the content; half a line beside the bar does not.
        const auto half = [](int width) {
            return static_cast<int>(std::floor(
                gridCellWidth(6, GridConfig{16, 12, GridConfig::columnWidthFor(width, 0), 8, DisplaySize::medium})));
        };
        const int least = fitting ? 0 : half(kWindowWidth) - 1;
        ASSERT_LT(half(kWindowWidth - bar), fitting ? 1000 : least);
        form = new QWidget;
        auto* column = new QVBoxLayout(form);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        for (int pair = 0; pair < 3; ++pair) {
            QList<GridItem*> cells;
            for (int i = 0; i < 2; ++i) {
                QWidget* content = box(kCellHeight);
                content->setMinimumWidth(least);
                cells << new GridItem(12, 6, 6, content);
            }
            column->addWidget(new GridContainer(new GridWrap(cells)));
        }
        column->addStretch(1);
        scroll->setWidget(form);
        form->installEventFilter(this); // after the scroll area's own filter, so it sees resizes first
    }

    // Counts the resizes of the form; the filter runs before the scroll area's, so past a count no
    // layout needs it stops a runaway (a recursion through the scroll area's resize handling) so
    // the test can report it instead of running out of stack.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == form && event->type() == QEvent::Resize) {
            if (++resizes > kResizeLimit) {
                runaway = true;
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

    // Resizes the window and runs the loop until nothing is posted any more; reports whether the
    // form settled with a bounded number of resizes.
    bool resizeAndSettle(int width, int height)
    {
        resizes = 0;
        window.resize(width, height);
        window.show();
        for (int turn = 0; turn < 8; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        const int settled = resizes;
        for (int turn = 0; turn < 8; ++turn) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        return !runaway && resizes == settled;
    }

    static constexpr int kResizeLimit = 200;
    QWidget window;
    QScrollArea* scroll = nullptr;
    QWidget* form = nullptr;
    int resizes = 0;
    bool runaway = false;
};

TEST_F(GridInScrollArea, TheScrollBarSettlesOnOneSideOfTheWrapAndStaysThere)
{
    build(false);
    // The sizes that once recursed: opening at the default size, growing from a small window,
    // and back and forth over the width where the pairs start to stack.
    const QSize sizes[] = {{kWindowWidth, 480}, {800, 600},          {kWindowWidth, 480},
                           {kWindowWidth, 300}, {kWindowWidth, 700}, {kWindowWidth - 7, 480},
                           {kWindowWidth, 480}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        ASSERT_TRUE(resizeAndSettle(size.width(), size.height())) << resizes << " resizes of the form";
        const int viewport = scroll->viewport()->width();
        const int needed = form->heightForWidth(viewport);
        // Whatever side it chose, the form is as high as its grids need at the width it has, and
        // the bar shows exactly when that is more than the viewport.
        EXPECT_EQ(form->width(), viewport);
        EXPECT_EQ(form->height(), qMax(needed, scroll->viewport()->height()));
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), needed > scroll->viewport()->height());
    }
}

// The height a grid reports for a width is the height its cells take at that width, whatever
// width the grid was last laid out at.
TEST_F(GridInScrollArea, AHeightForAWidthDoesNotDependOnTheLastLayout)
{
    build(false);
    ASSERT_TRUE(resizeAndSettle(kWindowWidth, 480));
    auto* container = form->findChild<GridContainer*>();
    ASSERT_NE(container, nullptr);
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    const int wide = container->heightForWidth(kWindowWidth);
    const int narrow = container->heightForWidth(kWindowWidth - bar);
    EXPECT_EQ(wide, kCellHeight) << "the pair shares a line";
    EXPECT_EQ(narrow, 2 * kCellHeight + 8) << "the pair stacks";
    EXPECT_EQ(container->heightForWidth(kWindowWidth), wide) << "asking for another width changed nothing";
    EXPECT_EQ(container->config().columnWidth, GridConfig::columnWidthFor(container->width(), 0))
        << "the cells are still laid out for the container's own width";
    auto* wrap = container->findChild<GridWrap*>();
    const QSize hint = wrap->sizeHint();
    const QSize least = wrap->minimumSizeHint();
    wrap->resize(300, wrap->height());
    EXPECT_EQ(wrap->sizeHint(), hint) << "the hint does not follow the wrap's own size";
    EXPECT_EQ(wrap->minimumSizeHint(), least);
}

// The same forms swept over window sizes around the width where the pairs stack: at no size may
// the scroll area and the grids chase each other.
TEST_F(GridInScrollArea, EveryWindowSizeSettles)
{
    for (const bool fitting : {false, true}) {
        SCOPED_TRACE(fitting ? "cells that always fit" : "cells that stack beside the bar");
        build(fitting);
        for (int height = 300; height <= 720; height += 30) {
            for (int width = kWindowWidth - 40; width <= kWindowWidth + 40; width += 3) {
                ASSERT_TRUE(resizeAndSettle(width, height))
                    << width << " x " << height << ": " << resizes << " resizes";
            }
        }
        delete window.layout();
        qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }
}

// A layout asks a widget with a layout for its height through that layout: the form around the
// grids answers for the width asked whatever width it has now.
TEST_F(GridInScrollArea, TheFormAroundTheGridsAnswersForTheWidthAsked)
{
    build(true);
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    const int narrow = kWindowWidth - bar;
    // Out of the scroll area, which would size it back at once.
    std::unique_ptr<QWidget> own(scroll->takeWidget());
    setWidgetTheme(own.get(), std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    window.resize(kWindowWidth, 900); // the window decides the display size of the grids
    own->resize(narrow, 900);
    own->show();
    QCoreApplication::processEvents();
    const int atFullWidth = form->heightForWidth(narrow);
    form->resize(kWindowWidth + 200, form->height()); // wider, as a scroll area trying the width without its bar
    QCoreApplication::processEvents();
    EXPECT_EQ(form->heightForWidth(narrow), atFullWidth);
    form->resize(900, form->height()); // narrower, on the same display size
    QCoreApplication::processEvents();
    EXPECT_EQ(form->heightForWidth(narrow), atFullWidth);
    EXPECT_EQ(atFullWidth, 3 * kCellHeight + 2 * 16) << "each pair on one line";
}

namespace {

// Content whose height follows the grid's column width, as a table row whose cells wrap sooner
// in narrower columns: one pixel of height per tenth of a pixel of column width.
class ColumnBoundContent : public QWidget
{
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return static_cast<int>(GridConfig::of(this).columnWidth * 10); }
    QSize sizeHint() const override { return {100, heightForWidth(100)}; }
};

} // namespace

// A padded grid is measured with the columns of the width asked, inside its padding: the height a
// parent layout is told is the height the content takes once the grid is laid out at that width.
TEST(PaddedGridContainer, ReportsTheHeightItsContentTakesAtTheWidthAsked)
{
    for (const GridPadding padding :
         {GridPadding{.top = true, .left = true, .right = true, .bottom = true},
          GridPadding{.left = true, .right = true}, GridPadding{.top = true, .left = true, .bottom = true}}) {
        const int side = (padding.left ? 16 : 0) + (padding.right ? 16 : 0);
        const int ends = (padding.top ? 16 : 0) + (padding.bottom ? 16 : 0);
        SCOPED_TRACE(side);
        QWidget window;
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new ColumnBoundContent;
        auto* container = new GridContainer(content, padding);
        layout->addWidget(container);
        layout->addStretch();
        window.resize(431, 2000);
        window.show();
        QApplication::processEvents();
        QApplication::processEvents();

        const int expected = static_cast<int>(GridConfig::columnWidthFor(431, side) * 10);
        ASSERT_EQ(container->width(), 431);
        EXPECT_EQ(content->height(), expected) << "laid out with the columns inside the padding";
        EXPECT_EQ(container->heightForWidth(431), expected + ends);
        EXPECT_EQ(layout->itemAt(0)->heightForWidth(431), expected + ends) << "asked the way a parent layout asks";
        EXPECT_EQ(container->height(), expected + ends);
    }
}
