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
    MovraTileBuilder* tile() const { return m_tile; }
    bool isStacked() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyDisplaySize(DisplaySize size);

    MovraTileBuilder* m_tile;
    QWidget* m_indicator = nullptr;
    QBoxLayout* m_row;
    DisplaySizeWatcher* m_watcher;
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

    int visibleCount() const { return m_visible; }
    // Buttons from the left: the more button (when present), then the slots (null for an empty slot).
    QWidget* moreButton() const { return m_more; }
    QList<QWidget*> slotWidgets() const { return m_slotWidgets; }
    // The primary button is on a line of its own below the more button: beside it, its label
    // would not fit.
    bool isWrapped() const { return m_wrapped; }

    QSize sizeHint() const override;
    // The same actions with new labels (another language), on the buttons shown. False, changing
    // nothing, where they do not fit in place: another number of actions, or some behind the
    // more button.
    bool setLabels(const QList<MovraButtonAction>& actions);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild(int visible);
    bool needsWrap(int width) const;
    void applyWrap(int width);

    int m_maxVisible;
    QList<MovraButtonAction> m_actions;
    double m_actionWidth;
    int m_visible = -1;
    QWidget* m_more = nullptr;
    QList<QWidget*> m_slotWidgets;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_top = nullptr;
    QHBoxLayout* m_bottom = nullptr;
    bool m_wrapped = false;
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
    void write(const QString& key, bool value) { m_values.insert(key, value); }

private:
    QHash<QString, bool> m_values;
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

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The title's share of the header line beside the subtitle's on large displays (1 unless
    // set), for rows that line up under column titles.
    void setTitleFlex(int flex);
    void toggle() { setExpanded(!m_expanded); }
    double chevronTurns() const { return m_turns; }
    // The content under the header: it opens and closes over 100 ms, then is shown at its full
    // height or hidden.
    QWidget* body() const { return m_body; }
    bool isBodyMoving() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void arrangeHeader(DisplaySize size);

    QGridLayout* m_headerGrid = nullptr;
    QWidget* m_title = nullptr;
    QWidget* m_subtitle = nullptr;
    QList<QWidget*> m_trailing;
    int m_subtitleFlex = 1;
    int m_titleFlex = 1;
    DisplaySizeWatcher* m_watcher = nullptr;
    bool m_expanded;
    QString m_key;
    double m_turns = 0;
    QWidget* m_body;
    MovraButton* m_chevron;
    QVariantAnimation* m_animation;
    QVariantAnimation* m_bodyAnimation;
    bool m_storageRead = false;
};

} // namespace movra
