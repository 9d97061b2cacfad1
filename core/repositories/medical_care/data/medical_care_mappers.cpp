/*
 * Translates medical cases and treatments between the messages of the medical-care service and the
 * domain entities. Reading a case converts its nested treatments through the treatment mapper,
 * which passes orders and results on to the lab-order and reference-lab mappers. Writing is
 * narrower than reading, so an entity sent and read back need not carry over what it held locally.
 * Unlisted enum numbers fall back to a default value, except for the kind of a treatment, which
 * decides how the rest is read and therefore throws. The mappers keep no state.
 */
#include "core/repositories/medical_care/data/medical_care_mappers.h"

#include "core/repositories/lab_data/data/lab_order_mappers.h"
#include "core/repositories/reference_lab/data/reference_lab_mappers.h"
#include "tulm_api/conversions/proto_date_time.h"
#include "tulm_api/conversions/proto_values.h"

namespace movra {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

std::string wire(const QString& value)
{
    return value.toStdString();
}

// The wire sends the identifier and the patient type as two fields, and the domain keeps both in
// one TypedAnimalId. Any type other than LIVE_STOCK counts as not livestock.
TypedAnimalId patientOf(const std::string& id, int patientType)
{
    return TypedAnimalId(text(id), protoEnumOrFirst<PatientSubType>(patientType) == LIVE_STOCK);
}

// The inverse of patientOf. Both toDto functions send this beside the identifier, so the livestock
// distinction survives a read followed by a save.
PatientSubType patientTypeOf(const TypedAnimalId& id)
{
    return id.isLivestock() ? LIVE_STOCK : ANIMAL;
}

} // namespace

MedicalTreatmentDetailedType MedicalTreatmentDetailedTypeMapper::toEntity(::MedicalTreatmentDetailedType wire) const
{
    // The wire enum and the domain enum share a name, so the leading :: is what selects the
    // protobuf one; without it the name would mean movra's own type. The parameter also hides the
    // helper function wire() in this body.
    switch (protoEnumOrFirst<::MedicalTreatmentDetailedType>(wire)) {
    case POINT_OF_CARE_LAB_CLINICAL_CHEMISTRY: return MedicalTreatmentDetailedType::pointOfCareLabClinicalChemistry;
    case POINT_OF_CARE_LAB_HEMATOLOGY: return MedicalTreatmentDetailedType::pointOfCareLabHematology;
    case POINT_OF_CARE_LAB_BLOOD_GAS: return MedicalTreatmentDetailedType::pointOfCareLabBloodGas;
    case POINT_OF_CARE_LAB_BLOOD_CLOTTING: return MedicalTreatmentDetailedType::pointOfCareLabBloodClotting;
    case POINT_OF_CARE_LAB_URINE: return MedicalTreatmentDetailedType::pointOfCareLabUrine;
    case REFERENCE_LAB_UNKNOWN: return MedicalTreatmentDetailedType::referenceLabUnknown;
    case IMAGING_UNKNOWN: return MedicalTreatmentDetailedType::imagingUnknown;
    default: return MedicalTreatmentDetailedType::pointOfCareLabUnknown;
    }
}

