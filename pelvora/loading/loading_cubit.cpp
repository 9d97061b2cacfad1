/*
 * Reads the reference lists one at a time and publishes the progress after each. The first list
 * that is empty or fails ends the attempt with a failure state. Attempts are numbered, so a run
 * overtaken by a newer one stops without emitting anything more.
 */
#include "pelvora/loading/loading_cubit.h"

#include "pelvora/loading/loading_failures.h"

#include <QPointer>

#include <exception>

namespace movra {

LoadingState LoadingCubit::initialState(int totalCount)
{
    LoadingState state;
    state.isLoading = true;
    state.referenceDataTotalCount = totalCount;
    return state;
}

LoadingCubit::LoadingCubit(std::vector<std::shared_ptr<ReferenceListReader>> lists,
                           std::shared_ptr<UpdateDisplayRule> update, std::function<void()> startTranslationUpdate,
                           QObject* parent)
    : KivoCubitBase<LoadingState>(initialState(static_cast<int>(lists.size())), parent)
    , m_lists(std::move(lists))
    , m_update(std::move(update))
    , m_startTranslationUpdate(std::move(startTranslationUpdate))
{
}

QCoro::Task<> LoadingCubit::startUp()
{
    const quint64 attempt = ++m_attempt;
    QPointer<LoadingCubit> self(this);
    if (m_startTranslationUpdate) {
        m_startTranslationUpdate();
    }
    // The coroutine loops over its own copy, which keeps the readers alive across each suspension
    // even if the cubit is deleted.
    const auto lists = m_lists;
    for (const auto& list : lists) {
        FailurePtr failed;
        ErrorPtr thrown;
        bool empty = false;
        try {
            const Result<qsizetype> result = co_await list->readAllCount();
            if (!result.isSuccess()) {
                failed = result.failure();
            } else if (result.data() == 0) {
                empty = true;
            }
        } catch (const std::exception& exception) {
            thrown = ExceptionError::fromException(exception);
        } catch (...) {
            thrown = ExceptionError::unknown();
        }
        // The pointer is tested first, since the other two checks read the cubit itself.
        if (!self || isClosed() || attempt != m_attempt) {
            co_return;
        }
        if (empty) {
            fail(makeFailure<ReferenceDataLoadingEmpty>());
            co_return;
        }
        if (failed || thrown) {
            fail(makeFailure<ReferenceDataLoadingUnknownFailure>(failed ? ErrorPtr(failed) : thrown));
            co_return;
        }
        LoadingState next = state();
        ++next.referenceDataLoadedCount;
        emitState(next);
    }
    LoadingState done = state();
    // Stays loading while an update is to be shown, until onUpdateDialogFinished; without a rule,
    // loading ends here.
    done.isLoading = m_update && m_update->shouldDisplayUpdate();
    emitState(done);
}

void LoadingCubit::fail(FailurePtr failure)
{
    LoadingState next = state();
    next.failure = std::move(failure);
    // The next attempt counts on from the state, so it starts again at 0: with three lists 1, 2,
    // 3.
    next.referenceDataLoadedCount = 0;
    emitState(next);
}

bool LoadingCubit::onUpdateDialogFinished()
{
    LoadingState next = state();
    next.isLoading = false;
    emitState(next);
    return true;
}

} // namespace movra
