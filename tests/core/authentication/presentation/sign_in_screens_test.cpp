#include "core/authentication/presentation/branch_selection_view.h"
#include "core/authentication/presentation/login_view.h"
#include "core/authentication/presentation/previous_user_list_view.h"
#include "core/authentication/presentation/authentication_page.h"
#include "core/authentication/presentation/simple_combo_box.h"
#include "core/authentication/previous_accounts/in_memory_secure_store.h"
#include "core/authentication/previous_accounts/user_data_source_secure_storage.h"
#include "core/components/bloc/error_message_box_presenter.h"
#include "core/components/bloc/provider_scope.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/text/movra_text.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "kivo_localization/l10n.h"
#include "tests/core/authentication/fake_clock.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QNetworkAccessManager>
#include <QVBoxLayout>
#include <QTest>

#include <QCoroTask>

#include <coroutine>
#include <memory>

#include <gtest/gtest.h>

namespace movra {
namespace {

using auth::SignInOutcome;
using auth::test::FakeClock;

// Completes a suspended coroutine when the test says so.
struct Gate {
    bool open = false;
    std::coroutine_handle<> waiter;
    void release()
    {
        open = true;
        if (auto w = std::exchange(waiter, nullptr)) {
            w.resume();
        }
    }
};

// Awaits a gate. GCC 12 may copy a co_await operand, so the awaiter shares the gate
// instead of being it, and is awaited as a named local.
struct GateAwaiter {
    std::shared_ptr<Gate> gate;
    bool await_ready() const noexcept { return gate->open; }
    void await_suspend(std::coroutine_handle<> handle) { gate->waiter = handle; }
    void await_resume() const noexcept {}
};

// A browser sign-in that ends when the test says so.
class ScriptedFlow final : public SignInFlow {
public:
    struct Pending {
        QString hint;
        std::optional<SignInOutcome> outcome;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    };

    QCoro::Task<SignInOutcome> signIn(QString loginHint) override
    {
        auto pending = std::make_shared<Pending>();
        pending->hint = loginHint;
        started.push_back(pending);
        GateAwaiter awaiter{pending->gate};
        co_await awaiter;
        co_return *pending->outcome;
    }
    void cancel() override {}

    void finish(size_t index, SignInOutcome outcome)
    {
        auto pending = started.at(index);
        pending->outcome = std::move(outcome);
        pending->gate->release();
    }

    std::vector<std::shared_ptr<Pending>> started;
};

class FakeUsers final : public CurrentUserReader {
public:
    QCoro::Task<Result<SignedInUser>> readCurrentUser(QString) override { co_return Result<SignedInUser>::success(next); }
    SignedInUser next{UserId(QStringLiteral("u1")), QStringLiteral("ada@example.test"), QStringLiteral("Ada"),
                      QStringLiteral("Vet")};
};

// Practices and locations; the first read can be held back, any read can fail.
class FakeTenants final : public TenantBranchReader {
public:
    QCoro::Task<Result<QList<TenantId>>> readAllTenantsForCurrentUser(QString) override
    {
        if (hold) {
            GateAwaiter awaiter{hold};
            co_await awaiter;
        }
        QList<TenantId> ids;
        for (const auto& [tenant, branches] : data) {
            ids.append(tenant.id);
        }
        co_return Result<QList<TenantId>>::success(ids);
    }
    QCoro::Task<Result<auth::Tenant>> readTenant(TenantId id, QString) override
    {
        for (const auto& [tenant, branches] : data) {
            if (tenant.id == id) {
                co_return Result<auth::Tenant>::success(tenant);
            }
        }
        co_return Result<auth::Tenant>::failure(failure());
    }
    QCoro::Task<Result<QList<auth::Branch>>> readAllBranchesForTenant(QString, QString tenantId) override
    {
        if (failBranchesOf == tenantId) {
            co_return Result<QList<auth::Branch>>::failure(branchFailure);
        }
        for (const auto& [tenant, branches] : data) {
            if (tenant.id.value() == tenantId) {
                co_return Result<QList<auth::Branch>>::success(branches);
            }
        }
        co_return Result<QList<auth::Branch>>::failure(failure());
    }

    static FailurePtr failure()
    {
        return makeFailure<UnknownFailure>(std::make_shared<ExceptionError>(QStringLiteral("unknown tenant")));
    }

