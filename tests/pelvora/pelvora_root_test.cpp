// The root element with its real wiring: start-up loading against a backend that is down (the
// error box, then loading again) and against the seeded fake backend, where the session drives
// the guard and the change stream.
#include "core/authentication/platform/timers.h"
#include "core/authentication/platform/system_browser.h"
#include "core/authentication/previous_accounts/in_memory_secure_store.h"
#include "core/config/config_util.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/settings/settings_cubit.h"
#include "core/components/user_avatar/movra_user_avatar.h"
#include "core/design/avatars/network_image_cache.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n.h"
#include "pelvora/app/pelvora.h"
#include "core/design/avatars/network_image_cache.h"
#include "pelvora/loading/loading_cubit.h"
#include "pelvora/router/dialog_route_builders.h"
#include "pelvora/router/quarro_router.h"
#include "pelvora/router/router_outlet.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"
#include "tests/pelvora/root_platform_stubs.h"
#include "tests/pelvora/start_up_sources.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::IgnoredWindow;
using testing::NoBrowser;
using testing::NoRefresh;
using testing::NoRegistry;

// Runs the complete root widget inside a plain host window and follows it from start-up through
// sign-in, dialogs, language changes and sign-out. Root owns the host, the router and the platform
// stubs, and hands Pelvora their addresses, so they have to outlive it. The tests act through the
// session, router, settings and dialogs, then read the router's location and the widgets below the
// host. Effects that arrive through the event loop are awaited with qWaitFor, while plain checks
// right after a call require it to have worked at once. The L10n language is shared by the whole
// process.
struct Root
{
    explicit Root(int port, QString platformLanguage = QStringLiteral("en"))
    {
        // Each Root starts in English, whatever language an earlier test left loaded.
        L10n::load(u"en");
        AppConfig config = ConfigUtil::storedConfig(Environment::dev);
        config.grpcConfig.grpcHost = QStringLiteral("127.0.0.1");
        config.grpcConfig.grpcPort = port;
        config.grpcConfig.grpcTransportSecure = false;
        PelvoraServices services;
        services.config = config;
        services.session =
            std::make_unique<AuthenticationCubit>(std::make_shared<NoRefresh>(), std::make_shared<SystemClock>());
        // The services are moved into Pelvora below, but window, browser, network and timers go in
        // as raw addresses of this struct's members. Root must therefore stay where it is for as
        // long as pelvora exists.
        services.window = &window;
        services.registry = std::make_shared<NoRegistry>();
        services.signInPlatform = {
            &browser, &network, std::make_shared<InMemorySecureStore>(), std::make_shared<SystemClock>(), &timers,
            nullptr,  nullptr};
        services.updateFeed = std::make_shared<testing::StaticFeed>();
        services.updateRecord = std::make_shared<InMemoryUpdateRecordStore>();
        services.installedVersion = QStringLiteral("1.0.6");
        // The language is captured by value: the constructor's parameter is gone once the
        // constructor returns, while the function lives on in the services.
        services.platformLanguage = [platformLanguage] { return platformLanguage; };
        services.platformBrightness = [] { return Brightness::light; };
        host.resize(1024, 768);
        host.show();
        pelvora = new Pelvora(router, AppCaches::create(), std::move(services), &host);
        // No layout is set on the host here, so the root gets the host's size by hand.
        pelvora->resize(host.size());
    }
    // Members are destroyed in reverse order, so host goes last. Left to its parent, pelvora would
    // be deleted only after the router, timers, network, browser and window it was given. Deleting
    // it here comes before all of them, and Qt then takes it off the host's child list, so it is
    // not deleted twice.
    ~Root() { delete pelvora; }

    MovraMessageBox* box() const
    {
        const auto boxes = host.findChildren<MovraMessageBox*>();
        for (MovraMessageBox* candidate : boxes) {
            // A closed box can still be a child of the host until it is deleted. Only one whose
            // route is active counts as being on screen; with none, the result is null.
            if (DialogRoute* route = DialogRoute::of(candidate); route && route->isActive()) {
                return candidate;
            }
        }
        return nullptr;
    }

