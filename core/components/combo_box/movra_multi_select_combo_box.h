/*
 * Lets the user collect several values through one single-choice field that clears after each
 * pick, with the picks listed above it. A pick or a removal changes the local list, redraws the
 * rows and then reports the whole list to the owner. The values left out of the options follow
 * another path: they are recomputed when the owner passes a different list to update(). Until then
 * the local list can be ahead of them.
 */
#pragma once

#include "core/components/combo_box/movra_combo_box.h"
#include "core/components/combo_box/movra_combo_box_validators.h"
#include "kivo_localization/l10n.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace movra {

template<class P, class T>
struct MovraMultiSelectComboBoxParams
{
    using Selected = MovraComboBoxSelectedOption<P, T>;

    QString label;
    std::shared_ptr<MovraComboBoxUseCase<P, T>> useCase;
    QList<Selected> selectedOptions;
    std::function<void(const QList<Selected>&)> onChanged;
    typename MovraComboBoxParams<P, T>::ItemBuilder itemBuilder;
    std::function<QWidget*(const MovraComboBoxOptionParent<P, T>&, QWidget*)> parentBuilder;
    // The element of one chosen option, given the callback that removes it.
    std::function<QWidget*(const Selected&, std::function<void()> remove, QWidget* parent)> selectedItemBuilder;
    // Shown after the chosen options (a total, say); may return null.
    std::function<QWidget*(const QList<Selected>&, QWidget* parent)> summaryBuilder;
    // Reaches the inner field only; the builders of the chosen options are not told.
    bool isEnabled = true;
    bool indentOptions = false;
    std::shared_ptr<AsyncDelay> searchDelay;
};

// Collects several values: each chosen one shows above the field and is left out of the
// options once the owner hands the new list back.
template<class P, class T>
class MovraMultiSelectComboBox : public QWidget
{
public:
    using Params = MovraMultiSelectComboBoxParams<P, T>;
    using Selected = MovraComboBoxSelectedOption<P, T>;
    using Inner = MovraComboBox<P, T>;

    explicit MovraMultiSelectComboBox(Params params, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_params(std::move(params))
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(8);
        m_chosenHost = new QWidget(this);
        m_chosenLayout = new QVBoxLayout(m_chosenHost);
        m_chosenLayout->setContentsMargins(0, 0, 0, 0);
        m_chosenLayout->setSpacing(8);
        m_layout->addWidget(m_chosenHost);
        // Runs before innerParams(), which copies m_excluded into the field's parameters; the
        // other way round the field would start with the preselected values among its options.
        takeSelection();
        m_comboBox = new Inner(innerParams(), this);
        m_layout->addWidget(m_comboBox);
        rebuildChosen();
    }

    // The owner's rebuild. Another selectedOptions list (compared by identity) replaces the
    // chosen list and the excluded values, and the field reloads without them.
    void update(Params params)
    {
        // If the owner gave [A] and the user then picked B, the local list is [A, B]. Handing in
        // the same [A] again keeps [A, B], while a newly built [A] lies in another buffer, counts
        // as a change and resets the local list to [A].
        const bool listChanged = params.selectedOptions.constData() != m_params.selectedOptions.constData() ||
                                 params.selectedOptions.size() != m_params.selectedOptions.size();
        m_params = std::move(params);
        if (listChanged) {
            takeSelection();
        }
        m_comboBox->update(innerParams());
        rebuildChosen();
    }

    const QList<Selected>& selectedList() const { return m_selected; }
    const QList<T>& excludedValues() const { return m_excluded; }
    Inner* comboBox() const { return m_comboBox; }

private:
    void takeSelection()
    {
        m_selected = m_params.selectedOptions;
        // Gives the working list a buffer of its own, while m_params keeps the owner's buffer for
        // the identity test in update().
        m_selected.detach();
        m_excluded.clear();
        for (const Selected& option : m_selected) {
            m_excluded.append(option.value);
        }
    }

    typename Inner::Params innerParams()
    {
        typename Inner::Params c;
        c.label = m_params.label + QLatin1Char('*');
        c.useCase = m_params.useCase;
        c.itemBuilder = m_params.itemBuilder;
        c.parentBuilder = m_params.parentBuilder;
        c.isEnabled = m_params.isEnabled;
        c.indentOptions = m_params.indentOptions;
        c.hasStickyHeaders = true;
        c.clearAfterSelection = true;
        c.excludedOptions = m_excluded;
        c.searchDelay = m_params.searchDelay;
        // Built once and then reused. It ignores the field's own value, which is cleared after
        // each pick, and reads m_selected when it runs, so one chosen option is enough to pass.
        if (!m_validator) {
            m_validator = MovraFormValidator({std::make_shared<MovraComboBoxValidInputValidator>(
                L10n::current().common_field_validation_error_message(), ValidationState::error,
                [this](const QVariant&) { return !m_selected.isEmpty(); })});
        }
        c.validator = m_validator;
        c.onChanged = [this](const std::optional<Selected>& option) {
            const QPointer<QWidget> self(this);
            // The delay lets the row added by onOptionSelected() take its place in the layout
            // before scrolling. With `this` as context, the timer does not fire once the widget is
            // destroyed.
            QTimer::singleShot(10, this, [self] {
                if (self) {
                    if (auto* area = findScrollArea(self)) {
                        area->ensureWidgetVisible(self);
                    }
                }
            });
            onOptionSelected(option);
        };
        return c;
    }

    static QScrollArea* findScrollArea(QWidget* from)
    {
        for (QWidget* w = from ? from->parentWidget() : nullptr; w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                return area;
            }
        }
        return nullptr;
    }

    void onOptionSelected(const std::optional<Selected>& option)
    {
        if (!option) {
            return;
        }
        m_selected.append(*option);
        rebuildChosen();
        if (m_params.onChanged) {
            m_params.onChanged(m_selected);
        }
    }

    void onOptionDeselected(const Selected& option)
    {
        // Finds the first equal entry. A remove callback that fires again for an option already
        // gone ends here without a report.
        const auto index = m_selected.indexOf(option);
        if (index < 0) {
            return;
        }
        m_selected.removeAt(index);
        rebuildChosen();
        if (m_params.onChanged) {
            m_params.onChanged(m_selected);
        }
    }

    void rebuildChosen()
    {
        // The remove callback may be running inside one of these widgets, so they are hidden now
        // and deleted later. Deleting the layout item does not delete its widget.
        while (QLayoutItem* item = m_chosenLayout->takeAt(0)) {
            if (item->widget()) {
                item->widget()->hide();
                item->widget()->deleteLater();
            }
            delete item;
        }
        for (const Selected& option : m_selected) {
            if (!m_params.selectedItemBuilder) {
                break;
            }
            if (QWidget* w = m_params.selectedItemBuilder(
                    option, [this, option] { onOptionDeselected(option); }, m_chosenHost)) {
                m_chosenLayout->addWidget(w);
            }
        }
        if (m_params.summaryBuilder) {
            if (QWidget* summary = m_params.summaryBuilder(m_selected, m_chosenHost)) {
                m_chosenLayout->addWidget(summary);
            }
        }
        // An empty host is hidden so that it leaves no gap above the field. Three drawn options
        // and a summary give a count of 4; without builders the count is 0, whatever is chosen.
        m_chosenHost->setVisible(m_chosenLayout->count() > 0);
    }

    Params m_params;
    QList<Selected> m_selected;
    QList<T> m_excluded;
    std::optional<MovraFormValidator> m_validator;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_chosenHost = nullptr;
    QVBoxLayout* m_chosenLayout = nullptr;
    Inner* m_comboBox = nullptr;
};

} // namespace movra