    auth::TenantBranches data;
    QString failBranchesOf;
    FailurePtr branchFailure = failure();
    std::shared_ptr<Gate> hold;
};

// The secure store, whose writes can be held back like a slow keyring.
class HeldStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override { return inner.read(key); }
    QCoro::Task<> write(QString key, QString value) override
    {
        if (hold) {
            GateAwaiter awaiter{hold};
            co_await awaiter;
        }
        co_await inner.write(key, value);
    }
    QCoro::Task<> remove(QString key) override { return inner.remove(key); }

    InMemorySecureStore inner;
    std::shared_ptr<Gate> hold;
};

class NoRefresh final : public TokenRefresher {
public:
    QCoro::Task<auth::TokenResult> refresh(QUrl, QString, QStringList) override
    {
        co_return auth::TokenError{auth::TokenError::Kind::Refused, QStringLiteral("refused")};
    }
};

// Records the failures shown; the box stays open until the test closes it.
class RecordingErrorBox final : public ErrorMessageBoxPresenter {
public:
    QCoro::Task<> showMovraErrorMessageBox(QWidget*, FailurePtr failure) override
    {
        shown.append(failure);
        auto gate = std::make_shared<Gate>();
        open.push_back(gate);
        GateAwaiter awaiter{gate};
        co_await awaiter;
    }
    void closeAll()
    {
        auto boxes = std::exchange(open, {});
        for (auto& gate : boxes) {
            gate->release();
        }
    }
    QList<FailurePtr> shown;
    std::vector<std::shared_ptr<Gate>> open;
};

auth::Tenant tenant(const char* id, const char* name)
{
    return {TenantId(QString::fromLatin1(id)), QString::fromLatin1(name)};
}
auth::Branch branch(const char* id, const char* name)
{
    return {BranchId(QString::fromLatin1(id)), QString::fromLatin1(name)};
}

SignInOutcome signedIn(const QString& token)
{
    SignInOutcome outcome;
    outcome.kind = SignInOutcome::Kind::SignedIn;
    outcome.credentials.accessToken = token;
    outcome.credentials.refreshToken = QStringLiteral("r");
    outcome.credentials.expiration = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    return outcome;
}

SignInOutcome ended(SignInOutcome::Kind kind, const QString& error = {})
{
    SignInOutcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    return outcome;
}

User account(int n)
{
    return User{UserId(QStringLiteral("u%1").arg(n)), QStringLiteral("user%1@example.test").arg(n),
                QStringLiteral("First%1").arg(n), QStringLiteral("Last%1").arg(n)};
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class SignInScreens : public ::testing::Test {
protected:
    void SetUp() override { L10n::load(u"en"); }

    // Ends whatever is still waiting, so that no suspended call outlives the test.
    void TearDown() override
    {
        for (size_t i = 0; i < flow->started.size(); ++i) {
            if (!flow->started[i]->outcome) {
                flow->finish(i, ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")));
            }
        }
        for (const auto& gate : {tenants->hold, heldStore->hold}) {
            if (gate) {
                gate->release();
            }
        }
        errorBox->closeAll();
        settle();
    }

    // Builds the page after the test has arranged the store and the readers.
    void open(AuthenticationPageOptions options = {})
    {
        login = std::make_unique<LoginCubit>(flow, users, *clock);
        previousUsers = std::make_unique<PreviousUsersCubit>(std::make_shared<LocalUserRepositorySecureStorage>(
            std::make_shared<UserDataSourceSecureStorage>(heldStore)));
        branches = std::make_unique<BranchCubit>(tenants);
        auto slot = std::make_shared<QPointer<AuthenticationPage>>();
        coordinator = std::make_unique<SignInCoordinator>(*login, *previousUsers, *branches, session,
                                                          AuthenticationPage::coordinatorHooks(slot, options));
        page = std::make_unique<AuthenticationPage>(*login, *previousUsers, *branches, options);
        *slot = page.get();
        ProviderScope::of(page.get())->provide<ErrorMessageBoxPresenter>(errorBox);
        page->resize(1280, 900);
        page->show();
        settle();
    }

    MovraAuthenticationDialog* dialog() const
    {
        if (auto* view = page->loginView()) {
            return view->dialog();
        }
        if (auto* view = page->branchSelectionView()) {
            if (auto* form = view->form()) {
                return form->dialog();
            }
            return qobject_cast<MovraAuthenticationDialog*>(view->current());
        }
        return nullptr;
    }
    MovraButton* primary() const { return dialog()->buttonBar()->primaryButton(); }
    MovraButton* secondary() const { return dialog()->buttonBar()->secondaryButton(); }
    auth_ui::BranchSelectionForm* form() const
    {
        auto* view = page->branchSelectionView();
        return view ? view->form() : nullptr;
    }

    void signInAndFinish(const QString& token = QStringLiteral("token"))
    {
        clock->advance(std::chrono::seconds(1));
        QTest::mouseClick(primary(), Qt::LeftButton);
        flow->finish(flow->started.size() - 1, signedIn(token));
        settle();
    }

    std::shared_ptr<ScriptedFlow> flow = std::make_shared<ScriptedFlow>();
    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    std::shared_ptr<FakeTenants> tenants = std::make_shared<FakeTenants>();
    std::shared_ptr<HeldStore> heldStore = std::make_shared<HeldStore>();
    InMemorySecureStore* store = &heldStore->inner;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingErrorBox> errorBox = std::make_shared<RecordingErrorBox>();
    AuthenticationCubit session{std::make_shared<NoRefresh>(), clock};
    std::unique_ptr<LoginCubit> login;
    std::unique_ptr<PreviousUsersCubit> previousUsers;
    std::unique_ptr<BranchCubit> branches;
    std::unique_ptr<SignInCoordinator> coordinator;
    std::unique_ptr<AuthenticationPage> page;
};

TEST_F(SignInScreens, EmptyStartViewSignsInOnceAndWaitsThenReturnsToTheStart)
{
    open();
    ASSERT_EQ(page->content(), AuthenticationPage::Content::login);
    EXPECT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    auto* text = dialog()->findChild<MovraText*>(QStringLiteral("sign-in-initial-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Start by entering your Movra account.")));
    EXPECT_EQ(primary()->options().label, QStringLiteral("Enter Movra account"));
    EXPECT_EQ(secondary()->options().label, QStringLiteral("Learn more"));

    // A double press: the box is gone after the first, the second lands on the same button.
    MovraButton* button = primary();
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    ASSERT_EQ(flow->started.size(), 1u);
    EXPECT_EQ(flow->started[0]->hint, QString());
    EXPECT_EQ(page->content(), AuthenticationPage::Content::waiting);
    EXPECT_EQ(dialog(), nullptr);

    // While the browser stays open the start view comes back after a second.
    clock->advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(page->content(), AuthenticationPage::Content::login);
    EXPECT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    EXPECT_TRUE(errorBox->shown.isEmpty());
}

TEST_F(SignInScreens, OutcomesOfTheBrowserShowTheErrorBoxOnlyForFailures)
{
    open();
    const struct {
        const char* name;
        SignInOutcome outcome;
        bool failure;
    } cases[] = {
        {"cancelled in the browser", ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")), false},
        {"refused at the provider", ended(SignInOutcome::Kind::AccessDenied), false},
        {"no refresh token", ended(SignInOutcome::Kind::Failed, QStringLiteral("No refresh token")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errorBox->shown.clear();
        clock->advance(std::chrono::seconds(1));
        QTest::mouseClick(primary(), Qt::LeftButton);
        const size_t index = flow->started.size() - 1;
        flow->finish(index, c.outcome);
        settle();
        ASSERT_EQ(page->content(), AuthenticationPage::Content::login);
        EXPECT_EQ(errorBox->shown.size(), c.failure ? 1 : 0);
        if (c.failure) {
            EXPECT_EQ(errorBox->shown[0]->message(), QStringLiteral("Authentication failure: No refresh token"));
        }
        errorBox->closeAll();
        settle();
        // The start view stays usable.
        QTest::mouseClick(primary(), Qt::LeftButton);
        EXPECT_EQ(flow->started.size(), index + 2);
        flow->finish(index + 1, ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")));
        settle();
        EXPECT_TRUE(std::holds_alternative<UnauthorizedState>(session.state()));
    }
}

TEST_F(SignInScreens, PreviousAccountsNewestFirstAtMostFiveAndChoosingOne)
{
    open();
    for (int n = 1; n <= 6; ++n) {
        QCoro::waitFor(previousUsers->addUser(SignedInUser{account(n).id, account(n).email, account(n).firstName,
                                                           account(n).lastName}));
    }
    settle();
    ASSERT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::loaded);
    auto* list = dialog()->findChild<auth_ui::PreviousUserListView*>();
    ASSERT_NE(list, nullptr);
    const auto tiles = list->tiles();
    ASSERT_EQ(tiles.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tiles[i]->user(), account(6 - i)) << i;
    }
    EXPECT_EQ(tiles[0]->findChild<MovraText*>(QStringLiteral("previous-user-name"))->text(),
              QStringLiteral("First6 Last6"));
    EXPECT_EQ(tiles[0]->findChild<MovraText*>(QStringLiteral("previous-user-email"))->text(),
              QStringLiteral("user6@example.test"));

    // Clicking an account signs in with its address as the hint.
    QTest::mouseClick(tiles[1]->tile(), Qt::LeftButton);
    ASSERT_EQ(flow->started.size(), 1u);
    EXPECT_EQ(flow->started[0]->hint, QStringLiteral("user5@example.test"));
    flow->finish(0, ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")));
    settle();

    // Keyboard: Down moves between accounts, Enter signs in, Tab leaves the list at once.
    list = dialog()->findChild<auth_ui::PreviousUserListView*>();
    list->tiles()[0]->tile()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list->tiles()[2]->tile());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(list->isAncestorOf(QApplication::focusWidget()));
    list->tiles()[2]->tile()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(list->isAncestorOf(QApplication::focusWidget()));
    list->tiles()[2]->tile()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(flow->started.size(), 2u);
    EXPECT_EQ(flow->started[1]->hint, QStringLiteral("user4@example.test"));
}

TEST_F(SignInScreens, UnreadableAccountsShowTheErrorBoxThenTheEmptyStartView)
{
    store->setFailing(true);
    open();
    ASSERT_EQ(errorBox->shown.size(), 1);
    EXPECT_EQ(errorBox->shown[0]->code(), 1500);
    // The view does not change while the box is open.
    EXPECT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::loading);
    EXPECT_FALSE(primary()->isEnabled());
    errorBox->closeAll();
    settle();
    EXPECT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    EXPECT_TRUE(primary()->isEnabled());
    EXPECT_EQ(errorBox->shown.size(), 1);
}

TEST_F(SignInScreens, FailedWriteOfTheAccountDoesNotStopTheSignInNorComeUpLater)
{
    store->setFailWrites(true);
    tenants->data = {{tenant("t1", "A"), {branch("b1", "One")}}, {tenant("t2", "B"), {branch("b2", "Two")}}};
    open();
    signInAndFinish();
    ASSERT_NE(form(), nullptr);
    QTest::mouseClick(secondary(), Qt::LeftButton);
    settle();
    ASSERT_EQ(page->content(), AuthenticationPage::Content::login);
    EXPECT_TRUE(errorBox->shown.isEmpty());
    EXPECT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    EXPECT_TRUE(primary()->isEnabled());
}

TEST_F(SignInScreens, RecoveryModeButtonOnlyOnTheStartViews)
{
    int recoveries = 0;
    store->setEntry(QStringLiteral("user"), UserDataSourceSecureStorage::encode({UserModel{
                                                QStringLiteral("u1"), QStringLiteral("a@example.test"),
                                                QStringLiteral("A"), QStringLiteral("B")}}));
    tenants->data = {{tenant("t1", "Clinic"), {branch("b1", "North"), branch("b2", "South")}}};
    tenants->hold = std::make_shared<Gate>();
    AuthenticationPageOptions options;
    options.recoveryMode = [&] { ++recoveries; };
    open(options);

    auto advanced = [&] { return qobject_cast<MovraLogoDialogHeadlineBar*>(dialog()->headline())->advancedButton(); };
    ASSERT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::loaded);
    ASSERT_NE(advanced(), nullptr);
    QTest::mouseClick(advanced(), Qt::LeftButton);
    EXPECT_EQ(recoveries, 1);

    store->setEntry(QStringLiteral("user"), QStringLiteral("[]"));
    QCoro::waitFor(previousUsers->loadAllUsers());
    settle();
    ASSERT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    EXPECT_NE(advanced(), nullptr);

    // Tenants still loading: the loading view; then the selection. Neither offers it.
    signInAndFinish();
    ASSERT_EQ(page->content(), AuthenticationPage::Content::branchSelection);
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(advanced(), nullptr);
    EXPECT_FALSE(primary()->isEnabled());
    tenants->hold->release();
    settle();
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(advanced(), nullptr);
}

TEST_F(SignInScreens, TenantAndBranchChosenWithTheKeyboard)
{
    tenants->data = {{tenant("t1", "Small Clinic"), {branch("b1", "Only")}},
                     {tenant("t2", "Big Clinic"), {branch("b2", "North"), branch("b3", "South"), branch("b4", "East")}}};
    open();
    signInAndFinish(QStringLiteral("fresh"));
    ASSERT_NE(form(), nullptr);
    auth_ui::SimpleComboBox* tenantBox = form()->tenantBox();
    auth_ui::SimpleComboBox* branchBox = form()->branchBox();
    // Two practices: nothing chosen, only the practice can be picked.
    EXPECT_EQ(tenantBox->comboBox()->count(), 2);
    EXPECT_EQ(tenantBox->selectedIndex(), std::nullopt);
    EXPECT_TRUE(tenantBox->canOpen());
    EXPECT_FALSE(branchBox->canOpen());
    EXPECT_FALSE(primary()->isEnabled());

    tenantBox->comboBox()->setFocus();
    QTest::keyClick(tenantBox->comboBox(), Qt::Key_Down);
    // The single location of the first practice is chosen and locked.
    EXPECT_EQ(form()->model().chosenTenant(), tenant("t1", "Small Clinic"));
    EXPECT_EQ(branchBox->comboBox()->currentText(), QStringLiteral("Only"));
    EXPECT_FALSE(branchBox->canOpen());
    EXPECT_TRUE(primary()->isEnabled());

    QTest::keyClick(tenantBox->comboBox(), Qt::Key_Down);
    // Another practice clears the location and offers its three.
    EXPECT_EQ(form()->model().chosenTenant(), tenant("t2", "Big Clinic"));
    EXPECT_EQ(branchBox->selectedIndex(), std::nullopt);
    EXPECT_EQ(branchBox->comboBox()->count(), 3);
    EXPECT_TRUE(branchBox->canOpen());
    EXPECT_FALSE(primary()->isEnabled());
    // Enter without a location does nothing.
    QTest::keyClick(tenantBox->comboBox(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(std::holds_alternative<UnauthorizedState>(session.state()));

    branchBox->comboBox()->setFocus();
    QTest::keyClick(branchBox->comboBox(), Qt::Key_Down);
    QTest::keyClick(branchBox->comboBox(), Qt::Key_Down);
    EXPECT_EQ(form()->model().chosenBranch(), branch("b3", "South"));
    EXPECT_TRUE(primary()->isEnabled());
    QTest::keyClick(branchBox->comboBox(), Qt::Key_Return);
    settle();

    ASSERT_TRUE(std::holds_alternative<AuthorizedState>(session.state()));
    const auto& authorized = std::get<AuthorizedState>(session.state());
    EXPECT_EQ(authorized.tenantId, TenantId(QStringLiteral("t2")));
    EXPECT_EQ(authorized.branchId, BranchId(QStringLiteral("b3")));
    EXPECT_EQ(authorized.credentials.accessToken, QStringLiteral("fresh"));
    EXPECT_TRUE(std::holds_alternative<BranchSelectedLoginState>(login->state()));
    // The page goes back to its start box until the router leaves it.
    EXPECT_EQ(page->content(), AuthenticationPage::Content::login);
}

TEST_F(SignInScreens, SinglePracticeIsPreselected)
{
    const struct {
        const char* name;
        QList<auth::Branch> branches;
        bool passesThrough;
    } cases[] = {
        {"one location", {branch("b1", "Only")}, true},
        {"three locations", {branch("b1", "North"), branch("b2", "South"), branch("b3", "East")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tenants->data = {{tenant("t1", "Clinic"), c.branches}};
        session.unauthorized();
        open();
        int sessions = 0;
        session.subscribe(page.get(), [&](const AuthenticationState&, const AuthenticationState& s) {
            sessions += std::holds_alternative<AuthorizedState>(s) ? 1 : 0;
        });
        signInAndFinish();
        if (c.passesThrough) {
            EXPECT_EQ(sessions, 1);
            EXPECT_EQ(page->content(), AuthenticationPage::Content::login);
            EXPECT_EQ(std::get<AuthorizedState>(session.state()).branchId, BranchId(QStringLiteral("b1")));
        } else {
            EXPECT_EQ(sessions, 0);
            ASSERT_NE(form(), nullptr);
            EXPECT_EQ(form()->tenantBox()->comboBox()->currentText(), QStringLiteral("Clinic"));
            EXPECT_FALSE(form()->tenantBox()->canOpen());
            EXPECT_TRUE(form()->branchBox()->canOpen());
            EXPECT_FALSE(primary()->isEnabled());
            // "Cancel" signs the page out: the start view returns.
            QTest::mouseClick(secondary(), Qt::LeftButton);
            settle();
            EXPECT_EQ(page->content(), AuthenticationPage::Content::login);
            EXPECT_EQ(session.state(), AuthenticationState(UnauthorizedState{true}));
        }
        page.reset();
        coordinator.reset();
    }
}

TEST_F(SignInScreens, FailedBranchReadShowsTheErrorBoxAndClosingItReturnsToTheStart)
{
    tenants->data = {{tenant("t1", "A"), {branch("b1", "One")}}, {tenant("t2", "B"), {branch("b2", "Two")}}};
    tenants->failBranchesOf = QStringLiteral("t2");
    open();
    signInAndFinish();
    ASSERT_EQ(errorBox->shown.size(), 1);
    EXPECT_TRUE(sameFailure(errorBox->shown[0], tenants->branchFailure));
    // Still the loading view while the box is open; no session.
    EXPECT_EQ(page->content(), AuthenticationPage::Content::branchSelection);
    EXPECT_EQ(form(), nullptr);
    errorBox->closeAll();
    settle();
    EXPECT_EQ(page->content(), AuthenticationPage::Content::login);
    EXPECT_EQ(session.state(), AuthenticationState(UnauthorizedState{true}));
}

TEST_F(SignInScreens, BackThenSignInAgainNeverOffersTheEarlierList)
{
    tenants->data = {{tenant("t1", "A"), {branch("b1", "One")}}, {tenant("t2", "B"), {branch("b2", "Two")}}};
    open();
    signInAndFinish(QStringLiteral("first"));
    ASSERT_NE(form(), nullptr);
    QTest::mouseClick(qobject_cast<MovraLogoDialogHeadlineBar*>(dialog()->headline())->backButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(page->content(), AuthenticationPage::Content::login);

    // The second sign-in is slow to remember the account, so the practices are read late:
    // the earlier list must not be offered meanwhile.
    heldStore->hold = std::make_shared<Gate>();
    users->next = SignedInUser{UserId(QStringLiteral("u2")), QStringLiteral("bo@example.test"), QStringLiteral("Bo"),
                               QStringLiteral("Other")};
    signInAndFinish(QStringLiteral("second"));
    ASSERT_EQ(page->content(), AuthenticationPage::Content::branchSelection);
    ASSERT_TRUE(std::holds_alternative<TenantsLoadedState>(branches->state()));
    EXPECT_EQ(form(), nullptr);
    EXPECT_FALSE(primary()->isEnabled());
    heldStore->hold->release();
    settle();
    ASSERT_NE(form(), nullptr);
}

TEST_F(SignInScreens, PageDestroyedWhileTenantsLoadAndFlowPending)
{
    tenants->hold = std::make_shared<Gate>();
    tenants->data = {{tenant("t1", "A"), {branch("b1", "One")}}};
    open();
    signInAndFinish();
    page.reset();
    settle();
    tenants->hold->release();
    settle();
    // The choice still reaches the session: the steps do not depend on the screens.
    EXPECT_TRUE(std::holds_alternative<AuthorizedState>(session.state()));
}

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

class NoBrowser final : public auth::SystemBrowser {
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
    tenants->hold = std::make_shared<Gate>();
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
    tenants->hold->release();
    settle();
    form()->tenantBox()->comboBox()->setCurrentIndex(1);
    save(QStringLiteral("branch_selection"));
    // A window lower than 750: the box takes the whole window.
    page->resize(900, 640);
    save(QStringLiteral("branch_selection_full_screen"));
}

} // namespace
} // namespace movra
