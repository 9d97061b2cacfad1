#include "core/design/dropdown/movra_dropdown.h"

#include "core/design/dialogs/dialog_navigator.h"

#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace movra {

namespace {

constexpr const char* kContainerProperty = "movraDropdownContainer";
constexpr double kVerticalPadding = 4;
constexpr double kDynamicSidePadding = 16;

bool isInside(const QWidget* w, const QWidget* ancestor)
{
    return w != nullptr && ancestor != nullptr && (w == ancestor || ancestor->isAncestorOf(w));
}

// How far the anchored overlay's shadow reaches past its surface: the blur beside it and, with
// the shadow's offset, on the side away from the anchor (never over the anchor).
QMargins shadowReach(const BoxShadow& shadow, bool opensUpwards)
{
    const int blur = std::max(0, int(shadow.blurRadius / 2));
    const int below = std::max(0, blur + int(shadow.offset.y()));
    const int above = std::max(0, blur - int(shadow.offset.y()));
    return opensUpwards ? QMargins(blur, above, blur, 0) : QMargins(blur, 0, blur, below);
}

} // namespace

// Rings of falling strength around the offset box stand in for the blur.
void paintDropdownShadowRings(QPainter& p, const BoxShadow& shadow, double radius, const QRectF& box)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QColor base = QColor::fromRgba(shadow.color);
    const QRectF shadowBox = box.translated(shadow.offset);
    const int reach = std::max(1, int(shadow.blurRadius / 2));
    for (int i = reach; i >= 0; --i) {
        QColor c = base;
        const double strength = 1.0 - double(i) / double(reach + 1);
        c.setAlphaF(base.alphaF() * strength * strength);
        p.setPen(QPen(c, 1.0));
        p.drawRoundedRect(shadowBox.adjusted(-i, -i, i, i), radius + i, radius + i);
    }
}

namespace {

// The rings drawn once around a small box and cut in nine: corners as drawn, the straight middle
// of each edge stretched along the box, nothing inside. Stroking rings the size of a wide list
// on every open cost more than the rest of its frame.
struct ShadowPatch
{
    QPixmap pixmap;
    int pad = 0;  // how far the picture reaches past the box on every side
    int half = 0; // the box's corners lie within this distance of its edges
};

const ShadowPatch& shadowPatch(const BoxShadow& shadow, double radius, qreal ratio)
{
    static QHash<QString, ShadowPatch> cache;
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6")
                            .arg(shadow.color)
                            .arg(shadow.offset.x())
                            .arg(shadow.offset.y())
                            .arg(shadow.blurRadius)
                            .arg(radius)
                            .arg(ratio);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    const double shift = std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
    ShadowPatch patch;
    patch.half = int(std::ceil(shift + radius)) + 2;
    patch.pad = std::max(1, int(shadow.blurRadius / 2)) + int(std::ceil(shift)) + 2;
    const int box = 2 * patch.half + 1;
    const int side = box + 2 * patch.pad;
    patch.pixmap = QPixmap((QSizeF(side, side) * ratio).toSize());
    patch.pixmap.setDevicePixelRatio(ratio);
    patch.pixmap.fill(Qt::transparent);
    QPainter p(&patch.pixmap);
    paintDropdownShadowRings(p, shadow, radius, QRectF(patch.pad, patch.pad, box, box));
    p.end();
    if (cache.size() > 32) {
        cache.clear();
    }
    return *cache.insert(key, patch);
}

} // namespace

void paintDropdownShadow(QPainter& p, const BoxShadow& shadow, double radius, const QRect& box)
{
    const qreal ratio = p.device()->devicePixelRatioF();
    const ShadowPatch& patch = shadowPatch(shadow, radius, ratio);
    const int k = patch.half;
    const int pad = patch.pad;
    if (box.width() < 2 * k || box.height() < 2 * k || ratio != std::round(ratio)) {
        // Too small to cut, or pixels that do not fall on whole device pixels: drawn in full.
        paintDropdownShadowRings(p, shadow, radius, QRectF(box));
        return;
    }
    const int r = int(ratio);
    // Where the picture's columns and rows (logical units) go: before the middle, the middle
    // (one pixel, stretched), after it.
    const int lead = pad + k;
    const int across = 2 * (pad + k) + 1;
    const int xs[] = {box.left() - pad, box.left() + k, box.left() + box.width() - k, box.left() + box.width() + pad};
    const int ys[] = {box.top() - pad, box.top() + k, box.top() + box.height() - k, box.top() + box.height() + pad};
    const int sx[] = {0, lead, lead + 1, across};
    const int sy[] = {0, lead, lead + 1, across};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1) {
                continue; // beneath the surface
            }
            const QRect target(QPoint(xs[col], ys[row]), QPoint(xs[col + 1] - 1, ys[row + 1] - 1));
            if (target.isEmpty()) {
                continue;
            }
            const QRect source(QPoint(sx[col] * r, sy[row] * r), QPoint(sx[col + 1] * r - 1, sy[row + 1] * r - 1));
            p.drawPixmap(target, patch.pixmap, source);
        }
    }
}

