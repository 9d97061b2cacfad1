/*
 * Builds the results view of a treatment as nested widgets. The outer table widget derives the
 * headline texts once and hands them to the list, which makes a block for each lab result and puts
 * the order notes below them. Grouping, sorting and cell layout come from the lab_results
 * functions; the code here just passes their output to the table widgets. Everything is created in
 * the constructors, and Qt parents own the parts.
 */
#include "core/components/features/lab_results/medical_treatment_table.h"

#include "core/components/features/lab_results/lab_result_table_model.h"
#include "core/components/features/lab_results/medical_treatment_lab_result_chart.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

// The lab's notes are a block of the results' grid: they keep the grid's 16-pixel side padding,
// as the table's rows inside it do, instead of running to the card's edge.
QWidget* inTheGrid(QWidget* block, QWidget* parent)
{
    auto* padded = new QWidget(parent);
    auto* l = new QVBoxLayout(padded);
    l->setContentsMargins(16, 0, 16, 0);
    // The block may come without a parent; adding it to this layout makes `padded` its owner.
    l->addWidget(block);
    return padded;
}

} // namespace

using namespace kivo_table;

MedicalTreatmentLabResultOrderNotes::MedicalTreatmentLabResultOrderNotes(const QList<TextElement>& orderNotes,
                                                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labResultOrderNotes"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new MovraText(L10n::current().medical_treatment_order_notes_title(), TextLevel::bodyMedium, this);
    title->setObjectName(QStringLiteral("labResultOrderNotesTitle"));
    layout->addWidget(title);
    // The stored text elements are converted to the table's own text type first, so the notes are
    // drawn by the same text widget type that the table code offers.
    layout->addWidget(new KivoTableTextContent(lab_results::tableTexts(orderNotes), this));
}

MedicalTreatmentLabResultTable::MedicalTreatmentLabResultTable(const QString& heading, const QString& subtitleLine,
                                                               const QString& title, const QList<LabResultLine>& lines,
                                                               bool keepLineOrder,
                                                               const QList<TableAction>& tableActions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labResultTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TableInformation information;
    // The names shift by one level here: the heading becomes the table's title, the title its
    // subtitle and the joined subtitle line its supplement. All three are strings and the
    // constructor takes subtitleLine before title, so a swapped argument would still compile.
    information.title = heading;
    information.subtitle = title;
    information.supplement = subtitleLine;
    information.actions = tableActions;
    // The configuration depends on the row index alone; the optional flag the table passes along
    // is ignored. The callback captures nothing, so it does not depend on the lifetime of this
    // widget.
    m_table = new KivoTable(
        lab_results::tableGroups(lines, keepLineOrder), lab_results::headerEntry(),
        [](int rowIndex, std::optional<bool>) { return lab_results::cellConfiguration(rowIndex); }, information, this);
    layout->addWidget(m_table);
}

MedicalTreatmentLabResultList::MedicalTreatmentLabResultList(const QString& heading, const QString& subtitleLine,
                                                             const QString& title, const MedicalTreatment& treatment,
                                                             const QList<TableAction>& tableActions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labResultList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    // Without a result the list stays an empty but usable widget, and tables() returns an empty
    // list.
    if (!treatment.labOrderResult) {
        return;
    }
    const LabOrderResult& result = *treatment.labOrderResult;
    // Results of a reference laboratory come without device type and in the lab's own order.
    const bool keepLineOrder = result.labDeviceTypeId.isEmpty();
    // keepLineOrder was decided once from the whole order's device type, so every lab result of
    // this treatment is ordered by the same rule.
    for (const LabResult& labResult : result.labResults) {
        auto* block = new QWidget(this);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        // A result with charts but no lines gets a block without a table. The positions in
        // m_tables therefore need not match those in labResults: with three results of which the
        // second has no lines, tables() holds two entries and index 1 is the third result.
        if (!labResult.labResultLines.isEmpty()) {
            auto* table = new MedicalTreatmentLabResultTable(heading, subtitleLine, title, labResult.labResultLines,
                                                             keepLineOrder, tableActions, block);
            m_tables << table;
            column->addWidget(table);
        }
        for (const LabResultChartData& chart : labResult.chartData) {
            column->addWidget(new MedicalTreatmentLabResultChart(chart, block));
        }
        layout->addWidget(block);
    }
    // The notes belong to the order, not to one result, so they are added once, after the loop,
    // and even when there are no lab results.
    if (!result.orderNotes.isEmpty()) {
        layout->addWidget(inTheGrid(new MedicalTreatmentLabResultOrderNotes(result.orderNotes), this));
    }
}

MedicalTreatmentTable::MedicalTreatmentTable(const MedicalTreatment& treatment, const QList<TestGuide>& testGuides,
                                             const QList<TableAction>& tableActions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalTreatmentTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The same titles head each table of the treatment, so they are made here once. The list takes
    // the subtitle line before the title, unlike the order of the fields in the struct.
    const lab_results::TreatmentTableTitles titles = lab_results::treatmentTableTitles(treatment, testGuides);
    m_list = new MedicalTreatmentLabResultList(titles.heading, titles.subtitleLine, titles.title, treatment,
                                               tableActions, this);
    layout->addWidget(m_list);
}

} // namespace movra
