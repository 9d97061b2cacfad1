#pragma once

#include <QWidget>

#include "core/design/text/paragraph_layout.h"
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

// A row that shows only its option's label, painted in the list tile's look (body text, medium
// while selected) without widgets inside: the row of every combo box without an item builder.
class MovraComboBoxLabelRow : public MovraComboBoxRow
{
    Q_OBJECT
public:
    MovraComboBoxLabelRow(QString label, std::function<void()> onTap, int indent, bool focused, bool selected,
                          QWidget* parent);

    const QString& label() const { return m_label; }
    TileStates states() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    ParagraphLayout paragraph() const;
    int padding() const;
    QRect tileBox() const;

    QString m_label;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace movra
