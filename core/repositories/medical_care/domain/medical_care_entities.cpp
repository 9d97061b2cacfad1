/*
 * Builds new cases and treatments, orders treatments and turns the enums into text. The create
 * functions give a value the nil identifier and its starting state, and leave the fields they do
 * not set at the struct's defaults. The kind of a treatment is held twice, in its type fields and
 * in its variant, and each treatment create function sets both so that they agree. Ordering goes
 * from the date through sortOrder to the identifier text. Nothing here keeps state between calls.
 */
#include "core/repositories/medical_care/domain/medical_case.h"

#include <QHash>

namespace movra {

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// without a position. The return after it serves a value that matches no case and ranks it level
// with pointOfCareLabUnknown.
int sortOrder(MedicalTreatmentDetailedType type)
{
    switch (type) {
    case MedicalTreatmentDetailedType::pointOfCareLabUnknown: return 10;
    case MedicalTreatmentDetailedType::pointOfCareLabClinicalChemistry: return 11;
    case MedicalTreatmentDetailedType::pointOfCareLabHematology: return 12;
    case MedicalTreatmentDetailedType::pointOfCareLabBloodGas: return 13;
    case MedicalTreatmentDetailedType::pointOfCareLabBloodClotting: return 14;
    case MedicalTreatmentDetailedType::pointOfCareLabUrine: return 15;
    case MedicalTreatmentDetailedType::referenceLabUnknown: return 20;
    case MedicalTreatmentDetailedType::imagingUnknown: return 30;
    }
    return 10;
}

// The positions lie between 10 and 30, so the subtraction cannot overflow. Blood gas against
// reference lab gives 13 - 20 = -7: only the sign carries meaning, not the size.
int compareTo(MedicalTreatmentDetailedType lhs, MedicalTreatmentDetailedType rhs)
{
    return sortOrder(lhs) - sortOrder(rhs);
}

// Any value other than referenceLab gets the pointOfCareLab text, so a third enumerator would need
// its own branch.
QString toString(MedicalTreatmentType value)
{
    return value == MedicalTreatmentType::referenceLab ? QStringLiteral("MedicalTreatmentType.referenceLab")
                                                       : QStringLiteral("MedicalTreatmentType.pointOfCareLab");
}

QString toString(MedicalTreatmentDetailedType value)
{
    // Indexed by the enumerator's integer value, so the names must keep the order of the enum
    // declaration: imagingUnknown is 7 and picks the eighth entry. A new enumerator needs its name
    // at the matching position.
    static const char* const names[] = {"pointOfCareLabUnknown",       "pointOfCareLabClinicalChemistry",
                                        "pointOfCareLabHematology",    "pointOfCareLabBloodGas",
                                        "pointOfCareLabBloodClotting", "pointOfCareLabUrine",
                                        "referenceLabUnknown",         "imagingUnknown"};
    return QStringLiteral("MedicalTreatmentDetailedType.") + QLatin1String(names[int(value)]);
}

QString toString(MedicalTreatmentProgressState value)
{
    static const char* const names[] = {"notStarted", "proceeding", "partialCompleted", "completed"};
    return QStringLiteral("MedicalTreatmentProgressState.") + QLatin1String(names[int(value)]);
}

QString toString(MedicalTreatmentResultRating value)
{
    static const char* const names[] = {"positive", "neutral", "negative"};
    return QStringLiteral("MedicalTreatmentResultRating.") + QLatin1String(names[int(value)]);
}

QString toString(MedicalCaseStatus value)
{
    static const char* const names[] = {"opened", "checkedIn", "checkedOut", "unassigned"};
    return QStringLiteral("MedicalCaseStatus.") + QLatin1String(names[int(value)]);
}

// The arguments are taken by value and moved into the treatment. labOrderResult stays empty, so
// isResultPresent() is false for the new treatment.
MedicalTreatment MedicalTreatmentInternal::create(LabOrder labOrder, MedicalCaseId medicalCaseId, UserId userId,
                                                  TypedAnimalId patientId, PatientOwnerId patientOwnerId,
                                                  QString reason, DateTime now)
{
    MedicalTreatment treatment;
    treatment.id = MedicalTreatmentId(UniqueId::nilUuid());
    treatment.medicalCaseId = std::move(medicalCaseId);
    treatment.patientOwnerId = std::move(patientOwnerId);
    treatment.patientId = std::move(patientId);
    treatment.userId = std::move(userId);
    // A caller may pass a local time; the conversion keeps the stored date in UTC.
    treatment.treatmentDateUtc = now.toUtc();
    treatment.reason = std::move(reason);
    treatment.unread = true;
    treatment.type = MedicalTreatmentType::pointOfCareLab;
    treatment.detailedType = MedicalTreatmentDetailedType::pointOfCareLabUnknown;
    // The struct's default is positive, so without this line a treatment that has no result yet
    // would be rated positive.
    treatment.resultRating = MedicalTreatmentResultRating::neutral;
    treatment.progressState = MedicalTreatmentProgressState::notStarted;
    treatment.variant = MedicalTreatmentInternal{std::move(labOrder)};
    return treatment;
}

// Fills the order first and the treatment around it second. Owner, user and reason are written to
// both, so a change to one of these fields has to be made in both places. The input is const, so
// its values are copied.
MedicalTreatment MedicalTreatmentExternal::create(const NewOrder& order, DateTime now)
{
    ExternalLabOrder externalOrder;
    externalOrder.id = ExternalLabOrderId(UniqueId::nilUuid());
    // The order holds a plain PatientId, so only the value of the typed animal identifier goes
    // into it; the treatment below keeps the typed one.
    externalOrder.patientId = PatientId(order.patientId.value());
    externalOrder.patientOwnerId = order.patientOwnerId;
    externalOrder.vetId = order.userId;
    externalOrder.reason = order.reason;
    externalOrder.testGuideIds = order.testGuideIds;
    externalOrder.sampleExtractionDateUtc = order.sampleExtractionDateUtc;
    externalOrder.isEmergency = order.isEmergency;
    externalOrder.barcode = QString();
    externalOrder.invoiceRecipient = order.invoiceRecipient;
    externalOrder.orderNotes = order.orderNotes;
    externalOrder.orderNumber = std::nullopt;
    externalOrder.referenceLabBreedId = order.referenceLabBreedId;
    externalOrder.referenceLabSpeciesId = order.referenceLabSpeciesId;
    externalOrder.referenceLabId = order.referenceLabId;
    externalOrder.prePrintedBarcode = order.prePrintedBarcode;

    MedicalTreatment treatment;
    treatment.id = MedicalTreatmentId(UniqueId::nilUuid());
    treatment.medicalCaseId = order.medicalCaseId;
    treatment.patientOwnerId = order.patientOwnerId;
    treatment.patientId = order.patientId;
    treatment.userId = order.userId;
    treatment.reason = order.reason;
    treatment.treatmentDateUtc = now.toUtc();
    treatment.unread = true;
    treatment.type = MedicalTreatmentType::referenceLab;
    treatment.detailedType = MedicalTreatmentDetailedType::referenceLabUnknown;
    treatment.resultRating = MedicalTreatmentResultRating::neutral;
    treatment.progressState = MedicalTreatmentProgressState::notStarted;
    // The order is moved from here, so it has to be complete before this line.
    treatment.variant = MedicalTreatmentExternal{std::move(externalOrder)};
    return treatment;
}

// The pointer leads into this treatment's own variant: it must not be used after the treatment is
// gone or its variant has been replaced.
const LabOrder* MedicalTreatment::labOrder() const
{
    const auto* internal = std::get_if<MedicalTreatmentInternal>(&variant);
    return internal ? &internal->labOrder : nullptr;
}

const ExternalLabOrder* MedicalTreatment::externalLabOrder() const
{
    const auto* external = std::get_if<MedicalTreatmentExternal>(&variant);
    return external ? &external->externalLabOrder : nullptr;
}

// With equal dates, a blood gas treatment (13) comes before a reference lab one (20) and the
// result is -7. The identifier settles the remaining ties, which keeps the order of distinct
// treatments stable. Zero means same date, sort position and identifier, not that the other fields
// are equal.
int MedicalTreatment::compareTo(const MedicalTreatment& other) const
{
    if (treatmentDateUtc != other.treatmentDateUtc) {
        return treatmentDateUtc < other.treatmentDateUtc ? -1 : 1;
    }
    if (const int byType = movra::compareTo(detailedType, other.detailedType); byType != 0) {
        return byType;
    }
    // QString compares UTF-16 code units; a proper prefix comes first.
    const int byId = QString::compare(id.value(), other.id.value(), Qt::CaseSensitive);
    return byId < 0 ? -1 : (byId > 0 ? 1 : 0);
}

// m_what is built from toString(), which reads m_message, so m_message must stay declared first in
// the class. Keeping the bytes as a member lets what() return a pointer that lives as long as the
// error.
UnknownMedicalTreatmentTypeError::UnknownMedicalTreatmentTypeError(const QString& wireName)
    : m_message(QStringLiteral("Unknown MedicalTreatmentType: ") + wireName)
    , m_what(toString().toUtf8())
{
}

// The cast gives null for another kind of error, which then counts as unequal.
bool UnknownMedicalTreatmentTypeError::equals(const ErrorObject& other) const
{
    const auto* error = dynamic_cast<const UnknownMedicalTreatmentTypeError*>(&other);
    return error && error->m_message == m_message;
}

// Hashes the same field that equals() compares, so equal errors have equal hashes.
size_t UnknownMedicalTreatmentTypeError::hashCode() const
{
    return qHash(m_message);
}

// The new case has no treatments and no check-out date. State and isCategorized are set here
// because the struct's defaults are opened and false.
MedicalCase MedicalCase::create(TypedAnimalId patientId, PatientOwnerId patientOwnerId, QString reason,
                                UserId veterinarianId, DateTime now)
{
    MedicalCase medicalCase;
    medicalCase.id = MedicalCaseId(UniqueId::nilUuid());
    medicalCase.patientId = std::move(patientId);
    medicalCase.patientOwnerId = std::move(patientOwnerId);
    medicalCase.veterinarianId = std::move(veterinarianId);
    medicalCase.state = MedicalCaseStatus::checkedIn;
    medicalCase.reason = std::move(reason);
    medicalCase.isCategorized = true;
    medicalCase.medicalCaseDateUtc = now;
    return medicalCase;
}

} // namespace movra
