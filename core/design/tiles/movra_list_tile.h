#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/design/theme/movra_theme_data.h"
#include "core/design/tiles/movra_tile_builder.h"

#include <QHash>
#include <QObject>
#include <QVariantAnimation>
#include <QWidget>

class QHBoxLayout;

#include <functional>
#include <optional>

class QBoxLayout;
class QGridLayout;

namespace movra {

class DisplaySizeWatcher;
class MovraButton;

// The standard list row: status bar, leading part, content and trailing actions; side by side
// on large displays, stacked on smaller ones.
class MovraListTile : public QWidget
{
    Q_OBJECT
public:
    MovraListTile(MovraTileStatus status, QWidget* leading, QWidget* content, QWidget* trailing,
                  std::function<void()> onTap = {}, bool isSelected = false, bool isFocused = false,
                  QWidget* parent = nullptr);
    MovraTileBuilder* tile() const { return tile_; }
    bool isStacked() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyDisplaySize(DisplaySize size);

    MovraTileBuilder* tile_;
    QWidget* indicator_ = nullptr;
    QBoxLayout* row_;
    DisplaySizeWatcher* watcher_;
};

// How many of a row's actions get their own button.
struct ListTileActionsPlan
{
    double reservedWidth = 0; // actionWidth × maxVisible + 8 × (maxVisible − 1)
    int visible = 1;
};
ListTileActionsPlan planListTileActions(int maxVisible, double actionWidth, double availableWidth);

// A row's actions as buttons as far as the width allows, the rest in a more button; the first
// action is the primary button at the right end.
class MovraListTileActions : public QWidget
{
    Q_OBJECT
public:
    MovraListTileActions(int maxVisible, QList<MovraButtonAction> actions, double actionWidth,
                         QWidget* parent = nullptr);

    int visibleCount() const { return visible_; }
    // Buttons from the left: the more button (when present), then the slots (null for an empty slot).
    QWidget* moreButton() const { return more_; }
    QList<QWidget*> slotWidgets() const { return slotWidgets_; }
    // The primary button is on a line of its own below the more button: beside it, its label
    // would not fit.
    bool isWrapped() const { return wrapped_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild(int visible);
    bool needsWrap(int width) const;
    void applyWrap(int width);

    int maxVisible_;
    QList<MovraButtonAction> actions_;
    double actionWidth_;
    int visible_ = -1;
    QWidget* more_ = nullptr;
    QList<QWidget*> slotWidgets_;
    QWidget* row_ = nullptr;
    QHBoxLayout* top_ = nullptr;
    QHBoxLayout* bottom_ = nullptr;
    bool wrapped_ = false;
};

// Open states of expansion tiles of one page, by storage key: they survive rebuilds and
// scrolling. A page makes one and its tiles find it up their parent chain.
class PageStorage : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    static PageStorage* of(const QWidget* widget);
    std::optional<bool> read(const QString& key) const;
    void write(const QString& key, bool value) { values_.insert(key, value); }

private:
    QHash<QString, bool> values_;
};

// A row that opens to show more content; the chevron turns a quarter when open.
class MovraExpansionTile : public QWidget
{
    Q_OBJECT
public:
    MovraExpansionTile(MovraTileStatus status, QWidget* title, QWidget* subtitle, QList<QWidget*> trailing,
                       QWidget* content, bool initiallyExpanded, int subtitleFlex, QString storageKey,
                       QWidget* parent = nullptr);

    // Where the header line of a large display stands in the tile, measured from the tile's
    // outer edges: column titles over a list of these tiles take the same insets and gap, so each
    // stands over its part of the rows.
    struct HeaderLine
    {
        int start = 0; // from the left edge to the title
        int gap = 0;   // between the title and the subtitle
        int end = 0;   // from the end of the line to the right edge
    };
    static HeaderLine largeHeaderLine();

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // The title's share of the header line beside the subtitle's on large displays (1 unless
    // set), for rows that line up under column titles.
    void setTitleFlex(int flex);
    void toggle() { setExpanded(!expanded_); }
    double chevronTurns() const { return turns_; }
    // The content under the header: it opens and closes over 100 ms, then is shown at its full
    // height or hidden.
    QWidget* body() const { return body_; }
    bool isBodyMoving() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void arrangeHeader(DisplaySize size);

    QGridLayout* headerGrid_ = nullptr;
    QWidget* title_ = nullptr;
    QWidget* subtitle_ = nullptr;
    QList<QWidget*> trailing_;
    int subtitleFlex_ = 1;
    int titleFlex_ = 1;
    DisplaySizeWatcher* watcher_ = nullptr;
    bool expanded_;
    QString key_;
    double turns_ = 0;
    QWidget* body_;
    MovraButton* chevron_;
    QVariantAnimation* animation_;
    QVariantAnimation* bodyAnimation_;
    bool storageRead_ = false;
};

} // namespace movra
