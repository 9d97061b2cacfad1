/*
 * Turns a treatment and its result lines into the data a result table displays: process state,
 * titles, groups and cells. The functions keep no state of their own and read only their arguments
 * and the current localization. treatmentTableTitles picks the subtitle builder by kind of order,
 * while tableGroups sorts and groups the lines, then converts them one by one with lineEntry.
 * showsResults is a separate gate that the other functions do not consult, so the caller has to
 * ask it.
 */
#include "core/components/features/lab_results/lab_result_table_model.h"

#include "core/design/lab_result_table/text_element_adapter.h"
#include "kivo_localization/l10n.h"

#include <QSet>

#include <algorithm>

namespace movra::lab_results {

using namespace kivo_table;

namespace {

// A partly completed treatment counts as completed here, so results that are already present can
// be shown before the rest arrive.
bool isCompleted(MedicalTreatmentProgressState state)
{
    return state == MedicalTreatmentProgressState::completed ||
           state == MedicalTreatmentProgressState::partialCompleted;
}

// The order of the list matters: treatmentTableTitles takes the first entry as the title and joins
// the rest into the line after it.
QStringList internalSubtitles(const LabOrder& order)
{
    const LabReport& report = order.labReport;
    const QString profileText = report.labProfileId ? report.labProfileId->translation() : QString();
    // Used only when the report has a usable kivoProfileId, as the text in brackets. It is the lab
    // profile's translation, else the report's name, else "-".
    QString deviceProfileName = QStringLiteral("-");
    if (report.labProfileId) {
        deviceProfileName = profileText;
    } else if (report.name) {
        deviceProfileName = *report.name;
    }

    const QString deviceType = order.labDeviceTypeId.value();
    QString first;
    // An id that is present but holds the empty UUID is treated like a missing one.
    if (!report.kivoProfileId || report.kivoProfileId->isEmptyUuid()) {
        const QString shortName = report.labReportLines.isEmpty()
                                      ? QString()
                                      : report.labReportLines.first().parameterShortName.value_or(QString());
        // Without a profile reference the report's own name names what was measured; a
        // placeholder ("N/A") in its place tells the reader nothing. Without any name the
        // first parameter's short name stands alone, and without that the device type leads.
        const QString name = report.labProfileId ? profileText : report.name.value_or(QString()).trimmed();
        if (name.isEmpty()) {
            first = shortName;
        } else {
            first = name + QLatin1Char(' ') +
                    (shortName.isEmpty() ? QString() : QStringLiteral(" (") + shortName + QLatin1Char(')'));
        }
    } else {
        first = report.kivoProfileId->translation() + QLatin1Char(' ') + QStringLiteral(" (") + deviceProfileName +
                QLatin1Char(')');
    }
    QStringList subtitles;
    // With nothing to name the measurement, the device type moves from last place to first.
    // Otherwise the title would be blank and the subtitle line would have to carry everything.
    if (first.trimmed().isEmpty()) {
        subtitles = {deviceType, order.boxConfiguredName};
    } else {
        subtitles = {first, order.boxConfiguredName, deviceType};
    }
    // An order the device has not numbered yet has no number to show ("Order number: 0" misleads).
    if (!order.orderNumber.trimmed().isEmpty()) {
        subtitles.append(L10n::current().internal_lab_order_number(order.orderNumber));
    }
    return subtitles;
}

// Names come first, then the codes in the same sequence: guides "A" and "B" with codes "1" and "2"
// give "A, B 1, 2". The sequence is that of testGuides, not that of the ids in the order, and
// guides that were not ordered are skipped.
QStringList externalSubtitles(const MedicalTreatment& treatment, const ExternalLabOrder& order,
                              const QList<TestGuide>& testGuides)
{
    // A set makes the check per guide a hash lookup and collapses ids that are listed twice.
    const QSet<QString> ordered = [&] {
        QSet<QString> ids;
        for (const TestGuideId& id : order.testGuideIds) {
            ids.insert(id.value());
        }
        return ids;
    }();
    QStringList names;
    QStringList codes;
    for (const TestGuide& entry : testGuides) {
        if (ordered.contains(entry.id.value())) {
            names << entry.name;
            codes << entry.regionalCode;
        }
    }
    // Without the ordered tests' names (not read, or none found) the title is empty, never a
    // blank that keeps the separator after it standing alone.
    QStringList out{(names.join(QStringLiteral(", ")) + QLatin1Char(' ') + codes.join(QStringLiteral(", "))).trimmed()};
    // Without a result no status entry is added. The five result types collapse into two texts: an
    // additional demand reads as final, a temporary result as partial.
    if (treatment.labOrderResult) {
        switch (treatment.labOrderResult->labResultType) {
        case LabResultType::finalResult:
        case LabResultType::archiveResult:
        case LabResultType::additionalDemand: out << L10n::current().medical_treatment_table_final_result(); break;
        case LabResultType::partialResult:
        case LabResultType::temporaryResult: out << L10n::current().medical_treatment_table_partial_result(); break;
        }
    }
    if (order.orderNumber && !order.orderNumber->isEmpty()) {
        out << L10n::current().external_lab_order_number(order.barcode);
    }
    return out;
}

} // namespace

// Progress decides first; the rating is read only once the treatment is completed or partly
// completed. A negative rating on a treatment still proceeding therefore yields progress, not
// negative.
MovraProcessStateType processStateOf(const MedicalTreatment& treatment)
{
    switch (treatment.progressState) {
    case MedicalTreatmentProgressState::notStarted: return MovraProcessStateType::pending;
    case MedicalTreatmentProgressState::proceeding: return MovraProcessStateType::progress;
    case MedicalTreatmentProgressState::completed:
    case MedicalTreatmentProgressState::partialCompleted: break;
    }
    switch (treatment.resultRating) {
    case MedicalTreatmentResultRating::positive: return MovraProcessStateType::success;
    case MedicalTreatmentResultRating::neutral: return MovraProcessStateType::unknown;
    case MedicalTreatmentResultRating::negative: return MovraProcessStateType::negative;
    }
    // Reached only when the rating holds a value outside the enumerators above.
    return MovraProcessStateType::unknown;
}

bool showsResults(const MedicalTreatment& treatment, bool showResults)
{
    // All three conditions must hold: the caller wants results, the treatment has some, and its
    // progress is completed or partly completed.
    return showResults && treatment.isResultPresent() && isCompleted(treatment.progressState);
}

TreatmentTableTitles treatmentTableTitles(const MedicalTreatment& treatment, const QList<TestGuide>& testGuides)
{
    QStringList subtitles;
    if (const LabOrder* order = treatment.labOrder()) {
        subtitles = internalSubtitles(*order);
    } else if (const ExternalLabOrder* order = treatment.externalLabOrder()) {
        subtitles = externalSubtitles(treatment, *order, testGuides);
    }
    TreatmentTableTitles titles;
    titles.heading = L10n::current().lab_order_result_dialog_title();
    // value(0) yields an empty string for an empty list, which happens when the treatment has
    // neither kind of order.
    titles.title = subtitles.value(0);
    // " | " leads the further subtitles, which run on after the title; with none there is no line.
    if (subtitles.size() > 1) {
        // Subtitles "A", "B" and "C" give the title "A" and the line " | B | C".
        titles.subtitleLine = QStringLiteral(" | ") + subtitles.mid(1).join(QStringLiteral(" | "));
    }
    titles.subtitles = subtitles;
    return titles;
}

// Each key is computed once and paired with the line's index, so the sort moves small pairs
// instead of whole lines. The sort is stable: lines with equal keys keep their incoming order, so
// keys b, a, b give the indexes 1, 0, 2.
QList<LabResultLine> sortedLines(QList<LabResultLine> lines)
{
    QList<std::pair<QString, int>> keys;
    keys.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        keys.append({lines[i].groupAndParameterSortKey(), i});
    }
    // QString's operator< compares UTF-16 code units, which is the order the keys are meant in.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<LabResultLine> out;
    out.reserve(lines.size());
    for (const auto& key : keys) {
        // Moving out is fine because lines is this function's own copy and each index occurs
        // exactly once in keys.
        out.append(std::move(lines[key.second]));
    }
    return out;
}

