// The previous accounts in the platform's real secret store (run on a
// private D-Bus session with a fresh keyring), and the refusal to fall back
// to a clear-text file when no secret store is reachable.
#include "core/authentication/previous_accounts/keychain_secure_store.h"
#include "core/authentication/previous_accounts/local_user_repository_secure_storage.h"
#include "core/authentication/previous_accounts/user_data_source_secure_storage.h"
#include "core/authentication/session/authentication_cubit.h"
#include "core/authentication/sign_in/sign_in_page_model.h"
#include "core/config/config_util.h"
#include "testing/fake_identity_provider/fake_identity_provider.h"
#include "testing/fake_identity_provider/test_browser.h"
#include "testing/fakes/fake_sign_in_readers.h"
#include "tests/core/authentication/fake_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QUuid>

#include <QCoroTask>

#include <gtest/gtest.h>

namespace movra {
namespace {

// A service name of its own per run, so runs never see each other's entries.
QString freshService()
{
    return QStringLiteral("movra_quarro_test_") + QUuid::createUuid().toString(QUuid::Id128);
}

// Turns a SecureStoreException into an empty result with its text in `error`; other exceptions
// pass through and fail the test. For read() the result is nested: the outer optional tells
// whether the call worked, the inner one whether the entry exists.
template<class T>
std::optional<T> attempt(QCoro::Task<T> task, QString* error)
{
    try {
        return QCoro::waitFor(std::move(task));
    } catch (const SecureStoreException& e) {
        *error = QString::fromStdString(e.what());
        return std::nullopt;
    }
}

// The counterpart for tasks without a value, where success has to be told by the return value
// alone.
bool attemptVoid(QCoro::Task<> task, QString* error)
{
    try {
        QCoro::waitFor(std::move(task));
        return true;
    } catch (const SecureStoreException& e) {
        *error = QString::fromStdString(e.what());
        return false;
    }
}

TEST(KeychainStore, WritesReadsOverwritesAndRemoves)
{
    auto store = std::make_shared<KeychainSecureStore>(freshService());
    QString error;
    const auto missing = attempt(store->read(QStringLiteral("user")), &error);
    ASSERT_TRUE(missing.has_value()) << error.toStdString();
    // Reading a key that was never written is a success with an empty inner optional, not an
    // error. The assertion before it must hold first, since this line looks inside the outer
    // optional.
    EXPECT_FALSE(missing->has_value());

    ASSERT_TRUE(attemptVoid(store->write(QStringLiteral("user"), QStringLiteral("[1]")), &error))
        << error.toStdString();
    ASSERT_TRUE(attemptVoid(store->write(QStringLiteral("user"), QStringLiteral("[2]")), &error))
        << error.toStdString();
    const auto overwritten = attempt(store->read(QStringLiteral("user")), &error);
    ASSERT_TRUE(overwritten.has_value()) << error.toStdString();
    // The second write replaces the first under the same key, so exactly one value comes back.
    EXPECT_EQ(*overwritten, std::optional<QString>(QStringLiteral("[2]")));

    ASSERT_TRUE(attemptVoid(store->remove(QStringLiteral("user")), &error)) << error.toStdString();
    const auto removed = attempt(store->read(QStringLiteral("user")), &error);
    ASSERT_TRUE(removed.has_value()) << error.toStdString();
    EXPECT_FALSE(removed->has_value());
    EXPECT_TRUE(attemptVoid(store->remove(QStringLiteral("user")), &error)) << "removing a missing entry is fine";
}

TEST(KeychainStore, PreviousAccountsRoundTrip)
{
    auto store = std::make_shared<KeychainSecureStore>(freshService());
    LocalUserRepositorySecureStorage repository(std::make_shared<UserDataSourceSecureStorage>(store));
    // Six accounts go in and five come out, newest first: id-6 leads the list, id-2 closes it, and
    // id-1, the oldest, has been dropped. Changing the limit or the order in the repository breaks
    // the checks below.
    for (int n = 1; n <= 6; ++n) {
        const SignedInUser user{UserId(QStringLiteral("id-%1").arg(n)), QStringLiteral("u%1@example.test").arg(n),
                                QStringLiteral("F"), QStringLiteral("L")};
        ASSERT_TRUE(QCoro::waitFor(repository.create(user)).isSuccess());
    }
    const Result<QList<User>> users = QCoro::waitFor(repository.readAll());
    ASSERT_TRUE(users.isSuccess()) << users.failure()->message().toStdString();
    ASSERT_EQ(users.data().size(), 5);
    EXPECT_EQ(users.data().first().id, UserId(QStringLiteral("id-6")));
    EXPECT_EQ(users.data().last().id, UserId(QStringLiteral("id-2")));
}

// Points the user's home and data folders at `home`, so that any file written shows there.
void useHome(const QTemporaryDir& home)
{
    // These variables hold for the whole process. Both tests that use them call this before they
    // build the store, so paths looked up from then on lead into the temporary folder.
    qputenv("HOME", home.path().toUtf8());
    // The XDG folders are set as well, because a value inherited from the surroundings would win
    // over one derived from HOME, and a file written there would go unnoticed.
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral(".local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath(QStringLiteral(".cache")).toUtf8());
}

QStringList filesIn(const QTemporaryDir& home)
{
    // Hidden entries must be included: .config, .local and .cache all start with a dot, and the
    // search would otherwise skip what lies below them. Only files are listed, so empty folders
    // left behind do not count as a finding.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList found;
    while (files.hasNext()) {
        found.append(files.next());
    }
    return found;
}

// Nothing here switches a secret store off, so the test depends on being run where none can be
// reached. Where one answers, create() succeeds and the first assertion fails.
TEST(KeychainUnavailable, FailsAndWritesNoFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    useHome(home);

    auto store = std::make_shared<KeychainSecureStore>(freshService());
    LocalUserRepositorySecureStorage repository(std::make_shared<UserDataSourceSecureStorage>(store));
    const SignedInUser user{UserId(QStringLiteral("id-1")), QStringLiteral("secret-mail@example.test"),
                            QStringLiteral("F"), QStringLiteral("L")};
    // No exception helper is needed here: the repository reports trouble in the store as a failed
    // Result, while the store itself throws.
    const Result<UserId> written = QCoro::waitFor(repository.create(user));
    ASSERT_TRUE(written.isFailure());
    EXPECT_EQ(written.failure()->code(), 1500);
    EXPECT_TRUE(QCoro::waitFor(repository.readAll()).isFailure());

    // The folder was empty at the start, so a single file of whatever name or content fails the
    // test.
    const QStringList found = filesIn(home);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char(' ')).toStdString();
}

// Without a secret store the page's account list fails from the start (the start view shows
// that failure in the error box, so the user knows why no account is offered), the sign-in
// itself goes through, the account is not kept, and nothing lands on disk instead.
TEST(KeychainUnavailable, SignInStillWorksWithoutKeepingTheAccount)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    useHome(home);
    testing::FakeIdentityProvider provider;
    ASSERT_TRUE(provider.start());
    AppConfig config = ConfigUtil::storedConfig(Environment::dev);
    // The page is sent to the local provider, and the provider is given the same client id, so
    // that both sides agree on who is asking.
    config.oAuthConfig.loginPageHost = provider.host();
    provider.options().clientId = config.oAuthConfig.clientId;

