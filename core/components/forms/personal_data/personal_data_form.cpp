/*
 * Builds the form for a person's details from one parameter struct and wraps it for an entry of an
 * invitation list. Enumerations travel through the radio groups as numbers in a QVariant:
 * choiceValue converts them on the way in, choiceCallback converts them back before the caller's
 * callback runs. Role and e-mail fields exist only when their switches were set at construction,
 * so later updates check for them. The wrapper translates an invitation into parameters once, then
 * passes newer invitations on as plain values.
 */
#include "core/components/forms/personal_data/personal_data_form.h"

#include "core/components/forms/form_grid.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/validation/validators.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {
namespace {

// Radio values: the enumerator's number, nothing for "unspecified" so that required fails.
template<class E>
QVariant choiceValue(E value)
{
    return static_cast<int>(value) == 0 ? QVariant() : QVariant(static_cast<int>(value));
}

// Keeps the order of `values`. Option values go through the same choiceValue as the selected
// value, so a selection and its option hold equal QVariants.
template<class E, class Label>
MovraFormFieldOptions choiceOptions(const QList<E>& values, Label label)
{
    MovraFormFieldOptions options;
    for (E value : values) {
        MovraFormFieldOption option;
        option.label = label(value);
        option.value = choiceValue(value);
        options << option;
    }
    return options;
}

// Adapts a typed callback to the QVariant a radio group reports. An empty `onChanged` counts as
// disabled, so the returned function is never one that would call an empty std::function.
template<class E>
std::function<void(const QVariant&)> choiceCallback(bool enabled, std::function<void(E)> onChanged)
{
    if (!enabled || !onChanged) {
        return {}; // without a callback the group cannot be changed
    }
    return [onChanged = std::move(onChanged)](const QVariant& value) {
        // Reverses choiceValue: a QVariant holding 2 becomes the enumerator numbered 2, and an
        // invalid one becomes E{}, the enumerator numbered 0.
        onChanged(value.isValid() ? static_cast<E>(value.toInt()) : E{});
    };
}

} // namespace

PersonalDataForm::PersonalDataForm(PersonalDataFormParams p, QWidget* parent) : QWidget(parent)
{
    QList<FormCell> cells;
    // Without this switch m_role stays null, and setValues then ignores the role it is given.
    if (p.showRole) {
        m_role = new MovraRadioButtonFormField(
            choiceOptions(p.roles, [](MovraTenantUserType t) { return tenant_user_type::translationKey(t); }),
            choiceCallback<MovraTenantUserType>(p.roleEnabled, p.onRoleChanged), p.roleLabel,
            MovraFormValidator::required().validators(), choiceValue(p.selectedRole));
        m_role->setObjectName(QStringLiteral("roleField"));
        cells << FormCell{m_role, 12, 12, 12};
    }
    m_salutation = new MovraRadioButtonFormField(
        choiceOptions(p.salutations, [](Salutation s) { return salutation::translationKey(s); }),
        choiceCallback<Salutation>(p.salutationEnabled, p.onSalutationChanged), p.salutationLabel,
        MovraFormValidator::required().validators(), choiceValue(p.selectedSalutation));
    m_salutation->setObjectName(QStringLiteral("salutationField"));
    cells << FormCell{m_salutation, 12, 12, 6};

    // The title is optional: it gets std::nullopt where the two name fields below get the required
    // validator.
    m_title = namedTextField(QStringLiteral("titleField"), p.titleLabel, p.title, p.titleEnabled, p.onTitleChanged,
                             std::nullopt);
    cells << FormCell{m_title, 12, 12, 6};
    m_firstName = namedTextField(QStringLiteral("firstNameField"), p.firstNameLabel, p.firstName, p.firstNameEnabled,
                                 p.onFirstNameChanged, MovraFormValidator::required());
    cells << FormCell{m_firstName, 12, 6, 6};
    m_lastName = namedTextField(QStringLiteral("lastNameField"), p.lastNameLabel, p.lastName, p.lastNameEnabled,
                                p.onLastNameChanged, MovraFormValidator::required());
    cells << FormCell{m_lastName, 12, 6, 6};
    if (p.showEMail) {
        // Format first (an empty text passes it), then required.
        const QString formatMessage = p.eMailFormatMessage.value_or(L10n::current().email_input_field_error_message());
        m_eMail = namedTextField(QStringLiteral("eMailField"), p.eMailLabel, p.eMail, p.eMailEnabled, p.onEMailChanged,
                                 MovraFormValidator::mail(formatMessage, MovraFormValidator::required().validators()));
        cells << FormCell{m_eMail, 12, 12, 12};
    }
    // The grid is built last because the list of cells depends on the switches above.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(formGrid(cells));
}