    QWidget host;
    IgnoredWindow window;
    NoBrowser browser;
    QNetworkAccessManager network;
    auth::QtTimerFactory timers;
    QuarroRouter router;
    Pelvora* pelvora = nullptr;
};

TEST(PelvoraRoot, AnUnreachableBackendShowsTheErrorBoxAndLoadsAgainAfterIt)
{
    Root root(1); // nothing listens on port 1
    EXPECT_TRUE(root.router.location().startsWith(QStringLiteral("/?redirect=")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.box() != nullptr; }, 10000));
    // The QPointer turns null when the box is deleted, which is how the wait after the Escape key
    // notices that this box is gone.
    QPointer<MovraMessageBox> first = root.box();
    EXPECT_EQ(first->title(), QStringLiteral("Data could not be loaded"));
    EXPECT_EQ(first->text(),
              QStringLiteral("An error has occurred in our system. Please contact Movra support right away."));
    // Loading still counts as running while the error box is open.
    EXPECT_TRUE(root.pelvora->loading().state().isLoading);
    QTest::keyClick(first, Qt::Key_Escape);
    // Closing the box starts loading again, which fails again and shows a new box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 20000));
    // The first box is deleted by now, so whatever box() finds belongs to the second attempt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.box() != nullptr; }, 10000));
    EXPECT_TRUE(root.router.location().startsWith(QStringLiteral("/?redirect=")));
    // The window is not shown as long as the location stays at "/", even with an error box open.
    EXPECT_EQ(root.window.shown, 0);
}

// Avatars load their pictures through the one cache the root sets up; without it every avatar
// shows only initials, whatever picture the backend names.
TEST(PelvoraRoot, AvatarPicturesHaveTheirCacheForTheWholeRun)
{
    {
        // No backend is needed: the cache has to exist as soon as the constructor returns, before
        // any event is processed. The inner block ends Root ahead of the last check.
        Root root(1);
        ASSERT_NE(NetworkImageCache::shared(), nullptr);
        EXPECT_EQ(NetworkImageCache::shared()->parent(), root.pelvora);
    }
    EXPECT_EQ(NetworkImageCache::shared(), nullptr) << "the cache goes with the root";
}

