/*
 * Loads one test guide by the id kept in its state and publishes the entry through that same
 * state; nothing is read until init() is called, which passes the read on to loadInto().
 */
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
    // The read below would dereference a null repository, so this case ends early with a failure
    // in the state, where the user interface can show it.
    if (!m_repository) {
        TestGuideEntryState failed = state();
        failed.failure = makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                                     QStringLiteral("Unknown failure: no test-guide repository"));
        emitState(std::move(failed));
        co_return;
    }
    // A retry supersedes a read still running.
    co_await loadInto([&] { return m_repository->readTestGuide(state().id); },
                      [](TestGuideEntryState& next, const TestGuide& guide) { next.testGuideEntry = guide; });
}

} // namespace movra
