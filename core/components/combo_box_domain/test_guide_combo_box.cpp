/*
 * Fits a generic multi-select combo box to test-guide entries and adds up what the chosen ones
 * cost. innerParams translates m_params at construction and at each update; list rows and chosen
 * entries are both drawn by entryContent, and the summary builder turns the selection into a
 * total-price box. The builders hold copies of the recipient, the info callback and the enabled
 * flag, so a change of these takes effect only through update. The change callback reads m_params
 * when it runs and therefore needs this object alive.
 */
#include "core/components/combo_box_domain/test_guide_combo_box.h"

#include "core/components/combo_box_domain/movra_lab_profile_combo_box_content.h"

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

// One entry as the reference-lab variant of the lab-profile entry: glyph avatar, name with its
// regional code as tag, specimen and turnaround time, and the price the invoiced party pays;
// the info action first, then (when given) the remove action.
MovraLabProfileComboBoxContent* entryContent(const TestGuide& entry, InvoiceRecipientType recipient,
                                             const std::function<void()>& onInfo, const std::function<void()>& onRemove,
                                             bool isWrappedInContainer, QWidget* parent)
{
    const MovraButtonActionIcon info(kGlyphInfo, ActionCallback(onInfo),
                                     L10n::current().multi_select_combo_box_info_selected_item_tooltip());
    std::optional<MovraButtonActionIcon> remove;
    // An empty callback means no remove action at all, not a disabled one; the callers choose
    // between the two forms this way.
    if (onRemove) {
        remove = MovraButtonActionIcon(kGlyphRemove, ActionCallback(onRemove),
                                       L10n::current().multi_select_combo_box_delete_selected_item_tooltip());
    }
    auto* content =
        MovraLabProfileComboBoxContent::external(recipient, info, entry, isWrappedInContainer, remove, parent);
    content->setObjectName(QStringLiteral("testGuideEntry"));
    // The object names are given by position, so they depend on the content listing its buttons in
    // the order info, then remove.
    const QList<MovraButton*> buttons = content->actionButtons();
    if (!buttons.isEmpty()) {
        buttons.first()->setObjectName(QStringLiteral("testGuideInfo"));
    }
    // Checked against the remove action as well as the count, so that a second button is named
    // only when it can be the remove button.
    if (remove && buttons.size() > 1) {
        buttons.at(1)->setObjectName(QStringLiteral("testGuideRemove"));
    }
    return content;
}

} // namespace

// Both sums are carried along, and invoicedAmount picks one later. Entries with list prices 10 and
// 20 and pet-owner prices 15 and 30 give 30 and 45. An empty list gives zero sums with a default
// currency.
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

// With sums of 30 (list) and 45 (pet owner), the owner pays 45 and every other recipient 30.
double invoicedAmount(const Price& total, InvoiceRecipientType recipient)
{
    return recipient == InvoiceRecipientType::owner ? total.petOwnerListPrice : total.listPrice;
}

TestGuideComboBoxTotalPrice::TestGuideComboBoxTotalPrice(InvoiceRecipientType recipient,
                                                         const QList<TestGuide>& entries, QWidget* parent)
    : QWidget(parent)
{
    // Amount and label are worked out once, here; the class has no way to change them, so another
    // selection or recipient needs a new widget.
    const Price total = totalTestGuidePrice(entries);
    m_amount = NumberFormatterExtension::toCurrencyString(invoicedAmount(total, recipient), total.currency.symbol);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The label has a key of its own for each invoiced party (their texts agree today).
    const L10nInternal& texts = L10n::current();
    m_label = recipient == InvoiceRecipientType::owner ? texts.test_guide_combo_box_total_price_owner()
                                                       : texts.test_guide_combo_box_total_price_practice();
    row->addWidget(new MovraText(MovraTextDef::bodyLarge(m_label), content));
    auto* amount = new MovraText(MovraTextDef::headlineSmall(m_amount), content);
    amount->setObjectName(QStringLiteral("testGuideTotalAmount"));
    row->addWidget(amount);
    MovraContainerOptions o;
    o.color = movraOf(this).color.background;
    o.insets = QMargins(8, 6, 8, 6);
    auto* box = new MovraContainer(content, o, this);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The stretch before the box takes up the spare width and so pushes the box to the right edge.
    l->addStretch();
    l->addWidget(box);
}

TestGuideComboBox::TestGuideComboBox(TestGuideComboBoxParams params, QWidget* parent)
    : QWidget(parent)
    , m_params(std::move(params))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_multi = new Inner(innerParams(), this);
    l->addWidget(m_multi);
}

void TestGuideComboBox::update(TestGuideComboBoxParams params)
{
    // The new parameters must be stored first, because innerParams takes no argument and reads
    // m_params.
    m_params = std::move(params);
    m_multi->update(innerParams());
}

TestGuideComboBox::Inner::Params TestGuideComboBox::innerParams()
{
    // Created on the first call and then kept, so each update passes the same use case object to
    // the inner combo box.
    if (!m_useCase) {
        m_useCase = std::make_shared<TestGuideComboBoxUseCase>(m_params.search, m_params.testGuides);
    }
    Inner::Params p;
    p.label = L10n::current().lab_profile_internal_combo_box_label();
    p.useCase = m_useCase;
    p.selectedOptions = m_params.selectedOptions;
    // Each option is built again from its entry, so the caller receives the form
    // testGuideComboBoxSelectedOption gives: the entry's name as label and no third value. The
    // callback is looked up in m_params at the time of the change, so the latest one is called.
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
    p.itemBuilder = [recipient, onInfo](const TestGuideComboBoxOption& option, bool, bool,
                                        QWidget* parent) -> QWidget* {
        // The info action runs long after this builder has returned, so it keeps its own copy of
        // the identifier instead of a reference to the option.
        const TestGuideId id = option.value.id;
        // The empty remove callback leaves rows of the list with the info action alone; they are
        // also drawn without the container that chosen entries get.
        auto* content = entryContent(
            option.value, recipient,
            [onInfo, id] {
                if (onInfo)
                    onInfo(id);
            },
            {}, false, parent);
        // The keyboard stays in the list: the info action of a row is for the mouse.
        for (MovraButton* button : content->actionButtons()) {
            button->setFocusPolicy(Qt::NoFocus);
        }
        return content;
    };
    const bool enabled = m_params.isEnabled;
    p.selectedItemBuilder = [recipient, onInfo, enabled](const TestGuideComboBoxSelectedOption& option,
                                                         std::function<void()> remove, QWidget* parent) -> QWidget* {
        const TestGuideId id = option.value.id;
        // While disabled, an empty function replaces the given remove callback, which makes
        // entryContent omit the button.
        return entryContent(
            option.value, recipient,
            [onInfo, id] {
                if (onInfo)
                    onInfo(id);
            },
            enabled ? remove : std::function<void()>(), true, parent);
    };
    p.summaryBuilder = [recipient](const QList<TestGuideComboBoxSelectedOption>& list, QWidget* parent) -> QWidget* {
        // Without a selection there is no summary widget, so a total of zero is not shown.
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