QList<LineGroup> groupedLines(const QList<LabResultLine>& lines, bool keepLineOrder)
{
    // The incoming order is kept by skipping both sorting and grouping. This path returns one
    // group without an id even for no lines, whereas the path below returns no groups then.
    if (keepLineOrder) {
        return {LineGroup{std::nullopt, lines}};
    }
    QList<LineGroup> groups;
    for (const LabResultLine& line : sortedLines(lines)) {
        // The search covers all groups so far, not just the last, so lines of one group come
        // together even if the sort left others between them. Groups stand in the order in which
        // their first line appears.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const LineGroup& g) { return g.groupId == line.parameterGroupId; });
        if (it == groups.end()) {
            groups.append(LineGroup{line.parameterGroupId, {line}});
        } else {
            it->lines.append(line);
        }
    }
    return groups;
}

std::optional<QString> groupTitle(const LineGroup& group, int groupCount)
{
    if (group.groupId) {
        return group.groupId->translation();
    }
    // A group without an id needs a title only to set it apart from others. Standing alone, as
    // with keepLineOrder, it gets none.
    if (groupCount > 1) {
        return L10n::current().history_table_parameter_group_default_title();
    }
    return std::nullopt;
}

// Returns the text that is short enough for the value cell. An empty optional tells lineEntry to
// put the formatted value into a description field instead.
std::optional<QString> shortValueText(const LabResultLine& line)
{
    // Several elements would lose their structure in one cell, so only a single one qualifies.
    if (line.valueTextFormatted.size() != 1) {
        return std::nullopt;
    }
    const TextElement& element = line.valueTextFormatted.first();
    const QString* text = nullptr;
    if (const auto* paragraph = std::get_if<TextElementParagraph>(&element)) {
        text = &paragraph->text;
    } else if (const auto* unformatted = std::get_if<TextElementUnformattedLine>(&element)) {
        text = &unformatted->text;
    }
    // Other element types leave the pointer null. The limit is inclusive and counts UTF-16 units:
    // 30 still fit, 31 do not.
    if (!text || text->size() > 30) {
        return std::nullopt;
    }
    return *text;
}

