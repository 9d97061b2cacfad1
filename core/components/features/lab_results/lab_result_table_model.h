#pragma once

#include "core/design/lab_result_table/table_model.h"
#include "core/design/progress/movra_process_bar.h"
#include "core/repositories/lab_data/domain/lab_order_result.h"
#include "core/repositories/medical_care/domain/medical_treatment.h"
#include "core/repositories/test_guide/domain/test_guide.h"

#include <QList>
#include <QString>

#include <optional>

// What the treatment screens show of a treatment's lab results, as plain values: the headline
// texts, the order and grouping of the result lines and the table rows made from them. No
// widgets here, so every rule can be checked on its own.
namespace movra::lab_results {

// pending / progress / success / unknown / negative from the progress state and the rating.
MovraProcessStateType processStateOf(const MedicalTreatment& treatment);
// Whether the treatment's results are shown rather than its order: it has results, it is
// (partly) completed, and the caller allows results.
bool showsResults(const MedicalTreatment& treatment, bool showResults);

// The headline of every result table of one treatment.
struct TreatmentTableTitles
{
    QString heading;      // "Lab result"
    QString title;        // the first subtitle
    QString subtitleLine; // " | " and the other subtitles joined by " | "
    QStringList subtitles;

    bool operator==(const TreatmentTableTitles&) const = default;
};
TreatmentTableTitles treatmentTableTitles(const MedicalTreatment& treatment, const QList<TestGuide>& testGuides);

// The lines in ascending order of their sort key text (compared as text, so group key 10 comes
// before 2 and keys starting with "null" come last). Equal keys keep their received order.
QList<LabResultLine> sortedLines(QList<LabResultLine> lines);

// One group of lines with the reference they share (none for lines without group).
struct LineGroup
{
    std::optional<ParameterGroupReferenceId> groupId;
    QList<LabResultLine> lines;
};
// A reference-laboratory result keeps the received order in one group; otherwise the sorted
// lines are grouped by parameter group, groups in the order of their first line.
QList<LineGroup> groupedLines(const QList<LabResultLine>& lines, bool keepLineOrder);
// The title of a group: with one group its translation or none; with several the translation
// or "Other" for the group without reference.
std::optional<QString> groupTitle(const LineGroup& group, int groupCount);

// A single plain text of at most 30 characters shown in the value column; none otherwise.
std::optional<QString> shortValueText(const LabResultLine& line);

kivo_table::TableEntry headerEntry();
std::optional<kivo_table::TableFieldConfiguration> cellConfiguration(int rowIndex);
kivo_table::TableEntry lineEntry(const LabResultLine& line);
QList<kivo_table::TableGroup> tableGroups(const QList<LabResultLine>& lines, bool keepLineOrder);

QList<kivo_table::TableTextElement> tableTexts(const QList<TextElement>& elements);

} // namespace movra::lab_results
