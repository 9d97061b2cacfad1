/*
 * Drives the password change dialog from form input to repository call, with a fake user
 * repository and a recording error box standing in for the real ones. Fixture puts the page on a
 * shown root widget; the dialog tests set texts in the cubit, submit or cancel through the view,
 * then look at field messages, recorded calls, cubit state and the number of close callbacks. What
 * a submit starts can finish later on the Qt event loop, so the tests let the loop run before they
 * check. The last test copies a state without any widget.
 */
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/features/reset_password/reset_password_cubit.h"
#include "core/components/features/reset_password/reset_password_dialog.h"
#include "core/components/forms/login_data/login_data_cubit.h"
#include "core/components/forms/login_data/login_data_password_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_movra_user_repository.h"
#include "testing/fakes/recording_error_box.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>


// QtTest's own waiting checks only return from the test when they fail; these fail it.
#define WAIT_TRUE(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 20000)) << #condition
// Both expressions are evaluated again on every poll, for up to 20 seconds, so they must be cheap
// and free of side effects. ASSERT_TRUE returns from the enclosing function, which therefore has
// to return void.
#define WAIT_EQ(actual, expected)                                                                                      \
    ASSERT_TRUE(QTest::qWaitFor([&] { return (actual) == (expected); }, 20000)) << #actual " == " #expected

namespace movra {
namespace {

using testing::FakeMovraUserRepository;
using testing::RecordingErrorBox;

// The close callback captures `this`, so a Fixture has to stay where it was built. `root` is
// declared first and is thus destroyed last, after the fixture's own references to the fakes are
// released.
struct Fixture
{
    QWidget root;
    std::shared_ptr<FakeMovraUserRepository> users = std::make_shared<FakeMovraUserRepository>();
    std::shared_ptr<RecordingErrorBox> errors = std::make_shared<RecordingErrorBox>();
    int closed = 0;
    ResetPasswordPage* page = nullptr;

    Fixture()
    {
        L10n::load(u"en");
        // Success is the default answer; a test that needs a refusal replaces it after
        // construction and before it submits.
        users->onUpdateCurrentUserPassword.returns(UserId(QStringLiteral("u-1")));
        // The presenter is registered before the page is created, so it is already there whenever
        // the page looks for it.
        ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(errors);
        page = new ResetPasswordPage(users, &root, [this] { ++closed; });
        root.resize(900, 700);
        root.show();
    }

