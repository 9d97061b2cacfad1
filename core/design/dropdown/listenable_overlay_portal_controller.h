#pragma once

#include <functional>
#include <vector>

namespace movra {

// Shows and hides one overlay and tells every listener after each call what the overlay's
// state now is (also when it did not change). Listeners must not add or remove listeners
// while they are notified.
class ListenableOverlayPortalController
{
public:
    using Listener = std::function<void(bool isShowing)>;
    using ListenerId = int;
    // The portal that actually shows the overlay; attached by the element that owns it.
    using Portal = std::function<void(bool show)>;

    void attach(Portal portal);
    void detach();
    bool isAttached() const { return static_cast<bool>(m_portal); }

    void show();
    void hide();
    void toggle();
    // True while the overlay is attached and shown.
    bool isShowing() const { return m_portal && m_shown; }

    ListenerId addListener(Listener listener);
    // Removes that listener; later calls no longer reach it.
    void removeListener(ListenerId id);
    std::size_t listenerCount() const { return m_listeners.size(); }

private:
    void setShown(bool shown);
    void notify();

    Portal m_portal;
    bool m_shown = false;
    ListenerId m_nextId = 1;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
};

} // namespace movra
