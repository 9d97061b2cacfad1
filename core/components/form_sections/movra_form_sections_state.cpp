/*
 * Answers whether a dialog is busy or edited by asking its sections; null entries are skipped, so
 * with no section reported both answers are false.
 */
#include "core/components/form_sections/movra_form_sections_state.h"

#include <algorithm>

namespace movra {

bool MovraFormSectionsState::isStepLoading() const
{
    const auto sections = steps();
    return std::any_of(sections.begin(), sections.end(), [](const MovraSectionState* s) { return s && s->isLoading; });
}

bool MovraFormSectionsState::hasDataChanged() const
{
    const auto sections = steps();
    return std::any_of(sections.begin(), sections.end(),
                       [](const MovraSectionState* s) { return s && s->hasDataChanged; });
}

} // namespace movra
