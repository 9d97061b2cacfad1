/*
 * Exercises the user repository against a seeded fake backend, checking both what a call returns
 * and what it left behind in requests, cache and log. The fixture stacks data source, in-memory
 * cache and repository, and keeps its own pointer to the cache so that tests can look into it or
 * plant entries. Tests block on each coroutine with QCoro::waitFor and then inspect the calls the
 * backend recorded. Those calls pile up during a test, so a request is read right after the call
 * that made it, and call counts build on the earlier steps.
 */
#include "core/repositories/user/data/movra_user_repository_tulm_api.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"
#include "tulm_api/failures/grpc_failure.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;

// The member order is needed: repository is constructed from dataSource and cache, and members are
// initialised in the order they are declared.
class UserRepositoryTest : public testing::SeededBackendTest
{
protected:
    std::shared_ptr<UserDataSourceTulmApi> dataSource = std::make_shared<UserDataSourceTulmApi>(config());
    std::shared_ptr<CacheDataSourceInMemory<MovraUser>> cache =
        std::make_shared<CacheDataSourceInMemory<MovraUser>>(clock);
    MovraUserRepositoryTulmApi repository{dataSource, cache};

    // Takes the newest recorded call for the path. Without any call it returns a default FakeCall,
    // because back() on an empty list is undefined.
    static fake::FakeCall lastCall(const std::string& path)
    {
        const auto calls = backend->calls(path);
        return calls.empty() ? fake::FakeCall{} : calls.back();
    }
    // Looks in the message and also in the text of an attached error, since a secret could reach
    // the log through either of them.
    bool logMentions(const QString& text) const
    {
        for (const DeveloperLogRecord& record : logged)
            if (record.message.contains(text) || (record.error && errorText(record.error).contains(text)))
                return true;
        return false;
    }
};

TEST_F(UserRepositoryTest, CurrentUserWithAndWithoutToken)
{
    const auto plain = QCoro::waitFor(repository.readCurrentUser<MovraUserTenant>());
    ASSERT_TRUE(plain.isSuccess());
    EXPECT_EQ(plain.data()->userId().value(), seed::kUserAdministrator);
    EXPECT_EQ(plain.data()->tenantUserData().tenantUserType, MovraTenantUserType::administrator);
    // Taken before the second read, because lastCall would then return the later request.
    const auto first = lastCall("/UserService/ReadCurrentUser");
    EXPECT_FALSE(first.header("authorization"));
    EXPECT_FALSE(first.header("no-cache-first-req"));

    ASSERT_TRUE(QCoro::waitFor(repository.readCurrentUser(QStringLiteral("tok-1"))).isSuccess());
    // The token changes two headers at once: it is sent with the "Bearer " prefix, and the
    // no-cache header becomes the text "true". With value_or(""), a missing header fails the
    // comparison instead of dereferencing an empty optional.
    const auto withToken = lastCall("/UserService/ReadCurrentUser");
    EXPECT_EQ(withToken.header("authorization").value_or(""), "Bearer tok-1");
    EXPECT_EQ(withToken.header("no-cache-first-req").value_or(""), "true");
    EXPECT_EQ(cache->size(), 0); // the signed-in user is never cached
}

TEST_F(UserRepositoryTest, ReadUserAnswersFromTheCacheOnlyForTheAskedKind)
{
    const UserId vet(QString::fromLatin1(seed::kUserVeterinarian));
    const auto first = QCoro::waitFor(repository.readUser<MovraUserHuman>(vet));
    ASSERT_TRUE(first.isSuccess());
    EXPECT_EQ(first.data()->humanUserData().lastName, QStringLiteral("Krüger"));
    ASSERT_TRUE(QCoro::waitFor(repository.readUser<MovraUserTenant>(vet)).isSuccess());
    // Two reads, one request: the entry stored by the read as MovraUserHuman also satisfies the
    // read as MovraUserTenant.
    EXPECT_EQ(callCount("/UserService/ReadUser"), 1u);

    // A person cached without membership does not answer a read that wants the membership.
    cache->setItem(MovraUserPtr(std::make_shared<const MovraUserHuman>(MovraUserHuman::create())), vet.value());
    // The planted entry sits under the same key but is a plain MovraUserHuman, so this read has to
    // go to the backend and the count rises from 1 to 2.
    const auto asTenant = QCoro::waitFor(repository.readUser<MovraUserTenant>(vet));
    ASSERT_TRUE(asTenant.isSuccess());
    EXPECT_EQ(callCount("/UserService/ReadUser"), 2u);
    // A successful cast shows that the fetched user replaced the planted one in the cache.
    EXPECT_TRUE(std::dynamic_pointer_cast<const MovraUserTenant>(cache->getItem(vet.value())));
}

