/*
 * Checks where a dropdown's list opens, how large it becomes, how its shadow is painted and what
 * closes it. The geometry tests need no widgets: computeDropdownPlacement picks the direction and
 * the free height from the anchor, and dropdownOverlayRect turns that result into a rectangle.
 * Most widget tests build a DropdownPage, whose controller opens and closes the list while
 * callbacks record visibility and presses outside. They fetch the overlay after show() and compare
 * it in window coordinates, to which the nested anchor is mapped first.
 */
#include "core/design/dropdown/movra_dropdown.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/toolkit_theme.h"
#include "tests/core/design/forms/forms_test_support.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace movra;

namespace {

// Feeds anchors in a container of 1000 by 800 to the placement and compares direction, side, free
// height and width.
TEST(DropdownPlacement, OpensTowardsTheLargerSpace)
{
    const QSizeF container(1000, 800);
    struct Case
    {
        const char* name;
        QRectF anchor;
        DisplaySize size;
        bool upwards;
        bool right;
        double available;
    };
    // The space below is the container height less the anchor's bottom edge, and the space above
    // is the anchor's top. An anchor at 100 with height 48 has 800 - 148 = 652 below and opens
    // down; at 500 it has 252 below against 500 above and opens up. At 352 there are exactly 400
    // below, which still counts as down. A small display gives up 64 of the space below, leaving
    // 588, but nothing of the space above.
    const Case cases[] = {
        {"top left", {100, 100, 200, 48}, DisplaySize::large, false, true, 800 - 100 - 48},
        {"lower half opens up, limited to the space above", {100, 500, 200, 48}, DisplaySize::large, true, true, 500},
        {"right half extends left", {700, 100, 200, 48}, DisplaySize::large, false, false, 652},
        {"exactly half below opens down", {0, 352, 100, 48}, DisplaySize::large, false, true, 400},
        {"small display keeps 64 below", {100, 100, 200, 48}, DisplaySize::small, false, true, 652 - 64},
        {"small display upwards keeps all above", {100, 600, 200, 48}, DisplaySize::small, true, true, 600},
    };
    for (const Case& c : cases) {
        const DropdownPlacement p = computeDropdownPlacement(c.anchor, container, c.size);
        EXPECT_EQ(p.opensUpwards, c.upwards) << c.name;
        EXPECT_EQ(p.extendsRight, c.right) << c.name;
        EXPECT_DOUBLE_EQ(p.availableHeight, c.available) << c.name;
        EXPECT_DOUBLE_EQ(p.anchorWidth, c.anchor.width()) << c.name;
    }
    // A given anchor height replaces the measured one.
    EXPECT_DOUBLE_EQ(computeDropdownPlacement({0, 100, 100, 80}, container, DisplaySize::large, 48).availableHeight,
                     800 - 100 - 48);
}

TEST(DropdownPlacement, OverlayBoxBySize)
{
    // The anchor ends at 148, which leaves 652 below it for the cases that open downwards.
    const QRectF anchor(100, 100, 200, 48);
    const DropdownPlacement down = computeDropdownPlacement(anchor, {1000, 800}, DisplaySize::large);
    // Parent: as wide as the anchor, 16 shorter than the space below, starting at its bottom edge.
    EXPECT_EQ(dropdownOverlayRect(down, anchor, OverlaySize::parent, {50, 50}, std::nullopt),
              QRectF(100, 148, 200, 652 - 16));
    // A given height of 300 replaces the 636 worked out above. The content size of 50 by 50 plays
    // no part in this mode.
    EXPECT_EQ(dropdownOverlayRect(down, anchor, OverlaySize::parent, {50, 50}, 300.0), QRectF(100, 148, 200, 300));
    // Dynamic: the content's size plus its padding, at most the available height.
    EXPECT_EQ(dropdownOverlayRect(down, anchor, OverlaySize::dynamic, {150, 90}, std::nullopt),
              QRectF(100, 148, 150 + 32, 98));
    // The limit here is the full 652, without the 16 that the parent mode keeps free.
    EXPECT_EQ(dropdownOverlayRect(down, anchor, OverlaySize::dynamic, {150, 5000}, std::nullopt).height(), 652);

    // With 152 below and 600 above, and its left edge at 700 of 1000, this anchor makes the list
    // open up and extend left. The list must then meet the anchor's top and right edges. QRectF
    // gives true edges here, without the one pixel that QRect leaves out.
    const QRectF lowRight(700, 600, 200, 48);
    const DropdownPlacement up = computeDropdownPlacement(lowRight, {1000, 800}, DisplaySize::large);
    const QRectF r = dropdownOverlayRect(up, lowRight, OverlaySize::dynamic, {100, 80}, std::nullopt);
    EXPECT_EQ(r.bottom(), lowRight.top());
    EXPECT_EQ(r.right(), lowRight.right());
}

// A page with a field as anchor and a list in the overlay.
struct DropdownPage
{
    // Declared first because the line edit below takes its address as parent while the members are
    // being initialised.
    QWidget window;
    ListenableOverlayPortalController controller;
    QLineEdit* before = new QLineEdit(&window);
    // Has no parent yet. It is handed to the dropdown in the constructor and ends up inside the
    // window, which the tests rely on when they map its position to the window.
    QLineEdit* anchor = new QLineEdit;
    MovraDropdown* dropdown = nullptr;
    QLineEdit* after = nullptr;
    QList<bool> visibility;
    int tapsOutside = 0;
    // Read through the overlaySize callback and not copied into the options, so a test can change
    // it after the page is built, before it opens the list.
    OverlaySize size = OverlaySize::parent;