TableEntry headerEntry()
{
    return TableEntry{{
        TableField::header(L10n::current().history_table_header_parameter()),
        TableField::header(L10n::current().history_table_header_value(), TableFieldConfiguration{0, 0, 2}),
        TableField::header(L10n::current().lab_order_result_table_header_range()),
        TableField::header(QString()),
    }};
}

// The first four indexes have settings of their own; any other index gets the default, whose last
// two values stay unset.
std::optional<TableFieldConfiguration> cellConfiguration(int rowIndex)
{
    switch (rowIndex) {
    case 0: return TableFieldConfiguration{12, 12, 5};
    case 1:
    case 2: return TableFieldConfiguration{4, 4, 2};
    case 3: return TableFieldConfiguration{4, 4, 3};
    default: return TableFieldConfiguration{0, std::nullopt, std::nullopt};
    }
}

QList<TableTextElement> tableTexts(const QList<TextElement>& elements)
{
    return toTableTextElements(elements);
}

TableEntry lineEntry(const LabResultLine& line)
{
    // A parameter the catalogue has no name for is shown by the result's own description, else
    // its short name, never by its reference key.
    const QString own = line.lineDescription.trimmed().isEmpty() ? line.labParameterShortName : line.lineDescription;
    const QString name = line.labParameterId ? line.labParameterId->translationOr(own) : line.lineDescription;
    // Evaluated once and used twice, in the value cell and in the check for a description below,
    // so a value text appears in one place only. "negative" with its 8 characters goes into the
    // cell.
    const std::optional<QString> shortText = shortValueText(line);
    const Range range{line.min, line.max, line.minMax};
    const Value value{line.valueNumeric, shortText, line.unit, line.indicator};

    TableEntry entry;
    entry.fields << TableField::parameter(name, line.labParameterShortName);
    entry.fields << TableField::value(range, value);
    entry.fields << (range.isNotEmpty() ? TableField::range(range) : TableField::empty());
    entry.fields << TableField::rangeGauge(range, value);
    entry.fields << TableField::image(line.image ? std::optional(line.image->imageData.stillImageData) : std::nullopt);
    if (!line.valueTextFormatted.isEmpty() && !shortText) {
        entry.fields << TableField::description(tableTexts(line.valueTextFormatted));
    }
    if (!line.remarkFormatted.isEmpty()) {
        entry.fields << TableField::description(tableTexts(line.remarkFormatted));
    }
    return entry;
}

QList<TableGroup> tableGroups(const QList<LabResultLine>& lines, bool keepLineOrder)
{
    const QList<LineGroup> groups = groupedLines(lines, keepLineOrder);
    QList<TableGroup> out;
    for (const LineGroup& group : groups) {
        TableGroup tableGroup;
        // The title depends on the total number of groups, which is why grouping has to be
        // finished before the first group is converted.
        tableGroup.title = groupTitle(group, static_cast<int>(groups.size()));
        for (const LabResultLine& line : group.lines) {
            tableGroup.entries << lineEntry(line);
        }
        out << tableGroup;
    }
    return out;
}

} // namespace movra::lab_results
