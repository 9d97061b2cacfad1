#include "core/components/bloc/error_message_box_presenter.h"
#include "core/components/bloc/provider_scope.h"
#include "core/components/features/invite_team_members/invite_team_member_cubit.h"
#include "core/components/features/invite_team_members/invite_team_member_dialog.h"
#include "core/components/forms/personal_data/personal_data_form.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QTest>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>


// QtTest's own waiting checks only return from the test when they fail; these fail it.
#define WAIT_TRUE(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 5000)) << #condition
#define WAIT_EQ(actual, expected) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return (actual) == (expected); }, 5000)) << #actual " == " #expected

namespace movra {
namespace {

template<class T>
Result<T> unused()
{
    return Result<T>::failure(makeFailure<UnknownFailure>(500, QStringLiteral("not used here")));
}

#define MOVRA_UNUSED(Type, Signature) \
    QCoro::Task<Result<Type>> Signature override { co_return unused<Type>(); }

// Records every invitation; answers wait for release() when held, and addresses in `refused`
// fail.
class InvitingUsers final : public MovraUserRepository
{
public:
    struct Call
    {
        InviteDataTenant row;
        QString tenant;
    };
    QList<Call> calls;
    QStringList refused;
    int answered = 0;
    bool hold = false;

    ~InvitingUsers() override { qDeleteAll(m_released); }
    void release()
    {
        QObject* released = m_token.release();
        m_released.append(released);
        m_token = std::make_unique<QObject>();
        released->setObjectName(QStringLiteral("released"));
    }