    // Without a height the list is sized from the free space; a number asks for that fixed height.
    explicit DropdownPage(std::optional<double> height = {})
    {
        auto* l = new QVBoxLayout(&window);
        MovraDropdown::Options o;
        o.height = height;
        o.overlaySize = [this] { return size; };
        o.onVisibilityChanged = [this](bool v) { visibility.append(v); };
        o.onTapOutside = [this] { ++tapsOutside; };
        dropdown = new MovraDropdown(
            &controller, anchor,
            [](QWidget* parent, bool) -> QWidget* {
                // The list is built as a child of the widget passed in, which is how it comes to
                // be found under the overlay.
                auto* list = new QWidget(parent);
                auto* col = new QVBoxLayout(list);
                for (int i = 0; i < 3; ++i) {
                    auto* b = new QPushButton(QStringLiteral("Entry %1").arg(i), list);
                    // Tests look the entries up by this name with findChild.
                    b->setObjectName(QStringLiteral("entry-%1").arg(i));
                    col->addWidget(b);
                }
                return list;
            },
            o, &window);
        // Created after the dropdown so that it follows in the focus chain and Tab out of the list
        // lands here.
        after = new QLineEdit(&window);
        l->addWidget(before);
        l->addWidget(dropdown);
        l->addWidget(after);
        // Takes up the spare height, so the fields stay at the top and the list has room to open
        // downwards.
        l->addStretch();
        window.resize(600, 700);
    }
};

class Dropdown : public EnglishCatalogue
{
};

// The shadow is painted from a small picture cut in nine; it must give the very pixels of the
// rings stroked in full around the box, at every size, on both sides of the cut, and on screens
// with two device pixels to a point.
TEST(DropdownShadow, TheCutPictureGivesThePixelsOfTheFullRings)
{
    const BoxShadow level3 = MovraElevation::main().level3.front();
    const BoxShadow level1 = MovraElevation::main().level1.front();
    BoxShadow upwards = level3;
    // The shadow is a copy, so moving it does not touch the theme's own value. This offset throws
    // it up and to the right.
    upwards.offset = QPointF(3, -6);
    BoxShadow fractional = level1;
    fractional.offset = QPointF(0.5, 1.5);
    struct Case
    {
        const char* name;
        BoxShadow shadow;
        double radius;
        QRect box;
        qreal ratio;
    };
    // The boxes shrink from 700 by 300 to 34 by 34 and then 12 by 9, so the result is compared at
    // sizes around the one where the cut begins to fit. The other rows vary the offset, the corner
    // radius and the pixel ratio.
    const Case cases[] = {
        {"a wide list", level3, 4, {24, 8, 700, 300}, 1},
        {"a wide list on a dense screen", level3, 4, {24, 8, 700, 300}, 2},
        {"narrow and tall", level3, 4, {20, 20, 60, 400}, 1},
        {"just wide enough to cut", level3, 4, {20, 20, 34, 34}, 1},
        {"smaller than the cut", level3, 4, {20, 20, 12, 9}, 1},
        {"a shadow above and beside", upwards, 4, {30, 30, 200, 120}, 1},
        {"half pixels of offset", fractional, 6, {30, 30, 200, 120}, 1},
        {"square corners", level1, 0, {30, 30, 200, 120}, 2},
    };
    // Paints one case either way, the cut picture or the full rings, onto images that are
    // otherwise set up alike.
    const auto paint = [](const Case& c, bool cut) {
        // Leaves about 40 points beyond the box for the shadow. QRect::right() is 723 for the
        // first box, so that image is 763 wide, and twice as much at ratio 2.
        QImage image(QSize(c.box.right() + 40, c.box.bottom() + 40) * c.ratio, QImage::Format_ARGB32_Premultiplied);
        // Has to be set before the painter starts, so that both ways draw in points while the
        // image holds the denser pixels.
        image.setDevicePixelRatio(c.ratio);
        // A new QImage holds undefined data. Without the fill, untouched pixels could differ
        // between the two images.
        image.fill(Qt::transparent);
        QPainter p(&image);
        if (cut) {
            paintDropdownShadow(p, c.shadow, c.radius, c.box);
        } else {
            paintDropdownShadowRings(p, c.shadow, c.radius, QRectF(c.box));
        }
        // The image is returned while the painter still exists, so painting has to be ended first.
        p.end();
        return image;
    };
    for (const Case& c : cases) {
        const QImage expected = paint(c, false);
        const QImage actual = paint(c, true);
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                // Adds one for each pixel that is not exactly equal, with no tolerance. Counting
                // gives one message per case instead of one per pixel. The loops run over device
                // pixels, so the dense images are compared in full.
                differing += expected.pixel(x, y) != actual.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << c.name;
    }
}

TEST_F(Dropdown, ShowsBelowTheAnchorAsWideAsItAndReportsVisibility)
{
    DropdownPage page;
    ASSERT_TRUE(showActive(page.window));
    page.controller.show();
    ASSERT_NE(page.dropdown->overlay(), nullptr);
    EXPECT_TRUE(page.dropdown->overlay()->isVisible());
    const QRect anchor(page.anchor->mapTo(&page.window, QPoint()), page.anchor->size());
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row beneath
    // the anchor.
    EXPECT_EQ(page.dropdown->overlay()->geometry().top(), anchor.bottom() + 1);
    EXPECT_EQ(page.dropdown->overlay()->width(), anchor.width());
    page.controller.hide();
    // Hiding keeps the overlay widget, so it can still be asked for its visibility here.
    EXPECT_FALSE(page.dropdown->overlay()->isVisible());
    // One report for opening and one for closing; nothing is reported for a page that has just
    // been built.
    EXPECT_EQ(page.visibility, (QList<bool>{true, false}));
}

// A form that reflows while the list is open moves the anchor's parents, not the anchor within
// them; the list follows the anchor and never leaves the window, even with a fixed height taller
// than the room below.
TEST_F(Dropdown, TheListFollowsItsAnchorWhenTheLayoutMovesItsParentsAndStaysInTheWindow)
{
    DropdownPage page(300);
    ASSERT_TRUE(showActive(page.window));
    page.window.resize(600, 700);
    // The window system may apply a size later than it was asked for, so the test waits before it
    // opens the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.window.height() == 700; }));
    page.controller.show();
    // Both boxes are worked out anew at each call, since the layout moves the widgets between the
    // checks.
    const auto anchorBox = [&] { return QRect(page.anchor->mapTo(&page.window, QPoint()), page.anchor->size()); };
    const auto list = [&] { return page.dropdown->overlay()->geometry(); };
    ASSERT_EQ(list().top(), anchorBox().bottom() + 1);

    // Growing the field above pushes the whole dropdown down, while the anchor keeps its place
    // inside its own parent.
    page.before->setFixedHeight(150);
    // The layout runs later, so the test waits until the anchor lies below the field of height
    // 150.
    EXPECT_TRUE(QTest::qWaitFor([&] { return anchorBox().top() > 150; }));
    EXPECT_EQ(list().top(), anchorBox().bottom() + 1);
    EXPECT_EQ(list().left(), anchorBox().left());
    EXPECT_EQ(list().height(), 300);

    // Narrower and lower: still under its anchor, inside the window.
    page.window.resize(320, 420);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.anchor->width() < 320; }));
    EXPECT_EQ(list().top(), anchorBox().bottom() + 1);
    EXPECT_EQ(list().width(), anchorBox().width());
    // The anchor lies below a field 150 high, and 150 + 300 is already more than the window's 420.
    // To stay under the anchor and inside the window, the list has to become shorter than its
    // fixed 300.
    EXPECT_TRUE(page.window.rect().contains(list())) << list().y() << "+" << list().height();
}

