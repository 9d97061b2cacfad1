#pragma once

#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/design/validation/validator.h"
#include "core/repositories/user/domain/movra_user.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace movra {

using HumanUserPtr = std::shared_ptr<const MovraUserHuman>;

// A user as a combo-box value: equal when the users are equal, not when the pointers are.
struct ResponsibleUserValue
{
    HumanUserPtr user;

    bool operator==(const ResponsibleUserValue& other) const
    {
        return user == other.user || (user && other.user && *user == *other.user);
    }
};

// The option of one user: labelled with the display name, valued with the user.
MovraComboBoxOption<ResponsibleUserValue> responsibleUserOption(const HumanUserPtr& user);

// A person display of one user: initials avatar, display name and display role.
class PersonDetails : public QWidget
{
    Q_OBJECT
public:
    explicit PersonDetails(const MovraUserHuman& user, QWidget* parent = nullptr);
};

// Fails while no real user is assigned: none, or the blank placeholder with the nil identifier.
class ResponsibleUserValidator : public Validator
{
public:
    ResponsibleUserValidator(std::function<HumanUserPtr()> currentUser, std::optional<QString> message = std::nullopt);
    bool isValid(const QVariant& value) const override;

private:
    std::function<HumanUserPtr()> m_currentUser;
};

struct ResponsibleUserComboBoxParams
{
    HumanUserPtr selectedUser;
    QList<HumanUserPtr> users;
    std::function<void(const HumanUserPtr&)> onChanged;
    QString label;
    std::optional<MovraFormValidator> validator;
    bool isEnabled = true;
    std::optional<MovraComboBoxFooterAction> footerAction;
    std::optional<MovraAlertOptions> alert;
    std::shared_ptr<AsyncDelay> searchDelay;
};

// Picks one team member from users the caller has loaded; rows and the choice show the person.
class ResponsibleUserComboBox : public QWidget
{
    Q_OBJECT
public:
    using Inner = MovraSimpleComboBox<ResponsibleUserValue>;

    explicit ResponsibleUserComboBox(ResponsibleUserComboBoxParams params, QWidget* parent = nullptr);
    void update(ResponsibleUserComboBoxParams params);
    Inner* simpleComboBox() const { return m_simple; }

private:
    static Inner::Params innerParams(const ResponsibleUserComboBoxParams& params);

    Inner* m_simple = nullptr;
};

} // namespace movra
