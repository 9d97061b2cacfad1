#pragma once

#include "core/repositories/patient_owner/domain/patient_owner.h"

#include "tulm_api/proto/patient.pb.h"

namespace movra {

// Between the customer messages of the PatientOwnerService and the customer entities.
struct PatientOwnerMapper
{
    // Never fails: unknown enumeration numbers read as the first value (MR, INDIVIDUAL).
    static PatientOwnerPtr toEntity(const ::ReadPatientOwnerResponse& response);
    // An unspecified salutation is left unset (the backend then reads MR); empty phone numbers and
    // e-mail addresses are not sent; patients are not part of the message.
    static ::PatientOwner_PatientOwnerServiceDto toDto(const PatientOwner& owner);

    static Salutation salutationFromDto(int number);
};

} // namespace movra
