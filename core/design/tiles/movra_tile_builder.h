#pragma once

#include "core/design/buttons/button_style.h"
#include "core/design/theme/movra_color.h"

#include <QWidget>

#include <functional>

namespace movra {

enum class MovraTileStatus { none, standard, warning };
QRgb tileStatusColor(MovraTileStatus status, const MovraColor& colors);

struct TileStates
{
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
    bool selected = false;
    bool operator==(const TileStates&) const = default;
};

// The outline of a tile: rounded by 4, colour and width by the first matching state; the
// content is inset by `padding` so it does not move when the border thickens.
struct TileBorder
{
    QRgb color = 0;
    double width = 1;
    int padding = 1;
    bool operator==(const TileBorder&) const = default;
};
TileBorder resolveTileBorder(const TileStates& states, const MovraColor& colors);

// The interactive frame of a list row: it tracks hover, press, keyboard focus and selection,
// paints the outline for them and runs `onTap` on a click or Space/Enter.
class MovraTileBuilder : public QWidget
{
    Q_OBJECT
public:
    MovraTileBuilder(QWidget* content, std::function<void()> onTap = {}, bool isSelected = false,
                     bool isFocused = false, QWidget* parent = nullptr);

    void setSelected(bool selected);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // Paints the outline itself (true) or leaves it to the content, which reads border().
    void setPaintsBorder(bool paints)
    {
        m_paintsBorder = paints;
        update();
    }
    bool paintsBorder() const { return m_paintsBorder; }
    TileStates states() const;
    TileBorder border() const;
    QWidget* content() const { return m_content; }

signals:
    void borderChanged(const movra::TileBorder& border);

protected:
    // While hovered: a wheel turn scrolls the tile away under a resting pointer, which brings no
    // leave event, so the hover is checked again after it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void statesMaybeChanged();

    QWidget* m_content;
    std::function<void()> m_onTap;
    bool m_selected;
    bool m_ownerFocused;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_paintsBorder = true;
    TileBorder m_last;
};

// The 4-pixel status bar along a tile's left edge.
class MovraTileStateIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit MovraTileStateIndicator(MovraTileStatus status, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MovraTileStatus m_status;
};

} // namespace movra
