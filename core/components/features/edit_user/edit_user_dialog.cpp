/*
 * Shows one user record in an anchor dialog and turns its buttons into calls on EditUserCubit. The
 * page creates the cubit, the view and a failure listener around it, and starts the read last.
 * From then on the cubit's state drives the view: follow() decides whether a new state closes the
 * dialog, is ignored, rebuilds the content or only refreshes the form. Edits travel the other way,
 * from the form's callbacks into the cubit, and come back as a new state. The view closes the
 * dialog after success, the listener's callback after a failure.
 */
#include "core/components/features/edit_user/edit_user_dialog.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/features/edit_user/edit_user_cubit.h"
#include "core/components/forms/personal_data/personal_data_form.h"
#include "core/components/forms/section/replaced_content.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kUserGlyph = 57407;

} // namespace

EditUserView::EditUserView(EditUserCubit& cubit, bool hasUserId, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_hasUserId(hasUserId)
{
    setObjectName(QStringLiteral("editUserView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Content is built once from the present state, since the listener below reacts only to later
    // changes.
    rebuild();
    listenTo<EditUserState>(m_cubit, this, [this](const EditUserState& previous, const EditUserState& current) {
        follow(previous, current);
    });
}

void EditUserView::rebuild()
{
    retireContent(this, m_current);
    // A QPointer clears itself only when its object is destroyed, so both are reset by hand;
    // otherwise follow() could go on using a dialog that has been taken out of the view.
    m_anchor = nullptr;
    m_form = nullptr;
    if (m_cubit.state().isLoading) {
        showContent(this, m_current, loadingContent(this, QStringLiteral("editUserProgress")));
    } else {
        showContent(this, m_current, buildDialog());
    }
}

void EditUserView::follow(const EditUserState& previous, const EditUserState& current)
{
    // Reacts to the step from unsaved to saved, not to the flag itself, so later states that still
    // carry isSaved do not close a second time.
    if (current.isSaved && !previous.isSaved) {
        closeDialog();
        return;
    }
    // A loading state leaves the dialog as it is (a save keeps showing the form).
    if (current.isLoading) {
        return;
    }
    // No dialog stands yet after the first load, whether it succeeded or failed. The members are
    // compared as pointers: a newly read record rebuilds the dialog even if its values are equal,
    // while a failed save keeps the same pointer and so the same dialog.
    if (!m_anchor || !(previous.teamMember == current.teamMember)) {
        rebuild();
        return;
    }
    // The form is missing until the dialog has called the section's builder. Once it exists, every
    // edit passes through here: typing a first name changes the cubit's state, and that state is
    // written back into the form.
    if (m_form) {
        m_form->setValues(current.salutation, current.role, current.title, current.firstName, current.lastName,
                          current.email);
    }
}

QWidget* EditUserView::buildDialog()
{
    const auto& texts = L10n::current();
    const EditUserState& s = m_cubit.state();
    const bool member = m_cubit.isMemberLayout();
    const bool readOnly = m_cubit.isReadOnly();
    // The callbacks are kept by widgets and may run late; these pointers turn null when their
    // object is destroyed, and the callback then does nothing.
    QPointer<EditUserCubit> cubit(&m_cubit);
    QPointer<EditUserView> self(this);

    PersonalDataFormParams p;
    p.roleLabel = texts.common_role_label();
    p.salutationLabel = texts.personal_data_form_salutation();
    p.titleLabel = texts.personal_data_form_title();
    p.firstNameLabel = texts.personal_data_form_first_name();
    p.lastNameLabel = texts.personal_data_form_last_name();
    p.eMailLabel = texts.personal_data_form_email();
    p.eMailFormatMessage = texts.email_input_field_error_message();
    p.showRole = true;
    p.showEMail = true;
    // The fixed list includes administrator because this branch also shows administrators'
    // records, whose role must appear in the locked field.
    p.roles = member ? tenant_user_type::selectableEntries()
                     : QList<MovraTenantUserType>{MovraTenantUserType::administrator, MovraTenantUserType::veterinarian,
                                                  MovraTenantUserType::employee};
    p.selectedRole = s.role;
    p.selectedSalutation = s.salutation;
    p.title = s.title;
    p.firstName = s.firstName;
    p.lastName = s.lastName;
    p.eMail = s.email;
    p.roleEnabled = member;
    // Three cases result: a team member has only the role enabled, the signed-in user's own record
    // only salutation, title and names, and another administrator's record nothing. For that last
    // one member is false and readOnly is true, which gives false here.
    const bool namesEnabled = !member && !readOnly;
    p.salutationEnabled = namesEnabled;
    p.titleEnabled = namesEnabled;
    p.firstNameEnabled = namesEnabled;
    p.lastNameEnabled = namesEnabled;
    p.eMailEnabled = false;
    p.onRoleChanged = forwardTo(cubit, &EditUserCubit::changeRole);
    p.onSalutationChanged = forwardTo(cubit, &EditUserCubit::changeSalutation);
    p.onTitleChanged = forwardTo(cubit, &EditUserCubit::changeTitle);
    p.onFirstNameChanged = forwardTo(cubit, &EditUserCubit::changeFirstName);
    p.onLastNameChanged = forwardTo(cubit, &EditUserCubit::changeLastName);

    const QString sectionLabel = !m_hasUserId ? texts.create_customer_view_anchor_title_personal_data()
                                              : texts.external_pms_add_veterinarian_button();
    QList<MovraDialogOption> options;
    // The parameters are copied into the builder, so the form starts with the values from the time
    // the dialog was built; later ones arrive through follow().
    options << MovraDialogOption{sectionLabel,
                                 [this, p](QWidget* parent) -> QWidget* {
                                     m_form = new PersonalDataForm(p, parent);
                                     m_form->setObjectName(QStringLiteral("editUserForm"));
                                     return m_form;
                                 },
                                 {}};

    MovraAnchorDialogOptions o;
    o.title = m_hasUserId ? texts.tooltip_edit_team_member() : texts.edit_current_user_dialog_title();
    o.icon = kUserGlyph;
    o.groups = {MovraDialogOptionGroup<MovraDialogOption>{std::nullopt, options}};
    o.hasDataChanged = [cubit] { return cubit && cubit->hasDataChanged(); };
    o.primaryAction = MovraBottomButtonBarAction(texts.internal_lab_profile_edit_view_primary_action_edit(), [self] {
        if (self) {
            self->save();
        }
    });
    // Removal is offered for team members only, so neither an administrator nor the signed-in
    // user's own record opened without an identifier gets the button.
    if (member) {
        o.secondaryAction = MovraBottomButtonBarAction(texts.settings_view_remove_team_member_button(), [self] {
            if (self) {
                self->confirmRemoval();
            }
        });
    }
    m_anchor = new MovraAnchorDialog(std::move(o), this);
    m_anchor->setObjectName(QStringLiteral("editUserDialog"));
    return m_anchor;
}

void EditUserView::save()
{
    // The loading check drops a second click while a save or removal is running, as the dialog
    // stays visible during both. Validation comes last, so it runs only when a save could really
    // follow.
    if (!m_anchor || m_cubit.state().isLoading || !validateForm(m_anchor)) {
        return;
    }
    // The task is not awaited: the outcome comes back as a state, through follow() or the failure
    // listener.
    m_cubit.save();
}

void EditUserView::confirmRemoval()
{
    const auto& texts = L10n::current();
    QPointer<EditUserCubit> cubit(&m_cubit);
    showMessageBox(this,
                   MovraBottomButtonBarAction(texts.settings_view_remove_team_member_button(),
                                              [cubit] {
                                                  // Not waited for: the dialog closes or shows the
                                                  // failure when the removal has ended.
                                                  if (cubit) {
                                                      // Started before the box is popped, while the cubit
                                                      // pointer has just been checked. Cancelling pops the
                                                      // box with false and leaves the record alone.
                                                      cubit->removeTeamMember();
                                                  }
                                                  MovraMessageBox::popCurrent(true);
                                              }),
                   texts.remove_team_member_dialog_text(), texts.remove_team_member_dialog_title(),
                   MovraBottomButtonBarAction(texts.lab_device_delete_dialog_abort_button(),
                                              [] { MovraMessageBox::popCurrent(false); }));
}

void EditUserView::closeDialog()
{
    // Outside a dialog route there is nothing to pop, so the view simply stays.
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop();
    }
}

TenantSettingsEditUserPage::TenantSettingsEditUserPage(std::optional<UserId> userId,
                                                       std::shared_ptr<MovraUserRepository> users, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tenantSettingsEditUserPage"));
    // A repository passed in wins over the provided one. With neither a repository nor a parent
    // the pointer stays null, and the read ends in the failure "no user repository".
    if (!users && parent) {
        users = borrowProvided<MovraUserRepository>(parent);
    }
    const bool hasUserId = userId.has_value();
    m_cubit = new EditUserCubit(std::move(users), std::move(userId), this);
    ProviderScope::of(this)->provide<EditUserCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new EditUserView(*m_cubit, hasUserId, this);
    QPointer<TenantSettingsEditUserPage> self(this);
    // Any failure (reading, saving, removing) ends the dialog once its error box is closed.
    auto* listener = new BlocFailureListener<EditUserCubit>(m_view, this, [self](const EditUserState&) {
        // The page may be gone by the time the error box is closed, so it is checked before its
        // route is looked up.
        if (DialogRoute* route = self ? DialogRoute::of(self) : nullptr) {
            route->pop();
        }
    });
    layout->addWidget(listener);
    // Started last, when the view and the failure listener are in place, so that even a read that
    // fails at once is seen by both.
    m_cubit->start(m_cubit->initialize());
}

TenantSettingsEditUserPage::~TenantSettingsEditUserPage()
{
    // Closed here, while the page's child widgets still exist: the view holds a plain reference to
    // the cubit, and Qt deletes the children only afterwards, in the base destructor.
    m_cubit->close();
}

QCoro::Task<> EditUserDialog::push(routes::Pusher pusher, Arguments arguments)
{
    QCoro::Task<QVariant> pushed = routes::push(std::move(pusher), std::move(arguments));
    // The route's result is dropped; awaiting it only marks the moment the dialog has closed.
    co_await std::move(pushed);
}

QWidget* EditUserDialog::build(QWidget* parent, std::optional<UserId> userId)
{
    // The null repository makes the page borrow the one provided above the parent.
    return new TenantSettingsEditUserPage(std::move(userId), nullptr, parent);
}

MovraAnchorDialog* EditUserView::anchorDialog() const
{
    return m_anchor;
}

PersonalDataForm* EditUserView::form() const
{
    return m_form;
}

} // namespace movra
