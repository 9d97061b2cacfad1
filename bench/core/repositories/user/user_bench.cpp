/*
 * Measures two steps of reading users: mapping one filled protobuf message to the entity, and
 * loading a team of 1000 through the use case. The first benchmark calls the mapper directly. The
 * second puts an in-memory repository under UserUseCase, so no network or storage time enters the
 * figure. Inputs are built before each timed loop, and main creates the Qt application before the
 * benchmarks run.
 */
#include "core/repositories/user/data/user_mappers.h"
#include "core/repositories/user/domain/user_use_case.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

namespace movra {
namespace {

// Fills the human, tenant and legal parts through the mutable_ accessors, which create each nested
// message on first use, so the mapper finds all three present. The returned pointers belong to
// user and need no freeing.
User_UserServiceDto practiceUser()
{
    User_UserServiceDto user;
    user.set_azure_b2c_id("b2c-0001");
    user.set_user_id("05e40000-0000-4000-8000-000000000002");
    user.set_email("ben.krueger@stadtpark-vet.example.org");
    user.set_user_type_id(TULM_TENANT_USER);
    auto* human = user.mutable_human_user_data();
    human->mutable_title()->set_value("Dr.");
    human->set_first_name("Ben");
    human->set_last_name("Krüger");
    human->mutable_system_language_id()->set_value("b0b81182-99e3-4cd9-aa88-51bc04a6e5f1");
    auto* tenant = user.mutable_tenant_user_data();
    tenant->mutable_tenant_id()->set_value("5e1d0a00-0000-4000-8000-000000000001");
    tenant->mutable_tenant_user_type()->set_value(VETERINARIAN);
    tenant->add_qualifications("Kleintiere");
    user.mutable_legal_data()->mutable_terms_of_use_agreement_timestamp_utc()->set_seconds(1735725600);
    return user;
}

void BM_MapPracticeUser(benchmark::State& state)
{
    // Built once outside the loop, so that only the mapping is timed, not the filling of the
    // message.
    const User_UserServiceDto message = practiceUser();
    for (auto _ : state)
        benchmark::DoNotOptimize(MovraUserMapper::toEntity(message));
}
BENCHMARK(BM_MapPracticeUser);

// Answers every read at once with the same person. Apart from the shared fakes on purpose: they
// record every call, which would grow without end over the iterations and weigh on the measure.
class InstantUsers : public MovraUserRepository
{
public:
    QList<UserId> ids;
    // Made once and immutable, so each read hands out another shared pointer to the same object
    // instead of building a person.
    MovraUserPtr person = std::make_shared<const MovraUserHuman>(MovraUserHuman::create());

    // Nothing is awaited here, so the coroutine runs to its end without suspending; what remains
    // is the cost of the task and of copying the list.
    QCoro::Task<Result<QList<UserId>>> readAllUsers() override { co_return Result<QList<UserId>>::success(ids); }
    QCoro::Task<Result<MovraUserPtr>> readUserOfKind(UserId, MovraUserKind) override
    {
        co_return Result<MovraUserPtr>::success(person);
    }
    QCoro::Task<Result<MovraUserPtr>> readCurrentUserOfKind(MovraUserKind, std::optional<QString>) override
    {
        co_return {};
    }
    QCoro::Task<Result<QList<TenantState>>> readAllTenantsForCurrentUser(QString) override { co_return {}; }
    QCoro::Task<Result<UserId>> updateCurrentUser(QString, QString, Salutation, QString) override { co_return {}; }
    QCoro::Task<Result<UserId>> updateCurrentUserSettings(SystemColor, SystemLanguageReference) override
    {
        co_return {};
    }
    QCoro::Task<Result<UserId>> updateCurrentUserPassword(QString, QString) override { co_return {}; }
    QCoro::Task<Result<UserId>> updateUserType(TenantId, UserId, MovraTenantUserType) override { co_return {}; }
    QCoro::Task<Result<void>> deleteUserFromTenant(TenantId, UserId) override { co_return {}; }
    QCoro::Task<Result<UserId>> inviteUser(InviteDataTenant, TenantId) override { co_return {}; }
    QCoro::Task<Result<InviteCode>> resendUserInvite(QString, TenantId) override { co_return {}; }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> readUagAccess() override { co_return {}; }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> requestUagAccess() override { co_return {}; }
    QCoro::Task<Result<AntechUserAuthenticationAccess>> renewUagAccess() override { co_return {}; }
    QCoro::Task<Result<QString>> readWebApiKey() override { co_return {}; }
};

void BM_LoadTeamOfThousand(benchmark::State& state)
{
    auto repository = std::make_shared<InstantUsers>();
    // Gives the ids "0" to "999", all distinct. The bound must match the factor in
    // SetItemsProcessed below.
    for (int i = 0; i < 1000; ++i)
        repository->ids.push_back(UserId(QString::number(i)));
    const UserUseCase useCase(repository);
    for (auto _ : state) {
        // Blocks until the task has finished, so each iteration covers one complete load.
        const auto result = QCoro::waitFor(useCase.loadUsers());
        benchmark::DoNotOptimize(result.isSuccess());
    }
    // Makes the report show users per second: 50 iterations count as 50,000 items.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadTeamOfThousand)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace movra

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, because waitFor spins a Qt event loop for a task that
    // is still pending.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