// Nothing of the form behind shows through the list: its padding above and below the entries is
// painted in its surface colour as the rest of it is, in both themes.
TEST_F(Dropdown, TheListHidesWhatLiesBeneathItInBothThemes)
{
    for (const bool dark : {false, true}) {
        DropdownPage page(200);
        const QuarroThemeData theme;
        // Set on the window before the list is opened, so that the overlay is built under the
        // theme being tested.
        setWidgetTheme(&page.window, std::make_shared<const ToolkitTheme>(dark ? theme.dark() : theme.light()));
        ASSERT_TRUE(showActive(page.window));
        page.controller.show();
        QWidget* overlay = page.dropdown->overlay();
        ASSERT_NE(overlay, nullptr);
        const QImage shot = overlay->grab().toImage();
        // Taken from the overlay's own theme, so the expected colour changes with each pass of the
        // loop.
        const QRgb surface = movraOf(overlay).color.surface;
        // The padding bands above and below the bordered list: the surface, not the page behind.
        for (const int y : {1, 2, shot.height() - 3, shot.height() - 2}) {
            // Samples two rows near the top and two near the bottom in the middle column, away
            // from the corners. The outermost row on either side is left out.
            EXPECT_EQ(shot.pixel(shot.width() / 2, y), surface) << (dark ? "dark" : "light") << " row " << y;
        }
    }
}

