#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace movra {

// Names the form widget of one section. Made once with the section's first state and copied
// with every later state; copies are equal to each other and to nothing else. The widget that
// is built for the key registers itself with attach(), and is forgotten when destroyed.
class FormKey
{
public:
    FormKey();

    // `form` is the widget whose fields make up the form (all form fields below it).
    void attach(QWidget* form) const;
    // The attached form while it exists, else null.
    QWidget* currentForm() const;

    // Validates every field of the attached form, so each shows its message. False when no
    // form is attached (or it is gone) or a field answers with an error.
    bool validate() const;

    bool operator==(const FormKey& other) const { return m_target == other.m_target; }

private:
    struct Target
    {
        QPointer<QWidget> form;
    };
    std::shared_ptr<Target> m_target;
};

} // namespace movra