    QCoro::Task<Result<UserId>> inviteUser(InviteDataTenant row, TenantId tenant) override
    {
        calls.append({row, tenant.value()});
        if (hold) {
            QObject* token = m_token.get();
            co_await qCoro(token, &QObject::objectNameChanged);
        }
        ++answered;
        if (refused.contains(row.email)) {
            co_return Result<UserId>::failure(makeFailure<UnknownFailure>(500, QStringLiteral("refused ") + row.email));
        }
        co_return Result<UserId>::success(UserId(QStringLiteral("u-") + row.email));
    }
    MOVRA_UNUSED(MovraUserPtr, readCurrentUserOfKind(MovraUserKind, std::optional<QString>))
    MOVRA_UNUSED(MovraUserPtr, readUserOfKind(UserId, MovraUserKind))
    MOVRA_UNUSED(QList<UserId>, readAllUsers())
    MOVRA_UNUSED(QList<TenantState>, readAllTenantsForCurrentUser(QString))
    MOVRA_UNUSED(UserId, updateCurrentUser(QString, QString, Salutation, QString))
    MOVRA_UNUSED(UserId, updateCurrentUserSettings(SystemColor, SystemLanguageReference))
    MOVRA_UNUSED(UserId, updateCurrentUserPassword(QString, QString))
    MOVRA_UNUSED(UserId, updateUserType(TenantId, UserId, MovraTenantUserType))
    MOVRA_UNUSED(void, deleteUserFromTenant(TenantId, UserId))
    MOVRA_UNUSED(InviteCode, resendUserInvite(QString, TenantId))
    MOVRA_UNUSED(AntechUserAuthenticationAccess, readUagAccess())
    MOVRA_UNUSED(AntechUserAuthenticationAccess, requestUagAccess())
    MOVRA_UNUSED(AntechUserAuthenticationAccess, renewUagAccess())
    MOVRA_UNUSED(QString, readWebApiKey())

private:
    std::unique_ptr<QObject> m_token = std::make_unique<QObject>();
    QList<QObject*> m_released;
};

#undef MOVRA_UNUSED

class RecordingErrorBox final : public ErrorMessageBoxPresenter
{
public:
    QCoro::Task<> showMovraErrorMessageBox(QWidget*, FailurePtr failure) override
    {
        shown.append(failure);
        co_return;
    }
    QList<FailurePtr> shown;
};

const SystemLanguageReference kGerman(QStringLiteral("de"));

void fillRow(InviteTeamMemberCubit& cubit, int index, const QString& email)
{
    cubit.updateRole(index, MovraTenantUserType::veterinarian);
    cubit.updateSalutation(index, Salutation::female);
    cubit.updateFirstName(index, QStringLiteral("Ada"));
    cubit.updateLastName(index, QStringLiteral("Lovelace"));
    cubit.updateMail(index, email);
}

TEST(InviteTeamMemberCubitTest, RowsCarryTheCapturedLanguageAndEditsChangeOneRow)
{
    auto users = std::make_shared<InvitingUsers>();
    InviteTeamMemberCubit cubit(users, TenantId("t-1"), kGerman);
    EXPECT_TRUE(cubit.state().isLoading);
    cubit.init();
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_FALSE(cubit.hasDataChanged());
    cubit.addTeamMember();
    EXPECT_TRUE(cubit.hasDataChanged());
    ASSERT_EQ(cubit.state().teamMembers.size(), 2);
    for (const auto& row : cubit.state().teamMembers) {
        EXPECT_EQ(row.humanUserData.systemLanguageId, std::optional<SystemLanguageReference>(kGerman));
        EXPECT_EQ(row.tenantUserType, MovraTenantUserType::unspecified);
    }
    fillRow(cubit, 1, QStringLiteral("ada@example.com"));
    EXPECT_EQ(cubit.state().teamMembers[1].humanUserData.firstName, QStringLiteral("Ada"));
    EXPECT_EQ(cubit.state().teamMembers[1].email, QStringLiteral("ada@example.com"));
    EXPECT_EQ(cubit.state().teamMembers[0], InviteDataTenant::empty(kGerman));
    // Out-of-range rows are ignored, not a crash.
    cubit.updateMail(7, QStringLiteral("x"));
    cubit.deleteTeamMember(-1);
    EXPECT_EQ(cubit.state().teamMembers.size(), 2);
    cubit.deleteTeamMember(0);
    ASSERT_EQ(cubit.state().teamMembers.size(), 1);
    EXPECT_EQ(cubit.state().teamMembers[0].email, QStringLiteral("ada@example.com"));
}

TEST(InviteTeamMemberCubitTest, InvitationsRunConcurrentlyAndTheFirstFailureInRowOrderWins)
{
    auto users = std::make_shared<InvitingUsers>();
    users->hold = true;
    users->refused = {QStringLiteral("b@example.com"), QStringLiteral("c@example.com")};
    InviteTeamMemberCubit cubit(users, TenantId("t-1"), kGerman);
    cubit.init();
    cubit.addTeamMember();
    cubit.addTeamMember();
    fillRow(cubit, 0, QStringLiteral("a@example.com"));
    fillRow(cubit, 1, QStringLiteral("b@example.com"));
    fillRow(cubit, 2, QStringLiteral("c@example.com"));

    cubit.inviteTeamMember();
    // Every call is out before any answer came back.
    EXPECT_EQ(users->calls.size(), 3);
    EXPECT_EQ(users->answered, 0);
    EXPECT_TRUE(cubit.state().isLoading);
    for (const auto& call : users->calls) {
        EXPECT_EQ(call.tenant, QStringLiteral("t-1"));
    }
    // A second press while the batch runs sends nothing more.
    cubit.inviteTeamMember();
    EXPECT_EQ(users->calls.size(), 3);

    users->release();
    WAIT_TRUE(!cubit.state().isLoading);
    ASSERT_TRUE(cubit.state().failure);
    EXPECT_EQ(cubit.state().failure->message(), QStringLiteral("refused b@example.com"));
    EXPECT_FALSE(cubit.state().isSaved);
    EXPECT_EQ(cubit.state().teamMembers.size(), 3);

    // Sending again does not invite the first person twice.
    users->hold = false;
    users->refused.clear();
    QCoro::waitFor(cubit.inviteTeamMember());
    ASSERT_EQ(users->calls.size(), 5);
    EXPECT_EQ(users->calls[3].row.email, QStringLiteral("b@example.com"));
    EXPECT_EQ(users->calls[4].row.email, QStringLiteral("c@example.com"));
    EXPECT_TRUE(cubit.state().isSaved);
}

TEST(InviteTeamMemberCubitTest, TwoRowsWithTheSameAddressAreBothSent)
{
    auto users = std::make_shared<InvitingUsers>();
    InviteTeamMemberCubit cubit(users, TenantId("t-1"), kGerman);
    cubit.init();
    cubit.addTeamMember();
    fillRow(cubit, 0, QStringLiteral("same@example.com"));
    fillRow(cubit, 1, QStringLiteral("same@example.com"));
    QCoro::waitFor(cubit.inviteTeamMember());
    EXPECT_EQ(users->calls.size(), 2);
    EXPECT_TRUE(cubit.state().isSaved);
    EXPECT_FALSE(cubit.state().failure);
}

struct ViewFixture
{
    QWidget root;
    std::shared_ptr<InvitingUsers> users = std::make_shared<InvitingUsers>();
    std::shared_ptr<RecordingErrorBox> errors = std::make_shared<RecordingErrorBox>();
    int closed = 0;
    InviteTeamMemberPage* page = nullptr;