TEST(PelvoraRoot, TheSessionDrivesTheGuardAndTheChangeStream)
{
    fake::FakeTulmBackend backend;
    const auto store = fake::installSeed(backend);
    ASSERT_TRUE(backend.start(fake::FakeBackendOptions{}));
    {
        // The inner block destroys Root, and the client with it, while the backend is still
        // running; stop() comes after.
        Root root(backend.port());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return root.router.location().startsWith(QStringLiteral("/login")); }, 10000));
        // The target's own question mark is escaped as %3F so that it stays part of the redirect
        // value. After sign-in the same target comes back unescaped, as "/patient_manager?".
        EXPECT_EQ(root.router.location(), QStringLiteral("/login?redirect=/patient_manager%3F"));
        EXPECT_FALSE(root.pelvora->changeStream().state().isStarted) << "the initial state starts nothing";
        ASSERT_TRUE(QTest::qWaitFor([&] { return root.window.shown == 1; }, 20000)) << "leaving \"/\" shows the window";

        KivoCredentials credentials;
        credentials.accessToken = QStringLiteral("token");
        // An hour ahead, far beyond the waits of this test, so the token does not expire during
        // it.
        credentials.expiration = QDateTime::currentDateTimeUtc().addSecs(3600);
        root.pelvora->session().authorized(BranchId(QStringLiteral("b")), credentials, TenantId(QStringLiteral("t")));
        // Checked without a wait: the guard has to move the router before authorized() returns.
        // The change stream may take longer and is awaited.
        EXPECT_EQ(root.router.location(), QStringLiteral("/patient_manager?"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return root.pelvora->changeStream().state().isStarted; }, 20000));

        // The navigation bar carries the signed-in user's avatar with the user's initials.
        const auto avatarText = [&]() -> QString {
            // Each step may find nothing while the bar or the avatar is still missing, and content
            // that is no MovraText fails the cast. All of these give an empty string, so the
            // lambda can be polled safely.
            auto* bar = root.host.findChild<QWidget*>(QStringLiteral("movra-navigation-bar"));
            auto* avatar = bar ? bar->findChild<MovraUserAvatarProvider*>(QStringLiteral("movraUserAvatar")) : nullptr;
            auto* text = avatar && avatar->avatar() ? qobject_cast<MovraText*>(avatar->avatar()->content()) : nullptr;
            return text ? text->text() : QString();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return avatarText() == QStringLiteral("AV"); }, 5000))
            << avatarText().toStdString();

        // Dialogs are routes: a registered builder gets the location and the attached object, and
        // the push completes with what the dialog pops.
        QVariant seenAttached;
        root.pelvora->dialogs().registerBuilder(
            QStringLiteral("imageUpload"), [&](const router::RouteMatch& match, const QVariant& attached, QWidget* p) {
                seenAttached = attached;
                auto* dialog = new QWidget(p);
                // The query value becomes part of the object name: isAvatar=true gives
                // "imageDialogtrue", a missing value just "imageDialog". Finding the dialog by
                // that name proves that the query reached the builder.
                dialog->setObjectName(QStringLiteral("imageDialog") +
                                      match.queryValue(QStringLiteral("isAvatar")).value_or(QString()));
                return dialog;
            });
        auto pushed = root.router.push(QStringLiteral("imageUpload"),
                                       {{QStringLiteral("isAvatar"), QStringLiteral("true")}}, QByteArray("png"));
        // Looked up without a wait, so push() must have run the builder before it returned.
        auto* dialog = root.host.findChild<QWidget*>(QStringLiteral("imageDialogtrue"));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(seenAttached, QVariant(QByteArray("png")));
        DialogRoute::of(dialog)->pop(QByteArray("edited"));
        // waitFor runs the event loop until the push completes, then hands over the popped value.
        EXPECT_EQ(QCoro::waitFor(std::move(pushed)), QVariant(QByteArray("edited")));
        // A dialog without a builder: its pending frame closes without a result.
        root.pelvora->dialogs().registerBuilder(QStringLiteral("resetPassword"), {});
        auto pending = root.router.push(QStringLiteral("resetPassword"));
        auto* close = root.host.findChild<QAbstractButton*>(QStringLiteral("pendingDialogClose"));
        ASSERT_TRUE(close);
        close->click();
        // An invalid QVariant is how a push without a result reads.
        EXPECT_FALSE(QCoro::waitFor(std::move(pending)).isValid());

        root.pelvora->session().unauthorized();
        // Signing out leaves no redirect behind, unlike the first visit, which carried the patient
        // page.
        EXPECT_EQ(root.router.location(), QStringLiteral("/login?"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !root.pelvora->changeStream().state().isStarted; }, 20000));
    }
    backend.stop();
}

