#pragma once

#include "tulm_api/failures/failure.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace movra {

class MovraListTile;

namespace list_tile_glyphs {
inline constexpr char32_t failure = 57504;
inline constexpr char32_t deleted = 57355;
} // namespace list_tile_glyphs

// The row of an element that could not be read: the failure's title and description (the
// generic error texts when it names none); tapping it retries.
class ListTileFailure : public QWidget
{
    Q_OBJECT
public:
    ListTileFailure(FailurePtr failure, std::function<void()> retry, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    MovraListTile* tile() const { return m_tile; }

private:
    QString m_title;
    QString m_subtitle;
    MovraListTile* m_tile;
};

// The row of an element that was deleted; it does nothing when tapped.
class ListTileDeleted : public QWidget
{
    Q_OBJECT
public:
    ListTileDeleted(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    MovraListTile* tile() const { return m_tile; }

private:
    MovraListTile* m_tile;
};

// The placeholder row while an element is read: a shimmering avatar and two bars, and as many
// empty actions as the real row will have (at most 2 visible, each 220 wide).
class ListTileShimmerLoading : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxVisibleActions = 2;
    static constexpr double kActionWidth = 220;

    explicit ListTileShimmerLoading(int actionCount, QWidget* parent = nullptr);
    int actionCount() const { return m_actionCount; }
    MovraListTile* tile() const { return m_tile; }

private:
    int m_actionCount;
    MovraListTile* m_tile;
};

} // namespace movra
