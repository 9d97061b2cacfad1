#include "core/components/features/lab_results/lab_order_details.h"

#include "core/components/glyphs/domain_glyphs.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/form_field/flow_layout.h"
#include "core/design/text/movra_text.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/formatter/number_formatter.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace movra {

namespace {

constexpr IconGlyph kPrintGlyph = 0xE059;
constexpr IconGlyph kInfoGlyph = 0xE011;
constexpr IconGlyph kPointOfCareGlyph = 57399;

QString emptyValue()
{
    return L10n::current().common_empty_value();
}

QString orEmptyValue(const QString& text)
{
    return text.isEmpty() ? emptyValue() : text;
}

bool isStandardProfile(const LabProfile& profile)
{
    return profile.kivoProfileReferenceId && !profile.kivoProfileReferenceId->isEmptyUuid();
}

QString ownReferenceText(const LabProfile& profile)
{
    return orEmptyValue(profile.labProfileReferenceId ? profile.labProfileReferenceId->translation() : QString());
}

} // namespace

LabProfileEntryTexts LabProfileEntryTexts::internal(const LabProfile& profile, bool isWrappedInContainer)
{
    LabProfileEntryTexts texts;
    const bool standard = isStandardProfile(profile);
    if (!standard) {
        const LabProfileParameter* first = profile.parameters.isEmpty() ? nullptr : &profile.parameters.first();
        texts.title = orEmptyValue(first && first->labParameterId ? first->labParameterId->translation() : QString());
        if (first && first->shortName && !first->shortName->isEmpty()) {
            texts.tag = *first->shortName;
        }
    } else {
        texts.title = isWrappedInContainer ? profile.kivoProfileReferenceId->translation() + QStringLiteral(" (") +
                                                 ownReferenceText(profile) + QLatin1Char(')')
                                           : ownReferenceText(profile);
        texts.title += QStringLiteral(" | ") + QString::number(profile.kivoProfileParametersCount());
        const int additional = profile.additionalParametersCount();
        texts.titleTrailing = additional > 0 ? QStringLiteral("(+") + QString::number(additional) + QLatin1Char(')')
                                             : QString();
    }
    texts.subtitle = QString();
    if (profile.parameters.size() > 1) {
        QList<LabProfileParameter> sorted = profile.parameters;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return a.groupAndParameterSortKey() < b.groupAndParameterSortKey();
        });
        for (const LabProfileParameter& parameter : sorted) {
            QString name = parameter.shortName.value_or(QString());
            if (name.isEmpty() && parameter.labParameterId) {
                name = parameter.labParameterId->translation();
            }
            texts.parameters.append({orEmptyValue(name), parameter.includedInKivoProfile});
        }
    }
    if (!profile.boxName.isEmpty()) {
        texts.boxLine = profile.boxName + QLatin1Char(' ') + QStringLiteral(" | ") + QLatin1Char(' ') + profile.deviceName;
    }
    return texts;
}

LabProfileEntryTexts LabProfileEntryTexts::external(const TestGuide& entry, InvoiceRecipientType invoiceRecipient)
{
    LabProfileEntryTexts texts;
    texts.title = entry.name;
    if (!entry.regionalCode.isEmpty()) {
        texts.tag = entry.regionalCode;
    }
    texts.subtitle = entry.preferredSpecimenRequirement;
    texts.secondSubtitle = entry.turnAroundTime;
    const double amount = invoiceRecipient == InvoiceRecipientType::owner ? entry.price.petOwnerListPrice
                                                                          : entry.price.listPrice;
    if (!entry.price.currency.symbol.isEmpty()) {
        texts.price = NumberFormatterExtension::toCurrencyString(amount, entry.price.currency.symbol);
    }
    return texts;
}

