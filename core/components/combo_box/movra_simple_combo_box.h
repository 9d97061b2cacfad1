/*
 * Lets the user choose one value from a list the caller already has, by translating plain options
 * into the parameters of the grouped, paged combo box. The constructor and update() both go
 * through innerParams(), so they map the fields alike, and the wrapper keeps no copy of the
 * parameters. A choice comes back through the wrapped onChanged callback, reduced to label and
 * value.
 */
#pragma once

#include "core/components/combo_box/movra_combo_box.h"
#include "core/components/combo_box/simple_combo_box_use_case.h"

#include <QVBoxLayout>

namespace movra {

template<class T>
struct MovraSimpleComboBoxParams
{
    QString label;
    QList<MovraComboBoxOption<T>> options;
    std::function<void(const std::optional<MovraComboBoxOption<T>>&)> onChanged;
    std::optional<MovraComboBoxOption<T>> selectedOption;
    std::optional<MovraFormValidator> validator;
    bool isEnabled = true;
    bool isClearable = true;
    typename MovraComboBoxParams<MovraComboBoxNoParent, T>::ItemBuilder itemBuilder;
    std::function<QWidget*(const MovraComboBoxSelectedOption<MovraComboBoxNoParent, T>&, QWidget*)>
        selectedOptionBuilder;
    std::optional<MovraComboBoxFooterAction> footerAction;
    std::optional<double> overlayHeight;
    std::optional<MovraAlertOptions> alert;
    std::shared_ptr<AsyncDelay> searchDelay;
};

// Chooses one value of a fixed list the caller already holds. An equal list handed in again
// keeps what is loaded; another list reloads.
template<class T>
class MovraSimpleComboBox : public QWidget
{
public:
    using Params = MovraSimpleComboBoxParams<T>;
    using Inner = MovraComboBox<MovraComboBoxNoParent, T>;

    explicit MovraSimpleComboBox(Params params, QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        m_comboBox = new Inner(innerParams(params), this);
        l->addWidget(m_comboBox);
    }

    void update(Params params) { m_comboBox->update(innerParams(params)); }
    Inner* comboBox() const { return m_comboBox; }

    static typename Inner::Params innerParams(const Params& p)
    {
        typename Inner::Params c;
        c.label = p.label;
        // Each call makes a new use case, so an unchanged list is recognised by equal groups and
        // not by the pointer.
        c.useCase = SimpleComboBoxUseCase<T>::fromOptions(p.options);
        // The third part stays empty because the fixed list forms one group without a parent.
        if (p.selectedOption) {
            c.selectedOption = typename Inner::Selected{p.selectedOption->label, p.selectedOption->value, std::nullopt};
        }
        // Captures a copy of the callback, because p is gone once the constructor or update()
        // returns. An unset callback drops the report.
        c.onChanged = [onChanged = p.onChanged](const std::optional<typename Inner::Selected>& selection) {
            if (!onChanged) {
                return;
            }
            // A selection with label "Cat" and value 3 reaches the caller as {"Cat", 3}; an empty
            // one is passed on as nullopt.
            onChanged(selection ? std::optional<MovraComboBoxOption<T>>(
                                      MovraComboBoxOption<T>{selection->label, selection->value})
                                : std::nullopt);
        };
        c.validator = p.validator;
        c.isEnabled = p.isEnabled;
        c.isClearable = p.isClearable;
        c.itemBuilder = p.itemBuilder;
        c.selectedOptionBuilder = p.selectedOptionBuilder;
        c.footerAction = p.footerAction;
        c.overlayHeight = p.overlayHeight;
        c.alert = p.alert;
        c.indentOptions = true;
        c.searchDelay = p.searchDelay;
        return c;
    }

private:
    Inner* m_comboBox;
};

} // namespace movra
