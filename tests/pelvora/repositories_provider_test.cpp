// The wiring of the backend against the seeded fake backend: what each repository sends before
// and after sign-in, and that every interface is provided once, by its implementation.
#include "core/authentication/session/authentication_cubit.h"
#include "core/bloc/provider_scope.h"
#include "core/repositories/lab_device/data/lab_device_repository_tulm_api.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "pelvora/repositories/repositories_provider.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"
#include "tests/pelvora/root_platform_stubs.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::NoRefresh;

// Sends repository calls to a fake server on the local machine and inspects the requests it
// recorded. Wired seeds and starts the backend, points the provider at its port and publishes the
// repositories on a root widget, where the tests look them up. The provider is built while the
// session is still signed out; the test that needs credentials signs in afterwards on that same
// session, so the headers must follow its state at the time of the call.
struct Wired
{
    Wired()
    {
        store = fake::installSeed(backend);
        std::string error;
        // A constructor can't use ASSERT, so the outcome is kept for the tests to check before
        // they make a call.
        started = backend.start(fake::FakeBackendOptions{}, &error);
        GrpcConfig config;
        config.grpcHost = QStringLiteral("127.0.0.1");
        config.grpcPort = backend.port();
        config.grpcTransportSecure = false;
        provider = std::make_unique<RepositoriesProvider>(config, AppCaches::create(), session);
        provider->provideTo(*ProviderScope::of(&root));
    }
    // Stops the server first, while the provider and the session still exist; the members are
    // destroyed after this body, the provider before the root and the session it was given.
    ~Wired() { backend.stop(); }

    fake::FakeTulmBackend backend;
    std::shared_ptr<fake::FakeStore> store;
    bool started = false;
    AuthenticationCubit session{std::make_shared<NoRefresh>(), std::make_shared<SystemClock>()};
    QWidget root;
    std::unique_ptr<RepositoriesProvider> provider;
};

TEST(RepositoriesProvider, ReferenceListsBeforeSignInCarryOnlyTheClientId)
{
    Wired w;
    ASSERT_TRUE(w.started);
    auto* countries = findProvided<CountryRepository>(&w.root);
    ASSERT_TRUE(countries);
    const auto result = QCoro::waitFor(countries->readAll());
    ASSERT_TRUE(result.isSuccess());
    EXPECT_FALSE(result.data().isEmpty());
    const auto calls = w.backend.calls("/ReferenceDataService/ReadCountries");
    // Checked before calls[0] is read; it also shows that one readAll() makes one request.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].header("client-id"));
    EXPECT_FALSE(calls[0].header("authorization"));
    EXPECT_FALSE(calls[0].header("tenant-id"));
    EXPECT_FALSE(calls[0].header("branchid-id"));
}

TEST(RepositoriesProvider, SignedInReadsCarryTenantBranchAndToken)
{
    Wired w;
    ASSERT_TRUE(w.started);
    KivoCredentials credentials;
    credentials.accessToken = QStringLiteral("token-1");
    // An hour ahead, so the token is still current when the call is made; NoRefresh would supply
    // nothing but an empty result.
    credentials.expiration = QDateTime::currentDateTimeUtc().addSecs(3600);
    w.session.authorized(BranchId(QStringLiteral("branch-1")), credentials, TenantId(QStringLiteral("tenant-1")));
    auto* guides = findProvided<TestGuideRepository>(&w.root);
    ASSERT_TRUE(guides);
    QCoro::waitFor(guides->readTestGuide(TestGuideId(QStringLiteral("guide-1"))));
    const auto calls = w.backend.calls();
    ASSERT_FALSE(calls.empty());
    const fake::FakeCall& call = calls.back();
    // rfind() from position 0 is a prefix test: it gives 0 only when the path starts with the
    // service name.
    EXPECT_EQ(call.path.rfind("/ReferenceDataService/", 0), 0u) << call.path;
    EXPECT_EQ(call.header("authorization"), std::optional<std::string>("Bearer token-1"));
    EXPECT_EQ(call.header("tenant-id"), std::optional<std::string>("tenant-1"));
    EXPECT_EQ(call.header("branchid-id"), std::optional<std::string>("branch-1"));
    EXPECT_TRUE(call.header("client-id"));
}

TEST(RepositoriesProvider, EachInterfaceOnceByItsImplementation)
{
    Wired w;
    auto* devices = findProvided<LabDeviceRepository>(&w.root);
    ASSERT_TRUE(devices);
    EXPECT_TRUE(dynamic_cast<LabDeviceServiceRepositoryTulmApi*>(devices));
    // A second lookup must give the same object, not a new one.
    EXPECT_EQ(devices, findProvided<LabDeviceRepository>(&w.root));
    EXPECT_TRUE(findProvided<PhoneNumberTypeRepository>(&w.root));
    EXPECT_TRUE(findProvided<BoxTimezoneRepository>(&w.root));
}

} // namespace
} // namespace movra
