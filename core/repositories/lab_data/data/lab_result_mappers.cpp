/*
 * Builds result lines, text elements, images and charts from protobuf messages.
 * LabResultLineMapper is the centre: it fills a line and calls the text element and image mappers
 * for the nested parts, while the curve and scatter mappers both produce a LabResultChartData
 * marked with its type. TextElementTable::fromList is the only place that rejects input; it throws
 * std::out_of_range, and nothing in these mappers catches it.
 */
#include "core/repositories/lab_data/data/lab_result_mappers.h"

#include "core/repositories/lab_data/data/shared_text.h"

#include <stdexcept>
#include <string>

namespace movra {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// Units, indicators, names and identifiers repeat from line to line.
std::optional<QString> presentText(bool present, const google::protobuf::StringValue& value)
{
    // Present but empty gives an empty string, not nullopt; presentId below treats the same input
    // as absent.
    return present ? std::optional<QString>(sharedText(value.value())) : std::nullopt;
}

template<class Id>
std::optional<Id> presentId(bool present, const google::protobuf::StringValue& value)
{
    if (!present || value.value().empty()) {
        return std::nullopt;
    }
    return Id(sharedText(value.value()));
}

} // namespace

// Cuts a flat, row by row cell list into a header and rows. With 2 columns, 3 rows and the cells a
// to f, 6 cells are needed: the header is a, b and the rows are c, d and e, f. Cells beyond the
// needed number are ignored.
TextElementTable TextElementTable::fromList(int columnCount, const QStringList& cells, int rowCount)
{
    if (rowCount < 1) {
        throw std::out_of_range("Text table with row count " + std::to_string(rowCount) +
                                " (the header row counts, so at least 1)");
    }
    // A negative column count would pass the cell count check below, since the product would be
    // negative, and QList::mid would then take the negative length as everything up to the end.
    if (columnCount < 0) {
        throw std::out_of_range("Text table with column count " + std::to_string(columnCount));
    }
    // 64 bits: two 32-bit counts cannot overflow here.
    const qint64 needed = qint64(rowCount) * qint64(columnCount);
    if (qint64(cells.size()) < needed) {
        throw std::out_of_range("Text table of " + std::to_string(rowCount) + " x " + std::to_string(columnCount) +
                                " with only " + std::to_string(cells.size()) + " cells");
    }
    // Without columns the cells bound nothing, so the row count alone would decide the size.
    constexpr int kMaxRowsWithoutColumns = 10'000;
    if (columnCount == 0 && rowCount > kMaxRowsWithoutColumns) {
        throw std::out_of_range("Text table of " + std::to_string(rowCount) + " rows without columns");
    }
    TextElementTable table;
    table.header = cells.mid(0, columnCount);
    // rowCount is at least 1 here, so the reserved size is never negative; a table with one row
    // has a header and no rows.
    table.rows.reserve(rowCount - 1);
    for (int row = 1; row < rowCount; ++row) {
        // The start index is computed in qsizetype, not int, and the cell count check above
        // guarantees that each slice is full.
        table.rows.push_back(cells.mid(qsizetype(row) * columnCount, columnCount));
    }
    return table;
}

// An absent sort key is spelled out, so it differs from 0: group 3 with key 12 gives "3_12", no
// group with key 12 gives "null_12".
QString LabResultLine::groupAndParameterSortKey() const
{
    const auto key = [](const std::optional<qint64>& value) {
        return value ? QString::number(*value) : QStringLiteral("null");
    };
    return key(parameterGroupSortKey) + QLatin1Char('_') + key(sortKey);
}

TextElement TextElementMapper::toEntity(const TextElement_LabDataServiceDto& dto) const
{
    switch (dto.text_element_type()) {
    case PARAGRAPH: return TextElementParagraph{text(dto.line().value())};
    case TABLE: {
        QStringList cells;
        cells.reserve(dto.cell_text_size());
        for (const std::string& cell : dto.cell_text()) {
            cells.push_back(text(cell));
        }
        // Missing counts read as 0, so a table without a row count is rejected by fromList, while
        // one with a row count but no column count gets empty rows, up to the limit set there.
        return TextElementTable::fromList(dto.column_count().value(), cells, dto.row_count().value());
    }
    case UNFORMATTED_LINE:
    default: return TextElementUnformattedLine{text(dto.line().value())};
    }
}

LabResultImageData LabResultImageDataMapper::toEntity(const ImagingData_LabDataServiceDto& dto) const
{
    const std::string& bytes = dto.still_image_data().value();
    // The length is passed explicitly, so zero bytes inside the image are kept; the constructor
    // copies, so the image does not depend on the message.
    return {QByteArray(bytes.data(), qsizetype(bytes.size()))};
}

LabResultImage LabResultImageMapper::toEntity(const ImageForm_LabDataServiceDto& dto) const
{
    // Positional initialisation: the order has to match the fields of LabResultImage.
    return {dto.width(),
            dto.height(),
            dto.color_dept(),
            dto.resolution_x(),
            dto.resolution_y(),
            dto.size_in_bytes(),
            LabResultImageDataMapper{}.toEntity(dto.imaging_data())};
}

LabResultLine LabResultLineMapper::toEntity(const LabResultLine_LabDataServiceDto& dto) const
{
    LabResultLine line;
    fill(line, dto);
    return line;
}

