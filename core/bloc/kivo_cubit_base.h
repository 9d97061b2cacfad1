#pragma once

#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "tulm_api/failures/failure.h"

#include <qcoro/qcorotask.h>

#include <concepts>

namespace movra {

// The base of the states of most state holders: the last failure (shown once by the
// failure listener, then cleared) and whether something is loading. Derived states add
// their fields and compare them after these two (a defaulted operator== does that).
struct KivoCubitBaseState
{
    FailurePtr failure;
    bool isLoading = false;

    bool operator==(const KivoCubitBaseState& other) const
    {
        return sameFailure(failure, other.failure) && isLoading == other.isLoading;
    }
};

// A single-state holder whose state carries a failure and a loading flag, with the guarded
// emit. Once the error box has been closed the failure is cleared; a holder whose state holds
// more that belongs to the failure (a "done" flag) clears that too in its own resetFailure.
template<class State>
requires std::derived_from<State, KivoCubitBaseState>
class KivoCubitBase : public SafeEmit<Cubit<State>>
{
public:
    using SafeEmit<Cubit<State>>::SafeEmit;

    virtual QCoro::Task<> resetFailure()
    {
        State next = this->state();
        next.failure = nullptr;
        this->emitState(std::move(next));
        co_return;
    }
};

} // namespace movra