LabProfileEntry::LabProfileEntry(const LabProfileEntryTexts& texts, bool isExternal, bool isWrappedInContainer,
                                 std::optional<Action> primaryAction, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labProfileEntry"));
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(MovraCircularAvatar::icon(isExternal ? glyphs::referenceLab : kPointOfCareGlyph), 0,
                         Qt::AlignTop);

    auto* column = new QWidget(row);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);

    MovraAvatarBarOptions bar;
    bar.title = texts.title;
    if (texts.tag) {
        bar.tag = QLatin1Char(' ') + *texts.tag + QLatin1Char(' ') + QChar(0x200B);
    }
    bar.subtitle = texts.subtitle;
    bar.secondSubtitle = texts.secondSubtitle;
    if (texts.titleTrailing) {
        bar.titleTrailing = MovraTextDef::bodySmall(*texts.titleTrailing,
                                                    MovraTextOptions().withColor(TextColor::placeholder));
    }
    if (texts.price) {
        auto* price = new MovraText(*texts.price, TextLevel::bodyMedium);
        price->setObjectName(QStringLiteral("labProfileEntryPrice"));
        price->setContentsMargins(primaryAction ? 8 : 0, 8, primaryAction ? 8 : 0, 8);
        bar.trailing = price;
    }
    if (primaryAction) {
        bar.primaryAction = MovraButtonActionIcon(primaryAction->glyph, primaryAction->onPressed, primaryAction->tooltip);
    }
    auto* avatarBar = new MovraAvatarBar(std::move(bar), column);
    for (QWidget* button : avatarBar->actionButtons()) {
        if (auto* movraButton = qobject_cast<MovraButton*>(button)) {
            actionButtons_ << movraButton;
        }
    }
    columnLayout->addWidget(avatarBar);

    if (!texts.parameters.isEmpty()) {
        auto* parameters = new QWidget(column);
        parameters->setObjectName(QStringLiteral("labProfileEntryParameters"));
        auto* flow = new FlowLayout(parameters, 0);
        flow->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < texts.parameters.size(); ++i) {
            const auto& [name, inProfile] = texts.parameters[i];
            const QString text = i + 1 < texts.parameters.size() ? name + QStringLiteral(", ") : name;
            flow->addWidget(new MovraText(MovraTextDef::bodySmall(
                text, MovraTextOptions().withColor(inProfile ? TextColor::primary : TextColor::placeholder))));
        }
        columnLayout->addWidget(parameters);
    }
    if (texts.boxLine) {
        auto* box = new MovraText(MovraTextDef::bodySmall(*texts.boxLine, MovraTextOptions().withColor(TextColor::secondary)),
                                  column);
        box->setObjectName(QStringLiteral("labProfileEntryBox"));
        columnLayout->addWidget(box);
    }
    rowLayout->addWidget(column, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (isWrappedInContainer) {
        layout->addWidget(new MovraListTile(MovraTileStatus::none, nullptr, row, nullptr));
    } else {
        layout->addWidget(row);
    }
}

OrderDetailsHeader::OrderDetailsHeader(std::optional<QString> orderId, std::function<void()> onPrint,
                                       QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("orderDetailsHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(new MovraText(
        MovraTextDef::bodyMedium(L10n::current().order_details_header_lab_order(), MovraTextOptions().withMaxLines(1))));
    orderIdText_ = L10n::current().order_details_header_order_id(
        orderId && !orderId->isEmpty() ? *orderId : emptyValue());
    auto* id = new MovraText(orderIdText_, TextLevel::bodySmall);
    id->setObjectName(QStringLiteral("orderDetailsOrderId"));
    column->addWidget(id);
    row->addLayout(column, 1);
    if (onPrint) {
        printButton_ = MovraButton::link(MovraButtonOptions()
                                             .withIcon(kPrintGlyph)
                                             .withTooltip(L10n::current().tooltip_print_lab_data())
                                             .withOnPressed(std::move(onPrint)),
                                         this);
        printButton_->setObjectName(QStringLiteral("orderDetailsPrint"));
        row->addWidget(printButton_, 0, Qt::AlignVCenter);
    }
}

LabOrderDetails::LabOrderDetails(const LabOrder& order, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labOrderDetails"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A new order has no number yet: its header stays empty rather than reading "0".
    const QString number = order.orderNumber.trimmed().isEmpty()
                               ? QString()
                               : L10n::current().common_order_number_prefix(order.orderNumber);
    header_ = new OrderDetailsHeader(number, {}, this);
    layout->addWidget(header_);
    auto* entry = new LabProfileEntry(LabProfileEntryTexts::internal(LabProfile::fromLabOrder(order), false), false,
                                      false, std::nullopt);
    layout->addWidget(new MovraListTile(MovraTileStatus::none, nullptr, entry, nullptr, {}, false, false, this));
}

ExternalLabOrderDetails::ExternalLabOrderDetails(const ExternalLabOrder& order, const QList<TestGuide>& testGuides,
                                                 std::function<void()> onPrint, OpenTestGuideInfo onInfo,
                                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("externalLabOrderDetails"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    header_ = new OrderDetailsHeader(order.barcode, std::move(onPrint), this);
    layout->addWidget(header_);
    for (const TestGuide& entry : testGuides) {
        LabProfileEntry::Action info{kInfoGlyph, QStringLiteral("info"), [onInfo, id = entry.id] {
                                         if (onInfo) {
                                             onInfo(id);
                                         }
                                     }};
        auto* widget = new LabProfileEntry(LabProfileEntryTexts::external(entry, order.invoiceRecipient), true, true,
                                           info, this);
        entries_ << widget;
        layout->addWidget(widget);
    }
}

} // namespace movra
