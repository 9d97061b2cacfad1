/*
 * Lays out what was ordered as a header with the order number above the ordered profile or tests.
 * Both detail widgets build their whole content in the constructor and share one header class,
 * which adds a print button only when it is given a callback. The in-house variant passes none,
 * while the external one hands its callback on. None of the classes has a setter, so a changed
 * order needs a new widget.
 */
#include "core/components/features/lab_results/lab_order_details.h"

#include "core/components/combo_box_domain/movra_lab_profile_combo_box_content.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/text/movra_text.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kPrintGlyph = 0xE059;
constexpr IconGlyph kInfoGlyph = 0xE011;
// What an order shows stands inside its treatment's card as the lab-result table does, whose grid
// keeps 16 pixels from every edge: the card reads the same with or without results.
constexpr int kCardInset = 16;

QString emptyValue()
{
    return L10n::current().common_empty_value();
}

} // namespace

OrderDetailsHeader::OrderDetailsHeader(std::optional<QString> orderId, std::function<void()> onPrint, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orderDetailsHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(new MovraText(MovraTextDef::bodyMedium(L10n::current().order_details_header_lab_order(),
                                                             MovraTextOptions().withMaxLines(1))));
    // A missing id and an empty one both end as the placeholder, so callers may pass either. The
    // member keeps the whole localized line, not the bare id.
    m_orderIdText =
        L10n::current().order_details_header_order_id(orderId && !orderId->isEmpty() ? *orderId : emptyValue());
    auto* id = new MovraText(m_orderIdText, TextLevel::bodySmall);
    id->setObjectName(QStringLiteral("orderDetailsOrderId"));
    column->addWidget(id);
    // Stretch 1 here against 0 for the button gives the text all spare width and keeps the button
    // at the far end of the row.
    row->addLayout(column, 1);
    // The callback is tested before it is moved into the button. Without one the member stays
    // null, so users of printButton() must check it.
    if (onPrint) {
        m_printButton = MovraButton::link(MovraButtonOptions()
                                              .withIcon(kPrintGlyph)
                                              .withTooltip(L10n::current().tooltip_print_lab_data())
                                              .withOnPressed(std::move(onPrint)),
                                          this);
        m_printButton->setObjectName(QStringLiteral("orderDetailsPrint"));
        row->addWidget(m_printButton, 0, Qt::AlignVCenter);
    }
}

LabOrderDetails::LabOrderDetails(const LabOrder& order, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("labOrderDetails"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kCardInset, kCardInset, kCardInset, kCardInset);
    // A new order has no number yet: its header stays empty rather than reading "0".
    const QString number = order.orderNumber.trimmed().isEmpty()
                               ? QString()
                               : L10n::current().common_order_number_prefix(order.orderNumber);
    // The empty braces are an empty callback, hence no print button. A blank number arrives as an
    // optional that holds an empty string, which the header's isEmpty() check turns into the
    // placeholder.
    m_header = new OrderDetailsHeader(number, {}, this);
    layout->addWidget(m_header);
    auto* entry = MovraLabProfileComboBoxContent::internal(LabProfile::fromLabOrder(order));
    layout->addWidget(new MovraListTile(MovraTileStatus::none, nullptr, entry, nullptr, {}, false, false, this));
}

ExternalLabOrderDetails::ExternalLabOrderDetails(const ExternalLabOrder& order, const QList<TestGuide>& testGuides,
                                                 std::function<void()> onPrint, OpenTestGuideInfo onInfo,
                                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("externalLabOrderDetails"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kCardInset, kCardInset, kCardInset, kCardInset);
    m_header = new OrderDetailsHeader(order.barcode, std::move(onPrint), this);
    layout->addWidget(m_header);
    for (const TestGuide& entry : testGuides) {
        // The lambda outlives this constructor, so it holds copies of the callback and the id
        // instead of references to the arguments. The callback is copied, not moved, because the
        // next entry needs it too; when it is empty, a click does nothing.
        MovraButtonActionIcon info(
            kInfoGlyph,
            [onInfo, id = entry.id] {
                if (onInfo) {
                    onInfo(id);
                }
            },
            QStringLiteral("info"));
        auto* widget = MovraLabProfileComboBoxContent::external(order.invoiceRecipient, std::move(info), entry, true,
                                                                std::nullopt, this);
        // Entries keep the order of the given test guides. The list only points at the widgets; as
        // children of this widget they are deleted with it.
        m_entries << widget;
        layout->addWidget(widget);
    }
}

} // namespace movra
