#pragma once

#include "core/repositories/lab_data/domain/lab_order.h"
#include "core/repositories/lab_data/domain/lab_order_result.h"
#include "tulm_api/proto/lab_data.pb.h"

namespace movra {

// Internal lab orders in both directions; their results only from the wire.

struct LabReportLineMapper
{
    LabReportLine toEntity(const LabReportLine_LabDataServiceDto& dto) const;
    LabReportLine_LabDataServiceDto toDto(const LabReportLine& line) const;
};

struct LabReportMapper
{
    LabReport toEntity(const LabReport_LabDataServiceDto& dto) const;
    LabReport_LabDataServiceDto toDto(const LabReport& report) const;
};

struct LabOrderMapper
{
    // The patient is read without livestock flag, whatever the treatment says.
    LabOrder toEntity(const LabDeviceOrder_LabDataServiceDto& dto) const;
    LabDeviceOrder_LabDataServiceDto toDto(const LabOrder& order) const;
};

struct LabResultTypeMapper
{
    movra::LabResultType toEntity(::LabResultType wire) const;
};

struct LabResultMapper
{
    LabResult toEntity(const LabResult_LabDataServiceDto& dto) const;
};

struct LabOrderResultMapper
{
    LabOrderResult toEntity(const LabDeviceOrderResult_LabDataServiceDto& dto) const;
};

} // namespace movra
