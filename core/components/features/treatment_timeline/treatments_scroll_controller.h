#pragma once

#include "tulm_api/identifiers/identifiers.h"

#include <functional>

namespace movra {

// Lets a page scroll the treatment timeline it embeds to one treatment (the details page's
// process bar, for one). The timeline's list registers itself; before that, or after the list
// has gone, scrolling does nothing.
class TreatmentsScrollController
{
public:
    using Callback = std::function<void(const MedicalTreatmentId&)>;

    // The list that registers last is the one scrolled; `owner` tells registrations apart.
    void setCallback(const void* owner, Callback callback)
    {
        m_owner = owner;
        m_callback = std::move(callback);
    }
    // Only the registered owner's callback is removed, so a list that goes after its successor
    // registered leaves the successor's callback alone.
    void clearCallback(const void* owner)
    {
        if (m_owner == owner) {
            m_owner = nullptr;
            m_callback = nullptr;
        }
    }
    bool hasCallback() const { return static_cast<bool>(m_callback); }

    void scrollTo(const MedicalTreatmentId& id) const
    {
        if (m_callback) {
            m_callback(id);
        }
    }

private:
    const void* m_owner = nullptr;
    Callback m_callback;
};

} // namespace movra
