/*
 * Builds the list tiles as real widgets and checks them from outside: texts, child widgets found
 * by type, the effect of clicks, and painted pixels. The fixture sets language and theme before
 * each test, since the expected texts are English and the tiles are styled by the theme. Tests
 * that click or paint first give the tile a size, show it off screen and process events, so that
 * its children are laid out when their positions are used.
 */
#include "core/components/paged_list/list_tiles.h"

#include "core/components/shimmer/shimmer_loading.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace movra;

namespace {

class ListTilesTest : public ::testing::Test
{
protected:
    // Both settings are application-wide, so they are set anew for each test instead of relying on
    // what an earlier one left.
    void SetUp() override
    {
        L10n::load(u"en");
        setApplicationTheme(std::make_shared<const ToolkitTheme>(
            ToolkitTheme{Brightness::light, {}, {MovraThemeData::quarro(Brightness::light)}}));
    }
};

} // namespace

TEST_F(ListTilesTest, FailureTileShowsTheFailureTextsAndRetriesOnTap)
{
    int retries = 0;
    ListTileFailure generic(std::make_shared<const UnknownFailure>(nullptr), [&retries] { ++retries; });
    // A failure without keys shows the generic error texts.
    EXPECT_EQ(generic.title(), QStringLiteral("Error"));
    EXPECT_EQ(generic.subtitle(), QStringLiteral("An error has occurred in our system. Please try again a little "
                                                 "later. If this error continues to occur, please contact Movra "
                                                 "support."));

    const ListTileFailure notFound(
        std::make_shared<const GrpcFailure>(5, QStringLiteral("gone"), GrpcFailure::entityNotFoundKey()), {});
    // The key selects the text; the failure's own message "gone" is not what the user sees.
    EXPECT_EQ(notFound.subtitle(), QStringLiteral("This entry has been deleted by someone else."));

    auto* avatar = generic.findChild<MovraCircularAvatar*>();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->options().style, AvatarStyle::error);

    generic.setAttribute(Qt::WA_DontShowOnScreen);
    generic.resize(600, 80);
    generic.show();
    // Showing and laying out take effect through events; the frame's centre is read only after
    // them.
    QApplication::processEvents();
    auto* frame = generic.findChild<MovraTileBuilder*>();
    ASSERT_NE(frame, nullptr);
    // QTest delivers the click straight to the given widget, so it has to be the frame inside the
    // tile that handles taps.
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
    EXPECT_EQ(retries, 1);
}

TEST_F(ListTilesTest, DeletedTileHasNoTapAction)
{
    ListTileDeleted deleted(QStringLiteral("Bello"), QStringLiteral("Deleted"));
    deleted.setAttribute(Qt::WA_DontShowOnScreen);
    deleted.resize(600, 80);
    deleted.show();
    QApplication::processEvents();
    auto* frame = deleted.findChild<MovraTileBuilder*>();
    ASSERT_NE(frame, nullptr);
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center()); // must not crash
    auto* avatar = deleted.findChild<MovraCircularAvatar*>();
    ASSERT_NE(avatar, nullptr);
}

TEST_F(ListTilesTest, ShimmerTileHasTheShapesAndEmptyActions)
{
    // Zero is the edge case: no actions row is created at all, rather than an empty one.
    for (int actions : {0, 1, 2, 3}) {
        ListTileShimmerLoading loading(actions);
        auto* shimmer = loading.findChild<ShimmerLoading*>();
        ASSERT_NE(shimmer, nullptr);
        EXPECT_EQ(shimmer->maximumWidth(), 200);
        const QList<ShimmerShape*> shapes = shimmer->findChildren<ShimmerShape*>();
        // Must stop the test on a wrong count, because the next lines index the list. They also
        // rely on the order of the shapes as children.
        ASSERT_EQ(shapes.size(), 3);
        EXPECT_EQ(shapes[0]->size(), QSize(32, 32));
        EXPECT_EQ(shapes[1]->size(), QSize(80, 14));
        EXPECT_EQ(shapes[2]->size(), QSize(120, 12));
        auto* row = loading.findChild<MovraListTileActions*>();
        EXPECT_EQ(row != nullptr, actions > 0) << actions;
    }
}

// A tile's outline comes from one small picture of its corners and edges kept for all tile sizes:
// at every size, and in a repaint of only a strip of the tile, it must be the rounded outline
// stroked around the whole tile, with no gap, seam or corner out of place.
TEST_F(ListTilesTest, ATilesOutlineIsTheRoundedOutlineAroundItsWholeSizeAlsoWhenOnlyAStripRepaints)
{
    // Compares colours pixel by pixel and allows each channel to differ by 3, since two ways of
    // painting an antialiased edge can round differently: 100 against 103 passes, 100 against 104
    // does not. It stops at the first difference, so a wrong outline gives one report instead of
    // thousands.
    const auto close = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3 ||
                    std::abs(qBlue(p) - qBlue(q)) > 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " of " << a.width() << "x" << a.height();
                    return false;
                }
            }
        }
        return true;
    };
    // Covers a wide, a tall and two small tiles. At 9x9 two corners of radius 4 take 8 of the 9
    // pixels, so hardly any straight edge is left between them.
    for (const QSize size : {QSize(600, 80), QSize(80, 600), QSize(23, 23), QSize(9, 9)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        MovraTileBuilder tile(new QWidget, {}, /*isSelected=*/true);
        tile.setAttribute(Qt::WA_DontShowOnScreen);
        tile.resize(size);
        tile.show();
        QApplication::processEvents();
        const TileBorder border = tile.border();
        // With a transparent outline both pictures would be equal and the comparison would prove
        // nothing.
        ASSERT_NE(qAlpha(border.color), 0) << "a selected tile shows its outline";

        // The reference starts as the same tile without its outline, so background and content
        // match and only the outline is compared.
        tile.setPaintsBorder(false);
        QImage expected = tile.grab().toImage().convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor::fromRgba(border.color), border.width));
            // A pen paints half its width on each side of the path, so the path moves inwards by
            // that half to keep the stroke inside the tile. With width 1 on 600x80 it runs from
            // (0.5, 0.5) to (599.5, 79.5).
            const double half = border.width / 2;
            p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(half, half, -half, -half), 4, 4);
        }
        tile.setPaintsBorder(true);
        const QImage painted = tile.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(close(painted, expected));
        // A strip across the middle, as a scrolled list repaints it: both edges and nothing else.
        const QRect strip(0, size.height() / 2 - 3, size.width(), 6);
        // Grabbing only the strip makes the tile paint just that part, for 600x80 the rows 37 to
        // 42. At 9x9 the strip covers rows 1 to 6 and so cuts through the corners.
        EXPECT_TRUE(close(tile.grab(strip).toImage().convertToFormat(QImage::Format_RGB32), expected.copy(strip)));
    }
}
