#pragma once

#include "core/repositories/medical_care/domain/medical_case.h"
#include "tulm_api/proto/medical_care.pb.h"

namespace movra {

struct MedicalTreatmentDetailedTypeMapper
{
    // Unknown numbers read as pointOfCareLabUnknown. The detailed type is never sent.
    MedicalTreatmentDetailedType toEntity(::MedicalTreatmentDetailedType wire) const;
};

struct MedicalTreatmentMapper
{
    // Throws UnknownMedicalTreatmentTypeError for a kind the application does not know
    // (imaging), and std::out_of_range for a malformed text table inside the result.
    MedicalTreatment toEntity(const MedicalTreatment_MedicalCareServiceDto& dto) const;
    // Kinds, rating, progress, `unread` and the result are not sent: the backend tells the kind
    // of a new treatment by the order it carries.
    MedicalTreatment_MedicalCareServiceDto toDto(const MedicalTreatment& treatment) const;
};

struct MedicalCaseMapper
{
    // A case read from the backend always has a check-out time (the epoch when none was sent).
    MedicalCase toEntity(const MedicalCase_MedicalCareServiceDto& dto) const;
    // Names and treatments are not sent.
    MedicalCase_MedicalCareServiceDto toDto(const MedicalCase& medicalCase) const;
};

} // namespace movra
