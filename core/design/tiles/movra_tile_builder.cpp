#include "core/design/tiles/movra_tile_builder.h"

#include "core/design/focus/focus_frames.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPixmapCache>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace movra {

QRgb tileStatusColor(MovraTileStatus status, const MovraColor& c)
{
    switch (status) {
    case MovraTileStatus::none: return c.transparent;
    case MovraTileStatus::standard: return c.surfaceVariant;
    case MovraTileStatus::warning: return c.systemCaution.value();
    }
    return c.transparent;
}

TileBorder resolveTileBorder(const TileStates& s, const MovraColor& c)
{
    TileBorder b;
    b.color = s.focused ? c.focus : s.selected ? c.primary : s.hovered ? c.primaryHovered : c.divider;
    b.width = s.focused ? 2 : 1;
    b.padding = s.focused ? 0 : 1;
    return b;
}

namespace {

// The content sits inside the border and its padding: the focus border is wider by what its
// padding is narrower, so the content keeps its place when the tile takes the focus.
int contentInset(const TileBorder& b)
{
    return int(b.width) + int(b.padding);
}

} // namespace

MovraTileBuilder::MovraTileBuilder(QWidget* content, std::function<void()> onTap, bool isSelected, bool isFocused,
                                   QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_onTap(std::move(onTap))
    , m_selected(isSelected)
    , m_ownerFocused(isFocused)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    if (m_content) {
        layout->addWidget(m_content);
    }
    m_last = border();
    const int inset = contentInset(m_last);
    layout->setContentsMargins(inset, inset, inset, inset);
    FocusFrames::watch(this, [this] {
        if (hasFocus() || m_ownerFocused) {
            statesMaybeChanged();
        }
    });
}

void MovraTileBuilder::setSelected(bool selected)
{
    m_selected = selected;
    statesMaybeChanged();
}

TileStates MovraTileBuilder::states() const
{
    return {m_hovered, m_pressed, (hasFocus() || m_ownerFocused) && FocusFrames::shown(), m_selected};
}

TileBorder MovraTileBuilder::border() const
{
    return resolveTileBorder(states(), movraOf(this).color);
}

void MovraTileBuilder::statesMaybeChanged()
{
    const TileBorder b = border();
    if (b == m_last) {
        return;
    }
    m_last = b;
    const int inset = contentInset(b);
    layout()->setContentsMargins(inset, inset, inset, inset);
    update();
    emit borderChanged(b);
}

namespace {

constexpr double kTileRadius = 4;

void strokeTileBorder(QPainter& p, const QRectF& rect, const TileBorder& b)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(b.color), b.width));
    p.setBrush(Qt::NoBrush);
    const double h = b.width / 2;
    p.drawRoundedRect(rect.adjusted(h, h, -h, -h), kTileRadius, kTileRadius);
}

// How far the rounded outline reaches into the tile from each edge: beyond it, along an edge,
// every row (or column) of the border is the same.
int borderBand(const TileBorder& b)
{
    return int(std::ceil(kTileRadius + b.width)) + 1;
}

