#pragma once

#include "tulm_api/identifiers/identifiers.h"

#include <functional>
#include <utility>

namespace movra {

// Lets the process display of the medical-case details page scroll the treatment record: the
// record's list registers how it scrolls to a treatment, the process display asks for it.
// Holds at most one callback; a later registration replaces the earlier one.
class TreatmentsScrollController
{
public:
    using ScrollCallback = std::function<void(const MedicalTreatmentId& treatmentId, bool animate)>;

    void registerCallback(ScrollCallback callback) { m_callback = std::move(callback); }
    void unregisterCallback() { m_callback = nullptr; }
    bool hasCallback() const { return static_cast<bool>(m_callback); }

    // Scrolls (animated) when a list has registered; does nothing otherwise.
    void scrollTo(const MedicalTreatmentId& treatmentId) const
    {
        if (m_callback) {
            m_callback(treatmentId, true);
        }
    }

private:
    ScrollCallback m_callback;
};

} // namespace movra
