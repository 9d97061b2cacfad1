/*
 * Keeps the form pointer in a target shared by all copies of a key, so a form attached through one
 * copy is found through the others.
 */
#include "core/components/form_sections/form_key.h"

#include "core/design/form_field/movra_form_field.h"

namespace movra {

FormKey::FormKey() : m_target(std::make_shared<Target>()) {}

void FormKey::attach(QWidget* form) const
{
    m_target->form = form;
}

QWidget* FormKey::currentForm() const
{
    return m_target->form.data();
}

bool FormKey::validate() const
{
    QWidget* form = currentForm();
    return form != nullptr && validateForm(form);
}

} // namespace movra
