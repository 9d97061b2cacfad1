/*
 * Measures and paints the rows of an option list in two forms: label rows drawn directly with a
 * painter, and a widget that wraps given content in a tile. Both get their border from
 * paintTileOutline, which puts it together from a small cached picture. For label rows, measuring
 * and painting resolve the same border from the same states and use the same insets, so the two
 * have to change together.
 */
#include "core/components/combo_box/movra_combo_box_rows.h"

#include "core/design/text/movra_text_style.h"
#include "core/design/theme/toolkit_theme.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace movra {

namespace {

constexpr int kRowGap = 8;
// A row is a list tile: its content keeps 16 pixels to the tile's sides and 8 to its top and bottom.
constexpr int kTileInsetX = 16;
constexpr int kTileInsetY = 8;
// Has to stay above 2 * kCorner: the 16 - 12 = 4 pixels between the corners are the straight piece
// that edges are stretched from.
constexpr int kPatch = 16; // the cached picture's side
constexpr int kCorner = 6; // corner patches: the radius and the widest line

// Colour, width and pixel ratio form the key, since a change in one of them gives a different
// picture. The cache is shared by all callers and has no lock.
QPixmap outlinePatch(const TileBorder& border, qreal ratio)
{
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(border.color).arg(border.width).arg(ratio);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    QPixmap patch(QSize(kPatch, kPatch) * ratio);
    patch.setDevicePixelRatio(ratio);
    patch.fill(Qt::transparent);
    QPainter p(&patch);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(border.color), border.width));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving the path in by half the width keeps the whole line
    // inside the picture: a width of 2 moves it in by 1.
    const double h = border.width / 2;
    p.drawRoundedRect(QRectF(0, 0, kPatch, kPatch).adjusted(h, h, -h, -h), 4, 4);
    p.end();
    // Bounds the cache by dropping everything at once; `patch` is a local copy and survives the
    // clear.
    if (cache.size() > 64) {
        cache.clear();
    }
    cache.insert(key, patch);
    return patch;
}

} // namespace

void paintTileOutline(QPainter& painter, const QRect& box, const TileBorder& border)
{
    // Below 12 pixels either way the corner pieces would overlap, so nothing is painted.
    if (box.width() < 2 * kCorner || box.height() < 2 * kCorner) {
        return;
    }
    const QPixmap patch = outlinePatch(border, painter.device()->devicePixelRatioF());
    const int c = kCorner;
    const int m = kPatch - 2 * c;
    const int x = box.x();
    const int y = box.y();
    const int w = box.width();
    const int h = box.height();
    // Corners as drawn.
    painter.drawPixmap(QRect(x, y, c, c), patch, QRect(0, 0, c, c));
    painter.drawPixmap(QRect(x + w - c, y, c, c), patch, QRect(kPatch - c, 0, c, c));
    painter.drawPixmap(QRect(x, y + h - c, c, c), patch, QRect(0, kPatch - c, c, c));
    painter.drawPixmap(QRect(x + w - c, y + h - c, c, c), patch, QRect(kPatch - c, kPatch - c, c, c));
    const int line = int(border.width);
    // The cast drops fractions, so only whole widths compare equal: 2.0 takes this branch, while
    // 1.5 becomes 1 and goes on to the stretched edges.
    if (line == border.width && line > 0 && line <= c) {
        // A line of whole pixels along a box on whole pixels covers them fully: the straight edges
        // are plain rectangles of the border's colour, which cost far less than stretched pictures.
        const QColor color = QColor::fromRgba(border.color);
        // The edges start and end where the corner pieces do, so no pixel is painted twice and a
        // translucent colour keeps an even tone.
        painter.fillRect(QRect(x + c, y, w - 2 * c, line), color);
        painter.fillRect(QRect(x + c, y + h - line, w - 2 * c, line), color);
        painter.fillRect(QRect(x, y + c, line, h - 2 * c), color);
        painter.fillRect(QRect(x + w - line, y + c, line, h - 2 * c), color);
        return;
    }
    // Other lines: the edges stretched from the middle of the picture, which is straight.
    painter.drawPixmap(QRect(x + c, y, w - 2 * c, c), patch, QRect(c, 0, m, c));
    painter.drawPixmap(QRect(x + c, y + h - c, w - 2 * c, c), patch, QRect(c, kPatch - c, m, c));
    painter.drawPixmap(QRect(x, y + c, c, h - 2 * c), patch, QRect(0, c, c, m));
    painter.drawPixmap(QRect(x + w - c, y + c, c, h - 2 * c), patch, QRect(kPatch - c, c, c, m));
}

MovraComboBoxRow::MovraComboBoxRow(int indent, bool focused, bool selected, QWidget* parent)
    : QWidget(parent)
    , m_indent(indent)
    , m_focused(focused)
    , m_selected(selected)
{
    // The focused mark is only a flag here; Qt's own focus must not move to the row when it is
    // clicked.
    setFocusPolicy(Qt::NoFocus);
}