    testing::TestBrowser browser;
    QNetworkAccessManager network;
    // Passed below as the clock and again as the timer factory. Nobody advances it, so timers made
    // from it do not fire during this test.
    auto clock = std::make_shared<auth::test::FakeClock>();
    auto store = std::make_shared<KeychainSecureStore>(freshService());
    AuthenticationCubit session(std::make_shared<OAuthTokenRefresher>(&network, config.oAuthConfig.clientId), clock);
    int started = 0;
    SignInCoordinator::Hooks hooks;
    // The hooks hold references to `started` and `signInFailures`, which are declared before the
    // page and therefore outlive it.
    hooks.sessionStarted = [&] { ++started; };
    QList<FailurePtr> signInFailures;
    hooks.showFailure = [&](const FailurePtr& failure, std::function<void()> onClosed) {
        signInFailures.append(failure);
        // Acts as a user who closes the error box at once, so that whatever waits for the closing
        // can go on.
        if (onClosed) {
            onClosed();
        }
    };
    SignInPageModel page(config, session,
                         SignInPageModel::Platform{
                             &browser, &network, store, clock, clock.get(),
                             testing::signedInAda(QStringLiteral("user-1"), QStringLiteral("secret-mail@example.test")),
                             testing::onePracticeWithOneBranch()},
                         hooks);

    // The test never asks for the account list; the page begins reading it by itself. Waiting
    // here, before the sign-in, makes sure the failure comes from that first read.
    ASSERT_TRUE(auth::test::processUntil(
        [&] { return std::holds_alternative<PreviousUsersFailureState>(page.previousUsers().state()); }));
    const FailurePtr why = std::get<PreviousUsersFailureState>(page.previousUsers().state()).failure;
    EXPECT_EQ(why->code(), 1500);
    EXPECT_TRUE(why->message().startsWith(QStringLiteral("Secure storage failure: "))) << why->message().toStdString();

    page.login().login();
    ASSERT_TRUE(auth::test::processUntil([&] { return std::holds_alternative<AuthorizedState>(session.state()); }));
    EXPECT_EQ(started, 1);
    // The test picks no practice or branch. The reader offers one practice with one branch, and
    // the session ends up on it unaided.
    EXPECT_EQ(session.branchId(), QStringLiteral("branch-9"));
    EXPECT_TRUE(signInFailures.isEmpty()) << "a failed write of the account is no sign-in failure";
    // A finished sign-in must not make the list look loaded, since the account could not be
    // stored.
    EXPECT_FALSE(std::holds_alternative<PreviousUsersLoadedState>(page.previousUsers().state()));

    const QStringList found = filesIn(home);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace movra
