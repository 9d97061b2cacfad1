#include "core/components/combo_box/movra_combo_box_rows.h"

#include "core/design/text/movra_text_style.h"
#include "core/design/theme/toolkit_theme.h"

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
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
constexpr int kPatch = 16; // the cached picture's side
constexpr int kCorner = 6; // corner patches: the radius and the widest line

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
    const double h = border.width / 2;
    p.drawRoundedRect(QRectF(0, 0, kPatch, kPatch).adjusted(h, h, -h, -h), 4, 4);
    p.end();
    if (cache.size() > 64) {
        cache.clear();
    }
    cache.insert(key, patch);
    return patch;
}

} // namespace

void paintTileOutline(QPainter& painter, const QRect& box, const TileBorder& border)
{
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
    // Corners as drawn; edges stretched from the middle of the picture, which is straight.
    painter.drawPixmap(QRect(x, y, c, c), patch, QRect(0, 0, c, c));
    painter.drawPixmap(QRect(x + w - c, y, c, c), patch, QRect(kPatch - c, 0, c, c));
    painter.drawPixmap(QRect(x, y + h - c, c, c), patch, QRect(0, kPatch - c, c, c));
    painter.drawPixmap(QRect(x + w - c, y + h - c, c, c), patch, QRect(kPatch - c, kPatch - c, c, c));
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
    setFocusPolicy(Qt::NoFocus);
}

MovraComboBoxTileRow::MovraComboBoxTileRow(int indent, bool focused, bool selected, QWidget* parent)
    : MovraComboBoxRow(indent, focused, selected, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(indent, 0, 0, kRowGap);
}

void MovraComboBoxTileRow::setContent(QWidget* content, std::function<void()> onTap)
{
    delete m_tile;
    auto* inset = new QWidget(this);
    auto* insetLayout = new QVBoxLayout(inset);
    insetLayout->setContentsMargins(kTileInsetX, kTileInsetY, kTileInsetX, kTileInsetY);
    if (content != nullptr) {
        insetLayout->addWidget(content);
    }
    m_tile = new MovraTileBuilder(inset, std::move(onTap), m_selected, m_focused, this);
    m_tile->setPaintsBorder(false);
    m_tile->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : m_tile->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
    }
    layout()->addWidget(m_tile);
    connect(m_tile, &MovraTileBuilder::borderChanged, this, [this] { update(); });
}

void MovraComboBoxTileRow::paintEvent(QPaintEvent*)
{
    if (!m_tile) {
        return;
    }
    QPainter painter(this);
    paintTileOutline(painter, m_tile->geometry(), m_tile->border());
}

MovraComboBoxLabelRow::MovraComboBoxLabelRow(QString label, std::function<void()> onTap, int indent, bool focused,
                                             bool selected, QWidget* parent)
    : MovraComboBoxRow(indent, focused, selected, parent)
    , m_label(std::move(label))
    , m_onTap(std::move(onTap))
{
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TileStates MovraComboBoxLabelRow::states() const
{
    return {m_hovered, m_pressed, m_focused, m_selected};
}

ParagraphLayout MovraComboBoxLabelRow::paragraph() const
{
    const MovraThemeData& theme = movraOf(this);
    const MovraTextDef def = m_selected ? MovraTextDef::bodyMedium(m_label) : MovraTextDef::bodySmall(m_label);
    return ParagraphLayout({ParagraphLayout::Span{m_label, def.coloredStyle(theme), std::nullopt, 0}}, true,
                           std::nullopt, Qt::AlignLeft);
}

int MovraComboBoxLabelRow::padding() const
{
    return resolveTileBorder(states(), movraOf(this).color).padding;
}

QRect MovraComboBoxLabelRow::tileBox() const
{
    return QRect(m_indent, 0, std::max(0, width() - m_indent), std::max(0, height() - kRowGap));
}

int MovraComboBoxLabelRow::heightForWidth(int width) const
{
    if (m_cachedWidth != width) {
        const int text = std::max(1, width - m_indent - 2 * padding() - 2 * kTileInsetX);
        m_cachedHeight = int(std::ceil(paragraph().size(text).height())) + 2 * padding() + 2 * kTileInsetY + kRowGap;
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

QSize MovraComboBoxLabelRow::sizeHint() const
{
    const int w = width() > 0 ? width() : 200;
    return QSize(w, heightForWidth(w));
}

void MovraComboBoxLabelRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = tileBox();
    const TileBorder border = resolveTileBorder(states(), movraOf(this).color);
    paintTileOutline(painter, box, border);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int p = border.padding;
    paragraph().paint(painter,
                      QRectF(box.adjusted(p + kTileInsetX, p + kTileInsetY, -p - kTileInsetX, -p - kTileInsetY)));
}

void MovraComboBoxLabelRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void MovraComboBoxLabelRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void MovraComboBoxLabelRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && tileBox().contains(event->position().toPoint())) {
        m_pressed = true;
        update();
    }
}

void MovraComboBoxLabelRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (wasPressed && event->button() == Qt::LeftButton && tileBox().contains(event->position().toPoint()) && m_onTap) {
        // A copy: the tap may lead to this row being built again.
        auto tap = m_onTap;
        tap();
    }
}

bool MovraComboBoxLabelRow::event(QEvent* event)
{
    if (event->type() == themeChangeEventType()) {
        m_cachedWidth = -1;
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

} // namespace movra