MedicalTreatment MedicalTreatmentMapper::toEntity(const MedicalTreatment_MedicalCareServiceDto& dto) const
{
    MedicalTreatment treatment;
    // The kind is settled first because it selects which nested order message is read, and an
    // unsupported kind ends the conversion before other fields are touched. Type and variant are
    // set together in each branch and have to stay in step.
    const auto type = protoEnumOrFirst<::MedicalTreatmentType>(dto.medical_treatment_type());
    if (type == POINT_OF_CARE_LAB) {
        treatment.type = movra::MedicalTreatmentType::pointOfCareLab;
        treatment.variant = MedicalTreatmentInternal{LabOrderMapper{}.toEntity(dto.lab_device_order())};
    } else if (type == REFERENCE_LAB) {
        treatment.type = movra::MedicalTreatmentType::referenceLab;
        treatment.variant = MedicalTreatmentExternal{ExternalLabOrderMapper{}.toEntity(dto.external_lab_order())};
    } else {
        // The error carries the wire name of the kind. MedicalCaseMapper does not catch it, so one
        // such treatment inside a case stops the conversion of the whole case.
        throw UnknownMedicalTreatmentTypeError(text(::MedicalTreatmentType_Name(type)));
    }
    treatment.id = MedicalTreatmentId(text(dto.id()));
    treatment.medicalCaseId = MedicalCaseId(text(dto.medical_case_id()));
    treatment.patientOwnerId = PatientOwnerId(text(dto.patient_owner_id()));
    treatment.userId = UserId(text(dto.user_id()));
    treatment.reason = text(dto.reason());
    treatment.patientId = patientOf(dto.patient_id(), dto.patient_type());
    treatment.treatmentDateUtc = ProtoTimestamp::toDateTime(dto.medical_treatment_date_utc());
    treatment.unread = dto.unread();
    // The identifier decides whether there is a result: an unset message reads as a default
    // instance with an empty id, and labOrderResult is then left as it was constructed.
    if (!dto.lab_device_order_result().id().value().empty()) {
        treatment.labOrderResult = LabOrderResultMapper{}.toEntity(dto.lab_device_order_result());
    }
    treatment.detailedType = MedicalTreatmentDetailedTypeMapper{}.toEntity(dto.medical_treatment_detailed_type());
    // The default branch takes in every rating without a case of its own, so a number this build
    // does not know reads as negative.
    switch (protoEnumOrFirst<::MedicalTreatmentResultRating>(dto.medical_treatment_result_rating())) {
    case RATING_POSITIVE: treatment.resultRating = MedicalTreatmentResultRating::positive; break;
    case RATING_NEUTRAL: treatment.resultRating = MedicalTreatmentResultRating::neutral; break;
    default: treatment.resultRating = MedicalTreatmentResultRating::negative; break;
    }
    // As with the rating, a progress state without its own case takes the default, here
    // notStarted.
    switch (protoEnumOrFirst<::MedicalTreatmentProgressState>(dto.medical_treatment_progress_state())) {
    case PROGRESS_STATE_PROCEEDING: treatment.progressState = MedicalTreatmentProgressState::proceeding; break;
    case PROGRESS_STATE_PARTIAL_COMPLETED:
        treatment.progressState = MedicalTreatmentProgressState::partialCompleted;
        break;
    case PROGRESS_STATE_COMPLETED: treatment.progressState = MedicalTreatmentProgressState::completed; break;
    default: treatment.progressState = MedicalTreatmentProgressState::notStarted; break;
    }
    return treatment;
}

MedicalTreatment_MedicalCareServiceDto MedicalTreatmentMapper::toDto(const MedicalTreatment& treatment) const
{
    MedicalTreatment_MedicalCareServiceDto dto;
    dto.set_id(wire(treatment.id.value()));
    dto.set_medical_case_id(wire(treatment.medicalCaseId.value()));
    dto.set_patient_id(wire(treatment.patientId.value()));
    dto.set_user_id(wire(treatment.userId.value()));
    dto.set_patient_owner_id(wire(treatment.patientOwnerId.value()));
    dto.set_reason(wire(treatment.reason));
    *dto.mutable_medical_treatment_date_utc() = ProtoDateTime::toTimestamp(treatment.treatmentDateUtc);
    dto.set_patient_type(patientTypeOf(treatment.patientId));
    // At most one kind of order is sent. The identifier of a lab order also goes out in a field of
    // its own, beside the order message. A treatment that holds neither order is sent without one.
    if (const LabOrder* order = treatment.labOrder()) {
        *dto.mutable_lab_device_order() = LabOrderMapper{}.toDto(*order);
        *dto.mutable_lab_device_order_id() = ProtoStringValue::toStringValue(order->id.value());
    } else if (const ExternalLabOrder* order = treatment.externalLabOrder()) {
        *dto.mutable_external_lab_order() = ExternalLabOrderMapper{}.toDto(*order);
    }
    return dto;
}

