#include "core/components/combo_box_domain/test_guide_combo_box.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/formatter/number_formatter.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kGlyphInfo = 57361;
constexpr IconGlyph kGlyphRemove = 57355;

// One entry: its name and the price the invoiced party pays, then the icon actions.
QWidget* entryRow(const TestGuide& entry, InvoiceRecipientType recipient, const std::function<void()>& onInfo,
                  const std::function<void()>& onRemove, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    auto* name = new MovraText(MovraTextDef::bodyMedium(entry.name), row);
    name->setObjectName(QStringLiteral("testGuideName"));
    l->addWidget(name, 1);
    const double amount = recipient == InvoiceRecipientType::owner ? entry.price.petOwnerListPrice
                                                                   : entry.price.listPrice;
    l->addWidget(new MovraText(
        MovraTextDef::bodySmall(NumberFormatterExtension::toCurrencyString(amount, entry.price.currency.symbol)), row));
    auto* info = MovraButton::link(MovraButtonOptions()
                                       .withIcon(kGlyphInfo)
                                       .withTooltip(L10n::current().multi_select_combo_box_info_selected_item_tooltip())
                                       .withOnPressed(onInfo),
                                   row);
    info->setObjectName(QStringLiteral("testGuideInfo"));
    info->setFocusPolicy(Qt::NoFocus);
    l->addWidget(info);
    if (onRemove) {
        auto* remove = MovraButton::link(
            MovraButtonOptions()
                .withIcon(kGlyphRemove)
                .withTooltip(L10n::current().multi_select_combo_box_delete_selected_item_tooltip())
                .withOnPressed(onRemove),
            row);
        remove->setObjectName(QStringLiteral("testGuideRemove"));
        l->addWidget(remove);
    }
    return row;
}

} // namespace

Price totalTestGuidePrice(const QList<TestGuide>& entries)
{
    Price total{Currency{}, 0.0, 0.0};
    for (const TestGuide& entry : entries) {
        total.listPrice += entry.price.listPrice;
        total.petOwnerListPrice += entry.price.petOwnerListPrice;
        total.currency = entry.price.currency;
    }
    return total;
}

double invoicedAmount(const Price& total, InvoiceRecipientType recipient)
{
    return recipient == InvoiceRecipientType::owner ? total.petOwnerListPrice : total.listPrice;
}

TestGuideComboBoxTotalPrice::TestGuideComboBoxTotalPrice(InvoiceRecipientType recipient,
                                                         const QList<TestGuide>& entries, QWidget* parent)
    : QWidget(parent)
{
    const Price total = totalTestGuidePrice(entries);
    m_amount = NumberFormatterExtension::toCurrencyString(invoicedAmount(total, recipient), total.currency.symbol);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The owner-invoiced label reads the same in every language.
    row->addWidget(new MovraText(MovraTextDef::bodyLarge(L10n::current().test_guide_combo_box_total_price_practice()),
                                 content));
    auto* amount = new MovraText(MovraTextDef::headlineSmall(m_amount), content);
    amount->setObjectName(QStringLiteral("testGuideTotalAmount"));
    row->addWidget(amount);
    MovraContainerOptions o;
    o.color = movraOf(this).color.background;
    o.insets = QMargins(8, 6, 8, 6);
    auto* box = new MovraContainer(content, o, this);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    l->addWidget(box);
}

TestGuideComboBox::TestGuideComboBox(TestGuideComboBoxParams params, QWidget* parent)
    : QWidget(parent), m_params(std::move(params))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_multi = new Inner(innerParams(), this);
    l->addWidget(m_multi);
}

void TestGuideComboBox::update(TestGuideComboBoxParams params)
{
    m_params = std::move(params);
    m_multi->update(innerParams());
}

TestGuideComboBox::Inner::Params TestGuideComboBox::innerParams()
{
    if (!m_useCase) {
        m_useCase = std::make_shared<TestGuideComboBoxUseCase>(m_params.search, m_params.testGuides);
    }
    Inner::Params p;
    p.label = L10n::current().lab_profile_internal_combo_box_label();
    p.useCase = m_useCase;
    p.selectedOptions = m_params.selectedOptions;
    p.onChanged = [this](const QList<TestGuideComboBoxSelectedOption>& list) {
        QList<TestGuideComboBoxSelectedOption> reported;
        for (const auto& option : list) {
            reported.append(testGuideComboBoxSelectedOption(option.value));
        }
        if (m_params.onChanged) {
            m_params.onChanged(reported);
        }
    };
    const auto recipient = m_params.invoiceRecipient;
    const auto onInfo = m_params.onInfo;
    p.itemBuilder = [recipient, onInfo](const TestGuideComboBoxOption& option, bool, bool, QWidget* parent) {
        const TestGuideId id = option.value.id;
        return entryRow(option.value, recipient, [onInfo, id] { if (onInfo) onInfo(id); }, {}, parent);
    };
    const bool enabled = m_params.isEnabled;
    p.selectedItemBuilder = [recipient, onInfo, enabled](const TestGuideComboBoxSelectedOption& option,
                                                         std::function<void()> remove, QWidget* parent) {
        const TestGuideId id = option.value.id;
        return entryRow(option.value, recipient, [onInfo, id] { if (onInfo) onInfo(id); },
                        enabled ? remove : std::function<void()>(), parent);
    };
    p.summaryBuilder = [recipient](const QList<TestGuideComboBoxSelectedOption>& list, QWidget* parent) -> QWidget* {
        if (list.isEmpty()) {
            return nullptr;
        }
        QList<TestGuide> entries;
        for (const auto& option : list) {
            entries.append(option.value);
        }
        return new TestGuideComboBoxTotalPrice(recipient, entries, parent);
    };
    p.isEnabled = m_params.isEnabled;
    p.indentOptions = true;
    p.searchDelay = m_params.searchDelay;
    return p;
}

} // namespace movra
