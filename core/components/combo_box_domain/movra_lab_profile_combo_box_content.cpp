/*
 * Works out what an orderable lab test shows as plain data and then draws that data as a row of
 * avatar, texts and action buttons. internalData fills the data from an own lab profile,
 * externalData from a test guide entry; the factories internal and external pass the result to the
 * one constructor. The constructor lays out the row from this data, the wrapped flag, the display
 * size and the given actions. The widgets are built once there and are not updated later, so a
 * changed profile needs a new content widget.
 */
#include "core/components/combo_box_domain/movra_lab_profile_combo_box_content.h"

#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/form_field/flow_layout.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/formatter/number_formatter.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace movra {

namespace {

constexpr IconGlyph kReferenceLabGlyph = 57468;
constexpr IconGlyph kPointOfCareGlyph = 57399;

QString emptyValue()
{
    return L10n::current().common_empty_value();
}

QString orEmptyValue(const QString& text)
{
    return text.isEmpty() ? emptyValue() : text;
}

QString ownReferenceText(const LabProfile& profile)
{
    // A missing reference and a reference with an empty translation both end as the localized
    // empty value.
    return orEmptyValue(profile.labProfileReferenceId ? profile.labProfileReferenceId->translation() : QString());
}

} // namespace

bool isStandardLabProfile(const LabProfile& profile)
{
    // internalData dereferences kivoProfileReferenceId in its standard branch and relies on this
    // check for that. A nil identifier counts the same as none.
    return profile.kivoProfileReferenceId && !profile.kivoProfileReferenceId->isEmptyUuid();
}

QList<LabProfileParameter> sortedForDisplay(QList<LabProfileParameter> parameters)
{
    // The sort is stable, so parameters with equal keys keep the order they have in the profile.
    // The list is taken by value, which leaves the caller's own order untouched. Keys compare as
    // text, so "10" comes before "2".
    std::stable_sort(parameters.begin(), parameters.end(), [](const auto& a, const auto& b) {
        return a.groupAndParameterSortKey() < b.groupAndParameterSortKey();
    });
    return parameters;
}

std::optional<QString> MovraLabProfileComboBoxContentData::priceText() const
{
    // Only a missing amount suppresses the text; a price of 0 is still shown with its symbol.
    if (!price || !currencySymbol || currencySymbol->isEmpty()) {
        return std::nullopt;
    }
    return NumberFormatterExtension::toCurrencyString(*price, *currencySymbol);
}

QList<std::pair<QString, bool>> MovraLabProfileComboBoxContentData::parameterLine() const
{
    QList<std::pair<QString, bool>> line;
    // A line for a single parameter is left out; a profile that is not standard already carries
    // the name of its first parameter as its title.
    if (parameters.size() <= 1) {
        return line;
    }
    for (int i = 0; i < parameters.size(); ++i) {
        const LabProfileParameter& parameter = parameters[i];
        // The name falls back in steps: the short name, then the translation of the parameter's
        // identifier, then the empty value. An entry is therefore never dropped, and the line
        // keeps one item per parameter.
        QString name = parameter.shortName.value_or(QString());
        if (name.isEmpty() && parameter.labParameterId) {
            name = parameter.labParameterId->translation();
        }
        name = orEmptyValue(name);
        // The separator belongs to the entry's text because the constructor makes a separate text
        // widget for each entry, so that each can have its own colour. "Na", "K" and "Cl" become
        // "Na, ", "K, " and "Cl".
        if (i + 1 < parameters.size()) {
            name += QStringLiteral(", ");
        }
        line.append({name, parameter.includedInKivoProfile});
    }
    return line;
}

std::optional<QString> MovraLabProfileComboBoxContentData::boxLine() const
{
    // Only the box name decides whether there is a line. Without a device name the separator
    // stays, so box "B1" gives "B1  |  ".
    if (!boxName) {
        return std::nullopt;
    }
    return *boxName + QStringLiteral("  |  ") + deviceName.value_or(QString());
}

