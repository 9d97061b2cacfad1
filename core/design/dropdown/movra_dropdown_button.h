#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/design/dropdown/listenable_overlay_portal_controller.h"
#include "core/design/dropdown/movra_dropdown.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace movra {

class MovraButton;

using MovraDropdownAction = MovraButtonActionMore<MovraButtonActionBuilder>;

// A trigger that opens an anchored list of entries. Escape, a press outside, choosing an
// entry or the focus leaving close it; Tab and Shift+Tab leave the button instead of entering
// the list; Arrow Up and Down move between the entries. The list opens below the trigger, or
// above it when less than half of its container (a dialog's content box, else the window) lies
// below; it is as large as its entries need (`dynamic`) or as wide as the trigger (`parent`).
class MovraDropdownButton : public QWidget
{
    Q_OBJECT
public:
    // Builds the trigger instead of the default: (parent, isExpanded, onToggle or empty).
    using ButtonBuilder = std::function<QWidget*(QWidget* parent, bool isExpanded, std::function<void()> onToggle)>;

    explicit MovraDropdownButton(MovraDropdownAction action, QWidget* leading = nullptr, int selectedIndex = 0,
                                 ButtonBuilder buttonBuilder = {}, QWidget* parent = nullptr);
    ~MovraDropdownButton() override;

    ListenableOverlayPortalController& controller() { return m_controller; }
    bool isExpanded() const { return m_controller.isShowing(); }
    QWidget* trigger() const { return m_trigger; }
    QWidget* overlay() const { return m_overlay; }
    QList<QWidget*> entries() const { return m_entries; }
    QString tooltip() const;
    // How the list is sized, asked each time it is placed; `dynamic` until set.
    void setOverlaySize(std::function<OverlaySize()> overlaySize) { m_overlaySize = std::move(overlaySize); }
    // Where the list was placed last, measured in its container.
    const std::optional<DropdownPlacement>& lastPlacement() const { return m_placement; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncEscapeShortcut();
    void buildTrigger();
    void focusTrigger(QWidget* trigger, int part);
    void setOverlayVisible(bool visible);
    void buildOverlay();
    void placeOverlay();
    void toggle();
    void focusNeighbourOutside(bool forward);
    void moveInList(int step);
    bool ownsWidget(const QWidget* w) const;

    MovraDropdownAction m_action;
    QWidget* m_leading;
    int m_selectedIndex;
    ButtonBuilder m_buttonBuilder;
    ListenableOverlayPortalController m_controller;
    ListenableOverlayPortalController::ListenerId m_listener = 0;
    QPointer<QWidget> m_trigger;
    QPointer<QWidget> m_overlay;
    QList<QWidget*> m_entries;
    QMetaObject::Connection m_focusWatch;
    std::function<OverlaySize()> m_overlaySize;
    std::optional<DropdownPlacement> m_placement;
    bool m_swappingTrigger = false;
};

// A more action as a dropdown of link buttons, one per sub-action.
// The action's icon must be set (std::logic_error otherwise).
class MovraMoreButton : public MovraDropdownButton
{
    Q_OBJECT
public:
    explicit MovraMoreButton(const MovraButtonActionMore<MovraButtonAction>& action, QWidget* parent = nullptr);

    static MovraDropdownAction toDropdownAction(const MovraButtonActionMore<MovraButtonAction>& action);
};

} // namespace movra
