/*
 * Lets a test step through a sign-in by hand: fakes suspend on a Gate, and releasing it resumes
 * the waiting coroutine inside the same call. The fixture owns the fakes and the session from the
 * start, so a test arranges data and holds first, and open() then builds cubits, coordinator and
 * page over them. A click on the primary button starts the scripted flow, whose outcome leads on
 * to the user, the store, the practices and finally the session. After a step, settle() delivers
 * queued events and deferred deletes before the test looks at the widgets.
 */
#pragma once

// The sign-in page over scripted collaborators: a browser flow, user and practice readers and a
// secure store whose answers the test releases, and the fixture that builds the page over them.

#include "core/authentication/presentation/branch_selection_view.h"
#include "core/authentication/presentation/login_view.h"
#include "core/authentication/presentation/previous_user_list_view.h"
#include "core/authentication/presentation/authentication_page.h"
#include "core/authentication/presentation/simple_combo_box.h"
#include "core/authentication/previous_accounts/in_memory_secure_store.h"
#include "core/authentication/previous_accounts/user_data_source_secure_storage.h"
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_sign_in_readers.h"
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

namespace movra::sign_in_screens_test {


using auth::SignInOutcome;
using auth::test::FakeClock;

// Completes a suspended coroutine when the test says so.
struct Gate
{
    // Stays true once released, so a later await on the same gate passes without suspending.
    bool open = false;
    // Room for one coroutine: a second one that suspends before the release would replace the
    // first handle, and the first would not be resumed.
    std::coroutine_handle<> waiter;
    void release()
    {
        // Set before resuming, so that resumed code awaiting this gate again does not suspend. The
        // handle is taken out first as well, which makes a second release() harmless; TearDown
        // relies on that for a store gate the test has already released.
        open = true;
        if (auto w = std::exchange(waiter, nullptr)) {
            w.resume();
        }
    }
};

// Awaits a gate. GCC 12 may copy a co_await operand, so the awaiter shares the gate
// instead of being it, and is awaited as a named local.
struct GateAwaiter
{
    // Shared ownership keeps the gate alive while the coroutine is suspended, even if the test
    // drops or replaces its own pointer.
    std::shared_ptr<Gate> gate;
    bool await_ready() const noexcept { return gate->open; }
    void await_suspend(std::coroutine_handle<> handle) { gate->waiter = handle; }
    void await_resume() const noexcept {}
};

// A browser sign-in that ends when the test says so.
class ScriptedFlow final : public SignInFlow
{
public:
    struct Pending
    {
        QString hint;
        // Empty until finish() sets it; TearDown uses this to find the sign-ins that still wait.
        std::optional<SignInOutcome> outcome;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    };

    QCoro::Task<SignInOutcome> signIn(QString loginHint) override
    {
        auto pending = std::make_shared<Pending>();
        pending->hint = loginHint;
        // Recorded before suspending, so the test can reach this sign-in by its index in start
        // order.
        started.push_back(pending);
        GateAwaiter awaiter{pending->gate};
        co_await awaiter;
        co_return *pending->outcome;
    }
    // Only counts the call. The suspended sign-in still needs finish() to end.
    void cancel() override { ++cancels; }

    void finish(size_t index, SignInOutcome outcome)
    {
        // Copies the pointer, because resumed code may start another sign-in and make the vector
        // reallocate. The outcome is stored before the release, since signIn() dereferences it as
        // soon as it resumes.
        auto pending = started.at(index);
        pending->outcome = std::move(outcome);
        pending->gate->release();
    }

