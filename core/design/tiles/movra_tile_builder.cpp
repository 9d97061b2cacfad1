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

// The border of a tile of `size`, stroked once and kept: a long list repaints the strips of its
// tiles as it scrolls, and stroking a whole rounded outline for each strip is what costs.
QPixmap tileBorderPixmap(const QSize& size, const TileBorder& b, qreal ratio)
{
    const QString key = QStringLiteral("movraTileBorder:%1x%2:%3:%4:%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(b.color, 0, 16)
                            .arg(b.width)
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    pixmap = QPixmap((QSizeF(size) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    strokeTileBorder(p, QRectF(QPointF(0, 0), QSizeF(size)), b);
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
    const QPixmap pixmap = tileBorderPixmap(size(), b, devicePixelRatioF());
    if (pixmap.isNull()) {
        strokeTileBorder(p, QRectF(rect()), b);
        return;
    }
    // Only the bands along the edges hold the border (the inside of the pixmap is empty); they
    // do not overlap, so no pixel is blended twice.
    const int band = int(std::ceil(kTileRadius + b.width)) + 1;
    const int top = std::min(band, height());
    const int bottom = std::max(top, height() - band);
    const int left = std::min(band, width());
    const int right = std::max(left, width() - band);
    const QRect bands[] = {QRect(0, 0, width(), top), QRect(0, bottom, width(), height() - bottom),
                           QRect(0, top, left, bottom - top), QRect(right, top, width() - right, bottom - top)};
    const qreal ratio = pixmap.devicePixelRatio();
    for (const QRect& part : bands) {
        const QRect target = part.intersected(event->rect()).intersected(rect());
        if (target.isEmpty()) {
            continue;
        }
        const QRectF source(target.x() * ratio, target.y() * ratio, target.width() * ratio, target.height() * ratio);
        p.drawPixmap(QRectF(target), pixmap, source);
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
