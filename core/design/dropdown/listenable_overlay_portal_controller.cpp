#include "core/design/dropdown/listenable_overlay_portal_controller.h"

#include <algorithm>

namespace movra {

void ListenableOverlayPortalController::attach(Portal portal)
{
    portal_ = std::move(portal);
    if (portal_) {
        portal_(shown_);
    }
}

void ListenableOverlayPortalController::detach()
{
    portal_ = nullptr;
    shown_ = false;
}

void ListenableOverlayPortalController::setShown(bool shown)
{
    if (!portal_) {
        shown_ = false;
        return;
    }
    shown_ = shown;
    portal_(shown);
}

void ListenableOverlayPortalController::show()
{
    setShown(true);
    notify();
}

void ListenableOverlayPortalController::hide()
{
    setShown(false);
    notify();
}

void ListenableOverlayPortalController::toggle()
{
    setShown(!isShowing());
    notify();
}

ListenableOverlayPortalController::ListenerId ListenableOverlayPortalController::addListener(Listener listener)
{
    const ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void ListenableOverlayPortalController::removeListener(ListenerId id)
{
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& p) { return p.first == id; });
    if (it != listeners_.end()) {
        listeners_.erase(it);
    }
}

void ListenableOverlayPortalController::notify()
{
    const bool showing = isShowing();
    for (const auto& [id, listener] : listeners_) {
        listener(showing);
    }
}

} // namespace movra