    std::vector<std::shared_ptr<Pending>> started;
    int cancels = 0;
};

// Ada Vet, unless the test names someone else.
class FakeUsers final : public testing::FakeCurrentUserReader
{
public:
    FakeUsers()
    {
        onReadCurrentUser.returns(SignedInUser{UserId(QStringLiteral("u1")), QStringLiteral("ada@example.test"),
                                               QStringLiteral("Ada"), QStringLiteral("Vet")});
    }
};

// Practices and locations from `data`; the practices' read can be held back, a practice's
// branches can fail.
class FakeTenants final : public testing::FakeTenantBranchReader
{
public:
    FakeTenants()
    {
        // The handlers look into `data` when they run, so a test can fill or replace it after
        // construction. Ids are returned in the order of `data`.
        onReadAllTenantsForCurrentUser.answersWith([this](const QString&) {
            QList<TenantId> ids;
            for (const auto& [tenant, branches] : data) {
                ids.append(tenant.id);
            }
            return Result<QList<TenantId>>::success(ids);
        });
        onReadTenant.answersWith([this](const TenantId& id, const QString&) {
            for (const auto& [tenant, branches] : data) {
                if (tenant.id == id) {
                    return Result<auth::Tenant>::success(tenant);
                }
            }
            return Result<auth::Tenant>::failure(failure());
        });
        onReadAllBranchesForTenant.answersWith([this](const QString&, const QString& tenantId) {
            // Checked before the lookup, so a practice fails here even when `data` lists branches
            // for it.
            if (failBranchesOf == tenantId) {
                return Result<QList<auth::Branch>>::failure(branchFailure);
            }
            for (const auto& [tenant, branches] : data) {
                if (tenant.id.value() == tenantId) {
                    return Result<QList<auth::Branch>>::success(branches);
                }
            }
            return Result<QList<auth::Branch>>::failure(failure());
        });
    }

    // The practices arrive only once the test releases them.
    void holdTenants() { onReadAllTenantsForCurrentUser.holds(); }
    void releaseTenants()
    {
        // Holding is switched off before the waiting reads are let go, so reads made later are not
        // meant to wait. TearDown calls this even when nothing was held.
        onReadAllTenantsForCurrentUser.holds(false);
        onReadAllTenantsForCurrentUser.releaseAll();
    }

    static FailurePtr failure()
    {
        return makeFailure<UnknownFailure>(std::make_shared<ExceptionError>(QStringLiteral("unknown tenant")));
    }

    auth::TenantBranches data;
    QString failBranchesOf;
    // Kept as a member so that a test can compare it with the failure the error box received.
    FailurePtr branchFailure = failure();
};

// The secure store, whose writes can be held back like a slow keyring.
class HeldStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override { return inner.read(key); }
    QCoro::Task<> write(QString key, QString value) override
    {
        if (hold) {
            // The awaiter takes its own reference to the gate, so replacing `hold` later does not
            // affect a write that already waits. Reads and removals are not held.
            GateAwaiter awaiter{hold};
            co_await awaiter;
        }
        co_await inner.write(key, value);
    }
    QCoro::Task<> remove(QString key) override { return inner.remove(key); }

    InMemorySecureStore inner;
    // Null lets writes straight through; set it before the sign-in whose write should wait.
    std::shared_ptr<Gate> hold;
};

// Answers a refresh with a refusal without suspending, so no test obtains new tokens this way.
class NoRefresh final : public TokenRefresher
{
public:
    QCoro::Task<auth::TokenResult> refresh(QUrl, QString, QStringList) override
    {
        co_return auth::TokenError{auth::TokenError::Kind::Refused, QStringLiteral("refused")};
    }
};

// Records the failures shown; the box stays open until the test closes it.
class RecordingErrorBox final : public ErrorMessageBoxPresenter
{
public:
    QCoro::Task<> showMovraErrorMessageBox(QWidget*, FailurePtr failure) override
    {
        // Recorded before suspending, so the test can inspect the failure while the box is open.
        // Closing does not remove it: `shown` covers the whole test, `open` only the boxes still
        // waiting.
        shown.append(failure);
        auto gate = std::make_shared<Gate>();
        open.push_back(gate);
        GateAwaiter awaiter{gate};
        co_await awaiter;
    }
    void closeAll()
    {
        // The list is moved out first because resumed code may open another box. That box goes
        // into the emptied list instead of changing the one being iterated, and waits for the next
        // closeAll().
        auto boxes = std::exchange(open, {});
        for (auto& gate : boxes) {
            gate->release();
        }
    }
    QList<FailurePtr> shown;
    std::vector<std::shared_ptr<Gate>> open;
};

// Reads the bytes as Latin-1, so UTF-8 text beyond ASCII would come out garbled.
inline auth::Tenant tenant(const char* id, const char* name)
{
    return {TenantId(QString::fromLatin1(id)), QString::fromLatin1(name)};
}
inline auth::Branch branch(const char* id, const char* name)
{
    return {BranchId(QString::fromLatin1(id)), QString::fromLatin1(name)};
}

inline SignInOutcome signedIn(const QString& token)
{
    SignInOutcome outcome;
    outcome.kind = SignInOutcome::Kind::SignedIn;
    outcome.credentials.accessToken = token;
    outcome.credentials.refreshToken = QStringLiteral("r");
    outcome.credentials.expiration = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    return outcome;
}

