/*
 * Drives the edit-user cubit on its own and then inside its dialog, against a fake repository that
 * writes its calls to a text log. The cubit tests create a cubit that has finished its first read,
 * change fields, run the save or removal to its end and compare the log and the state. The dialog
 * tests push the real route onto a host widget and wait for the event loop to bring the view up.
 * Answers have to be set on the fake before the cubit or dialog exists, because the first read
 * happens at start-up.
 */
#include "core/bloc/provider_scope.h"
#include "core/components/features/edit_user/edit_user_cubit.h"
#include "core/components/features/edit_user/edit_user_dialog.h"
#include "core/components/forms/personal_data/personal_data_form.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dialogs/movra_error_box_presenter.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_movra_user_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

// Waits for the event loop to bring a condition about; fails the test (not just the helper)
// when it never does.
#define WAIT_UNTIL(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); })) << #condition

namespace movra {
namespace {

// The message is what a test recognises later, such as "remove" in the state after a refused
// removal.
FailurePtr failure(const QString& message)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, message);
}

// Role and id tell two members apart; name, address and tenant "t-1" are fixed. Those fixed values
// come back in the expected call texts, such as "Anna Berg Salutation.female Dr.", so a change
// here has to be made there too.
MovraUserTenantPtr member(MovraTenantUserType role, const QString& id)
{
    HumanUserData person;
    person.title = QStringLiteral("Dr.");
    person.firstName = QStringLiteral("Anna");
    person.lastName = QStringLiteral("Berg");
    person.salutation = Salutation::female;
    TenantUserData membership;
    membership.tenantId = TenantId(QStringLiteral("t-1"));
    membership.tenantUserType = role;
    return std::make_shared<const MovraUserTenant>(UniqueId(QStringLiteral("b2c")), UserId(id),
                                                   QStringLiteral("anna@praxis.example"), person, LegalData{},
                                                   membership);
}

// The signed-in user and one other team member; the writes answer as set here, and every read
// and write notes itself in `calls` in the order they were made.
class FakeUsers final : public testing::FakeMovraUserRepository
{
public:
    // The handlers capture `this` and return the answer fields as they are at the time of the
    // call. A test can therefore swap an answer after construction, and the next call uses it.
    FakeUsers()
    {
        onReadCurrentUserOfKind.answersWith([this](const MovraUserKind&, const std::optional<QString>&) {
            calls << QStringLiteral("readCurrentUser");
            return currentUser;
        });
        onReadUserOfKind.answersWith([this](const UserId& id, const MovraUserKind&) {
            calls << QStringLiteral("readUser ") + id.value();
            return otherUser;
        });
        // The four values are filled in with one arg() call, so a percent sign inside a name is
        // not taken for a placeholder.
        onUpdateCurrentUser.answersWith(
            [this](const QString& first, const QString& last, const Salutation& salutation, const QString& title) {
                calls << QStringLiteral("updateCurrentUser %1 %2 %3 %4")
                             .arg(first, last, salutation::toString(salutation), title);
                return writeAnswer;
            });
        // The role is logged as its enum number: employee shows up as 3 in the expected
        // "updateUserType t-1 vet 3". Reordering the enum would change that text.
        onUpdateUserType.answersWith(
            [this](const TenantId& tenant, const UserId& user, const MovraTenantUserType& role) {
                calls << QStringLiteral("updateUserType %1 %2 %3")
                             .arg(tenant.value(), user.value())
                             .arg(static_cast<int>(role));
                return writeAnswer;
            });
        onDeleteUserFromTenant.answersWith([this](const TenantId& tenant, const UserId& user) {
            calls << QStringLiteral("deleteUserFromTenant %1 %2").arg(tenant.value(), user.value());
            return removeAnswer;
        });
    }

    // The id "me" is what makes a cubit opened with that same id count as the user's own card.
    Result<MovraUserPtr> currentUser = Result<MovraUserPtr>::success(member(MovraTenantUserType::administrator, "me"));
    // Starts as a failure, so a test that opens somebody else's record has to set it first.
    Result<MovraUserPtr> otherUser = Result<MovraUserPtr>::failure(failure(QStringLiteral("unknown user")));
    // Shared by both updates; removal has its own answer, so it can fail while the updates still
    // succeed.
    Result<UserId> writeAnswer = Result<UserId>::success(UserId(QStringLiteral("me")));
    Result<void> removeAnswer = Result<void>::success();
    QStringList calls;
};

// GoogleTest creates a new fixture object for each test, so the fake and its log start fresh every
// time.
class EditUserTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }

    // Without an id the cubit edits the signed-in user, with one it edits that member. Waiting for
    // initialize() means the state is settled on return, whether the read succeeded or failed.
    std::unique_ptr<EditUserCubit> make(std::optional<UserId> id)
    {
        auto cubit = std::make_unique<EditUserCubit>(users, std::move(id));
        QCoro::waitFor(cubit->initialize());
        return cubit;
    }

    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
};

