/*
 * Replaces two repositories in the timeline tests, so code written against them runs without a
 * backend. A test sets the public answer members, hands the fake to the code under test and lets
 * it read. One read per class gives back its settable answer, while the other overrides fail with
 * the message "not used". Lab history reads can also be counted, and kept pending through a Hold.
 */
#pragma once

#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "tests/core/components/features/treatment_timeline/fake_timeline_source.h"

namespace movra::timeline_testing {

// Signature brings its own parentheses, so the commas between its parameters do not split the
// macro argument. A Type with a bare comma, such as a template with two arguments, would be split.
#define MOVRA_UNUSED(Type, Signature)                                                                       \
    QCoro::Task<Result<Type>> Signature override                                                            \
    {                                                                                                       \
        co_return Result<Type>::failure(failure(QStringLiteral("not used")));                               \
    }

class FakeMedicalCare final : public MedicalCareRepository
{
public:
    Result<MedicalTreatment> treatmentAnswer = Result<MedicalTreatment>::success({});
    QCoro::Task<Result<MedicalTreatment>> readMedicalTreatment(MedicalTreatmentId) override
    {
        // Returning a local copy leaves treatmentAnswer whole, so a second read gets the same
        // answer.
        Result<MedicalTreatment> answer = treatmentAnswer;
        co_return answer;
    }
    MOVRA_UNUSED(MedicalCase, readMedicalCase(MedicalCaseId))
    MOVRA_UNUSED(MedicalCaseId, createMedicalCase(MedicalCase))
    MOVRA_UNUSED(MedicalCaseId, updateMedicalCase(MedicalCase))
    MOVRA_UNUSED(MedicalCaseId, deleteMedicalCase(MedicalCaseId))
    MOVRA_UNUSED(MedicalTreatmentId, createMedicalTreatment(MedicalTreatment))
    MOVRA_UNUSED(MedicalTreatmentId, updateMedicalTreatment(MedicalTreatmentId, QString, UserId))
    MOVRA_UNUSED(bool, deleteMedicalTreatment(MedicalTreatmentId))
    MOVRA_UNUSED(QList<MedicalTreatmentId>, readMedicalTreatmentIds(MedicalCaseId))
    MOVRA_UNUSED(QList<PatientTreatmentEntry>, readMedicalTreatmentIdsForPatient(PatientId))
    MOVRA_UNUSED(bool, markMedicalTreatmentAsRead(MedicalTreatmentId))
    MOVRA_UNUSED(MedicalTreatmentId,
                 reassignMedicalTreatment(MedicalTreatmentId, PatientId, PatientOwnerId, QString, MedicalCaseId, UserId))
    MOVRA_UNUSED(QList<MedicalCaseId>, readMedicalCasesForPatient(int, int, PatientId, bool))
    MOVRA_UNUSED(QList<MedicalCaseId>, readAllMedicalCaseIds(int, int))
    MOVRA_UNUSED(MedicalCasePage, findMedicalCasePageForId(MedicalCaseId, int))
};

class FakeLabData final : public LabDataRepository
{
public:
    Result<LabHistory> historyAnswer = Result<LabHistory>::success({});
    // Raised before the wait, so a read that is still held already counts as 1.
    int historyReads = 0;
    // Not owned. Null lets the read answer without waiting; otherwise the Hold must live until the
    // read has resumed.
    Hold* hold = nullptr;
    QCoro::Task<Result<LabHistory>> readCriticalLabOrderResultHistoryForTreatment(MedicalTreatmentId) override
    {
        ++historyReads;
        if (hold) {
            co_await hold->wait();
        }
        // Taken after the wait, so an answer changed while the read is held is the one the caller
        // gets.
        Result<LabHistory> answer = historyAnswer;
        co_return answer;
    }
    MOVRA_UNUSED(LabHistory, readLabDeviceOrderResultHistoryForTreatment(MedicalTreatmentId))
    MOVRA_UNUSED(QList<ParameterConfiguration>, readParameterConfiguration())
    MOVRA_UNUSED(LabProfileParameterReferenceId, updateParameterConfiguration(LabProfileParameterReferenceId, UnitType))
};

#undef MOVRA_UNUSED

} // namespace movra::timeline_testing