inline SignInOutcome ended(SignInOutcome::Kind kind, const QString& error = {})
{
    SignInOutcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    return outcome;
}

inline User account(int n)
{
    return User{UserId(QStringLiteral("u%1").arg(n)), QStringLiteral("user%1@example.test").arg(n),
                QStringLiteral("First%1").arg(n), QStringLiteral("Last%1").arg(n)};
}

// processEvents() does not deliver deferred deletes, so they are sent explicitly. Handling one
// event can post another, hence three rounds; a longer chain needs another call. It does not wait
// for time to pass, so timers not yet due do not fire.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class SignInScreens : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }

    // Ends whatever is still waiting, so that no suspended call outlives the test.
    void TearDown() override
    {
        // The size is read again on each pass, so a sign-in started by resumed code is ended too.
        for (size_t i = 0; i < flow->started.size(); ++i) {
            if (!flow->started[i]->outcome) {
                flow->finish(i, ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")));
            }
        }
        tenants->releaseTenants();
        if (heldStore->hold) {
            heldStore->hold->release();
        }
        // Comes after the readers and the store, because a released read may fail and open a box.
        errorBox->closeAll();
        settle();
    }

    // Builds the page after the test has arranged the store and the readers.
    void open(AuthenticationPageOptions options = {})
    {
        // Assigning here destroys the cubits of an earlier open(), so a test that opens twice must
        // reset the page and the coordinator before the second call.
        login = std::make_unique<LoginCubit>(flow, users, *clock);
        previousUsers = std::make_unique<PreviousUsersCubit>(std::make_shared<LocalUserRepositorySecureStorage>(
            std::make_shared<UserDataSourceSecureStorage>(heldStore)));
        branches = std::make_unique<BranchCubit>(tenants);
        // The coordinator's hooks need the page, which is built after it. They share this slot,
        // filled once the page exists; as a QPointer it turns null when the page is destroyed, so
        // it does not dangle.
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

    // Finds the dialog on screen by trying the login view, the browser view and the branch
    // selection in turn. While the selection has no form yet, its current widget is used, which is
    // how a test reaches the buttons of the loading view. The result can be null, and primary()
    // and secondary() do not check for that.
    MovraAuthenticationDialog* dialog() const
    {
        if (auto* view = page->loginView()) {
            return view->dialog();
        }
        if (page->content() == AuthenticationPage::Content::browser) {
            return page->findChild<MovraAuthenticationDialog*>(QStringLiteral("sign-in-browser-view"));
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
    // Null both when another view is shown and when the selection is still loading; content()
    // tells the two apart.
    auth_ui::BranchSelectionForm* form() const
    {
        auto* view = page->branchSelectionView();
        return view ? view->form() : nullptr;
    }

    void signInAndFinish(const QString& token = QStringLiteral("token"))
    {
        // Gives successive sign-ins different times on the fake clock.
        clock->advance(std::chrono::seconds(1));
        QTest::mouseClick(primary(), Qt::LeftButton);
        // Relies on the click reaching signIn() before it returns, so that the last entry is the
        // new one. If nothing was ever started, the index wraps around and at() throws.
        flow->finish(flow->started.size() - 1, signedIn(token));
        settle();
    }

    std::shared_ptr<ScriptedFlow> flow = std::make_shared<ScriptedFlow>();
    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    std::shared_ptr<FakeTenants> tenants = std::make_shared<FakeTenants>();
    std::shared_ptr<HeldStore> heldStore = std::make_shared<HeldStore>();
    // Direct access to the stored values, past any hold. It points into the store created above,
    // so `heldStore` must not be replaced.
    InMemorySecureStore* store = &heldStore->inner;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingErrorBox> errorBox = std::make_shared<RecordingErrorBox>();
    // Built with the fixture, not in open(), so its state carries over when a test opens the page
    // again.
    AuthenticationCubit session{std::make_shared<NoRefresh>(), clock};
    // Declared in the order open() builds them; destruction runs in reverse, so the page and the
    // coordinator go before the cubits they refer to.
    std::unique_ptr<LoginCubit> login;
    std::unique_ptr<PreviousUsersCubit> previousUsers;
    std::unique_ptr<BranchCubit> branches;
    std::unique_ptr<SignInCoordinator> coordinator;
    std::unique_ptr<AuthenticationPage> page;
};

} // namespace movra::sign_in_screens_test