TEST_F(UserRepositoryTest, UserOfAnotherKindFailsAndLeavesTheCache)
{
    const UserId system(QString::fromLatin1(seed::kUserPracticeSystem));
    const auto result = QCoro::waitFor(repository.readUser<MovraUserHuman>(system));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure()->code(), 500);
    EXPECT_TRUE(result.failure()->message().contains("Unknown entity type: MovraUserTenantSystem"))
        << result.failure()->message().toStdString();
    // The specific cause is wrapped: the outer failure has code 500 and its error() holds the
    // typed one. Callers that want to recognise a user of another kind have to look at error().
    EXPECT_TRUE(std::dynamic_pointer_cast<const UnknownEntityTypeFailure>(result.failure()->error()));
    EXPECT_EQ(cache->getItem(system.value()), nullptr);
    // The read itself succeeded: the caller decides, so the repository logs no error for it.
    EXPECT_EQ(errorsLoggedBy(MovraUserRepositoryTulmApi::repositoryName()), 0u);

    const auto missing = QCoro::waitFor(repository.readUser(UserId(QStringLiteral("no-such-user"))));
    ASSERT_TRUE(missing.isFailure());
    // Here the failure itself has the specific type, unlike the wrapped cause above.
    EXPECT_TRUE(std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(missing.failure()));
}

TEST_F(UserRepositoryTest, TeamListAndPractices)
{
    const auto ids = QCoro::waitFor(repository.readAllUsers());
    ASSERT_TRUE(ids.isSuccess());
    // Only a lower bound, so additional seeded users do not break the test. It is an ASSERT
    // because first() is read next.
    ASSERT_GE(ids.data().size(), seed::kStadtparkUserCount);
    EXPECT_EQ(ids.data().first().value(), seed::kUserAdministrator);

    const auto tenants = QCoro::waitFor(repository.readAllTenantsForCurrentUser(QStringLiteral("tok-2")));
    ASSERT_TRUE(tenants.isSuccess());
    // Compares the whole list, so the order of the practices counts too. The outer parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(tenants.data(), (QList<TenantState>{{TenantId(QString::fromLatin1(seed::kPracticeStadtpark))},
                                                  {TenantId(QString::fromLatin1(seed::kPracticeHorseClinic))}}));
    const auto call = lastCall("/UserService/ReadAllTenantsForCurrentUser");
    EXPECT_EQ(call.header("authorization").value_or(""), "Bearer tok-2");
    EXPECT_EQ(call.header("no-cache-first-req").value_or(""), "true");
}

TEST_F(UserRepositoryTest, PasswordUpdateSendsNewFirstArgumentAsNewAndNeverLogsEither)
{
    // The new password comes first and the old one second. Both are strings, so swapped arguments
    // would still compile; the request fields below are what reveals a mix-up.
    const auto changed = QCoro::waitFor(
        repository.updateCurrentUserPassword(QStringLiteral("Neu-Passw0rt!"), QStringLiteral("alt-123")));
    ASSERT_TRUE(changed.isSuccess());
    const auto request =
        lastCall("/UserService/UpdateCurrentUserPassword").requestAs<UpdateCurrentUserPasswordRequest>();
    EXPECT_EQ(request.passwordold(), "alt-123");
    EXPECT_EQ(request.passwordnew(), "Neu-Passw0rt!");

    // A refused update is needed as well, because the failure path has its own chance of writing
    // the arguments to the log.
    const auto refused =
        QCoro::waitFor(repository.updateCurrentUserPassword(QStringLiteral("Qz7"), QStringLiteral("alt-123")));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure()->errorCode(), "error_UserPasswordTooWeak");
    // Searched after both calls, so the old password is covered for the accepted and the refused
    // update.
    EXPECT_FALSE(logMentions(QStringLiteral("alt-123")));
    EXPECT_FALSE(logMentions(QStringLiteral("Qz7")));
}

