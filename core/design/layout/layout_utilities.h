#pragma once

#include "core/design/buttons/button_style.h"

#include <QPointer>
#include <QRgb>
#include <QRectF>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace movra {

class MovraCircularAvatar;

// Hides a widget that is done with and deletes it after the current event (it may be the one
// whose event is being handled). Its place is given up at once, so that its deletion later does
// not repaint where it lay: Qt repaints the area of a deleted child, shown or not.
void discardLater(QWidget* widget);

// Puts `next` in the place of `current` at the end of `host`'s layout. The old content leaves the
// widget tree at once (nothing finds it any more) and is deleted later; the new one is shown at
// once when the host is, so the focus can go to the control that takes the old one's place.
void replaceContent(QWidget* host, QWidget*& current, QWidget* next);
// The same for content that may be deleted elsewhere.
void replaceContent(QWidget* host, QPointer<QWidget>& current, QWidget* next);

// A vertically scrolling area whose content keeps a gap to the scroll bar while the bar is shown,
// so fields and cards that fill the width do not run into it; without the bar the content takes
// the whole width.
class GappedScrollArea : public QScrollArea
{
public:
    static constexpr int kBarGap = 8;
    explicit GappedScrollArea(QWidget* parent = nullptr);
};

// widthFactor x W clamped to [minWidth, maxWidth].
double fractionallyConstrainedWidth(double parentWidth, double widthFactor, double minWidth, double maxWidth);

// A box of a fraction of the available width, clamped; the height follows the child.
class FractionallyConstraintedBox : public QWidget
{
    Q_OBJECT
public:
    FractionallyConstraintedBox(QWidget* child, double widthFactor, double minWidth, double maxWidth,
                                QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child;
    double m_factor;
    double m_min;
    double m_max;
};

// How many items of a row fit, and how wide each is (A = W - 48, 24 pixels between items).
struct ResponsiveItemsPlan
{
    int shown = 0;
    double itemWidth = 0;
    int hidden = 0;
    bool operator==(const ResponsiveItemsPlan&) const = default;
};
ResponsiveItemsPlan planResponsiveItems(double maxWidth, double itemWidth, int itemCount);

// A row of as many items as fit, followed by a round badge with the number of hidden items.
class ResponsiveItemsList : public QWidget
{
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget*(int index, QWidget* parent)>;
    // Makes a shown item show the item of `index` instead; false when it cannot.
    using ItemRebinder = std::function<bool(int index, QWidget* item)>;
    ResponsiveItemsList(int itemCount, ItemBuilder itemBuilder, double itemWidth,
                        Qt::Alignment mainAxisAlignment = Qt::AlignLeft, QWidget* parent = nullptr);

    // Shows `itemCount` items from now on, as a list made for them would. While as many items
    // show as before, they are rebound in place and the badge counts anew; otherwise, or when
    // an item refuses, the row is built anew with the item builder.
    void setItemCount(int itemCount, const ItemRebinder& rebindItem);

    const ResponsiveItemsPlan& plan() const { return m_plan; }
    QList<QWidget*> shownItems() const { return m_shown; }
    // The circular text avatar with the number of hidden items, while items are hidden.
    MovraCircularAvatar* overflowBadge() const { return m_badge; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    int m_count;
    ItemBuilder m_builder;
    double m_itemWidth;
    Qt::Alignment m_alignment;
    ResponsiveItemsPlan m_plan;
    QList<QWidget*> m_shown;
    MovraCircularAvatar* m_badge = nullptr;
    QWidget* m_row = nullptr;
    bool m_sized = false;
};

namespace field {

// The painted border of a form field: four sides plus a validation colour that is drawn as
// a 2-pixel bottom line along the rounded corners (not while the field shows its 2-pixel
// focus border).
struct MovraBorder
{
    BorderSide top;
    BorderSide right;
    BorderSide bottom;
    BorderSide left;
    std::optional<QRgb> validationColor;
    double validationWidth = 2;

    bool operator==(const MovraBorder& o) const
    {
        return top == o.top && right == o.right && bottom == o.bottom && left == o.left &&
               validationColor == o.validationColor;
    }
    static MovraBorder all(BorderSide side, std::optional<QRgb> validationColor = {});
    // Whether the validation line is painted at all.
    bool paintsValidation() const { return validationColor.has_value() && bottom.width != 2; }
    void paint(QPainter& painter, const QRectF& rect, double radius) const;
};

} // namespace field

} // namespace movra