namespace {

// The overlay's transparent frame around the surface, painting the surface's shadow. The shadow
// is painted by the frame rather than by a graphics effect, which would render the whole overlay
// again and blur it on every change of a single row inside.
class ShadowFrame : public QWidget
{
public:
    ShadowFrame(std::optional<BoxShadow> shadow, double radius, QWidget* parent)
        : QWidget(parent)
        , m_shadow(std::move(shadow))
        , m_radius(radius)
    {
    }

    void setSurface(QWidget* surface) { m_surface = surface; }
    // Paints the frame itself (less `inset`) in the overlay's surface colour: the padding around
    // the list belongs to the overlay, and what lies beneath must not show through it.
    void setFilled(const QMargins& inset)
    {
        m_fillInset = inset;
        update();
    }
    // The box whose shadow is painted, when it is not a child's (the shade beneath an overlay).
    void setSurfaceBox(const QRect& box)
    {
        m_surfaceBox = box;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_fillInset) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath box;
            box.addRoundedRect(QRectF(rect().marginsRemoved(*m_fillInset)), m_radius, m_radius);
            p.fillPath(box, QColor::fromRgba(movraOf(this).color.surface));
        }
        if (!m_shadow || (!m_surface && m_surfaceBox.isEmpty())) {
            return;
        }
        QPainter p(this);
        paintDropdownShadow(p, *m_shadow, m_radius, m_surface ? m_surface->geometry() : m_surfaceBox);
    }

private:
    std::optional<BoxShadow> m_shadow;
    double m_radius;
    std::optional<QMargins> m_fillInset;
    QPointer<QWidget> m_surface;
    QRect m_surfaceBox;
};

} // namespace

DropdownPlacement computeDropdownPlacement(const QRectF& anchor, const QSizeF& container, DisplaySize displaySize,
                                           std::optional<double> anchorHeight)
{
    DropdownPlacement p;
    const double W = container.width();
    const double H = container.height();
    const double x = std::abs(anchor.left());
    const double y = std::abs(anchor.top());
    const double w = anchor.width();
    const double h = anchorHeight.value_or(anchor.height());
    const double below = H - y - h;
    p.opensUpwards = below < H / 2;
    p.extendsRight = W - x - w >= W / 2;
    p.anchorWidth = w;
    p.anchorHeight = h;
    if (p.opensUpwards) {
        p.availableHeight = y;
    } else {
        p.availableHeight = displaySize == DisplaySize::small ? below - 64 : below;
    }
    p.availableHeight = std::max(0.0, p.availableHeight);
    return p;
}

QRectF dropdownOverlayRect(const DropdownPlacement& p, const QRectF& anchor, OverlaySize size,
                           const QSizeF& contentSize, std::optional<double> height)
{
    if (size == OverlaySize::fullScreen) {
        return {};
    }
    double width = 0;
    double outerHeight = 0;
    if (size == OverlaySize::parent) {
        width = p.anchorWidth;
        outerHeight = height.value_or(p.availableHeight - 16);
    } else {
        width = contentSize.width() + 2 * kDynamicSidePadding;
        outerHeight = std::min(contentSize.height() + 2 * kVerticalPadding, p.availableHeight);
    }
    outerHeight = std::max(0.0, outerHeight);
    const double left = p.extendsRight ? anchor.left() : anchor.left() + p.anchorWidth - width;
    const double top = p.opensUpwards ? anchor.top() - outerHeight : anchor.top() + p.anchorHeight;
    return {left, top, width, outerHeight};
}

QRect fullScreenOverlayRect(const QWidget* widget, const QWidget* overlayHost)
{
    const QWidget* cover = DialogNavigator::hostOf(widget);
    if (cover == nullptr || cover == overlayHost || !overlayHost->isAncestorOf(cover)) {
        return overlayHost->rect();
    }
    return QRect(cover->mapTo(overlayHost, QPoint(0, 0)), cover->size()) & overlayHost->rect();
}

void setDropdownContainer(QWidget* widget, bool isContainer)
{
    if (widget) {
        widget->setProperty(kContainerProperty, isContainer);
    }
}