// Expects a freshly constructed line: absent optional fields are skipped, not reset, so filling a
// used line would leave old values in place.
void LabResultLineMapper::fill(LabResultLine& line, const LabResultLine_LabDataServiceDto& dto) const
{
    line.employee = sharedText(dto.employee().value());
    line.lineDescription = sharedText(dto.line_description().value());
    line.labParameterShortName = sharedText(dto.lab_parameter_short_name());
    if (dto.has_value_numeric()) {
        line.valueNumeric = dto.value_numeric().value();
    }
    if (dto.has_min()) {
        line.min = dto.min().value();
    } else if (dto.has_max()) {
        // A range with only an upper bound starts at 0.
        line.min = 0.0;
    }
    if (dto.has_max()) {
        line.max = dto.max().value();
    }
    line.minMax = presentText(dto.has_min_max(), dto.min_max());
    line.sampleMaterial = presentText(dto.has_sample_material(), dto.sample_material());
    line.sampleMaterialCode = presentText(dto.has_sample_material_code(), dto.sample_material_code());
    line.indicator = presentText(dto.has_indicator(), dto.indicator());
    line.unit = presentText(dto.has_unit(), dto.unit());
    if (dto.has_image()) {
        line.image = LabResultImageMapper{}.toEntity(dto.image());
    }
    line.labParameterId = presentId<LabProfileParameterReferenceId>(dto.has_lab_parameter_id(), dto.lab_parameter_id());
    line.parameterGroupId =
        presentId<ParameterGroupReferenceId>(dto.has_parameter_group_id(), dto.parameter_group_id());
    if (dto.has_parameter_group_sort_key()) {
        line.parameterGroupSortKey = dto.parameter_group_sort_key().value();
    }
    if (dto.has_sort_key()) {
        line.sortKey = dto.sort_key().value();
    }
    line.valueTextFormatted = mapAll(TextElementMapper{}, dto.value_text_formatted());
    line.remarkFormatted = mapAll(TextElementMapper{}, dto.remark_formatted());
    line.resultLineType = dto.result_line_type() == MICROBIOLOGY ? ResultLineType::microbiology : ResultLineType::test;
}

QList<LabResultLine> LabResultLineMapper::toEntities(
    const google::protobuf::RepeatedPtrField<LabResultLine_LabDataServiceDto>& dtos) const
{
    // Filled in place: a result line is large, and results carry hundreds of them.
    QList<LabResultLine> lines(dtos.size());
    for (int i = 0; i < dtos.size(); ++i) {
        fill(lines[i], dtos[i]);
    }
    return lines;
}

LabResultCurveMarker LabResultCurveMarkerMapper::toEntity(const LabResultCurveMarker_LabDataServiceDto& dto) const
{
    return {text(dto.name()), dto.x()};
}

LabResultScatterSeries LabResultScatterSeriesMapper::toEntity(const LabResultScatterSeries_LabDataServiceDto& dto) const
{
    // Only the low 24 bits carry the colour (0xRRGGBB); the backend never sends transparency.
    const quint64 rgb = quint64(dto.color()) & 0xFFFFFFu;
    // 0xFF8000 gives red 255, green 128 and blue 0. The alpha is fixed at 255, fully opaque.
    const QColor color(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), 255);
    return {text(dto.scatter_series_name()), color, mapAll(LabResultChartPointMapper{}, dto.points())};
}

LabResultChartData LabResultChartDataCurveMapper::toEntity(const LabResultCurve_LabDataServiceDto& dto) const
{
    LabResultChartData chart;
    chart.name = text(dto.curve_name());
    chart.unitX = text(dto.unit_x());
    chart.unitY = text(dto.unit_y());
    // A missing range limit reads as 0, so an axis without limits arrives as 0 to 0.
    chart.minX = dto.range_min_x().value();
    chart.maxX = dto.range_max_x().value();
    chart.minY = dto.range_min_y().value();
    chart.maxY = dto.range_max_y().value();
    chart.markers = mapAll(LabResultCurveMarkerMapper{}, dto.lab_result_curve_markers());
    chart.points = mapAll(LabResultChartPointMapper{}, dto.points());
    chart.type = LabResultChartDataType::curve;
    return chart;
}

LabResultChartData LabResultChartDataScatterMapper::toEntity(const LabResultScatter_LabDataServiceDto& dto) const
{
    LabResultChartData chart;
    chart.name = text(dto.scatter_name());
    // Scatters bring axis descriptions, curves bring units; both land in unitX and unitY, so code
    // that labels the axes need not know the chart type.
    chart.unitX = text(dto.description_x_axis());
    chart.unitY = text(dto.description_y_axis());
    chart.minX = dto.min_x().value();
    chart.maxX = dto.max_x().value();
    chart.minY = dto.min_y().value();
    chart.maxY = dto.max_y().value();
    // A scatter keeps its points inside the series; markers and points of the chart stay as
    // constructed, just as a curve leaves scatterSeries alone.
    chart.scatterSeries = mapAll(LabResultScatterSeriesMapper{}, dto.lab_result_scatter_series());
    chart.type = LabResultChartDataType::scatter;
    return chart;
}

} // namespace movra
