#pragma once

#include "core/repositories/lab_data/domain/lab_result_line.h"
#include "core/repositories/lab_data/domain/text_element.h"
#include "tulm_api/proto/lab_data.pb.h"

namespace movra {

// Wire to entity for the inner parts of a lab result. Results are only read, so there is no
// mapping back. TextElementMapper (and so every mapper that embeds text elements) throws
// std::out_of_range for a table whose counts do not fit its cells.

struct TextElementMapper
{
    TextElement toEntity(const TextElement_LabDataServiceDto& dto) const;
};

struct LabResultImageDataMapper
{
    LabResultImageData toEntity(const ImagingData_LabDataServiceDto& dto) const;
};

struct LabResultImageMapper
{
    LabResultImage toEntity(const ImageForm_LabDataServiceDto& dto) const;
};

struct LabResultLineMapper
{
    LabResultLine toEntity(const LabResultLine_LabDataServiceDto& dto) const;
    QList<LabResultLine> toEntities(
        const google::protobuf::RepeatedPtrField<LabResultLine_LabDataServiceDto>& dtos) const;
    void fill(LabResultLine& line, const LabResultLine_LabDataServiceDto& dto) const;
};

struct LabResultChartPointMapper
{
    LabResultChartPoint toEntity(const Point_LabDataServiceDto& dto) const { return {dto.x(), dto.y()}; }
};

struct LabResultCurveMarkerMapper
{
    LabResultCurveMarker toEntity(const LabResultCurveMarker_LabDataServiceDto& dto) const;
};

struct LabResultScatterSeriesMapper
{
    LabResultScatterSeries toEntity(const LabResultScatterSeries_LabDataServiceDto& dto) const;
};

struct LabResultChartDataCurveMapper
{
    LabResultChartData toEntity(const LabResultCurve_LabDataServiceDto& dto) const;
};

struct LabResultChartDataScatterMapper
{
    LabResultChartData toEntity(const LabResultScatter_LabDataServiceDto& dto) const;
};

// Shared by the mappers of this feature: every element of a repeated field mapped in order.
template<class Mapper, class Repeated>
auto mapAll(const Mapper& mapper, const Repeated& items)
{
    QList<decltype(mapper.toEntity(*items.begin()))> result;
    result.reserve(items.size());
    for (const auto& item : items) {
        result.push_back(mapper.toEntity(item));
    }
    return result;
}

} // namespace movra