TEST_F(Dropdown, EscapeClosesAndReturnsToTheAnchor)
{
    DropdownPage page;
    ASSERT_TRUE(showActive(page.window));
    page.anchor->setFocus();
    page.controller.show();
    // First with the focus still on the anchor: Escape must work although the list never had the
    // focus.
    QTest::keyClick(page.anchor, Qt::Key_Escape);
    EXPECT_FALSE(page.controller.isShowing());

    page.controller.show();
    auto* entry = page.dropdown->overlay()->findChild<QPushButton*>(QStringLiteral("entry-1"));
    entry->setFocus();
    // Moving the focus from the anchor into the list must not count as leaving the dropdown.
    ASSERT_TRUE(page.controller.isShowing());
    QTest::keyClick(entry, Qt::Key_Escape);
    EXPECT_FALSE(page.controller.isShowing());
    // The focused entry has just been hidden with the list, so the focus must be handed back to
    // the anchor.
    EXPECT_TRUE(page.anchor->hasFocus());
}

TEST_F(Dropdown, TabLeavesTheDropdownAndClosesIt)
{
    DropdownPage page;
    ASSERT_TRUE(showActive(page.window));
    page.controller.show();
    // This is the last entry, and Tab must go on to the field behind the dropdown rather than
    // round to the first entry.
    auto* entry = page.dropdown->overlay()->findChild<QPushButton*>(QStringLiteral("entry-2"));
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_Tab);
    EXPECT_FALSE(page.controller.isShowing());
    EXPECT_TRUE(page.after->hasFocus());

    // From the anchor, Tab moves on as usual and the overlay closes with the focus gone.
    page.anchor->setFocus();
    page.controller.show();
    QTest::keyClick(page.anchor, Qt::Key_Tab);
    EXPECT_FALSE(page.controller.isShowing());
    EXPECT_FALSE(page.anchor->hasFocus());
}