MovraLabProfileComboBoxContentData MovraLabProfileComboBoxContent::internalData(const LabProfile& profile,
                                                                                bool isWrappedInContainer)
{
    MovraLabProfileComboBoxContentData data;
    if (!isStandardLabProfile(profile)) {
        // This is the first parameter in the profile's own order, taken before the sorting below,
        // so it need not be the first one in the displayed line.
        const LabProfileParameter* first = profile.parameters.isEmpty() ? nullptr : &profile.parameters.first();
        data.title = orEmptyValue(first && first->labParameterId ? first->labParameterId->translation() : QString());
        if (first && first->shortName && !first->shortName->isEmpty()) {
            data.tag = *first->shortName;
        }
    } else {
        // With the profile reference "Kidney", the own reference "Renal", 12 profile parameters
        // and 2 additional ones, the wrapped title is "Kidney (Renal) | 12" and the unwrapped one
        // "Renal | 12"; both get "(+2)" as trailing text.
        data.title = isWrappedInContainer ? profile.kivoProfileReferenceId->translation() + QStringLiteral(" (") +
                                                ownReferenceText(profile) + QLatin1Char(')')
                                          : ownReferenceText(profile);
        data.title += QStringLiteral(" | ") + QString::number(profile.kivoProfileParametersCount());
        const int additional = profile.additionalParametersCount();
        // Without additional parameters this is an empty string, not an absent value, so the
        // constructor still sets a trailing text. In the branch above it stays absent, and the
        // comparison operator tells the two apart.
        data.titleTrailing = additional > 0 ? QStringLiteral("(+") + QString::number(additional) + QLatin1Char(')')
                                            : QString();
    }
    data.subtitle = QString();
    data.parameters = sortedForDisplay(profile.parameters);
    // Box and device are taken over together: a device name without a box name is not shown.
    if (!profile.boxName.isEmpty()) {
        data.boxName = profile.boxName;
        data.deviceName = profile.deviceName;
    }
    data.isExternal = false;
    return data;
}

MovraLabProfileComboBoxContentData MovraLabProfileComboBoxContent::externalData(InvoiceRecipientType invoiceRecipient,
                                                                                const TestGuide& entry)
{
    MovraLabProfileComboBoxContentData data;
    data.title = entry.name;
    if (!entry.regionalCode.isEmpty()) {
        data.tag = entry.regionalCode;
    }
    data.subtitle = entry.preferredSpecimenRequirement;
    data.secondSubtitle = entry.turnAroundTime;
    // Only the owner as invoice recipient gets the pet owner's list price; every other recipient
    // type gets the plain list price.
    data.price = invoiceRecipient == InvoiceRecipientType::owner ? entry.price.petOwnerListPrice
                                                                 : entry.price.listPrice;
    // An empty symbol is stored as it is; priceText then yields nothing, so the entry is drawn
    // without a price.
    data.currencySymbol = entry.price.currency.symbol;
    data.isExternal = true;
    return data;
}

MovraLabProfileComboBoxContent* MovraLabProfileComboBoxContent::internal(
    const LabProfile& profile, bool isWrappedInContainer, std::optional<MovraButtonActionIcon> primaryAction,
    QWidget* parent)
{
    // Own profiles have no secondary action. Without a parent the returned widget belongs to
    // nobody until the caller places it in a layout or deletes it.
    return new MovraLabProfileComboBoxContent(internalData(profile, isWrappedInContainer), isWrappedInContainer,
                                              std::move(primaryAction), std::nullopt, parent);
}

MovraLabProfileComboBoxContent* MovraLabProfileComboBoxContent::external(
    InvoiceRecipientType invoiceRecipient, std::optional<MovraButtonActionIcon> primaryAction, const TestGuide& entry,
    bool isWrappedInContainer, std::optional<MovraButtonActionIcon> secondaryAction, QWidget* parent)
{
    return new MovraLabProfileComboBoxContent(externalData(invoiceRecipient, entry), isWrappedInContainer,
                                              std::move(primaryAction), std::move(secondaryAction), parent);
}