    ResetPasswordCubit& cubit() const { return *page->cubit(); }
    // A field that displays nothing gives an empty string, so a comparison with an expected text
    // fails normally instead of reading an empty optional.
    static QString message(LoginDataPasswordField* field)
    {
        return field->field()->displayedMessage().value_or(QString());
    }
    // Sets the texts through the cubit and not by typing into the fields. Nothing is validated or
    // sent by this helper itself; the tests submit afterwards.
    void fill(const QString& old, const QString& fresh, const QString& repeated)
    {
        cubit().updateOldPassword(old);
        cubit().updateNewPassword(fresh);
        cubit().updateRepeatedNewPassword(repeated);
    }
};

TEST(ResetPasswordTest, EmptyFormShowsTheRequiredAndLengthErrorsAndSendsNothing)
{
    Fixture f;
    f.page->view()->submit();
    // That no call happens cannot be waited for, since a count of 0 holds from the start. The
    // short wait gives a wrongly started call time to be recorded.
    QTest::qWait(10);
    EXPECT_EQ(f.users->onUpdateCurrentUserPassword.count(), 0);
    EXPECT_EQ(Fixture::message(f.page->view()->oldPasswordField()),
              QStringLiteral("Please enter your current password."));
    EXPECT_EQ(Fixture::message(f.page->view()->newPasswordField()),
              QStringLiteral("The password must contain at least 8 characters."));
    EXPECT_EQ(f.closed, 0);
}

TEST(ResetPasswordTest, RepetitionIsComparedWithTheNewPasswordWhenValidated)
{
    Fixture f;
    // All three texts match at first, so the later change of the last character from ! to ? is the
    // sole reason for the refusal.
    f.fill(QStringLiteral("old-secret"), QStringLiteral("Tr0ub4dor&3xyz!"), QStringLiteral("Tr0ub4dor&3xyz!"));
    // Changing the new password afterwards makes the repetition fail.
    f.cubit().updateNewPassword(QStringLiteral("Tr0ub4dor&3xyz?"));
    f.page->view()->submit();
    QTest::qWait(10);
    EXPECT_EQ(f.users->onUpdateCurrentUserPassword.count(), 0);
    EXPECT_EQ(Fixture::message(f.page->view()->repeatedPasswordField()),
              QStringLiteral("Please repeat your password exactly."));
}

TEST(ResetPasswordTest, WeakButLongEnoughPasswordIsSentAndSuccessCloses)
{
    Fixture f;
    // Eight characters is exactly the minimum length: the new password passes validation and still
    // gets the weak password notice.
    f.fill(QStringLiteral("old-secret"), QStringLiteral("aaaaaaaa"), QStringLiteral("aaaaaaaa"));
    f.page->view()->submit();
    // Closing is the last visible effect of a successful submit, so waiting for it lets the call
    // and the state be checked without further waits.
    WAIT_EQ(f.closed, 1);
    ASSERT_EQ(f.users->onUpdateCurrentUserPassword.count(), 1); // (new, old)
    EXPECT_EQ(f.users->onUpdateCurrentUserPassword.call(0), (std::tuple<QString, QString>{"aaaaaaaa", "old-secret"}));
    EXPECT_EQ(Fixture::message(f.page->view()->newPasswordField()),
              QStringLiteral("Your password is not secure, but meets the minimum requirements (contains at least 8 "
                             "characters)."));
    EXPECT_TRUE(f.cubit().state().isComplete);
    EXPECT_TRUE(f.errors->shown.isEmpty());
}

TEST(ResetPasswordTest, RefusedChangeShowsTheErrorBoxAndKeepsTheTexts)
{
    Fixture f;
    f.users->onUpdateCurrentUserPassword.fails(makeFailure<UnknownFailure>(500, QStringLiteral("refused")));
    f.fill(QStringLiteral("old-secret"), QStringLiteral("aaaaaaaa"), QStringLiteral("aaaaaaaa"));
    f.page->view()->submit();
    WAIT_EQ(f.errors->shown.size(), 1);
    // The failure is cleared from the state once the box has been shown. This may come after the
    // box is recorded, hence a second wait.
    WAIT_TRUE(!f.cubit().state().failure);
    EXPECT_EQ(f.closed, 0);
    EXPECT_FALSE(f.cubit().state().isLoading);
    EXPECT_EQ(f.cubit().state().oldPassword, QStringLiteral("old-secret"));
    EXPECT_EQ(f.cubit().state().newPassword, QStringLiteral("aaaaaaaa"));
}

TEST(ResetPasswordTest, CancelCloses)
{
    Fixture f;
    f.cubit().emitIsComplete(false);
    f.page->view()->cancel();
    // There is no wait here, so cancelling has to run the callback before it returns, and exactly
    // once.
    EXPECT_EQ(f.closed, 1);
}

// The sign-in data section is provided beside the dialog's holder, fresh and incomplete, and found
// from each of its password fields; the passwords stay out of it.
TEST(ResetPasswordTest, ProvidesAFreshSignInDataSectionToItsFields)
{
    Fixture f;
    LoginDataCubit* section = f.page->loginDataCubit();
    ASSERT_NE(section, nullptr);
    for (QWidget* field : {static_cast<QWidget*>(f.page->view()->oldPasswordField()),
                           static_cast<QWidget*>(f.page->view()->newPasswordField()),
                           static_cast<QWidget*>(f.page->view()->repeatedPasswordField())}) {
        // Pointers are compared: each field must reach the very section the page holds, not an
        // equal one.
        EXPECT_EQ(findProvided<LoginDataCubit>(field), section);
    }
    f.fill(QStringLiteral("alt"), QStringLiteral("neues-Passwort-1"), QStringLiteral("neues-Passwort-1"));
    EXPECT_FALSE(section->state().isComplete);
    EXPECT_FALSE(section->state().hasDataChanged);
    EXPECT_TRUE(section->state().password.isEmpty());
    EXPECT_TRUE(section->state().repeatPassword.isEmpty());
}

TEST(ResetPasswordCubitTest, CopyKeepsTheFormKeyAndTheDataChangedFlag)
{
    ResetPasswordState state;
    state.hasDataChanged = true;
    // The copy is given a null failure and new values, yet it must share the form key of its
    // source.
    const ResetPasswordState copy = state.copyWith(FailurePtr(), true, true, QStringLiteral("a"));
    EXPECT_EQ(copy.formKey, state.formKey);
    EXPECT_TRUE(copy.hasDataChanged);
    EXPECT_TRUE(copy.isLoading);
    EXPECT_EQ(copy.oldPassword, QStringLiteral("a"));
}

} // namespace
} // namespace movra
