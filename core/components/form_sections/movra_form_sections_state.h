#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/form_sections/movra_section_state.h"

#include <vector>

namespace movra {

// The base state of a dialog made of sections. A derived state keeps the last state of each
// section in a field of its own (an optional while the section has not reported), lists them in
// steps(), and compares them in its defaulted operator== after this base.
struct MovraFormSectionsState : KivoCubitBaseState
{
    bool isComplete = false;

    MovraFormSectionsState() = default;
    MovraFormSectionsState(const MovraFormSectionsState&) = default;
    MovraFormSectionsState& operator=(const MovraFormSectionsState&) = default;
    virtual ~MovraFormSectionsState() = default;

    // The section states in section order; null for a section that has not reported yet.
    virtual std::vector<const MovraSectionState*> steps() const = 0;

    // A reported section is loading.
    bool isStepLoading() const;
    // A reported section's data differ from what it was opened with: closing would lose them.
    bool hasDataChanged() const;

    bool operator==(const MovraFormSectionsState& other) const = default;
};

} // namespace movra
