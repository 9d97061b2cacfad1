// Start-up loading: six lists in order, the progress, failures 3100 / 3101 and the update hold.
#include "pelvora/loading/loading_cubit.h"
#include "pelvora/loading/loading_failures.h"
#include "tests/pelvora/start_up_sources.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace movra {
namespace {

using testing::BackendDown;
using testing::ScriptedList;

// The cubit shares this object with the test, so changing display after construction alters what
// the rule answers from then on.
class FixedRule final : public UpdateDisplayRule
{
public:
    bool shouldDisplayUpdate() const override { return display; }
    bool display = false;
};

// Builds a cubit over six scripted lists and records what it emits. The lists are shared with the
// cubit, so a test can script an answer through next before startUp() and count reads afterwards.
// Both callbacks capture this, so a Fixture must stay where it was constructed.
struct Fixture
{
    Fixture()
    {
        std::vector<std::shared_ptr<ReferenceListReader>> readers;
        for (int i = 0; i < 6; ++i) {
            lists.push_back(std::make_shared<ScriptedList>());
            readers.push_back(lists.back());
        }
        cubit = std::make_unique<LoadingCubit>(readers, rule, [this] { ++translationUpdates; });
        // Only states emitted after this point reach seen; the initial state does not.
        cubit->subscribe(nullptr,
                         [this](const LoadingState&, const LoadingState& current) { seen.push_back(current); });
    }
    std::vector<std::shared_ptr<ScriptedList>> lists;
    std::shared_ptr<FixedRule> rule = std::make_shared<FixedRule>();
    std::unique_ptr<LoadingCubit> cubit;
    std::vector<LoadingState> seen;
    int translationUpdates = 0;
};

TEST(LoadingCubit, SixListsStepTheProgressThenLeaveTheLoadingPage)
{
    Fixture f;
    EXPECT_TRUE(f.cubit->state().isLoading);
    EXPECT_EQ(f.cubit->state().referenceDataTotalCount, 6);
    // Blocks until the coroutine has finished, so the checks below see the final state.
    QCoro::waitFor(f.cubit->startUp());
    // Six progress states plus the one that leaves the page. This is an ASSERT because the loop
    // below indexes seen.
    ASSERT_EQ(f.seen.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.seen[i].referenceDataLoadedCount, i + 1);
        EXPECT_TRUE(f.seen[i].isLoading);
    }
    EXPECT_FALSE(f.seen.back().isLoading);
    EXPECT_FALSE(f.seen.back().failure);
    EXPECT_EQ(f.translationUpdates, 1);
    for (const auto& list : f.lists) {
        EXPECT_EQ(list->reads, 1);
    }
}

TEST(LoadingCubit, APendingUpdateHoldsTheLoadingPageUntilTheDialogFinishes)
{
    Fixture f;
    f.rule->display = true;
    QCoro::waitFor(f.cubit->startUp());
    EXPECT_TRUE(f.cubit->state().isLoading);
    // Loading itself is complete at 6 of 6; only the rule keeps isLoading true.
    EXPECT_EQ(f.cubit->state().referenceDataLoadedCount, 6);
    // A feed answer arriving later no longer holds it.
    f.rule->display = false;
    EXPECT_TRUE(f.cubit->state().isLoading);
    // Changing the rule emitted nothing, so the page waits for this call to release it.
    EXPECT_TRUE(f.cubit->onUpdateDialogFinished());
    EXPECT_FALSE(f.cubit->state().isLoading);
}

TEST(LoadingCubit, AnEmptyListFailsWith3101AndTheRetryStartsFromTheFirstList)
{
    Fixture f;
    // Scripts one empty answer for the fourth list. The retry below succeeds without a new script,
    // so that answer serves one read only.
    f.lists[3]->next = {ScriptedList::empty};
    QCoro::waitFor(f.cubit->startUp());
    // A copy, so the reset and retry below cannot change what is checked here.
    const LoadingState failed = f.cubit->state();
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->code(), 3101);
    EXPECT_EQ(failed.failure->message(), QStringLiteral("Error loading reference data: empty"));
    EXPECT_EQ(failed.failure->errorCode(), QStringLiteral("error_loading_reference_data_empty"));
    EXPECT_EQ(failed.failure->titleCode(), QStringLiteral("error_loading_reference_data_title"));
    // Three lists had loaded before the empty one, yet the failure puts the count back to 0.
    EXPECT_EQ(failed.referenceDataLoadedCount, 0);
    EXPECT_TRUE(failed.isLoading);
    EXPECT_EQ(f.lists[4]->reads, 0) << "the lists after the empty one are not read";

    QCoro::waitFor(f.cubit->resetFailure());
    EXPECT_FALSE(f.cubit->state().failure);
    QCoro::waitFor(f.cubit->startUp());
    // One read per run: resetFailure() clears the failure but reads nothing itself.
    EXPECT_EQ(f.lists[0]->reads, 2);
    EXPECT_FALSE(f.cubit->state().isLoading);
    EXPECT_EQ(f.cubit->state().referenceDataLoadedCount, 6);
    // The callback runs once per startUp(), including the run that failed.
    EXPECT_EQ(f.translationUpdates, 2);
}

TEST(LoadingCubit, AReadFailureOrAnExceptionFailsWith3100CarryingTheCause)
{
    // A reported failure and a thrown exception must end in the same code, each tried on a fresh
    // fixture.
    for (const ScriptedList::Answer kind : {ScriptedList::failure, ScriptedList::thrown}) {
        Fixture f;
        f.lists[1]->next = {kind};
        QCoro::waitFor(f.cubit->startUp());
        const FailurePtr failure = f.cubit->state().failure;
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), 3100);
        EXPECT_EQ(failure->errorCode(), QStringLiteral("error_loading_reference_data_unkown"));
        EXPECT_EQ(failure->titleCode(), QStringLiteral("error_loading_reference_data_title"));
        ASSERT_TRUE(failure->error());
        EXPECT_EQ(failure->message(), QStringLiteral("Error loading reference data: ") + failure->error()->toString());
        if (kind == ScriptedList::thrown) {
            EXPECT_TRUE(failure->message().contains(QStringLiteral("socket closed")));
        }
        EXPECT_EQ(f.cubit->state().referenceDataLoadedCount, 0);
        EXPECT_TRUE(f.cubit->state().isLoading);
    }
}

TEST(LoadingCubit, NothingIsEmittedAfterClose)
{
    Fixture f;
    f.cubit->close();
    // startUp() must still complete on a closed cubit, or this wait would not return.
    QCoro::waitFor(f.cubit->startUp());
    EXPECT_TRUE(f.seen.empty());
}

} // namespace
} // namespace movra
