/*
 * Translates stream kinds in both directions: toDto when a registration is sent, toEntity when an
 * update arrives. The two are not exact inverses, because two wire values lead to patientAnimal.
 * Both fall back to the medical treatment kind, so neither reports a value it could not map.
 */
#include "core/repositories/change_stream/data/stream_type_mapper.h"

#include "tulm_api/conversions/proto_values.h"

namespace movra {

::StreamType StreamTypeMapper::toDto(StreamType type)
{
    // There is no default case, so compilers that check enum switches can point out a kind added
    // without a wire value. The return below is reached only by a value outside the enumerators.
    switch (type) {
    case StreamType::medicalTreatment: return MEDICAL_TREATMENT_STREAM;
    case StreamType::medicalCase: return MEDICAL_CASE_STREAM;
    case StreamType::patientOwner: return PATIENT_OWNER_STREAM;
    case StreamType::tenant: return TENANT_STREAM;
    case StreamType::labDevice: return LAB_DEVICE_STREAM;
    case StreamType::box: return BOX_STREAM;
    case StreamType::tenantUser: return TENANT_USER_STREAM;
    case StreamType::currentTenant: return CURRENT_TENANT_STREAM;
    case StreamType::partnerUser: return PARTNER_USER_STREAM;
    case StreamType::patientAnimal: return PATIENT_ANIMAL_STREAM;
    case StreamType::patientLivestock: return PATIENT_LIVESTOCK_STREAM;
    }
    return MEDICAL_TREATMENT_STREAM;
}

StreamType StreamTypeMapper::toEntity(int wireStreamType)
{
    switch (protoEnumOrFirst<::StreamType>(wireStreamType)) {
    case MEDICAL_TREATMENT_STREAM: return StreamType::medicalTreatment;
    case MEDICAL_CASE_STREAM: return StreamType::medicalCase;
    // Going back through toDto gives PATIENT_ANIMAL_STREAM, not PATIENT_STREAM.
    case PATIENT_STREAM: return StreamType::patientAnimal;
    case PATIENT_OWNER_STREAM: return StreamType::patientOwner;
    case TENANT_STREAM: return StreamType::tenant;
    case LAB_DEVICE_STREAM: return StreamType::labDevice;
    case BOX_STREAM: return StreamType::box;
    case TENANT_USER_STREAM: return StreamType::tenantUser;
    case CURRENT_TENANT_STREAM: return StreamType::currentTenant;
    case PARTNER_USER_STREAM: return StreamType::partnerUser;
    case PATIENT_ANIMAL_STREAM: return StreamType::patientAnimal;
    case PATIENT_LIVESTOCK_STREAM: return StreamType::patientLivestock;
    // Numbers outside the schema were already replaced by protoEnumOrFirst; this catches an
    // enumerator that has no case above.
    default: break;
    }
    return StreamType::medicalTreatment;
}

} // namespace movra
