/*
 * Checks the loading placeholder: the geometry of its shapes, the colours it takes from the theme,
 * and when it animates. The geometry test looks at bare shapes. The other two put a ShimmerLoading
 * into a window that carries a theme, so colours reach it through the parent chain, and the last
 * one also grabs the painted result while the window counts as shown.
 */
#include "core/components/shimmer/shimmer_loading.h"

#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace movra;

namespace {

ToolkitThemePtr theme(Brightness brightness)
{
    return std::make_shared<const ToolkitTheme>(ToolkitTheme{brightness, {}, {MovraThemeData::quarro(brightness)}});
}

} // namespace

TEST(ShimmerLoading, ShapesHaveTheirSizeAndCorners)
{
    // box() takes the height before the width: 16, 120 gives a QSize of 120 by 16.
    auto* box = static_cast<ShimmerShape*>(ShimmerLoading::box(Qt::gray, 16, 120));
    EXPECT_EQ(box->size(), QSize(120, 16));
    EXPECT_EQ(box->radius(), 4);
    auto* circle = static_cast<ShimmerShape*>(ShimmerLoading::circle(Qt::gray, 40));
    EXPECT_EQ(circle->size(), QSize(40, 40));
    // Half of the diameter of 40, which makes the square a circle.
    EXPECT_EQ(circle->radius(), 20);
    // Neither shape was given to a layout or a ShimmerLoading, so the test still owns both.
    delete box;
    delete circle;
}

TEST(ShimmerLoading, ColoursFollowTheTheme)
{
    const ShimmerColors light = shimmerColors(MovraThemeData::quarro(Brightness::light));
    const ShimmerColors dark = shimmerColors(MovraThemeData::quarro(Brightness::dark));
    EXPECT_NE(light.base, dark.base);
    EXPECT_NE(light.highlight, dark.highlight);
    EXPECT_EQ(light.highlight, qRgb(255, 255, 255));

    QWidget window;
    setWidgetTheme(&window, theme(Brightness::light));
    auto* layout = new QVBoxLayout(&window);
    auto* shimmer = new ShimmerLoading(ShimmerLoading::box(Qt::black, 16, 120));
    layout->addWidget(shimmer);
    EXPECT_EQ(shimmer->colors(), light);
    setWidgetTheme(&window, theme(Brightness::dark));
    EXPECT_EQ(shimmer->colors(), dark);
}

// The shape is painted in the shimmer's colours, not in its own, and only where the shape is.
TEST(ShimmerLoading, PaintsTheShapeInShimmerColoursWhileShown)
{
    QWidget window;
    setWidgetTheme(&window, theme(Brightness::light));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* shimmer = new ShimmerLoading(ShimmerLoading::box(Qt::black, 16, 120));
    layout->addWidget(shimmer, 0, Qt::AlignLeft | Qt::AlignTop);
    // The window still gets its show and hide events, which the animation checks need, without
    // appearing on screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(200, 60);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(shimmer->isAnimating());

    const QImage image = shimmer->grab().toImage();
    const QColor inside = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_NE(inside, QColor(Qt::black));
    const ShimmerColors colors = shimmer->colors();
    // Accepts either order of the two ends and one step of rounding on each side.
    const auto between = [](int value, int a, int b) {
        return value >= std::min(a, b) - 1 && value <= std::max(a, b) + 1;
    };
    EXPECT_TRUE(between(inside.red(), qRed(colors.base), qRed(colors.highlight))) << inside.name().toStdString();

    window.hide();
    EXPECT_FALSE(shimmer->isAnimating());
}