// A new language on a signed-in page: the settings page shows it in place and stays, with what
// it has read; a page that cannot is built anew in it. The navigation bar follows either way.
TEST(PelvoraRoot, ASignedInPageShowsANewLanguageInPlaceOrIsBuiltAnewInIt)
{
    fake::FakeTulmBackend backend;
    const auto store = fake::installSeed(backend);
    ASSERT_TRUE(backend.start(fake::FakeBackendOptions{}));
    {
        Root root(backend.port());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return root.router.location().startsWith(QStringLiteral("/login")); }, 10000));
        KivoCredentials credentials;
        credentials.accessToken = QStringLiteral("token");
        credentials.expiration = QDateTime::currentDateTimeUtc().addSecs(3600);
        root.pelvora->session().authorized(BranchId(QStringLiteral("b")), credentials, TenantId(QStringLiteral("t")));
        // Looked up anew at each use, so a check does not hold on to an entry that a language
        // change may have replaced.
        const auto settingsEntry = [&] {
            return root.host.findChild<QAbstractButton*>(QStringLiteral("navigationSettings"));
        };
        const auto language = [](const char* code) {
            return SystemLanguage{SystemLanguageReference(QString::fromLatin1(code)), QString::fromLatin1(code),
                                  QString::fromLatin1(code)};
        };

        root.router.goNamed(QStringLiteral("userManagerPage"), {}, {{QStringLiteral("tenantId"), QStringLiteral("t")}});
        QPointer<QWidget> settingsPage;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The assignment is intended: each poll stores what it finds, and the page is kept
                // once it is not null.
                return (settingsPage = root.host.findChild<QWidget*>(QStringLiteral("userManagerPage"))) != nullptr;
            },
            10000));
        ASSERT_TRUE(settingsEntry());
        EXPECT_EQ(settingsEntry()->toolTip(), QStringLiteral("Settings"));
        root.pelvora->settings().changeAppLanguage(language("de"));
        // Carries out pending deleteLater() calls now. Otherwise a replaced page would still exist
        // at the next check and look as if it had stayed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(settingsPage) << "the settings page stays";
        EXPECT_EQ(root.host.findChild<QWidget*>(QStringLiteral("userManagerPage")), settingsPage.data());
        EXPECT_EQ(settingsEntry()->toolTip(), QStringLiteral("Einstellungen"));

        root.router.goNamed(QStringLiteral("patientManagerList"));
        QPointer<QWidget> patients;
        // Also waits for the settings page to be deleted, so that the current page is surely the
        // patients' page.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (patients = root.pelvora->outlet()->currentPage()) != nullptr && !settingsPage; }, 10000));
        root.pelvora->settings().changeAppLanguage(language("en"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The pointer is cleared only if the page that was current before the change has been
        // deleted.
        EXPECT_FALSE(patients) << "built anew";
        EXPECT_EQ(settingsEntry()->toolTip(), QStringLiteral("Settings"));
    }
    // The language outlives Root, so English is put back for whatever runs next.
    L10n::load(u"en");
    backend.stop();
}

// The first entry of a text field's context menu, which Qt itself writes.
QString firstContextMenuText(QWidget* parent)
{
    QLineEdit field(parent);
    // The caller owns the menu Qt creates here. It is declared after the field and so is deleted
    // before it. An entry such as "&Undo", a tab and "Ctrl+Z" is cut to "&Undo".
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    // Without the shortcut that may follow after a tab.
    return menu && !menu->actions().isEmpty() ? menu->actions().first()->text().section(QLatin1Char('\t'), 0, 0)
                                              : QString();
}

TEST(PelvoraRoot, QtsOwnTextsFollowTheApplicationLanguage)
{
    fake::FakeTulmBackend backend;
    const auto store = fake::installSeed(backend);
    ASSERT_TRUE(backend.start(fake::FakeBackendOptions{}));
    {
        // A German system: once the settings have read the languages, the application is German,
        // Qt's own texts included.
        Root root(backend.port(), QStringLiteral("de"));
        // Root's constructor loaded English, so German can only come from the platform language
        // passed in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return L10n::current().localeName() == QLatin1String("de"); }, 10000));
        // No further wait: Qt's texts have to be German as soon as L10n is.
        EXPECT_EQ(firstContextMenuText(&root.host), QStringLiteral("&Rückgängig"));
    }
    // Gone with the application.
    EXPECT_EQ(firstContextMenuText(nullptr), QStringLiteral("&Undo"));
    L10n::load(u"en");
    backend.stop();
}

} // namespace
} // namespace movra
