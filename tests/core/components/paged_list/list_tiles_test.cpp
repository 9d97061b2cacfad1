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
#include <QTest>

#include <gtest/gtest.h>

using namespace movra;

namespace {

class ListTilesTest : public ::testing::Test
{
protected:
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
    EXPECT_EQ(notFound.subtitle(), QStringLiteral("This entry has been deleted by someone else."));

    auto* avatar = generic.findChild<MovraCircularAvatar*>();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->options().style, AvatarStyle::error);

    generic.setAttribute(Qt::WA_DontShowOnScreen);
    generic.resize(600, 80);
    generic.show();
    QApplication::processEvents();
    auto* frame = generic.findChild<MovraTileBuilder*>();
    ASSERT_NE(frame, nullptr);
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
    for (int actions : {0, 1, 2, 3}) {
        ListTileShimmerLoading loading(actions);
        auto* shimmer = loading.findChild<ShimmerLoading*>();
        ASSERT_NE(shimmer, nullptr);
        EXPECT_EQ(shimmer->maximumWidth(), 200);
        const QList<ShimmerShape*> shapes = shimmer->findChildren<ShimmerShape*>();
        ASSERT_EQ(shapes.size(), 3);
        EXPECT_EQ(shapes[0]->size(), QSize(32, 32));
        EXPECT_EQ(shapes[1]->size(), QSize(80, 14));
        EXPECT_EQ(shapes[2]->size(), QSize(120, 12));
        auto* row = loading.findChild<MovraListTileActions*>();
        EXPECT_EQ(row != nullptr, actions > 0) << actions;
    }
}