MovraLabProfileComboBoxContent::MovraLabProfileComboBoxContent(MovraLabProfileComboBoxContentData data,
                                                               bool isWrappedInContainer,
                                                               std::optional<MovraButtonActionIcon> primaryAction,
                                                               std::optional<MovraButtonActionIcon> secondaryAction,
                                                               QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_wrapped(isWrappedInContainer)
{
    setObjectName(QStringLiteral("labProfileComboBoxContent"));
    // Read once from the parent, so the price keeps its place even if the display size changes
    // later.
    const bool smallDisplay = displaySizeOf(parent) == DisplaySize::small;
    const std::optional<QString> priceText = m_data.priceText();
    // Dereferences priceText, so it may only be called when there is a price; both uses below
    // check that first. The owner may be null when the bar is to place the label.
    auto makePrice = [&](QWidget* owner) {
        auto* price = new MovraText(*priceText, TextLevel::bodyMedium, owner);
        price->setObjectName(QStringLiteral("labProfileContentPrice"));
        return price;
    };

    // Wrapped, the row goes into a list tile; otherwise this content is the row itself.
    QWidget* row = isWrappedInContainer ? new QWidget : this;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(MovraCircularAvatar::icon(m_data.isExternal ? kReferenceLabGlyph : kPointOfCareGlyph), 0,
                         Qt::AlignTop);

    auto* column = new QWidget(row);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);

    MovraAvatarBarOptions bar;
    bar.title = m_data.title;
    if (m_data.tag) {
        // The zero-width space keeps the tag's trailing blank from being trimmed.
        bar.tag = QLatin1Char(' ') + *m_data.tag + QLatin1Char(' ') + QChar(0x200B);
    }
    bar.subtitle = m_data.subtitle;
    bar.secondSubtitle = m_data.secondSubtitle;
    if (m_data.titleTrailing) {
        bar.titleTrailing =
            MovraTextDef::bodySmall(*m_data.titleTrailing, MovraTextOptions().withColor(TextColor::placeholder));
    }
    // The price appears in exactly one place: at the end of the bar on larger displays, or as the
    // last line of the column on small ones.
    if (priceText && !smallDisplay) {
        MovraText* price = makePrice(nullptr);
        // The side margin is there only when a primary action is given: 8 pixels left and right
        // with one, 0 without.
        const int side = primaryAction ? 8 : 0;
        price->setContentsMargins(side, 8, side, 8);
        bar.trailing = price;
    }
    bar.primaryAction = std::move(primaryAction);
    bar.secondaryAction = std::move(secondaryAction);
    auto* avatarBar = new MovraAvatarBar(std::move(bar), column);
    avatarBar->setObjectName(QStringLiteral("labProfileContentBar"));
    // Keeps only the buttons that really are MovraButton objects, for callers that want to reach
    // them through actionButtons. The pointers are borrowed and must not be used after the widgets
    // are gone.
    for (QWidget* button : avatarBar->actionButtons()) {
        if (auto* movraButton = qobject_cast<MovraButton*>(button)) {
            m_actionButtons << movraButton;
        }
    }
    columnLayout->addWidget(avatarBar);

    const QList<std::pair<QString, bool>> line = m_data.parameterLine();
    if (!line.isEmpty()) {
        // Exists only if there is something to list, so a search for this object name can come
        // back empty.
        auto* parameters = new QWidget(column);
        parameters->setObjectName(QStringLiteral("labProfileContentParameters"));
        auto* flow = new FlowLayout(parameters, 0);
        flow->setContentsMargins(0, 0, 0, 0);
        // Parameters that belong to the maker's profile get the primary colour; the others are
        // dimmed to the placeholder colour.
        for (const auto& [text, inProfile] : line) {
            flow->addWidget(new MovraText(MovraTextDef::bodySmall(
                text, MovraTextOptions().withColor(inProfile ? TextColor::primary : TextColor::placeholder))));
        }
        columnLayout->addWidget(parameters);
    }
    if (const std::optional<QString> boxLine = m_data.boxLine()) {
        auto* box = new MovraText(MovraTextDef::bodySmall(*boxLine, MovraTextOptions().withColor(TextColor::secondary)),
                                  column);
        box->setObjectName(QStringLiteral("labProfileContentBox"));
        columnLayout->addWidget(box);
    }
    if (priceText && smallDisplay) {
        columnLayout->addWidget(makePrice(column));
    }
    rowLayout->addWidget(column, 1);

    // Only a wrapped content needs a layout of its own here. Unwrapped, the row is this widget and
    // already carries rowLayout, and a widget can have only one layout. The wrapped row was
    // created without a parent, so without the tile it would not appear in this content.
    if (isWrappedInContainer) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new MovraListTile(MovraTileStatus::none, nullptr, row, nullptr));
    }
}

} // namespace movra
