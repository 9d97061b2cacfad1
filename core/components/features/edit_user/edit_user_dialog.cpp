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
    , cubit_(cubit)
    , hasUserId_(hasUserId)
{
    setObjectName(QStringLiteral("editUserView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    listenTo<EditUserState>(cubit_, this,
                            [this](const EditUserState& previous, const EditUserState& current) {
                                follow(previous, current);
                            });
}

void EditUserView::rebuild()
{
    retireContent(this, current_);
    anchor_ = nullptr;
    form_ = nullptr;
    if (cubit_.state().isLoading) {
        showContent(this, current_, loadingContent(this, QStringLiteral("editUserProgress")));
    } else {
        showContent(this, current_, buildDialog());
    }
}

void EditUserView::follow(const EditUserState& previous, const EditUserState& current)
{
    if (current.isSaved && !previous.isSaved) {
        closeDialog();
        return;
    }
    // A loading state leaves the dialog as it is (a save keeps showing the form).
    if (current.isLoading) {
        return;
    }
    if (!anchor_ || !(previous.teamMember == current.teamMember)) {
        rebuild();
        return;
    }
    if (form_) {
        form_->setValues(current.salutation, current.role, current.title, current.firstName, current.lastName,
                         current.email);
    }
}

QWidget* EditUserView::buildDialog()
{
    const auto& texts = L10n::current();
    const EditUserState& s = cubit_.state();
    const bool member = cubit_.isMemberLayout();
    const bool readOnly = cubit_.isReadOnly();
    QPointer<EditUserCubit> cubit(&cubit_);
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
    p.roles = member ? tenant_user_type::selectableEntries()
                     : QList<MovraTenantUserType>{MovraTenantUserType::administrator,
                                                  MovraTenantUserType::veterinarian, MovraTenantUserType::employee};
    p.selectedRole = s.role;
    p.selectedSalutation = s.salutation;
    p.title = s.title;
    p.firstName = s.firstName;
    p.lastName = s.lastName;
    p.eMail = s.email;
    p.roleEnabled = member;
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

    const QString sectionLabel = !hasUserId_ ? texts.create_customer_view_anchor_title_personal_data()
                                             : texts.external_pms_add_veterinarian_button();
    QList<MovraDialogOption> options;
    options << MovraDialogOption{sectionLabel,
                                 [this, p](QWidget* parent) -> QWidget* {
                                     form_ = new PersonalDataForm(p, parent);
                                     form_->setObjectName(QStringLiteral("editUserForm"));
                                     return form_;
                                 },
                                 {}};

    MovraAnchorDialogOptions o;
    o.title = hasUserId_ ? texts.tooltip_edit_team_member() : texts.edit_current_user_dialog_title();
    o.icon = kUserGlyph;
    o.groups = {MovraDialogOptionGroup<MovraDialogOption>{std::nullopt, options}};
    o.hasDataChanged = [cubit] { return cubit && cubit->hasDataChanged(); };
    o.primaryAction = MovraBottomButtonBarAction(texts.internal_lab_profile_edit_view_primary_action_edit(), [self] {
        if (self) {
            self->save();
        }
    });
    if (member) {
        o.secondaryAction = MovraBottomButtonBarAction(texts.settings_view_remove_team_member_button(), [self] {
            if (self) {
                self->confirmRemoval();
            }
        });
    }
    anchor_ = new MovraAnchorDialog(std::move(o), this);
    anchor_->setObjectName(QStringLiteral("editUserDialog"));
    return anchor_;
}

void EditUserView::save()
{
    if (!anchor_ || cubit_.state().isLoading || !validateForm(anchor_)) {
        return;
    }
    cubit_.save();
}

void EditUserView::confirmRemoval()
{
    const auto& texts = L10n::current();
    QPointer<EditUserCubit> cubit(&cubit_);
    showMessageBox(this,
                   MovraBottomButtonBarAction(texts.settings_view_remove_team_member_button(),
                                              [cubit] {
                                                  // Not waited for: the dialog closes or shows the
                                                  // failure when the removal has ended.
                                                  if (cubit) {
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
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop();
    }
}

TenantSettingsEditUserPage::TenantSettingsEditUserPage(std::optional<UserId> userId,
                                                       std::shared_ptr<MovraUserRepository> users, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tenantSettingsEditUserPage"));
    if (!users && parent) {
        users = borrowProvided<MovraUserRepository>(parent);
    }
    const bool hasUserId = userId.has_value();
    cubit_ = new EditUserCubit(std::move(users), std::move(userId), this);
    ProviderScope::of(this)->provide<EditUserCubit>(cubit_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new EditUserView(*cubit_, hasUserId, this);
    QPointer<TenantSettingsEditUserPage> self(this);
    // Any failure (reading, saving, removing) ends the dialog once its error box is closed.
    auto* listener = new BlocFailureListener<EditUserCubit>(view_, this, [self](const EditUserState&) {
        if (DialogRoute* route = self ? DialogRoute::of(self) : nullptr) {
            route->pop();
        }
    });
    layout->addWidget(listener);
    cubit_->initialize();
}

TenantSettingsEditUserPage::~TenantSettingsEditUserPage()
{
    cubit_->close();
}

EditUserDialog::Query EditUserDialog::query(const std::optional<UserId>& userId)
{
    Query items;
    if (userId) {
        items << qMakePair(QStringLiteral("userIdQueryParam"), userId->value());
    }
    return items;
}

QCoro::Task<> EditUserDialog::push(Presenter presenter, std::optional<UserId> userId)
{
    if (!presenter) {
        co_return;
    }
    const QString name = QString::fromLatin1(kRouteName);
    const Query items = query(userId);
    QCoro::Task<QVariant> pending = presenter(name, items);
    co_await std::move(pending);
}

QWidget* EditUserDialog::build(QWidget* parent, std::optional<UserId> userId)
{
    return new TenantSettingsEditUserPage(std::move(userId), nullptr, parent);
}

MovraAnchorDialog* EditUserView::anchorDialog() const
{
    return anchor_;
}

PersonalDataForm* EditUserView::form() const
{
    return form_;
}

} // namespace movra
