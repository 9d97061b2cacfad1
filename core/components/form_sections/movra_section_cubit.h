#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/form_sections/movra_section_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <concepts>

namespace movra {

// The state holder of one section. Each section keeps its own initial data and sets
// hasDataChanged itself; the dialog's holder copies every state it emits.
template<class S>
requires std::derived_from<S, MovraSectionState>
class MovraSectionCubit : public KivoCubitBase<S>
{
public:
    using KivoCubitBase<S>::KivoCubitBase;

    // Emits the current state with isComplete replaced and everything else kept.
    virtual void emitIsComplete(bool isComplete) = 0;

    // Validates the form named by the state's key, which shows every field's message; false
    // when no form carries the key.
    bool isFormValid() const { return this->state().formKey.validate(); }

    // The step check a stepper dialog calls before moving on. Listeners see isComplete turn
    // false, then true when the form is valid. Sections that must also ask the backend
    // override it with the same contract; it never fails.
    virtual QCoro::Task<bool> validate()
    {
        emitIsComplete(false);
        emitIsComplete(isFormValid());
        co_return isFormValid();
    }
};

} // namespace movra