// The practice travels in a different form per call: as the tenant-id header for the invitation,
// as an optional wrapped field for resending it, and as a plain string field for the change of
// type.
TEST_F(UserRepositoryTest, TeamChangesCarryTheTenantAsTheBackendExpects)
{
    const TenantId practice(QString::fromLatin1(seed::kPracticeStadtpark));
    InviteDataTenant invite =
        InviteDataTenant::empty(SystemLanguageReference(QString::fromLatin1(seed::kSystemLanguageGerman)));
    invite = invite.copyWith(
        QStringLiteral("neu@example.org"),
        invite.humanUserData.copyWith(std::nullopt, Salutation::male, QStringLiteral("Leo"), QStringLiteral("Haas")),
        MovraTenantUserType::employee);
    // The invitation yields the user id that the type change and the removal below work on, so it
    // has to come first.
    const auto invited = QCoro::waitFor(repository.inviteUser(invite, practice));
    ASSERT_TRUE(invited.isSuccess());
    EXPECT_EQ(lastCall("/UserService/InviteUser").header("tenant-id").value_or(""), seed::kPracticeStadtpark);

    const auto resent = QCoro::waitFor(repository.resendUserInvite(QStringLiteral("neu@example.org"), practice));
    ASSERT_TRUE(resent.isSuccess());
    const auto resendRequest = lastCall("/UserService/ResendUserInvite").requestAs<ResendUserInviteRequest>();
    EXPECT_TRUE(resendRequest.has_tenant_id());
    EXPECT_EQ(resendRequest.tenant_id().value(), seed::kPracticeStadtpark);

    ASSERT_TRUE(QCoro::waitFor(repository.updateUserType(practice, invited.data(), MovraTenantUserType::veterinarian))
                    .isSuccess());
    const auto typeRequest = lastCall("/UserService/UpdateUserType").requestAs<UpdateUserTypeRequest>();
    EXPECT_EQ(typeRequest.tenant_id(), seed::kPracticeStadtpark);
    EXPECT_EQ(typeRequest.tenant_user_type_id(), VETERINARIAN);
    ASSERT_TRUE(QCoro::waitFor(repository.deleteUserFromTenant(practice, invited.data())).isSuccess());
    EXPECT_EQ(lastCall("/UserService/DeleteUserFromTenant").requestAs<DeleteUserFromTenantRequest>().user_id(),
              invited.data().value().toStdString());

    // Nothing is sent for a value without a wire form.
    backend->clearCalls();
    // The user was already removed above, which does not matter here: the value is rejected while
    // it is mapped, before there is a request.
    const auto unspecified =
        QCoro::waitFor(repository.updateUserType(practice, invited.data(), MovraTenantUserType::unspecified));
    ASSERT_TRUE(unspecified.isFailure());
    EXPECT_EQ(unspecified.failure()->message(), "Unknown failure: UnsupportedValueException: Element UNSPECIFIED not "
                                                "allowed for MovraTenantUserType when mapping to API");
    const auto noSalutation = QCoro::waitFor(repository.updateCurrentUser("A", "B", Salutation::unspecified, ""));
    ASSERT_TRUE(noSalutation.isFailure());
    // The calls were cleared before the two refused updates, so zero covers both of them.
    EXPECT_EQ(backend->calls().size(), 0u);
}

TEST_F(UserRepositoryTest, InterfaceCredentialsLifecycleKeepsTheSecretOutOfTheLog)
{
    // The steps build on each other: reading fails until access has been requested, then returns
    // the requested secret, and renewing replaces that secret.
    const auto none = QCoro::waitFor(repository.readUagAccess());
    ASSERT_TRUE(none.isFailure());
    EXPECT_EQ(none.failure()->errorCode(), "error_UserUagAccessNotFound");

    const auto created = QCoro::waitFor(repository.requestUagAccess());
    ASSERT_TRUE(created.isSuccess());
    EXPECT_FALSE(created.data().clientSecret.isEmpty());
    const auto read = QCoro::waitFor(repository.readUagAccess());
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.data().clientSecret, created.data().clientSecret);
    const auto renewed = QCoro::waitFor(repository.renewUagAccess());
    ASSERT_TRUE(renewed.isSuccess());
    // Renewal keeps the client id and changes only the secret.
    EXPECT_EQ(renewed.data().clientId, created.data().clientId);
    EXPECT_NE(renewed.data().clientSecret, created.data().clientSecret);
    // By now this secret has been created, read and replaced, so the search covers those three
    // calls.
    EXPECT_FALSE(logMentions(created.data().clientSecret));

    const auto key = QCoro::waitFor(repository.readWebApiKey());
    ASSERT_TRUE(key.isSuccess());
    EXPECT_FALSE(key.data().isEmpty());
}

} // namespace
} // namespace movra
