/*
 * Reads one test guide entry and publishes the progress as states: loading first, then the entry
 * or a failure. Each init() takes a new generation number, and a read that a later call has
 * overtaken publishes nothing.
 */
#include "core/components/features/test_guide/test_guide_list_item_cubit.h"

#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

TestGuideListItemCubit::TestGuideListItemCubit(TestGuideId id, std::shared_ptr<const TestGuideRepository> repository,
                                               QObject* parent)
    : KivoCubitBase<TestGuideListItemState>(
          [&] {
              TestGuideListItemState state;
              state.id = std::move(id);
              return state;
          }(),
          parent)
    , m_repository(std::move(repository))
{
}

QCoro::Task<> TestGuideListItemCubit::init()
{
    if (isClosed()) {
        co_return;
    }
    const quint64 generation = ++m_generation;
    TestGuideListItemState loading = state();
    loading.isLoading = true;
    emitState(loading);

    // Stands as the result when there is no repository, so that loading still ends, with a
    // failure.
    Result<TestGuide> result = Result<TestGuide>::failure(
        makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: no test-guide repository")));
    if (m_repository) {
        const TestGuideId id = state().id;
        try {
            result = co_await guard(m_repository->readTestGuide(id));
        } catch (const OperationCancelled&) {
            // A cancelled read ends here without a further state and is not reported as a failure.
            co_return;
        }
    }
    // With two reads under way as 4 and 5, the one holding 4 finds 5 here and leaves the state to
    // the newer.
    if (generation != m_generation) {
        co_return;
    }
    // Taken afresh after the await, so changes made meanwhile are kept. A failure leaves an entry
    // read earlier in place.
    TestGuideListItemState next = state();
    next.isLoading = false;
    if (result.isFailure()) {
        next.failure = result.failure();
    } else {
        next.failure = nullptr;
        next.testGuideEntry = result.data();
    }
    emitState(next);
}

QCoro::Task<> TestGuideListItemCubit::resetFailure()
{
    TestGuideListItemState next = state();
    next.failure = nullptr;
    emitState(next);
    co_return;
}

} // namespace movra
