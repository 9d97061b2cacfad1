/*
 * Declares the stateless mappers between the lab history messages and the domain types; they read
 * from the wire, except for UnitTypeMapper, which turns a chosen unit into its wire value.
 */
#pragma once

#include "core/repositories/lab_data/domain/lab_history.h"
#include "tulm_api/proto/lab_data.pb.h"

namespace movra {

struct LabResultHistoryMapper
{
    LabResultHistory toEntity(const LabDeviceOrderResultHistory_LabDataServiceDto& dto) const;
};

struct LabHistoryMapper
{
    LabHistory toEntity(const ReadLabDeviceOrderResultHistoryForTreatmentResponse& dto) const;
};

struct ParameterConfigurationMapper
{
    ParameterConfiguration toEntity(const ParameterConfiguration_LabDataServiceDto& dto) const;
};

struct UnitTypeMapper
{
    ParameterDisplayUnit toDto(UnitType unit) const
    {
        // Any unit other than conventionalUnit is sent as SI, which mirrors how
        // ParameterConfigurationMapper reads it.
        return unit == UnitType::conventionalUnit ? DISPLAY_CONVENTIONAL_UNIT : DISPLAY_SI_UNIT;
    }
};

} // namespace movra
