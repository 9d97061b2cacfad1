/*
 * Declares field-less mappers from the backend's lab messages to domain values, so a temporary
 * instance serves as well as a kept one. Orders alone map in both directions.
 */
#pragma once

#include "core/repositories/reference_lab/domain/reference_lab_entities.h"
#include "tulm_api/proto/lab_data.pb.h"
#include "tulm_api/proto/reference_data.pb.h"

namespace movra {

struct ExternalLabOrderMapper
{
    ExternalLabOrder toEntity(const ExternalLabOrder_LabDataExternalLabServiceDto& dto) const;
    // Expects set identifiers apart from the breed, the only optional one; none of them is
    // checked.
    ExternalLabOrder_LabDataExternalLabServiceDto toDto(const ExternalLabOrder& order) const;
};

struct ReferenceLabMapper
{
    ReferenceLab toEntity(const ReferenceLab_ReferenceLabServiceDto& dto) const;
};

struct ReferenceLabClientMapper
{
    ReferenceLabClient toEntity(const ReferenceLabClient_ReferenceLabServiceDto& dto) const;
};

struct ReferenceLabBreedMapper
{
    ReferenceLabBreed toEntity(const ReferenceLabBreed_LabDataExternalLabServiceDto& dto) const;
};

struct ReferenceLabSpeciesMapper
{
    ReferenceLabSpecies toEntity(const ReferenceLabSpecies_LabDataExternalLabServiceDto& dto) const;
};

} // namespace movra
