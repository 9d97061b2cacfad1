#pragma once

#include "core/repositories/reference_data/domain/salutation.h"
#include "core/repositories/user/domain/movra_user.h"
#include "core/repositories/user/domain/user_types.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraRadioButtonFormField;
class MovraTextFormField;

struct PersonalDataFormParams
{
    // Labels.
    QString salutationLabel;
    QString roleLabel;
    QString titleLabel;
    QString firstNameLabel;
    QString lastNameLabel;
    QString eMailLabel;
    // The e-mail format message; the catalogue's default when none.
    std::optional<QString> eMailFormatMessage;
    // Choices.
    QList<Salutation> salutations = salutation::selectableEntries();
    Salutation selectedSalutation = Salutation::unspecified;
    QList<MovraTenantUserType> roles;
    MovraTenantUserType selectedRole = MovraTenantUserType::unspecified;
    // Values.
    QString title;
    QString firstName;
    QString lastName;
    QString eMail;
    // Callbacks.
    std::function<void(Salutation)> onSalutationChanged;
    std::function<void(MovraTenantUserType)> onRoleChanged;
    std::function<void(const QString&)> onTitleChanged;
    std::function<void(const QString&)> onFirstNameChanged;
    std::function<void(const QString&)> onLastNameChanged;
    std::function<void(const QString&)> onEMailChanged;
    // Switches.
    bool showRole = false;
    bool showEMail = false;
    bool salutationEnabled = true;
    bool roleEnabled = true;
    bool titleEnabled = true;
    bool firstNameEnabled = true;
    bool lastNameEnabled = true;
    bool eMailEnabled = true;
};

// Salutation, title and names of a person, optionally with role and e-mail address. Holds no
// data: every change goes to its callback and the dialog rebuilds the form with setParams.
class PersonalDataForm : public QWidget
{
    Q_OBJECT
public:
    explicit PersonalDataForm(PersonalDataFormParams params, QWidget* parent = nullptr);

    // The dialog's new values (labels, choices and switches stay as created).
    void setValues(Salutation salutation, MovraTenantUserType role, const QString& title, const QString& firstName,
                   const QString& lastName, const QString& eMail);

    MovraRadioButtonFormField* roleField() const { return m_role; }
    MovraRadioButtonFormField* salutationField() const { return m_salutation; }
    MovraTextFormField* titleField() const { return m_title; }
    MovraTextFormField* firstNameField() const { return m_firstName; }
    MovraTextFormField* lastNameField() const { return m_lastName; }
    MovraTextFormField* eMailField() const { return m_eMail; }

private:
    MovraRadioButtonFormField* m_role = nullptr;
    MovraRadioButtonFormField* m_salutation = nullptr;
    MovraTextFormField* m_title = nullptr;
    MovraTextFormField* m_firstName = nullptr;
    MovraTextFormField* m_lastName = nullptr;
    MovraTextFormField* m_eMail = nullptr;
};

// One person of an invitation list, shown as a personal-data form with role and e-mail.
class TeamMembersSectionMember : public QWidget
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void(Salutation)> onSalutationChanged;
        std::function<void(MovraTenantUserType)> onRoleChanged;
        std::function<void(const QString&)> onTitleChanged;
        std::function<void(const QString&)> onFirstNameChanged;
        std::function<void(const QString&)> onLastNameChanged;
        std::function<void(const QString&)> onEMailChanged;
    };

    TeamMembersSectionMember(const InviteDataTenant& invitation, Callbacks callbacks, QWidget* parent = nullptr);

    void setInvitation(const InviteDataTenant& invitation);
    PersonalDataForm* form() const { return m_form; }

    // What the invitation and settings callers show: labels of the catalogue, role and e-mail.
    static PersonalDataFormParams paramsFor(const InviteDataTenant& invitation, Callbacks callbacks);

private:
    PersonalDataForm* m_form;
};

} // namespace movra