// Two of the four values are changed, and the log must still show "Berg" and "Dr.": a save sends
// the full set, not just the edits.
TEST_F(EditUserTest, OwnRecordSendsTheNewPersonalData)
{
    auto cubit = make(std::nullopt);
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_EQ(cubit->state().email, QStringLiteral("anna@praxis.example"));
    EXPECT_EQ(cubit->state().role, MovraTenantUserType::administrator);
    EXPECT_FALSE(cubit->isMemberLayout());
    EXPECT_FALSE(cubit->hasDataChanged());
    cubit->changeFirstName(QStringLiteral("Ann"));
    cubit->changeSalutation(Salutation::diverse);
    EXPECT_TRUE(cubit->hasDataChanged());
    QCoro::waitFor(cubit->save());
    // Comparing the last entry also shows that no logged read follows the write.
    EXPECT_EQ(users->calls.last(), QStringLiteral("updateCurrentUser Ann Berg Salutation.diverse Dr."));
    EXPECT_TRUE(cubit->state().isSaved);
    EXPECT_FALSE(cubit->state().isLoading);
}

TEST_F(EditUserTest, SaveGoesToTheRecordOfTheRightPerson)
{
    // `memberLayout` is both an expectation and a switch: the loop changes the role only where it
    // is set.
    struct Case
    {
        const char* name;
        MovraTenantUserType role;
        const char* id;
        QString expectedCall; // empty: nothing is sent
        bool memberLayout;
        bool readOnly;
    };
    // For "vet" the role goes from veterinarian to employee and nothing but the role is sent. The
    // own card is sent although no field was edited, so a save does not skip an unchanged record.
    const QList<Case> cases = {
        {"veterinarian: only the role", MovraTenantUserType::veterinarian, "vet", "updateUserType t-1 vet 3", true,
         false},
        {"own card as administrator", MovraTenantUserType::administrator, "me",
         "updateCurrentUser Anna Berg Salutation.female Dr.", false, false},
        {"another administrator: nothing", MovraTenantUserType::administrator, "boss", QString(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake lives through the whole loop; without clearing, the writes of the previous case
        // would be counted again.
        users->calls.clear();
        // For the id "me" both reads now answer with the same person, so the case does not depend
        // on which of them the cubit uses.
        users->otherUser = Result<MovraUserPtr>::success(member(c.role, QString::fromLatin1(c.id)));
        auto cubit = make(UserId(QString::fromLatin1(c.id)));
        EXPECT_EQ(cubit->isMemberLayout(), c.memberLayout);
        EXPECT_EQ(cubit->isReadOnly(), c.readOnly);
        if (c.memberLayout) {
            cubit->changeRole(MovraTenantUserType::employee);
        }
        QCoro::waitFor(cubit->save());
        // Keeps both kinds of update and drops the "readUser" and "readCurrentUser" entries.
        QStringList writes = users->calls.filter(QStringLiteral("update"));
        if (c.expectedCall.isEmpty()) {
            EXPECT_TRUE(writes.isEmpty()) << writes.join(';').toStdString();
        } else {
            ASSERT_EQ(writes.size(), 1);
            EXPECT_EQ(writes.front(), c.expectedCall);
        }
        // Holds for the read-only card too: a save with nothing to send still ends as saved.
        EXPECT_TRUE(cubit->state().isSaved);
    }
}

TEST_F(EditUserTest, FailuresEndLoadingAndAreKeptUntilReset)
{
    users->currentUser = Result<MovraUserPtr>::failure(failure(QStringLiteral("read")));
    auto unread = make(std::nullopt);
    ASSERT_TRUE(unread->state().failure);
    EXPECT_FALSE(unread->state().isLoading);
    EXPECT_TRUE(unread->hasDataChanged()) << "nothing was read to compare with";

    // `currentUser` still fails from the first half, so the message check below is what tells the
    // removal's failure from a failed read.
    users->otherUser = Result<MovraUserPtr>::success(member(MovraTenantUserType::employee, "emp"));
    users->removeAnswer = Result<void>::failure(failure(QStringLiteral("remove")));
    auto cubit = make(UserId(QStringLiteral("emp")));
    QCoro::waitFor(cubit->removeTeamMember());
    EXPECT_EQ(users->calls.last(), QStringLiteral("deleteUserFromTenant t-1 emp"));
    ASSERT_TRUE(cubit->state().failure);
    EXPECT_EQ(cubit->state().failure->message(), QStringLiteral("remove"));
    EXPECT_FALSE(cubit->state().isSaved);
    QCoro::waitFor(cubit->resetFailure());
    EXPECT_FALSE(cubit->state().failure);
}

class EditUserDialogTest : public EditUserTest
{
protected:
    // The base goes first to load the texts. The providers and the host mark must be in place
    // before a route is pushed, since the dialog is given just a parent and an id and has to find
    // the repository through the widget tree.
    void SetUp() override
    {
        EditUserTest::SetUp();
        host.resize(1400, 1000);
        ProviderScope::of(&host)->provide<MovraUserRepository>(users);
        ProviderScope::of(&host)->provide<ErrorMessageBoxPresenter>(std::make_shared<MovraErrorBoxPresenter>(&host));
        DialogNavigator::markAsHost(&host);
        host.show();
    }

    // Has to return void, because WAIT_UNTIL expands to ASSERT_TRUE, which leaves the function
    // without a value.
    void open(std::optional<UserId> id)
    {
        route = DialogNavigator::of(&host)->push([id](QWidget* parent) { return EditUserDialog::build(parent, id); });
        // Connected right after the push, before the event loop runs again, so an early finish is
        // not missed.
        QObject::connect(route, &DialogRoute::finished, &host, [this](const QVariant&) { finished = true; });
        WAIT_UNTIL(host.findChild<EditUserView*>() != nullptr);
    }
    EditUserView* view() const { return host.findChild<EditUserView*>(); }
    // Needs a successful open() first: the page is used without a null check.
    EditUserCubit* cubit() const { return host.findChild<TenantSettingsEditUserPage*>()->cubit(); }

    QWidget host;
    // Turns null by itself once the route object is destroyed.
    QPointer<DialogRoute> route;
    // Set by the signal connected in open() and not reset, so it serves one opened dialog per
    // test.
    bool finished = false;
};

TEST_F(EditUserDialogTest, MyDataEditsNamesNotTheRoleAndClosesAfterSaving)
{
    open(std::nullopt);
    // open() returns as soon as the view exists, which can be before its dialog and form are
    // built.
    WAIT_UNTIL(view()->anchorDialog() != nullptr);
    PersonalDataForm* form = view()->form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->firstNameField()->textField()->lineEdit()->isEnabled());
    EXPECT_FALSE(form->eMailField()->textField()->lineEdit()->isEnabled());
    EXPECT_FALSE(view()->anchorDialog()->basicDialog()->options().secondaryAction.has_value());

    // The turn of the event loop gives the form a chance to take over the cubit's value before
    // save() checks it.
    cubit()->changeFirstName(QString());
    QApplication::processEvents();
    view()->save();
    QApplication::processEvents();
    EXPECT_TRUE(users->calls.filter(QStringLiteral("update")).isEmpty()) << "a blank first name is not sent";
    EXPECT_FALSE(finished);

    cubit()->changeFirstName(QStringLiteral("Ann"));
    QApplication::processEvents();
    view()->save();
    WAIT_UNTIL(finished);
    // The count covers the blocked attempt as well: two saves, one update.
    EXPECT_EQ(users->calls.filter(QStringLiteral("update")).size(), 1);
}

TEST_F(EditUserDialogTest, RemovingAMemberAsksFirstAndAFailureClosesAfterItsBox)
{
    users->otherUser = Result<MovraUserPtr>::success(member(MovraTenantUserType::veterinarian, "vet"));
    users->removeAnswer = Result<void>::failure(failure(QStringLiteral("remove")));
    open(UserId(QStringLiteral("vet")));
    WAIT_UNTIL(view()->anchorDialog() != nullptr);
    EXPECT_FALSE(view()->form()->firstNameField()->textField()->lineEdit()->isEnabled());

    // The question is a second route on top of the edit dialog, hence two routes; popping it with
    // false leaves the edit dialog open.
    view()->confirmRemoval();
    ASSERT_EQ(DialogNavigator::of(&host)->routes().size(), 2);
    DialogNavigator::of(&host)->top()->pop(false); // "Cancel"
    QApplication::processEvents();
    EXPECT_TRUE(users->calls.filter(QStringLiteral("delete")).isEmpty());
    EXPECT_FALSE(finished);

    // The answer is laid ready before the box is asked for, so nobody has to pop this question.
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary);
    view()->confirmRemoval();
    // The failure's error box, then the dialog closes with it.
    WAIT_UNTIL(users->calls.filter(QStringLiteral("delete")).size() == 1);
    // The deletion has already been logged here, so the second route is the error box and not the
    // question before it.
    WAIT_UNTIL(DialogNavigator::of(&host)->routes().size() == 2);
    EXPECT_FALSE(finished);
    DialogNavigator::of(&host)->top()->pop();
    WAIT_UNTIL(finished);
}

} // namespace
} // namespace movra
