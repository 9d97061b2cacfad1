/*
 * Feeds a generic single-choice combo box with users the caller has loaded and draws each of them
 * as an avatar bar. The constructor and update both go through innerParams, which builds the whole
 * parameter set anew, so nothing from an earlier set is merged in. Options carry the user inside a
 * ResponsibleUserValue; the two builders unwrap it into a PersonDetails, and the change callback
 * hands the bare pointer back to the caller.
 */
#include "core/components/combo_box_domain/responsible_user_combo_box.h"

#include "core/components/display_texts/display_texts.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

MovraComboBoxOption<ResponsibleUserValue> responsibleUserOption(const HumanUserPtr& user)
{
    return {user ? displayName(*user) : QString(), ResponsibleUserValue{user}};
}

PersonDetails::PersonDetails(const MovraUserHuman& user, QWidget* parent) : QWidget(parent)
{
    MovraAvatarBarOptions o;
    o.avatar = MovraCircularAvatar::initials(user.humanUserData().firstName, user.humanUserData().lastName);
    o.title = displayName(user);
    o.subtitle = displayRole(user);
    // A field and a list row keep their height: a long name ends in an ellipsis (the whole name
    // in its tooltip) instead of pushing the role onto a third line.
    o.maxLines = 1;
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* bar = new MovraAvatarBar(o, this);
    bar->setObjectName(QStringLiteral("personDetails"));
    l->addWidget(bar);
}

ResponsibleUserValidator::ResponsibleUserValidator(std::function<HumanUserPtr()> currentUser,
                                                   std::optional<QString> message)
    : Validator(message ? std::move(message)
                        : std::optional<QString>(L10n::current().common_field_validation_error_message()),
                ValidationState::error)
    , m_currentUser(std::move(currentUser))
{
}

bool ResponsibleUserValidator::isValid(const QVariant&) const
{
    // The value passed in is ignored: the user is fetched through the callback at each check, so
    // the result follows the caller's current state. A missing callback counts as no user.
    const HumanUserPtr user = m_currentUser ? m_currentUser() : nullptr;
    return user && !user->userId().isEmptyUuid();
}

ResponsibleUserComboBox::ResponsibleUserComboBox(ResponsibleUserComboBoxParams params, QWidget* parent)
    : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_simple = new Inner(innerParams(params), this);
    l->addWidget(m_simple);
}

void ResponsibleUserComboBox::update(ResponsibleUserComboBoxParams params)
{
    m_simple->update(innerParams(params));
}

ResponsibleUserComboBox::Inner::Params ResponsibleUserComboBox::innerParams(const ResponsibleUserComboBoxParams& p)
{
    Inner::Params c;
    c.label = p.label;
    // Null entries are skipped, so a list of user, null, user gives two options.
    for (const HumanUserPtr& user : p.users) {
        if (user) {
            c.options.append(responsibleUserOption(user));
        }
    }
    // Wrapping a null user here would produce a choice with an empty label, so the field is left
    // at its default instead.
    if (p.selectedUser) {
        c.selectedOption = responsibleUserOption(p.selectedUser);
    }
    // Captures a copy of the caller's callback and not p, which may be gone when a choice is made.
    // A cleared choice is reported as a null user.
    c.onChanged = [onChanged = p.onChanged](const std::optional<MovraComboBoxOption<ResponsibleUserValue>>& option) {
        if (onChanged) {
            onChanged(option ? option->value.user : nullptr);
        }
    };
    c.itemBuilder = [](const MovraComboBoxOption<ResponsibleUserValue>& option, bool, bool,
                       QWidget* parent) -> QWidget* {
        return option.value.user ? new PersonDetails(*option.value.user, parent) : nullptr;
    };
    c.selectedOptionBuilder = [](const MovraComboBoxSelectedOption<MovraComboBoxNoParent, ResponsibleUserValue>& s,
                                 QWidget* parent) -> QWidget* {
        return s.value.user ? new PersonDetails(*s.value.user, parent) : nullptr;
    };
    c.validator = p.validator;
    c.isEnabled = p.isEnabled;
    c.footerAction = p.footerAction;
    c.alert = p.alert;
    c.searchDelay = p.searchDelay;
    return c;
}

} // namespace movra