MovraDropdown::MovraDropdown(ListenableOverlayPortalController* controller, QWidget* anchor,
                             OverlayBuilder overlayBuilder, Options options, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_anchor(anchor)
    , m_builder(std::move(overlayBuilder))
    , m_options(std::move(options))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (m_anchor) {
        m_anchor->setParent(this);
        l->addWidget(m_anchor);
    }
    m_controller->attach([this](bool show) { setOverlayVisible(show); });
    m_listener = m_controller->addListener([this](bool showing) {
        if (m_escape) {
            m_escape->setEnabled(showing);
        }
        if (m_options.onVisibilityChanged) {
            m_options.onVisibilityChanged(showing);
        }
    });
    // Escape is taken only while the overlay shows, so that it still closes a dialog otherwise.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::WidgetWithChildrenShortcut);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, [this] {
        if (m_controller->isShowing()) {
            m_controller->hide();
        }
    });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (m_controller->isShowing() && now != nullptr && !owns(now)) {
            m_controller->hide();
        }
    });
    qApp->installEventFilter(this);
}

MovraDropdown::~MovraDropdown()
{
    disconnect(m_focusWatch);
    m_controller->removeListener(m_listener);
    m_controller->detach();
    // Layers of the window: one that is not shown leaves without a repaint of where it lay.
    for (QWidget* layer : {m_overlay.data(), m_shade.data()}) {
        if (layer != nullptr && !layer->isVisible()) {
            layer->setParent(nullptr);
        }
        delete layer;
    }
}

bool MovraDropdown::owns(const QWidget* w) const
{
    return isInside(w, this) || isInside(w, m_overlay);
}

QWidget* dropdownContainerOf(const QWidget* widget)
{
    if (widget == nullptr) {
        return nullptr;
    }
    for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (w->property(kContainerProperty).toBool()) {
            return w;
        }
    }
    return widget->window();
}

QWidget* MovraDropdown::placementContainer() const
{
    return dropdownContainerOf(this);
}

void MovraDropdown::buildOverlay()
{
    delete m_overlay.data();
    const OverlaySize size = m_options.overlaySize ? m_options.overlaySize() : OverlaySize::parent;
    const MovraThemeData& t = movraOf(this);
    QWidget* host = window();
    const bool full = size == OverlaySize::fullScreen;
    std::optional<BoxShadow> shadow;
    if (!full && !t.elevation.level3.empty()) {
        shadow = t.elevation.level3.front();
    }
    // The shadow lies in a layer of its own beneath the overlay, larger than it and deaf to the
    // mouse, so the overlay keeps the anchor's width and every click beside it reaches the page.
    delete m_shade.data();
    if (shadow) {
        auto* shade = new ShadowFrame(shadow, 4, host);
        shade->setObjectName(QStringLiteral("movraDropdownShade"));
        shade->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_shade = shade;
    }
    auto* overlay = new ShadowFrame(std::nullopt, full ? 0 : 4, host);
    overlay->setObjectName(QStringLiteral("movraDropdownOverlay"));
    auto* l = new QVBoxLayout(overlay);
    const int side = size == OverlaySize::dynamic ? int(kDynamicSidePadding) : 0;
    const int vertical = full ? 0 : int(kVerticalPadding);
    l->setContentsMargins(side, vertical, side, vertical);
    MovraContainerOptions o;
    o.color = full ? t.color.background : t.color.surface;
    o.border = MovraContainerBorder{1, t.color.divider};
    o.radius = full ? 0 : 4;
    // The content sits inside the edge, so the list's own background does not paint over it.
    o.insets = full ? QMargins() : QMargins(1, 1, 1, 1);
    auto* surface = new MovraContainer(nullptr, o, overlay);
    surface->setObjectName(QStringLiteral("movraDropdownSurface"));
    overlay->setSurface(surface);
    if (!full) {
        // The padding above and below the list is the overlay's too; the side padding of a
        // dynamic overlay only keeps it off the window's edges.
        overlay->setFilled(QMargins(side, 0, side, 0));
    }
    QWidget* content = m_builder ? m_builder(surface, full) : nullptr;
    if (content) {
        surface->setChild(content);
    }
    l->addWidget(surface);
    // Keys inside the overlay: Escape closes it and returns to the anchor, Tab leaves it.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), overlay);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        m_controller->hide();
        if (m_anchor) {
            m_anchor->setFocus(Qt::OtherFocusReason);
        }
    });
    auto* tab = new QShortcut(QKeySequence(Qt::Key_Tab), overlay);
    tab->setContext(Qt::WidgetWithChildrenShortcut);
    connect(tab, &QShortcut::activated, this, [this] { focusAfterDropdown(); });
    auto* backtab = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Backtab), overlay);
    backtab->setContext(Qt::WidgetWithChildrenShortcut);
    connect(backtab, &QShortcut::activated, this, [this] {
        m_controller->hide();
        if (m_anchor) {
            m_anchor->setFocus(Qt::BacktabFocusReason);
        }
    });
    m_overlay = overlay;
    m_content = content;
    m_surface = surface;
    m_builtSize = size;
}

