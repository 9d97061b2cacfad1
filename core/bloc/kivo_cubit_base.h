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

    // For a page that starts one of this holder's loads without awaiting it (its first read): an
    // exception the load ends with is logged and shown as the failure, as detach() does.
    //   m_cubit->start(m_cubit->init());
    void start(QCoro::Task<> task) { detach(std::move(task)); }

protected:
    using SafeEmit<Cubit<State>>::detach;
    // detach() whose exception shows as the failure, with the loading ended.
    void detach(QCoro::Task<> task)
    {
        detach(std::move(task), [this](FailurePtr failure) {
            State next = this->state();
            next.isLoading = false;
            next.failure = std::move(failure);
            return next;
        });
    }

    // load() for the common case: loading while the read runs (`showLoading`), then the failure,
    // or the state with the failure cleared and `apply(state, data)` done to it.
    template<detail::TaskStart Start, class Apply>
    QCoro::Task<> loadInto(Start start, Apply apply, bool showLoading = true)
    {
        State loading = this->state();
        loading.isLoading = showLoading;
        return this->load(std::move(loading), std::move(start), [this, apply = std::move(apply)](auto answer) mutable {
            State next = this->state();
            next.isLoading = false;
            next.failure = answer.failure();
            if (!answer.isFailure()) {
                if constexpr (requires { answer.data(); }) {
                    apply(next, answer.data());
                } else {
                    apply(next);
                }
            }
            return next;
        });
    }
};

} // namespace movra
