#pragma once

#include "core/design/form_field/movra_form_field_option.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace movra {

class MovraTextFormField;

// One line of a name: its label, current text and change callback.
struct NameLine
{
    QString label;
    QString value;
    std::function<void(const QString&)> onChanged;
};

// The three name lines of a company; only the first is required.
class CustomerNameForm : public QWidget
{
    Q_OBJECT
public:
    CustomerNameForm(NameLine name, NameLine suffix, NameLine secondSuffix, QWidget* parent = nullptr);

    // The dialog's new values.
    void setValues(const QString& name, const QString& suffix, const QString& secondSuffix);
    MovraTextFormField* line(int index) const { return m_lines[index]; }

private:
    MovraTextFormField* m_lines[3] = {};
};

} // namespace movra
