#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/form_sections/form_key.h"

namespace movra {

// The state of one section of an edit dialog. Derived states add their own fields; their
// defaulted operator== compares these first, then theirs.
struct MovraSectionState : KivoCubitBaseState
{
    // Made once with the section's first state and carried unchanged through every copy.
    FormKey formKey;
    // The section's form was last validated without an error.
    bool isComplete = false;
    // The current values differ from those the section was opened with.
    bool hasDataChanged = false;

    bool operator==(const MovraSectionState& other) const = default;
};

} // namespace movra
