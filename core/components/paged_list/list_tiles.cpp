#include "core/components/paged_list/list_tiles.h"

#include "core/components/shimmer/shimmer_loading.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/src/error_texts/error_box_texts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace movra {

namespace {

QWidget *titles(const QString &title, const QString &subtitle) {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new MovraText(MovraTextDef::make(title, TextLevel::bodyLarge)));
    layout->addWidget(new MovraText(
        MovraTextDef::make(subtitle, TextLevel::bodySmall, MovraTextOptions().withColor(TextColor::secondary))));
    return column;
}

void placeAlone(QWidget *host, QWidget *child) {
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace

ListTileFailure::ListTileFailure(FailurePtr failure, std::function<void()> retry, QWidget *parent)
    : QWidget(parent) {
    const ErrorBoxTexts texts =
        failure ? errorBoxTexts(*failure) : errorBoxTexts(Failure::defaultTitleCode(), Failure::defaultErrorCode());
    title_ = texts.title;
    subtitle_ = texts.description;
    MovraCircularAvatar::Options options;
    options.style = AvatarStyle::error;
    tile_ = new MovraListTile(MovraTileStatus::standard, MovraCircularAvatar::icon(list_tile_glyphs::failure, options),
                              titles(title_, subtitle_), nullptr, std::move(retry));
    placeAlone(this, tile_);
}

ListTileDeleted::ListTileDeleted(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent) {
    tile_ = new MovraListTile(MovraTileStatus::standard, MovraCircularAvatar::icon(list_tile_glyphs::deleted),
                              titles(title, subtitle), nullptr);
    placeAlone(this, tile_);
}

ListTileShimmerLoading::ListTileShimmerLoading(int actionCount, QWidget *parent)
    : QWidget(parent), actionCount_(std::max(actionCount, 0)) {
    const QColor color = QColor::fromRgba(movraOf(this).color.surfaceVariant);
    auto *shape = new QWidget;
    auto *row = new QHBoxLayout(shape);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(ShimmerLoading::circle(color, 32));
    auto *bars = new QVBoxLayout;
    bars->setSpacing(6);
    bars->addWidget(ShimmerLoading::box(color, 14, 80));
    bars->addWidget(ShimmerLoading::box(color, 12, 120));
    row->addLayout(bars);
    row->addStretch();
    auto *shimmer = new ShimmerLoading(shape);
    shimmer->setFixedWidth(200);

    QList<MovraButtonAction> actions;
    for (int i = 0; i < actionCount_; ++i) {
        actions << MovraButtonAction(QString(), ActionCallback());
    }
    QWidget *trailing =
        actionCount_ > 0 ? new MovraListTileActions(kMaxVisibleActions, actions, kActionWidth) : nullptr;
    tile_ = new MovraListTile(MovraTileStatus::standard, nullptr, shimmer, trailing);
    placeAlone(this, tile_);
}

} // namespace movra
