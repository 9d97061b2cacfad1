// The page as a whole: the product link, the factory the application uses, still pictures of every screen.

#include "tests/core/authentication/presentation/sign_in_screens_fixture.h"

namespace movra {
namespace {

using namespace sign_in_screens_test;

TEST_F(SignInScreens, LearnMoreOpensTheProductSite)
{
    QList<QUrl> opened;
    AuthenticationPageOptions options;
    options.openUrl = [&](const QUrl& url) { opened.append(url); };
    open(options);
    QTest::mouseClick(secondary(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://www.movra.com")));
}

class NoBrowser final : public auth::SystemBrowser
{
public:
    bool open(const QUrl&) override { return false; }
};

// The page as the application makes it: it owns its state holders, finds the error box of
// the window it is placed in, and closes everything when it goes.
TEST_F(SignInScreens, FactoryBuildsThePageOverItsOwnStateHolders)
{
    store->setFailing(true);
    NoBrowser browser;
    QNetworkAccessManager network;
    SignInPageModel::Platform platform;
    platform.browser = &browser;
    platform.network = &network;
    platform.secureStore = heldStore;
    platform.clock = clock;
    platform.timers = clock.get();
    platform.users = users;
    platform.tenants = tenants;
    QWidget window;
    ProviderScope::of(&window)->provide<ErrorMessageBoxPresenter>(errorBox);
    new QVBoxLayout(&window);
    std::unique_ptr<AuthenticationPage> created = createSignInPage(AppConfig{}, session, std::move(platform));
    AuthenticationPage* made = created.release();
    made->setParent(&window);
    window.layout()->addWidget(made);
    window.resize(1280, 900);
    window.show();
    settle();
    ASSERT_EQ(errorBox->shown.size(), 1);
    EXPECT_EQ(errorBox->shown[0]->code(), 1500);
    errorBox->closeAll();
    settle();
    ASSERT_NE(made->loginView(), nullptr);
    EXPECT_EQ(made->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    EXPECT_TRUE(made->loginView()->dialog()->buttonBar()->primaryButton()->isEnabled());
    delete made;
    settle();
}

// Still pictures of every screen, written next to the test binary for a look.
TEST_F(SignInScreens, Screenshots)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/sign_in_screenshots");
    QDir().mkpath(dir);
    auto save = [&](const QString& name) {
        settle();
        EXPECT_TRUE(page->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    };
    QList<UserModel> models;
    for (int n = 3; n >= 1; --n) {
        models.append(UserModel{account(n).id.value(), account(n).email, account(n).firstName, account(n).lastName});
    }
    store->setEntry(QStringLiteral("user"), UserDataSourceSecureStorage::encode(models));
    tenants->data = {{tenant("t1", "Tierarztpraxis am Park"), {branch("b1", "Hauptstandort")}},
                     {tenant("t2", "Kleintierklinik Nord"), {branch("b2", "Nord"), branch("b3", "Süd")}}};
    tenants->holdTenants();
    AuthenticationPageOptions options;
    options.recoveryMode = [] {};
    open(options);
    save(QStringLiteral("start_accounts"));
    store->setEntry(QStringLiteral("user"), QStringLiteral("[]"));
    QCoro::waitFor(previousUsers->loadAllUsers());
    save(QStringLiteral("start_empty"));
    clock->advance(std::chrono::seconds(1));
    QTest::mouseClick(primary(), Qt::LeftButton);
    save(QStringLiteral("waiting"));
    flow->finish(0, signedIn(QStringLiteral("t")));
    save(QStringLiteral("tenants_loading"));
    tenants->releaseTenants();
    settle();
    form()->tenantBox()->comboBox()->setCurrentIndex(1);
    save(QStringLiteral("branch_selection"));
    // A window lower than 750: the box takes the whole window.
    page->resize(900, 640);
    save(QStringLiteral("branch_selection_full_screen"));
}

} // namespace
} // namespace movra
