#pragma once

#include <QWidget>

#include "core/design/text/paragraph_layout.h"
#include "core/design/theme/movra_theme_data.h"
#include "core/design/tiles/movra_tile_builder.h"

#include <functional>
#include <optional>

namespace movra {

// Paints a tile's outline (rounded by 4) from a small cached picture of its corners and edges:
// stroking the rounded path anew for every row costs more than the rest of the row.
void paintTileOutline(QPainter& painter, const QRect& box, const TileBorder& border);

// One row of a combo box's option list with its two marks: the keyboard's and the selection's.
// The list builds a row again when a mark changes; a tap runs `onTap`. Below each row lies an
// 8-pixel gap; `indent` pixels on its left.
class MovraComboBoxRow : public QWidget
{
    Q_OBJECT
public:
    bool isFocusedRow() const { return m_focused; }
    bool isSelectedRow() const { return m_selected; }

protected:
    MovraComboBoxRow(int indent, bool focused, bool selected, QWidget* parent);

    int m_indent;
    bool m_focused;
    bool m_selected;
};

// A row with the owner's content in a list tile. The content is built with the row as its
// parent (so it finds the theme) and then handed over.
class MovraComboBoxTileRow : public MovraComboBoxRow
{
    Q_OBJECT
public:
    MovraComboBoxTileRow(int indent, bool focused, bool selected, QWidget* parent);

    void setContent(QWidget* content, std::function<void()> onTap);
    MovraTileBuilder* tile() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MovraTileBuilder* m_tile = nullptr;
};

// A row that shows only its option's label, in the list tile's look (body text, medium while
// selected): the row of every combo box without an item builder. The list paints these rows
// itself in one pass, so no widget is made per row. `row` is the row's whole box, gap included.
int comboBoxLabelRowHeight(const MovraThemeData& theme, const QString& label, const TileStates& states, int indent,
                           int width);
// The part of the row that is the tile (and takes a tap): the row without its indent and gap.
QRect comboBoxLabelTileBox(const QRect& row, int indent);
void paintComboBoxLabelRow(QPainter& painter, const MovraThemeData& theme, const QRect& row, const QString& label,
                           const TileStates& states, int indent);

} // namespace movra
