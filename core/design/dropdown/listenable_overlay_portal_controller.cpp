/*
 * Each public call sets the shown flag, runs the portal and only then tells the listeners, so they
 * are called after the overlay has been switched.
 */
#include "core/design/dropdown/listenable_overlay_portal_controller.h"

#include <algorithm>

namespace movra {

void ListenableOverlayPortalController::attach(Portal portal)
{
    m_portal = std::move(portal);
    if (m_portal) {
        // Hands over the current state: false on a first attach, true only when this portal
        // replaces another while shown.
        m_portal(m_shown);
    }
}

void ListenableOverlayPortalController::detach()
{
    m_portal = nullptr;
    // Neither portal nor listeners are called here.
    m_shown = false;
}

void ListenableOverlayPortalController::setShown(bool shown)
{
    if (!m_portal) {
        // A show() without a portal is not remembered, and listeners then receive false.
        m_shown = false;
        return;
    }
    m_shown = shown;
    m_portal(shown);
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
    // Ids count up and are not reused after removal.
    const ListenerId id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void ListenableOverlayPortalController::removeListener(ListenerId id)
{
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [id](const auto& p) { return p.first == id; });
    if (it != m_listeners.end()) {
        m_listeners.erase(it);
    }
}

void ListenableOverlayPortalController::notify()
{
    const bool showing = isShowing();
    for (const auto& [id, listener] : m_listeners) {
        listener(showing);
    }
}

} // namespace movra