MovraComboBoxTileRow::MovraComboBoxTileRow(int indent, bool focused, bool selected, QWidget* parent)
    : MovraComboBoxRow(indent, focused, selected, parent)
{
    auto* layout = new QVBoxLayout(this);
    // Indent and gap are layout margins, so the tile's geometry leaves both out and can serve as
    // the outline's box.
    layout->setContentsMargins(indent, 0, 0, kRowGap);
}

void MovraComboBoxTileRow::setContent(QWidget* content, std::function<void()> onTap)
{
    // A second call replaces the tile; on the first one the pointer is null and the delete does
    // nothing.
    delete m_tile;
    auto* inset = new QWidget(this);
    auto* insetLayout = new QVBoxLayout(inset);
    insetLayout->setContentsMargins(kTileInsetX, kTileInsetY, kTileInsetX, kTileInsetY);
    if (content != nullptr) {
        insetLayout->addWidget(content);
    }
    m_tile = new MovraTileBuilder(inset, std::move(onTap), m_selected, m_focused, this);
    // The row draws the border in its paintEvent, so the tile must not draw one as well.
    m_tile->setPaintsBorder(false);
    m_tile->setFocusPolicy(Qt::NoFocus);
    // Reaches the nested widgets that exist now; one added to the content later keeps its own
    // focus policy.
    for (QWidget* child : m_tile->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
    }
    layout()->addWidget(m_tile);
    // A border change in the tile shows only once the row repaints, because the row is what draws
    // it.
    connect(m_tile, &MovraTileBuilder::borderChanged, this, [this] { update(); });
}

// A parent paints before its children, so the outline lies beneath whatever the tile draws. Until
// setContent has run there is no tile and nothing to outline.
void MovraComboBoxTileRow::paintEvent(QPaintEvent*)
{
    if (!m_tile) {
        return;
    }
    QPainter painter(this);
    paintTileOutline(painter, m_tile->geometry(), m_tile->border());
}

namespace {

// The selected style can wrap differently from the plain one, so measuring and painting both have
// to pass the same `selected`.
ParagraphLayout labelParagraph(const MovraThemeData& theme, const QString& label, bool selected)
{
    const MovraTextDef def = selected ? MovraTextDef::bodyMedium(label) : MovraTextDef::bodySmall(label);
    return ParagraphLayout({ParagraphLayout::Span{label, def.coloredStyle(theme), std::nullopt, 0}}, true, std::nullopt,
                           Qt::AlignLeft);
}

// Inside the border and its padding: the focus border is wider by what its padding is narrower,
// so the label keeps its place (and the row its height) when the mark comes or goes.
int borderInset(const TileBorder& border)
{
    return int(border.width) + border.padding;
}

} // namespace

// A row at x 0 of 300 by 49 with indent 16 gives a tile at x 16 of 284 by 41. Sizes are held at 0
// when the row is smaller than its indent or gap.
QRect comboBoxLabelTileBox(const QRect& row, int indent)
{
    return QRect(row.x() + indent, row.y(), std::max(0, row.width() - indent), std::max(0, row.height() - kRowGap));
}

int comboBoxLabelRowHeight(const MovraThemeData& theme, const QString& label, const TileStates& states, int indent,
                           int width)
{
    const int inset = borderInset(resolveTileBorder(states, theme.color));
    // With width 300, indent 16 and an inset of 2, the text gets 300 - 16 - 4 - 32 = 248 pixels;
    // the floor of 1 keeps the layout width positive in a very narrow list.
    const int text = std::max(1, width - indent - 2 * inset - 2 * kTileInsetX);
    // Rounded up so a fraction of a pixel isn't cut off: text 20.3 high with an inset of 2 gives
    // 21 + 4 + 16 + 8 = 49.
    return int(std::ceil(labelParagraph(theme, label, states.selected).size(text).height())) + 2 * inset +
           2 * kTileInsetY + kRowGap;
}

void paintComboBoxLabelRow(QPainter& painter, const MovraThemeData& theme, const QRect& row, const QString& label,
                           const TileStates& states, int indent)
{
    const QRect box = comboBoxLabelTileBox(row, indent);
    const TileBorder border = resolveTileBorder(states, theme.color);
    paintTileOutline(painter, box, border);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Mirrors the sum in comboBoxLabelRowHeight: a row of 49 leaves a box of 41, and taking 2 + 8
    // off the top and bottom leaves the 21 that were measured for the text.
    const int p = borderInset(border);
    labelParagraph(theme, label, states.selected)
        .paint(painter, QRectF(box.adjusted(p + kTileInsetX, p + kTileInsetY, -p - kTileInsetX, -p - kTileInsetY)));
}

} // namespace movra
