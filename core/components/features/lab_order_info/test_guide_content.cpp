/*
 * Turns a test-guide entry into a column of titled texts. testGuideContentEntries() decides which
 * rows appear and in which order, and TestGuideContent creates one TestGuideContentEntry widget
 * for each of them. The isDialog flag is passed through both steps: it adds the price rows and
 * selects the tighter spacing. The rows are computed once in the constructor, so showing another
 * entry takes a new widget.
 */
#include "core/components/features/lab_order_info/test_guide_content.h"

#include "core/design/text/movra_text.h"
#include "kivo_localization/formatter/number_formatter.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

// With only `methodology` filled, the dialog gets three rows (two prices, then the methodology)
// and the page gets one. With no text filled, the dialog still has two rows and the page has none.
QList<TestGuideContentEntryData> testGuideContentEntries(const TestGuide& entry, bool isDialog)
{
    const auto& t = L10n::current();
    QList<TestGuideContentEntryData> entries;
    if (isDialog) {
        const QString& symbol = entry.price.currency.symbol;
        entries.append({t.test_guide_header_large_title_list_price(),
                        NumberFormatterExtension::toCurrencyString(entry.price.listPrice, symbol)});
        entries.append({t.test_guide_header_large_title_pet_owner_list_price(),
                        NumberFormatterExtension::toCurrencyString(entry.price.petOwnerListPrice, symbol)});
    }
    // The order of this array is the order on screen, so a new text goes where it should appear.
    // The values are pointers into `entry`, which avoids copying texts that are then skipped; they
    // are valid only during this call.
    const std::pair<QString, const QString*> texts[] = {
        {t.test_guide_list_item_content_title_method(), &entry.sampleCollectionMethod},
        {t.test_guide_list_item_content_title_clinical_significance(), &entry.clinicalSignificance},
        {t.test_guide_list_item_content_title_interferences(), &entry.interferences},
        {t.test_guide_list_item_content_title_transport_temperature(), &entry.transportTemperature},
        {t.test_guide_list_item_content_title_speciment_stability(), &entry.specimenStability},
        {t.test_guide_list_item_content_title_methodology(), &entry.methodology},
        {t.test_guide_list_item_content_title_methodology_abbrevation(), &entry.methodologyAbbreviation},
        {t.test_guide_list_item_content_title_client_facing_description(), &entry.clientFacingDescription},
        {t.test_guide_list_item_content_title_client_facing_components(), &entry.components},
        {t.test_guide_list_item_content_title_client_facing_storage(), &entry.storage},
        {t.test_guide_list_item_content_title_client_facing_acceptable_specimen_requirement(),
         &entry.acceptableSpecimenRequirement},
        {t.test_guide_list_item_content_title_client_facing_reject_criteria(), &entry.rejectCriteria},
        {t.test_guide_list_item_content_title_client_facing_species(), &entry.species},
        {t.test_guide_list_item_content_title_client_facing_specimen_tube_type(), &entry.specimenTubeType},
        {t.test_guide_list_item_content_title_client_facing_additional_information(), &entry.additionalInformation},
    };
    for (const auto& [title, value] : texts) {
        // The pointer needs no null check, since each one is the address of a member of `entry`.
        // Only an empty text is dropped, together with its title; one made of blanks alone would
        // still get a row.
        if (!value->isEmpty()) {
            entries.append({title, *value});
        }
    }
    return entries;
}

TestGuideContentEntry::TestGuideContentEntry(const QString& title, const QString& value, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The definition struct is used for the title because it needs its own colour; the value gets
    // by with the shorter constructor.
    MovraTextDef titleDef;
    titleDef.text = title;
    titleDef.level = TextLevel::labelMedium;
    titleDef.textColor = TextColor::secondary;
    auto* titleText = new MovraText(titleDef, this);
    titleText->setObjectName(QStringLiteral("testGuideContentTitle"));
    auto* valueText = new MovraText(value, TextLevel::bodySmall, this);
    valueText->setObjectName(QStringLiteral("testGuideContentValue"));
    layout->addWidget(titleText);
    layout->addWidget(valueText);
}

TestGuideContent::TestGuideContent(const TestGuide& entry, bool isDialog, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("testGuideContent"));
    const QList<TestGuideContentEntryData> entries = testGuideContentEntries(entry, isDialog);
    // Counts the rows, prices included, so in the dialog it is at least 2.
    m_entryCount = static_cast<int>(entries.size());
    auto* layout = new QVBoxLayout(this);
    // Keeps the column at the top when the surrounding area is taller than the texts, instead of
    // spreading the rows over the full height.
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    if (isDialog) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
    } else {
        // Without rows the upper and lower margins fall to 0, so an empty entry adds no height to
        // the page; the side margins stay at 16.
        layout->setContentsMargins(16, entries.isEmpty() ? 0 : 12, 16, entries.isEmpty() ? 0 : 12);
        layout->setSpacing(12);
    }
    for (const TestGuideContentEntryData& data : entries) {
        // Each row is a child of this widget and is deleted with it.
        layout->addWidget(new TestGuideContentEntry(data.title, data.value, this));
    }
}

} // namespace movra
