/*
 * Provides three rows that take the place of a normal element row in a paged list: one for a
 * failed read, one for a deleted element and one shown while the element is being read. Each
 * builds its content once, in its constructor, around a single MovraListTile that fills it. The
 * failure and deleted rows put a text column into the tile, while the loading row puts a shimmer
 * shape there.
 */
#include "core/components/paged_list/list_tiles.h"

#include "core/components/shimmer/shimmer_loading.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/failure_texts/error_box_texts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace movra {

namespace {

// The returned column has no parent yet; each caller hands it straight to the tile it builds.
QWidget* titles(const QString& title, const QString& subtitle)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new MovraText(MovraTextDef::make(title, TextLevel::bodyLarge)));
    layout->addWidget(new MovraText(
        MovraTextDef::make(subtitle, TextLevel::bodySmall, MovraTextOptions().withColor(TextColor::secondary))));
    return column;
}

// Adding the child to the layout makes host its parent, and so its owner. A widget holds only one
// layout, so call this once per host.
void placeAlone(QWidget* host, QWidget* child)
{
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace

ListTileFailure::ListTileFailure(FailurePtr failure, std::function<void()> retry, QWidget* parent) : QWidget(parent)
{
    // A null failure is never dereferenced: the default title and error codes supply the texts
    // instead.
    const ErrorBoxTexts texts = failure ? errorBoxTexts(*failure)
                                        : errorBoxTexts(Failure::defaultTitleCode(), Failure::defaultErrorCode());
    m_title = texts.title;
    m_subtitle = texts.description;
    MovraCircularAvatar::Options options;
    options.style = AvatarStyle::error;
    m_tile = new MovraListTile(MovraTileStatus::standard, MovraCircularAvatar::icon(list_tile_glyphs::failure, options),
                               titles(m_title, m_subtitle), nullptr, std::move(retry));
    placeAlone(this, m_tile);
}

ListTileDeleted::ListTileDeleted(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    m_tile = new MovraListTile(MovraTileStatus::standard, MovraCircularAvatar::icon(list_tile_glyphs::deleted),
                               titles(title, subtitle), nullptr);
    placeAlone(this, m_tile);
}

// A negative count is stored as 0, so -3 gives a row without actions.
ListTileShimmerLoading::ListTileShimmerLoading(int actionCount, QWidget* parent)
    : QWidget(parent)
    , m_actionCount(std::max(actionCount, 0))
{
    const QColor color = QColor::fromRgba(movraOf(this).color.surfaceVariant);
    auto* shape = new QWidget;
    auto* row = new QHBoxLayout(shape);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(ShimmerLoading::circle(color, 32));
    auto* bars = new QVBoxLayout;
    bars->setSpacing(6);
    bars->addWidget(ShimmerLoading::box(color, 14, 80));
    bars->addWidget(ShimmerLoading::box(color, 12, 120));
    row->addLayout(bars);
    row->addStretch();
    auto* shimmer = new ShimmerLoading(shape);
    shimmer->setFixedWidth(200);

    // These actions have no label and no callback; only their number matters to the placeholder.
    QList<MovraButtonAction> actions;
    for (int i = 0; i < m_actionCount; ++i) {
        actions << MovraButtonAction(QString(), ActionCallback());
    }
    // A count of 0 leaves the tile without a trailing widget, rather than with an empty action
    // area.
    QWidget* trailing = m_actionCount > 0 ? new MovraListTileActions(kMaxVisibleActions, actions, kActionWidth)
                                          : nullptr;
    m_tile = new MovraListTile(MovraTileStatus::standard, nullptr, shimmer, trailing);
    placeAlone(this, m_tile);
}

} // namespace movra
