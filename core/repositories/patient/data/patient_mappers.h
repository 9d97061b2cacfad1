#pragma once

#include "core/repositories/patient/domain/patient.h"

#include "tulm_api/proto/patient.pb.h"

namespace movra {

// Single animals to and from Animal_PatientServiceDto. `toDto` throws std::invalid_argument for
// a weighing without weight or date.
struct PatientAnimalMapper
{
    static Animal toEntity(const ::Animal_PatientServiceDto& dto);
    static ::Animal_PatientServiceDto toDto(const Animal& animal);
};

// Livestock populations to and from LiveStock_PatientServiceDto.
struct PatientLiveStockMapper
{
    static LiveStock toEntity(const ::LiveStock_PatientServiceDto& dto);
    static ::LiveStock_PatientServiceDto toDto(const LiveStock& liveStock);
};

// The breed type of a message: pure and hybrid as they are, anything else unknown.
AnimalBreedType breedTypeFromDto(const ::NullableBreedType_PatientServiceDto& value, bool present);
::NullableBreedType_PatientServiceDto breedTypeToDto(AnimalBreedType value);

} // namespace movra
