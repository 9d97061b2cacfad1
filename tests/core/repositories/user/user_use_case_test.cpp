/*
 * Checks how UserUseCase turns identifiers into users: the order of the result, how many reads
 * overlap, which accounts are dropped and which failure is reported. A scripted repository hands
 * out the identifiers and answers each user read after a short wait. The failure tests run twice,
 * once through loadUsers, which asks the repository for the identifiers, and once through
 * loadUsersFromIds, which is given them. The two differ in load: 250 identifiers peak at 100 reads
 * in the first and at 250 in the second.
 */
#include "core/repositories/user/domain/user_use_case.h"
#include "testing/fakes/fake_movra_user_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace movra {
namespace {

// Answers user reads after a short wait, failing the identifiers it is told to; records how many
// reads were in flight at once.
class SlowUserRepository : public testing::FakeMovraUserRepository
{
public:
    QList<UserId> ids;
    std::set<QString> failing;
    std::set<QString> technical; // the practice's technical accounts: not people
    // Plain integers suffice, because the reads interleave on one thread at their co_await and do
    // not run in parallel.
    int inFlight = 0;
    int maxInFlight = 0;

    SlowUserRepository()
    {
        // The list is read when the call is made, so tests can fill ids after construction.
        onReadAllUsers.answersWith([this] { return Result<QList<UserId>>::success(ids); });
        // The coroutine uses the captured this after it resumes, and captures live in the lambda
        // object, not in the coroutine frame. The repository must therefore outlive its reads.
        onReadUserOfKind.runs([this](UserId userId, MovraUserKind) -> QCoro::Task<Result<MovraUserPtr>> {
            // Counted before the first suspension, so three reads started together see 1, 2 and 3.
            maxInFlight = std::max(maxInFlight, ++inFlight);
            // Without this wait a read would finish as soon as it started, and the maximum would
            // stay at 1.
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
            --inFlight;
            // Has the same shape as the real repository's answer for a user of another kind: a
            // general failure wrapping an UnknownEntityTypeFailure.
            if (technical.count(userId.value()))
                co_return Result<MovraUserPtr>::failure(std::make_shared<const UnknownFailure>(
                    500, QStringLiteral("Unknown failure"),
                    std::make_shared<const UnknownEntityTypeFailure>(QStringLiteral("MovraUserTenantSystem"))));
            // The identifier in the message tells the tests which failure was reported.
            if (failing.count(userId.value()))
                co_return Result<MovraUserPtr>::failure(
                    std::make_shared<const UnknownFailure>(500, QStringLiteral("failed ") + userId.value()));
            co_return Result<MovraUserPtr>::success(
                std::make_shared<const MovraUserHuman>(UniqueId(), userId, QString(), HumanUserData{}, LegalData{}));
        });
    }
    int reads() const { return onReadUserOfKind.count(); }
};

// Identifiers run from "1" up to and including count, so index 249 holds "250".
QList<UserId> numbered(int count)
{
    QList<UserId> ids;
    for (int i = 1; i <= count; ++i)
        ids.push_back(UserId(QString::number(i)));
    return ids;
}

TEST(UserUseCase, LoadsInBatchesOfAHundredKeepingTheOrder)
{
    auto repository = std::make_shared<SlowUserRepository>();
    repository->ids = numbered(250);
    const auto result = QCoro::waitFor(UserUseCase(repository).loadUsers());
    ASSERT_TRUE(result.isSuccess());
    ASSERT_EQ(result.data().size(), 250);
    EXPECT_EQ(result.data().at(0)->userId().value(), "1");
    EXPECT_EQ(result.data().at(249)->userId().value(), "250");
    // 250 identifiers are read as 100, 100 and 50. A higher peak would mean that batches overlap.
    EXPECT_EQ(repository->maxInFlight, 100);
    EXPECT_EQ(repository->reads(), 250);
}

TEST(UserUseCase, EmptyPracticeReadsNoUser)
{
    auto repository = std::make_shared<SlowUserRepository>();
    const auto result = QCoro::waitFor(UserUseCase(repository).loadUsers());
    ASSERT_TRUE(result.isSuccess());
    EXPECT_TRUE(result.data().isEmpty());
    EXPECT_EQ(repository->reads(), 0);
}

struct FailureCase
{
    const char* name;
    std::set<QString> failing;
    QString expectedMessage; // empty: success
};

class UserUseCaseFailures : public ::testing::TestWithParam<FailureCase>
{
};

// With "3" and "150" failing, the first failure lies in batch one and the second in batch two, and
// "failed 150" is reported.
TEST_P(UserUseCaseFailures, TheLastFailureInIdentifierOrderWins)
{
    for (bool fromIds : {false, true}) {
        auto repository = std::make_shared<SlowUserRepository>();
        repository->ids = numbered(250);
        repository->failing = GetParam().failing;
        UserUseCase useCase(repository);
        const auto result = QCoro::waitFor(fromIds ? useCase.loadUsersFromIds(numbered(250)) : useCase.loadUsers());
        ASSERT_TRUE(result.isFailure()) << fromIds;
        EXPECT_EQ(result.failure()->message(), GetParam().expectedMessage) << fromIds;
        // Every read is made even after a failure.
        EXPECT_EQ(repository->reads(), 250) << fromIds;
        // Given identifiers are not split into batches, so all 250 reads overlap.
        if (fromIds) {
            EXPECT_EQ(repository->maxInFlight, 250);
        }
    }
}

// A practice's list of users holds its technical accounts (the practice system's API user):
// they are no people and leave the list, while a real failure still fails it.
TEST(UserUseCase, LeavesOutTechnicalAccountsButNotFailures)
{
    for (bool fromIds : {false, true}) {
        auto repository = std::make_shared<SlowUserRepository>();
        repository->ids = numbered(5);
        repository->technical = {"2", "5"};
        UserUseCase useCase(repository);
        const auto people = QCoro::waitFor(fromIds ? useCase.loadUsersFromIds(numbered(5)) : useCase.loadUsers());
        // The streamed text is evaluated only when the assertion fails, so failure() is not called
        // on a success.
        ASSERT_TRUE(people.isSuccess()) << fromIds << people.failure()->message().toStdString();
        QStringList ids;
        for (const auto& user : people.data())
            ids.append(user->userId().value());
        EXPECT_EQ(ids, (QStringList{"1", "3", "4"})) << fromIds;

        // The technical account "5" comes after the real failure "4", yet it must not be taken for
        // the last failure.
        repository->failing = {"4"};
        const auto failed = QCoro::waitFor(fromIds ? useCase.loadUsersFromIds(numbered(5)) : useCase.loadUsers());
        ASSERT_TRUE(failed.isFailure()) << fromIds;
        EXPECT_EQ(failed.failure()->message(), QStringLiteral("failed 4")) << fromIds;
    }
}

// The positions probe the batch borders: 100 ends the first batch and 250 the last. A failure at 1
// must survive two later batches without one.
INSTANTIATE_TEST_SUITE_P(Positions, UserUseCaseFailures,
                         ::testing::Values(FailureCase{"ThirdAndHundredFiftieth", {"3", "150"}, "failed 150"},
                                           FailureCase{"FirstOnly", {"1"}, "failed 1"},
                                           FailureCase{"LastOfFirstBatchAndLastOverall", {"100", "250"}, "failed 250"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace movra
