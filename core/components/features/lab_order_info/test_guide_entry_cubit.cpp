#include "core/components/features/lab_order_info/test_guide_entry_cubit.h"

#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

TestGuideEntryCubit::TestGuideEntryCubit(TestGuideId id, std::shared_ptr<const TestGuideRepository> repository,
                                         QObject* parent)
    : KivoCubitBase<TestGuideEntryState>(
          [&] {
              TestGuideEntryState state;
              state.id = std::move(id);
              return state;
          }(),
          parent)
    , m_repository(std::move(repository))
{
}

QCoro::Task<> TestGuideEntryCubit::init()
{
    if (isClosed()) {
        co_return;
    }
    // A retry supersedes a read still running.
    const quint64 generation = ++m_generation;
    TestGuideEntryState loading = state();
    loading.isLoading = true;
    emitState(loading);

    Result<TestGuide> result = Result<TestGuide>::failure(makeFailure<UnknownFailure>(
        UnknownFailure::kCode, QStringLiteral("Unknown failure: no test-guide repository")));
    try {
        if (m_repository) {
            result = co_await guard([&] { return m_repository->readTestGuide(state().id); });
        }
    } catch (const OperationCancelled&) {
        co_return;
    }
    if (generation != m_generation) {
        co_return;
    }
    TestGuideEntryState next = state();
    next.isLoading = false;
    if (result.isFailure()) {
        next.failure = result.failure();
    } else {
        next.failure = nullptr;
        next.testGuideEntry = result.data();
    }
    emitState(next);
}

QCoro::Task<> TestGuideEntryCubit::resetFailure()
{
    TestGuideEntryState next = state();
    next.failure = nullptr;
    emitState(next);
    co_return;
}

} // namespace movra