TEST_F(Dropdown, OnlyPressesOutsideAnchorAndOverlayAreReported)
{
    DropdownPage page;
    ASSERT_TRUE(showActive(page.window));
    page.controller.show();
    QTest::mouseClick(page.anchor, Qt::LeftButton);
    // The overlay lies outside the anchor's own area, so a press on an entry has to be recognised
    // as belonging to the dropdown.
    QTest::mouseClick(page.dropdown->overlay()->findChild<QPushButton*>(QStringLiteral("entry-0")), Qt::LeftButton);
    EXPECT_EQ(page.tapsOutside, 0);
    // A press without a release is enough: the report does not wait for a whole click.
    QTest::mousePress(page.before, Qt::LeftButton);
    EXPECT_EQ(page.tapsOutside, 1);
}

TEST_F(Dropdown, FullScreenCoversTheWindowAndEscapeStaysFreeWhileClosed)
{
    DropdownPage page;
    // Must be set before show(), since the list takes its size from it when it opens.
    page.size = OverlaySize::fullScreen;
    bool builtFullScreen = false;
    ASSERT_TRUE(showActive(page.window));
    page.controller.show();
    EXPECT_EQ(page.dropdown->overlay()->geometry(), page.window.rect());
    (void)builtFullScreen;
    page.controller.hide();
    // A closed dropdown leaves Escape to whoever else wants it.
    int escapes = 0;
    // Stands for another part of the window that uses Escape. If the closed dropdown still claimed
    // the key, this shortcut would not fire and the count would stay at 0.
    auto* outer = new QShortcut(QKeySequence(Qt::Key_Escape), &page.window);
    QObject::connect(outer, &QShortcut::activated, [&escapes] { ++escapes; });
    page.anchor->setFocus();
    QTest::keyClick(page.anchor, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
}

// Below the window's own bar, where the dialogs open: a full-screen list leaves the bar with its
// buttons usable above it, and follows the dialogs' area when the window changes size.
TEST_F(Dropdown, FullScreenCoversTheDialogsAreaBelowTheWindowsBar)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // With no margins or spacing the content begins exactly below the bar, which the figures 32
    // and 588 further down depend on.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(&window);
    bar->setFixedHeight(32);
    auto* content = new QWidget(&window);
    // Marks the area in which dialogs open. The full-screen list covers this widget and not the
    // whole window, so it has to be marked before the list is shown.
    DialogNavigator::markAsHost(content);
    column->addWidget(bar);
    column->addWidget(content, 1);
    auto* inside = new QVBoxLayout(content);
    ListenableOverlayPortalController controller;
    auto* anchor = new QLineEdit;
    MovraDropdown::Options o;
    o.overlaySize = [] { return OverlaySize::fullScreen; };
    auto* dropdown = new MovraDropdown(
        &controller, anchor, [](QWidget* parent, bool) -> QWidget* { return new QWidget(parent); }, o, content);
    inside->addWidget(dropdown);
    inside->addStretch();
    window.resize(480, 700);
    ASSERT_TRUE(showActive(window));
    controller.show();
    ASSERT_NE(dropdown->overlay(), nullptr);
    // Maps the content to window coordinates, in which the overlay's geometry is given, and does
    // so anew after the resize.
    const auto area = [&] { return QRect(content->mapTo(&window, QPoint()), content->size()); };
    EXPECT_EQ(dropdown->overlay()->geometry(), area());
    EXPECT_EQ(dropdown->overlay()->geometry().top(), 32);

    window.resize(600, 620);
    // The new height of 620 less the bar's 32 leaves 588. The wait lets the layout reach that size
    // before the overlay is compared with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return content->width() == 600 && content->height() == 588; }));
    EXPECT_EQ(dropdown->overlay()->geometry(), area());
}

} // namespace
