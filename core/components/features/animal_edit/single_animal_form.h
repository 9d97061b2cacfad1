#pragma once

#include "core/design/buttons/movra_button.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/value_elements/value_elements.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace movra {

// The names of a single animal: call name (required), passport name and an additional name that
// stays behind an add link until it is used. Holds no names itself: every change goes to its
// callback, and the dialog hands the names back with setValues.
class SingleAnimalForm : public QWidget
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void(const QString&)> onNameChanged;
        std::function<void(const QString&)> onOfficialNameChanged;
        std::function<void(const QString&)> onLineageNameChanged;
    };

    SingleAnimalForm(const QString& name, const QString& officialName, const QString& lineageName, Callbacks callbacks,
                     QWidget* parent = nullptr);

    void setValues(const QString& name, const QString& officialName, const QString& lineageName);

    bool isLineageNameShown() const { return m_lineageShown; }
    MovraTextFormField* nameField() const { return m_name; }
    MovraTextFormField* officialNameField() const { return m_officialName; }
    MovraTextFormField* lineageNameField() const { return m_lineage; }
    MovraButton* addLineageButton() const { return m_addLink; }
    MovraInputHighlightListItem* lineageRow() const { return m_lineageRow; }

private:
    void showLineage(bool shown, bool moveFocus);

    Callbacks m_callbacks;
    QString m_lineageName;
    bool m_lineageShown = false;
    MovraTextFormField* m_name = nullptr;
    MovraTextFormField* m_officialName = nullptr;
    QWidget* m_lineageSlot = nullptr;
    QPointer<MovraButton> m_addLink;
    QPointer<MovraInputHighlightListItem> m_lineageRow;
    QPointer<MovraTextFormField> m_lineage;
};

} // namespace movra
