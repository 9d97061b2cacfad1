#pragma once

// The fake backend and the fake identity provider on loopback, holding one practice, for tests
// that sign in through the browser flow and then call the backend with the session: the user
// Ada Vet (vet@example.test), the practice "Practice Nord" (tenant-1) with the branches North
// (branch-1) and South (branch-2). Tokens live 900 seconds.

#include "core/authentication/oauth/sign_in_settings.h"
#include "testing/fake_identity_provider/fake_identity_provider.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "tests/core/authentication/fake_clock.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace movra::auth::test {

struct PracticeOnLoopback
{
    fake::FakeTulmBackend backend;
    testing::FakeIdentityProvider provider;
    GrpcConfig grpc;
    SignInSettings settings;

    // Starts both services and scripts the practice; false, with `error` set, when one does not start.
    bool start(std::string* error)
    {
        if (!backend.start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}, error)) {
            return false;
        }
        scriptPractice();
        grpc = GrpcConfig{QStringLiteral("127.0.0.1"), backend.port(), true, QStringLiteral(MOVRA_TEST_CA_FILE)};

        if (!provider.start()) {
            *error = "the identity provider did not start";
            return false;
        }
        provider.options().expiresIn = 900;
        settings.scheme = QStringLiteral("http");
        settings.loginPageHost = provider.host();
        settings.tenantDirectory = QStringLiteral("movradev.directory.test");
        settings.policy = QStringLiteral("B2C_1_Movra_SignUpSignIn");
        settings.clientId = QStringLiteral("desktop-client");
        return true;
    }

private:
    void scriptPractice()
    {
        using fake::FakeReply;
        ReadCurrentUserResponse user;
        user.mutable_user()->set_user_id("user-1");
        user.mutable_user()->set_email("vet@example.test");
        user.mutable_user()->set_user_type_id(TULM_TENANT_USER);
        user.mutable_user()->mutable_human_user_data()->set_first_name("Ada");
        user.mutable_user()->mutable_human_user_data()->set_last_name("Vet");
        backend.script("/UserService/ReadCurrentUser", FakeReply::of(user));

        ReadAllTenantsForCurrentUserResponse tenants;
        tenants.add_tenant_list()->set_id("tenant-1");
        backend.script("/UserService/ReadAllTenantsForCurrentUser", FakeReply::of(tenants));

        ReadCurrentTenantResponse tenant;
        tenant.mutable_tenant()->set_id("tenant-1");
        tenant.mutable_tenant()->set_name("Practice Nord");
        backend.script("/TenantService/ReadCurrentTenant", FakeReply::of(tenant));

        ReadAllBranchesForTenantResponse branches;
        auto* north = branches.add_branch_list();
        north->set_id("branch-1");
        north->set_name("North");
        auto* south = branches.add_branch_list();
        south->set_id("branch-2");
        south->set_name("South");
        backend.script("/TenantService/ReadAllBranchesForTenant", FakeReply::of(branches));
    }
};

template<class T>
QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T>* out)
{
    out->emplace(co_await std::move(task));
}

// The result of a backend call, the event loop running until it arrives (30 s at most).
template<class T>
T awaitResult(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto running = storeInto(std::move(task), &out);
    EXPECT_TRUE(processUntil([&] { return out.has_value(); }, 30000));
    return std::move(*out);
}

} // namespace movra::auth::test
