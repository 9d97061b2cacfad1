#pragma once

#include "core/repositories/medical_care/domain/medical_treatment.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

enum class MedicalCaseStatus { opened, checkedIn, checkedOut, unassigned };

// "MedicalCaseStatus.checkedIn" and so on.
QString toString(MedicalCaseStatus value);

// One visit or episode of a patient. A copy with changed fields is a copy plus assignments.
struct MedicalCase
{
    MedicalCaseId id;
    TypedAnimalId patientId;
    PatientOwnerId patientOwnerId;
    UserId veterinarianId;
    MedicalCaseStatus state = MedicalCaseStatus::opened;
    QString reason;
    bool isCategorized = false;
    DateTime medicalCaseDateUtc;
    QList<MedicalTreatment> medicalTreatmentsWithoutChilds;
    std::optional<DateTime> checkOutDateUtc;
    QString patientOwnerName;
    QString patientName;
    QString veterinarianName;
    std::optional<QString> externalPmsVetId;

    // A new, checked-in case with the nil identifier, opened now (local time).
    static MedicalCase create(TypedAnimalId patientId, PatientOwnerId patientOwnerId, QString reason,
                              UserId veterinarianId, DateTime now = DateTime::currentUtc().toLocal());

    bool operator==(const MedicalCase&) const = default;
};

// One treatment of a patient, as the patient's treatment list gives it.
struct PatientTreatmentEntry
{
    MedicalCaseId medicalCaseId;
    DateTime treatmentDateUtc;
    MedicalTreatmentId treatmentId;

    bool operator==(const PatientTreatmentEntry&) const = default;
};

} // namespace movra