    ViewFixture()
    {
        L10n::load(u"en");
        ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(errors);
        page = new InviteTeamMemberPage(TenantId("t-1"), users, kGerman, &root, [this] { ++closed; });
        root.resize(1300, 900);
        root.show();
    }
    QList<MovraButton*> deleteButtons() const
    {
        return page->findChildren<MovraButton*>(QStringLiteral("inviteTeamMemberDelete"));
    }
};

TEST(InviteTeamMemberViewTest, TheOnlyRowCannotBeDeletedTwoRowsCan)
{
    ViewFixture f;
    WAIT_TRUE(f.page->view()->list() != nullptr);
    WAIT_EQ(f.deleteButtons().size(), 1);
    EXPECT_FALSE(f.deleteButtons()[0]->isEnabled());
    f.page->cubit()->addTeamMember();
    WAIT_EQ(f.deleteButtons().size(), 2);
    for (auto* button : f.deleteButtons()) {
        EXPECT_TRUE(button->isEnabled());
    }
}

TEST(InviteTeamMemberViewTest, IncompleteRowsBlockSendingAndShowRequired)
{
    ViewFixture f;
    WAIT_TRUE(f.page->view()->list() != nullptr);
    auto& cubit = *f.page->cubit();
    // Everything but the role: the role field says "Required", nothing is sent.
    cubit.updateSalutation(0, Salutation::female);
    cubit.updateFirstName(0, QStringLiteral("Ada"));
    cubit.updateLastName(0, QStringLiteral("Lovelace"));
    cubit.updateMail(0, QStringLiteral("ada@example.com"));
    f.page->view()->submit();
    QTest::qWait(10);
    EXPECT_TRUE(f.users->calls.isEmpty());
    ASSERT_EQ(f.page->view()->rows().size(), 1);
    auto* role = f.page->view()->rows()[0]->form()->roleField();
    ASSERT_NE(role, nullptr);
    ASSERT_NE(role->field(), nullptr);
    EXPECT_EQ(role->field()->displayedMessage().value_or(QString()), QStringLiteral("Required"));

    // A malformed address also blocks; a blank title does not.
    cubit.updateRole(0, MovraTenantUserType::employee);
    cubit.updateMail(0, QStringLiteral("not-an-address"));
    f.page->view()->submit();
    QTest::qWait(10);
    EXPECT_TRUE(f.users->calls.isEmpty());

    cubit.updateMail(0, QStringLiteral("ada@example.com"));
    f.page->view()->submit();
    WAIT_EQ(f.closed, 1);
    ASSERT_EQ(f.users->calls.size(), 1);
    EXPECT_EQ(f.users->calls[0].row.tenantUserType, MovraTenantUserType::employee);
}

TEST(InviteTeamMemberViewTest, FailedBatchShowsTheErrorBoxThenTheErrorMessage)
{
    ViewFixture f;
    WAIT_TRUE(f.page->view()->list() != nullptr);
    f.users->refused = {QStringLiteral("ada@example.com")};
    fillRow(*f.page->cubit(), 0, QStringLiteral("ada@example.com"));
    f.page->view()->submit();
    WAIT_EQ(f.errors->shown.size(), 1);
    WAIT_TRUE(f.page->view()->current() &&
                f.page->view()->current()->objectName() == QStringLiteral("inviteTeamMemberError"));
    EXPECT_EQ(f.closed, 0);
    // Its "Close" ends the dialog.
    bool pressed = false;
    for (auto* button : f.page->view()->current()->findChildren<MovraButton*>()) {
        if (button->options().label == QStringLiteral("Close")) {
            button->click();
            pressed = true;
        }
    }
    EXPECT_TRUE(pressed);
    EXPECT_EQ(f.closed, 1);
}

} // namespace
} // namespace movra
