#pragma once

#include "core/components/combo_box/movra_multi_select_combo_box.h"
#include "core/components/combo_box_domain/test_guide_combo_box_use_case.h"
#include "core/repositories/reference_lab/domain/reference_lab_entities.h"

#include <QWidget>

#include <functional>

namespace movra {

// The sums of the chosen entries' prices, in the currency of the last entry.
Price totalTestGuidePrice(const QList<TestGuide>& entries);
// What the invoiced party pays: the pet-owner sum for the owner, the list-price sum otherwise.
double invoicedAmount(const Price& total, InvoiceRecipientType recipient);

// "Total:" and the amount the invoiced party pays, right-aligned.
class TestGuideComboBoxTotalPrice : public QWidget
{
    Q_OBJECT
public:
    TestGuideComboBoxTotalPrice(InvoiceRecipientType recipient, const QList<TestGuide>& entries,
                                QWidget* parent = nullptr);
    QString amountText() const { return m_amount; }
    QString labelText() const { return m_label; }

private:
    QString m_amount;
    QString m_label;
};

struct TestGuideComboBoxParams
{
    QList<TestGuideComboBoxSelectedOption> selectedOptions;
    bool isEnabled = true;
    std::function<void(const QList<TestGuideComboBoxSelectedOption>&)> onChanged;
    InvoiceRecipientType invoiceRecipient = InvoiceRecipientType::practice;
    std::shared_ptr<const ElasticSearchRepository> search;
    std::shared_ptr<const TestGuideRepository> testGuides;
    // Opens the lab-order information of an entry (the info action of every row).
    std::function<void(const TestGuideId&)> onInfo;
    std::shared_ptr<AsyncDelay> searchDelay;
};

// Picks the tests of a reference-lab order from the test guide: chosen entries above the field
// with info and (while enabled) remove actions, and their total price for the invoiced party.
class TestGuideComboBox : public QWidget
{
    Q_OBJECT
public:
    using Inner = MovraMultiSelectComboBox<MovraComboBoxNoParent, TestGuide>;

    explicit TestGuideComboBox(TestGuideComboBoxParams params, QWidget* parent = nullptr);
    void update(TestGuideComboBoxParams params);
    Inner* multiSelect() const { return m_multi; }

private:
    Inner::Params innerParams();

    TestGuideComboBoxParams m_params;
    std::shared_ptr<TestGuideComboBoxUseCase> m_useCase;
    Inner* m_multi = nullptr;
};

} // namespace movra