// Writes into the existing fields, so labels, options and callbacks are untouched. A salutation or
// role numbered 0 clears the selection, since choiceValue turns it into an invalid QVariant.
void PersonalDataForm::setValues(Salutation salutationValue, MovraTenantUserType role, const QString& title,
                                 const QString& firstName, const QString& lastName, const QString& eMail)
{
    m_salutation->setValue(choiceValue(salutationValue));
    if (m_role) {
        m_role->setValue(choiceValue(role));
    }
    m_title->setTextValue(title);
    m_firstName->setTextValue(firstName);
    m_lastName->setTextValue(lastName);
    if (m_eMail) {
        m_eMail->setTextValue(eMail);
    }
}

// Static, so it can run before a TeamMembersSectionMember is complete. `callbacks` is taken by
// value and its functions are moved out one by one. Whatever is not set here keeps the struct's
// default: the salutation list is the selectable one and the fields are enabled.
PersonalDataFormParams TeamMembersSectionMember::paramsFor(const InviteDataTenant& invitation, Callbacks callbacks)
{
    const auto& texts = L10n::current();
    PersonalDataFormParams p;
    p.salutationLabel = texts.personal_data_form_salutation();
    p.roleLabel = texts.common_role_label();
    p.titleLabel = texts.personal_data_form_title();
    p.firstNameLabel = texts.personal_data_form_first_name();
    p.lastNameLabel = texts.personal_data_form_last_name();
    p.eMailLabel = texts.email_form_add_mail_button();
    p.eMailFormatMessage = texts.email_input_field_error_message();
    // Has to be filled here: unlike `salutations`, the role list is empty by default and would
    // give a group without options.
    p.roles = tenant_user_type::selectableEntries();
    p.selectedRole = invitation.tenantUserType;
    p.selectedSalutation = invitation.humanUserData.salutation;
    p.title = invitation.humanUserData.title;
    p.firstName = invitation.humanUserData.firstName;
    p.lastName = invitation.humanUserData.lastName;
    p.eMail = invitation.email;
    p.onSalutationChanged = std::move(callbacks.onSalutationChanged);
    p.onRoleChanged = std::move(callbacks.onRoleChanged);
    p.onTitleChanged = std::move(callbacks.onTitleChanged);
    p.onFirstNameChanged = std::move(callbacks.onFirstNameChanged);
    p.onLastNameChanged = std::move(callbacks.onLastNameChanged);
    p.onEMailChanged = std::move(callbacks.onEMailChanged);
    p.showRole = true;
    p.showEMail = true;
    return p;
}

// The form is created with this widget as its parent, which owns it; the layout added in the body
// only positions it.
TeamMembersSectionMember::TeamMembersSectionMember(const InviteDataTenant& invitation, Callbacks callbacks,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_form(new PersonalDataForm(paramsFor(invitation, std::move(callbacks)), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
}

void TeamMembersSectionMember::setInvitation(const InviteDataTenant& invitation)
{
    // Must pick the same invitation members as paramsFor, otherwise a field would show one source
    // at first and another after an update.
    m_form->setValues(invitation.humanUserData.salutation, invitation.tenantUserType, invitation.humanUserData.title,
                      invitation.humanUserData.firstName, invitation.humanUserData.lastName, invitation.email);
}

} // namespace movra
