/*
 * Builds the text fields of a name from one NameLine each, puts them in a single grid, and later
 * writes new texts into the same fields instead of building them again.
 */
#include "core/components/forms/personal_data/customer_name_form.h"

#include "core/components/forms/form_grid.h"
#include "core/design/text_fields/movra_text_form_field.h"

#include <QVBoxLayout>

namespace movra {

CustomerNameForm::CustomerNameForm(NameLine name, NameLine suffix, NameLine secondSuffix, QWidget* parent)
    : QWidget(parent)
{
    NameLine lines[3] = {std::move(name), std::move(suffix), std::move(secondSuffix)};
    QList<FormCell> cells;
    for (int i = 0; i < 3; ++i) {
        MovraTextFormFieldConfig config;
        config.label = lines[i].label;
        config.value = lines[i].value;
        // Moved rather than copied, so lines[i] no longer holds a usable callback after this step.
        config.onChanged = std::move(lines[i].onChanged);
        if (i == 0) {
            config.validator = MovraFormValidator::required();
        }
        m_lines[i] = followingTextField(std::move(config));
        // Object names count from 1 while line() counts from 0: line(0) is nameLine1 and line(2)
        // is nameLine3.
        m_lines[i]->setObjectName(QStringLiteral("nameLine%1").arg(i + 1));
        cells << FormCell{m_lines[i], 12, 12, 12};
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(formGrid(cells));
}

void CustomerNameForm::setValues(const QString& name, const QString& suffix, const QString& secondSuffix)
{
    m_lines[0]->setTextValue(name);
    m_lines[1]->setTextValue(suffix);
    m_lines[2]->setTextValue(secondSuffix);
}

} // namespace movra