MedicalCase MedicalCaseMapper::toEntity(const MedicalCase_MedicalCareServiceDto& dto) const
{
    MedicalCase medicalCase;
    medicalCase.id = MedicalCaseId(text(dto.id().value()));
    medicalCase.patientId = patientOf(dto.patient_id(), dto.patient_type());
    medicalCase.patientOwnerId = PatientOwnerId(text(dto.patient_owner_id()));
    medicalCase.veterinarianId = UserId(text(dto.vet_id()));
    // A state without its own case reads as opened.
    switch (protoEnumOrFirst<MedicalCaseState>(dto.state())) {
    case CHECKED_IN: medicalCase.state = MedicalCaseStatus::checkedIn; break;
    case CHECKED_OUT: medicalCase.state = MedicalCaseStatus::checkedOut; break;
    case UNASSIGNED: medicalCase.state = MedicalCaseStatus::unassigned; break;
    default: medicalCase.state = MedicalCaseStatus::opened; break;
    }
    medicalCase.reason = text(dto.reason());
    medicalCase.isCategorized = dto.is_categorized();
    medicalCase.medicalCaseDateUtc = ProtoTimestamp::toDateTime(dto.medical_case_date_utc());
    medicalCase.medicalTreatmentsWithoutChilds.reserve(dto.medical_treatments_without_childs_size());
    // One mapper serves the whole loop, which is possible because it has no state. The treatments
    // keep the order in which the backend sent them.
    const MedicalTreatmentMapper treatmentMapper;
    for (const auto& treatment : dto.medical_treatments_without_childs()) {
        medicalCase.medicalTreatmentsWithoutChilds.push_back(treatmentMapper.toEntity(treatment));
    }
    // A case not checked out has no date: an absent timestamp is not 1 January 1970, which the
    // next save of the case would otherwise store as its check-out date.
    if (dto.has_check_out_date_utc()) {
        medicalCase.checkOutDateUtc = ProtoTimestamp::toDateTime(dto.check_out_date_utc());
    }
    // The names are wrappers, and an unset one reads as an empty string, so a missing name cannot
    // be told from an empty one after this.
    medicalCase.patientOwnerName = text(dto.patient_owner_name().value());
    medicalCase.patientName = text(dto.patient_name().value());
    medicalCase.veterinarianName = text(dto.vet_name().value());
    // Assigned even when the backend sent nothing, so after a read this optional holds a value,
    // possibly an empty string.
    medicalCase.externalPmsVetId = text(dto.external_pms_vet_id());
    return medicalCase;
}

MedicalCase_MedicalCareServiceDto MedicalCaseMapper::toDto(const MedicalCase& medicalCase) const
{
    MedicalCase_MedicalCareServiceDto dto;
    *dto.mutable_id() = ProtoStringValue::toStringValue(medicalCase.id.value());
    dto.set_vet_id(wire(medicalCase.veterinarianId.value()));
    dto.set_patient_id(wire(medicalCase.patientId.value()));
    dto.set_patient_owner_id(wire(medicalCase.patientOwnerId.value()));
    // There is no default branch, so a new MedicalCaseStatus needs a case here; without one the
    // state field would go out unset.
    switch (medicalCase.state) {
    case MedicalCaseStatus::opened: dto.set_state(OPENED); break;
    case MedicalCaseStatus::checkedIn: dto.set_state(CHECKED_IN); break;
    case MedicalCaseStatus::checkedOut: dto.set_state(CHECKED_OUT); break;
    case MedicalCaseStatus::unassigned: dto.set_state(UNASSIGNED); break;
    }
    // The wire field is a plain string, so nullopt and an empty string are sent alike.
    dto.set_external_pms_vet_id(wire(medicalCase.externalPmsVetId.value_or(QString())));
    dto.set_reason(wire(medicalCase.reason));
    dto.set_is_categorized(medicalCase.isCategorized);
    *dto.mutable_medical_case_date_utc() = ProtoDateTime::toTimestamp(medicalCase.medicalCaseDateUtc);
    dto.set_patient_type(patientTypeOf(medicalCase.patientId));
    // The counterpart of the presence test in toEntity. Calling the mutable accessor already
    // creates the field, so it must stay inside the condition, or an open case would be sent with
    // a check-out date.
    if (medicalCase.checkOutDateUtc) {
        *dto.mutable_check_out_date_utc() = ProtoDateTime::toTimestamp(*medicalCase.checkOutDateUtc);
    }
    return dto;
}

} // namespace movra