// The border stroked once around the smallest tile that has all of it, its four corners and a
// pixel of each edge between them, and kept: a long list repaints the strips of its tiles as it
// scrolls, and stroking a whole rounded outline for each strip is what costs. One picture serves
// every tile size: a tile's edges are that pixel drawn along them. (A picture of each tile's
// whole size, as kept before, took some 500 KB for a wide tile, nearly all of it transparent.)
QPixmap tileBorderPixmap(const TileBorder& b, qreal ratio)
{
    const QString key = QStringLiteral("movraTileBorder:%1:%2:%3").arg(b.color, 0, 16).arg(b.width).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    const int side = 2 * borderBand(b) + 1;
    pixmap = QPixmap((QSizeF(side, side) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    strokeTileBorder(p, QRectF(0, 0, side, side), b);
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

void MovraTileBuilder::paintEvent(QPaintEvent* event)
{
    if (!m_paintsBorder) {
        return;
    }
    const TileBorder b = border();
    QPainter p(this);
    const int band = borderBand(b);
    const QPixmap pixmap = width() > 2 * band && height() > 2 * band ? tileBorderPixmap(b, devicePixelRatioF())
                                                                     : QPixmap();
    if (pixmap.isNull()) {
        strokeTileBorder(p, QRectF(rect()), b);
        return;
    }
    // The corners as they are in the picture, the edges its middle pixel drawn along them; the
    // inside holds no border and is left alone, so no pixel is blended twice.
    const int w = width();
    const int h = height();
    struct Part
    {
        QRect target;
        QPoint source; // where the target's top left corner is in the picture
        bool alongX;   // the target repeats the picture's middle column
        bool alongY;   // the target repeats the picture's middle row
    };
    const int far = band + 1; // where the right column and the bottom row of corners start in the picture
    const Part parts[] = {
        {QRect(0, 0, band, band), QPoint(0, 0), false, false},
        {QRect(band, 0, w - 2 * band, band), QPoint(band, 0), true, false},
        {QRect(w - band, 0, band, band), QPoint(far, 0), false, false},
        {QRect(0, band, band, h - 2 * band), QPoint(0, band), false, true},
        {QRect(w - band, band, band, h - 2 * band), QPoint(far, band), false, true},
        {QRect(0, h - band, band, band), QPoint(0, far), false, false},
        {QRect(band, h - band, w - 2 * band, band), QPoint(band, far), true, false},
        {QRect(w - band, h - band, band, band), QPoint(far, far), false, false},
    };
    const qreal ratio = pixmap.devicePixelRatio();
    for (const Part& part : parts) {
        const QRect target = part.target.intersected(event->rect());
        if (target.isEmpty()) {
            continue;
        }
        const QPoint offset = target.topLeft() - part.target.topLeft();
        const QRectF source(part.source.x() + (part.alongX ? 0 : offset.x()),
                            part.source.y() + (part.alongY ? 0 : offset.y()), part.alongX ? 1 : target.width(),
                            part.alongY ? 1 : target.height());
        p.drawPixmap(QRectF(target), pixmap,
                     QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio));
    }
}

void MovraTileBuilder::enterEvent(QEnterEvent* e)
{
    m_hovered = true;
    qApp->installEventFilter(this);
    statesMaybeChanged();
    QWidget::enterEvent(e);
}

bool MovraTileBuilder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && m_hovered) {
        QPointer<MovraTileBuilder> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_hovered && !self->rect().contains(self->mapFromGlobal(QCursor::pos()))) {
                self->m_hovered = false;
                self->m_pressed = false;
                qApp->removeEventFilter(self);
                self->statesMaybeChanged();
            }
        });
    }
    return QWidget::eventFilter(watched, event);
}

void MovraTileBuilder::leaveEvent(QEvent* e)
{
    qApp->removeEventFilter(this);
    m_hovered = false;
    m_pressed = false;
    statesMaybeChanged();
    QWidget::leaveEvent(e);
}

void MovraTileBuilder::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_pressed = true;
        statesMaybeChanged();
    }
}

void MovraTileBuilder::mouseReleaseEvent(QMouseEvent* e)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    statesMaybeChanged();
    if (wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) {
        // A copy: the callback may replace this tile's owner state.
        auto tap = m_onTap;
        tap();
    }
}

void MovraTileBuilder::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_onTap) {
        auto tap = m_onTap;
        // The owner may tell a tap by keyboard from a click (a click leaves no focus border).
        const QPointer<MovraTileBuilder> self(this);
        setProperty("movraTapByKeyboard", true);
        tap();
        if (self) {
            setProperty("movraTapByKeyboard", QVariant());
        }
        return;
    }
    QWidget::keyPressEvent(e);
}

void MovraTileBuilder::focusInEvent(QFocusEvent* e)
{
    statesMaybeChanged();
    QWidget::focusInEvent(e);
}

void MovraTileBuilder::focusOutEvent(QFocusEvent* e)
{
    statesMaybeChanged();
    QWidget::focusOutEvent(e);
}

MovraTileStateIndicator::MovraTileStateIndicator(MovraTileStatus status, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
{
    setFixedWidth(4);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MovraTileStateIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r(rect());
    // Left corners rounded by 2, right corners square.
    path.moveTo(r.right() + 1, r.top());
    path.lineTo(r.left() + 2, r.top());
    path.quadTo(r.left(), r.top(), r.left(), r.top() + 2);
    path.lineTo(r.left(), r.bottom() - 1);
    path.quadTo(r.left(), r.bottom() + 1, r.left() + 2, r.bottom() + 1);
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, QColor::fromRgba(tileStatusColor(m_status, movraOf(this).color)));
}

} // namespace movra
