#pragma once

#include "core/design/dropdown/listenable_overlay_portal_controller.h"
#include "core/design/theme/movra_theme_data.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <utility>
#include <optional>

class QPainter;
class QShortcut;

namespace movra {

class MovraContainer;

enum class OverlaySize { fullScreen, parent, dynamic };

// Where an anchored overlay opens, computed from the anchor's box inside its container.
struct DropdownPlacement
{
    bool opensUpwards = false;
    bool extendsRight = true; // left edges aligned; otherwise the right edges are
    double anchorWidth = 0;
    double anchorHeight = 0;
    double availableHeight = 0;
    bool operator==(const DropdownPlacement&) const = default;
};

// Upwards when the space below the anchor is less than half the container; to the right when
// the space right of it is at least half. Downwards on a small display, 64 pixels of the space
// below are kept free.
DropdownPlacement computeDropdownPlacement(const QRectF& anchorInContainer, const QSizeF& container,
                                           DisplaySize displaySize, std::optional<double> anchorHeight = {});

// The overlay's box (including its 4-pixel vertical padding) in container coordinates.
QRectF dropdownOverlayRect(const DropdownPlacement& placement, const QRectF& anchorInContainer, OverlaySize size,
                           const QSizeF& contentSize, std::optional<double> height);

// The shadow beneath an anchored overlay whose corners have `radius`: rings of falling strength
// around `box` moved by the shadow's offset. The first strokes every ring in full; the second
// paints the same pixels from a small picture drawn once and cut in nine, whatever the box's size.
void paintDropdownShadowRings(QPainter& painter, const BoxShadow& shadow, double radius, const QRectF& box);
void paintDropdownShadow(QPainter& painter, const BoxShadow& shadow, double radius, const QRect& box);

// Marks a widget as the box that anchored overlays measure themselves against (the content
// box of a dialog). Without one the window is the container.
void setDropdownContainer(QWidget* widget, bool isContainer = true);
// The nearest marked box enclosing `widget`, else its window.
QWidget* dropdownContainerOf(const QWidget* widget);
// Where a full-screen overlay of `widget` lies in `overlayHost` (its window): over the area the
// dialogs of `widget` cover, so the window's own bar with its buttons stays usable above it.
QRect fullScreenOverlayRect(const QWidget* widget, const QWidget* overlayHost);

// An overlay anchored to an element. The page shows and hides it through the controller; the
// dropdown places it on the side of the anchor with more room, or covers the window. Escape
// closes it and gives the focus back to the anchor; Tab from the overlay, or focus moving
// anywhere else, closes it. A press outside both anchor and overlay is reported.
class MovraDropdown : public QWidget
{
    Q_OBJECT
public:
    using OverlayBuilder = std::function<QWidget*(QWidget* parent, bool isFullScreen)>;

    struct Options
    {
        std::function<OverlaySize()> overlaySize;
        std::optional<double> height;
        std::optional<double> anchorHeight;
        std::function<void(bool)> onVisibilityChanged;
        std::function<void()> onTapOutside;
    };

    MovraDropdown(ListenableOverlayPortalController* controller, QWidget* anchor, OverlayBuilder overlayBuilder,
                  Options options, QWidget* parent = nullptr);
    ~MovraDropdown() override;

    QWidget* anchor() const { return m_anchor; }
    QWidget* overlay() const { return m_overlay; }
    QWidget* overlayContent() const { return m_content; }
    const std::optional<DropdownPlacement>& lastPlacement() const { return m_placement; }
    // The container the placement is measured against.
    QWidget* placementContainer() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOverlayVisible(bool visible);
    void buildOverlay();
    void placeOverlay();
    void focusAfterDropdown();
    bool owns(const QWidget* w) const;

    ListenableOverlayPortalController* m_controller;
    QWidget* m_anchor;
    OverlayBuilder m_builder;
    Options m_options;
    ListenableOverlayPortalController::ListenerId m_listener = 0;
    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_shade; // the overlay's shadow, beneath it and deaf to the mouse
    QPointer<QWidget> m_content;
    QPointer<MovraContainer> m_surface;
    std::optional<OverlaySize> m_builtSize;
    std::optional<DropdownPlacement> m_placement;
    QShortcut* m_escape = nullptr;
    QMetaObject::Connection m_focusWatch;
    std::optional<std::pair<quint64, QPointF>> m_lastPress;
};

} // namespace movra
