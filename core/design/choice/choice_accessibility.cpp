/*
 * Describes the choice controls to assistive technology through one accessibility factory
 * registered with Qt. For a control it recognises, the factory returns an adapter that starts from
 * Qt's standard widget state and then sets checked and disabled from the control itself at each
 * query, so no copy can go stale. For other objects it returns null and Qt goes on looking.
 */
#include "core/design/choice/choice_accessibility.h"

#include "core/design/choice/movra_checkbox.h"
#include "core/design/choice/movra_radio_button.h"

#include <QAccessibleWidget>

namespace movra {

namespace {

class RadioAccessible : public QAccessibleWidget
{
public:
    explicit RadioAccessible(MovraRadioButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const auto* b = static_cast<const MovraRadioButton*>(widget());
        s.checkable = true;
        s.checked = b->isSelected();
        s.disabled = !b->isActive();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return widget()->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }
};

class CheckboxAccessible : public QAccessibleWidget
{
public:
    // The focusable box is the widget described, but value, name and activity live in its owner,
    // so both are kept.
    CheckboxAccessible(QWidget* box, MovraCheckbox* owner)
        : QAccessibleWidget(box, QAccessible::CheckBox)
        , m_owner(owner)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = m_owner->value();
        // Inactive means having no callback. Qt's own enabled flag does not follow that, so the
        // base state would miss it.
        s.disabled = !m_owner->isActive();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return m_owner->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }

private:
    MovraCheckbox* m_owner;
};

QAccessibleInterface* choiceFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("movra::MovraRadioButton")) {
        if (auto* b = qobject_cast<MovraRadioButton*>(object)) {
            return new RadioAccessible(b);
        }
    }
    // The box is found by its object name; the parent check rules out another widget bearing the
    // same name.
    if (auto* w = qobject_cast<QWidget*>(object); w && w->objectName() == QLatin1String("MovraCheckbox")) {
        if (auto* owner = qobject_cast<MovraCheckbox*>(w->parentWidget()); owner && owner->box() == w) {
            return new CheckboxAccessible(w, owner);
        }
    }
    return nullptr;
}

} // namespace

void installChoiceAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(choiceFactory);
        return true;
    }();
    (void)installed;
}

} // namespace movra