void MovraDropdown::placeOverlay()
{
    if (!m_overlay || !m_builtSize) {
        return;
    }
    QWidget* host = m_overlay->parentWidget();
    if (*m_builtSize == OverlaySize::fullScreen) {
        m_placement.reset();
        m_overlay->setGeometry(fullScreenOverlayRect(this, host));
        return;
    }
    QWidget* container = placementContainer();
    const QRect anchorBox = m_anchor ? QRect(m_anchor->mapTo(container, QPoint(0, 0)), m_anchor->size())
                                     : QRect(mapTo(container, QPoint(0, 0)), size());
    m_placement = computeDropdownPlacement(QRectF(anchorBox), QSizeF(container->size()), displaySizeOf(this),
                                           m_options.anchorHeight);
    QSizeF contentSize;
    if (m_content) {
        contentSize = QSizeF(m_content->sizeHint().expandedTo(m_content->minimumSizeHint()) + QSize(2, 2));
    }
    const QRectF r = dropdownOverlayRect(*m_placement, QRectF(anchorBox), *m_builtSize, contentSize, m_options.height);
    // A fixed height taller than the room on its side, or an anchor at the window's edge, must
    // not carry the list out of the window: it is cut to the window's edge on the side it opens.
    QRect box(container->mapTo(host, r.topLeft().toPoint()), r.size().toSize());
    const QRect bounds = host->rect();
    if (m_placement->opensUpwards) {
        box.setTop(std::max(box.top(), bounds.top()));
    } else {
        box.setBottom(std::min(box.bottom(), bounds.bottom()));
    }
    box.moveLeft(std::max(bounds.left(), std::min(box.left(), bounds.right() + 1 - box.width())));
    m_overlay->setGeometry(box);
    if (auto* shade = static_cast<ShadowFrame*>(m_shade.data()); shade && m_surface) {
        const MovraThemeData& t = movraOf(this);
        const QMargins reach = t.elevation.level3.empty()
                                   ? QMargins()
                                   : shadowReach(t.elevation.level3.front(), m_placement->opensUpwards);
        // The overlay's painted box: its whole height, less a dynamic overlay's side padding.
        const int side = *m_builtSize == OverlaySize::dynamic ? int(kDynamicSidePadding) : 0;
        const QRect surfaceBox = m_overlay->geometry().marginsRemoved(QMargins(side, 0, side, 0));
        shade->setGeometry(surfaceBox.marginsAdded(reach));
        shade->setSurfaceBox(QRect(QPoint(reach.left(), reach.top()), surfaceBox.size()));
    }
}

void MovraDropdown::setOverlayVisible(bool visible)
{
    if (!visible) {
        if (m_overlay) {
            m_overlay->hide();
        }
        if (m_shade) {
            m_shade->hide();
        }
        return;
    }
    // The overlay is built anew each time it opens, so its size and content are current.
    buildOverlay();
    placeOverlay();
    if (m_shade) {
        m_shade->show();
        m_shade->raise();
    }
    m_overlay->show();
    m_overlay->raise();
}

void MovraDropdown::focusAfterDropdown()
{
    m_controller->hide();
    QWidget* start = m_anchor ? m_anchor : this;
    QWidget* w = start;
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (w == nullptr || w == start) {
            return;
        }
        if (owns(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
            w->window() != window()) {
            continue;
        }
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

bool MovraDropdown::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == nullptr || !isVisible() || w->window() != window()) {
            break;
        }
        // A press that nobody takes travels up the parents as new events with the same time
        // and place: look at it once, where it lands first.
        const auto* me = static_cast<QMouseEvent*>(event);
        const std::pair<quint64, QPointF> key{me->timestamp(), me->globalPosition()};
        if (m_lastPress == key) {
            break;
        }
        m_lastPress = key;
        if (!owns(w) && m_options.onTapOutside) {
            m_options.onTapOutside();
        }
        break;
    }
    case QEvent::Resize:
    case QEvent::Move:
        // A layout that reflows moves the anchor's parents, not the anchor inside them: any of
        // them moving or resizing puts the list back at the anchor.
        if (m_controller->isShowing() && m_overlay && watched != m_overlay && watched->isWidgetType()) {
            const auto* w = static_cast<QWidget*>(watched);
            const QWidget* anchor = m_anchor ? m_anchor : this;
            // Every row of an opening list moves here too: the container (an ancestor, found by
            // its property) is looked for only among this dropdown's own ancestors.
            if (w == window() || isInside(anchor, w) || (w->isAncestorOf(this) && w == placementContainer())) {
                placeOverlay();
            }
        }
        break;
    default: break;
    }
    return false;
}

} // namespace movra
