#pragma once

#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "tulm_api/failures/unknown_failure.h"

// Repositories without data, for the real combo boxes of the connect form: every list is
// empty and everything else fails.
namespace movra::connect_fakes {

// Makes the one failure shared by the generated overrides. Its text names the cause if a test
// reaches a call it did not expect.
inline FailurePtr unused()
{
    return makeFailure<UnknownFailure>(500, QStringLiteral("not used here"));
}

// Expands to a complete coroutine override. Signature carries the method name, parameters and any
// const, and its commas are harmless because they sit inside parentheses; a comma in Type would
// split the macro arguments. The appended override turns a signature that no longer matches the
// interface into a compile error. The macro is undefined at the end so that it does not leak into
// including sources.
#define CONNECT_FAKE_FAILS(Type, Signature) \
    QCoro::Task<Result<Type>> Signature override { co_return Result<Type>::failure(unused()); }

class EmptyOwners final : public PatientOwnerRepository
{
public:
    CONNECT_FAKE_FAILS(PatientOwnerPtr, read(PatientOwnerId) const)
    CONNECT_FAKE_FAILS(PatientOwnerId, create(PatientOwnerPtr) const)
    CONNECT_FAKE_FAILS(PatientOwnerId, update(PatientOwnerPtr) const)
    CONNECT_FAKE_FAILS(PatientOwnerPage, findPageForId(PatientOwnerId, int) const)
    CONNECT_FAKE_FAILS(void, remove(PatientOwnerPtr) const)
    QCoro::Task<Result<PatientOwnerPage>> readAllIds(int page, int pageSize) const override
    {
        // Echoes the requested page and page size with no entries, so the caller gets a consistent
        // page for whatever it asked.
        co_return Result<PatientOwnerPage>::success(PatientOwnerPage{{}, page, pageSize});
    }
};

class EmptyPatients final : public PatientRepository
{
public:
    CONNECT_FAKE_FAILS(PatientPtr, read(TypedAnimalId) const)
    CONNECT_FAKE_FAILS(PatientId, create(PatientPtr) const)
    CONNECT_FAKE_FAILS(PatientId, update(PatientPtr) const)
    CONNECT_FAKE_FAILS(void, remove(PatientId) const)
};

class EmptySearch final : public ElasticSearchRepository
{
public:
    CONNECT_FAKE_FAILS(PatientOwnerPage, searchPatientOwner(int, int, QString) const)
    CONNECT_FAKE_FAILS(MedicalCasePage, searchMedicalCases(int, int, QString) const)
    CONNECT_FAKE_FAILS(MedicalCasePage, searchMedicalCasesForPatient(int, int, PatientId, QString) const)
    CONNECT_FAKE_FAILS(TestGuidePage, searchTestGuides(int, int, QString) const)
};

// These methods are not const, unlike those of the other three interfaces, so their signatures are
// passed without it.
class EmptyMedicalCare final : public MedicalCareRepository
{
public:
    CONNECT_FAKE_FAILS(MedicalCase, readMedicalCase(MedicalCaseId))
    CONNECT_FAKE_FAILS(MedicalCaseId, createMedicalCase(MedicalCase))
    CONNECT_FAKE_FAILS(MedicalCaseId, updateMedicalCase(MedicalCase))
    CONNECT_FAKE_FAILS(MedicalCaseId, deleteMedicalCase(MedicalCaseId))
    CONNECT_FAKE_FAILS(MedicalTreatment, readMedicalTreatment(MedicalTreatmentId))
    CONNECT_FAKE_FAILS(MedicalTreatmentId, createMedicalTreatment(MedicalTreatment))
    CONNECT_FAKE_FAILS(MedicalTreatmentId, updateMedicalTreatment(MedicalTreatmentId, QString, UserId))
    CONNECT_FAKE_FAILS(bool, deleteMedicalTreatment(MedicalTreatmentId))
    CONNECT_FAKE_FAILS(QList<MedicalTreatmentId>, readMedicalTreatmentIds(MedicalCaseId))
    CONNECT_FAKE_FAILS(QList<PatientTreatmentEntry>, readMedicalTreatmentIdsForPatient(PatientId))
    CONNECT_FAKE_FAILS(bool, markMedicalTreatmentAsRead(MedicalTreatmentId))
    CONNECT_FAKE_FAILS(MedicalTreatmentId,
                       reassignMedicalTreatment(MedicalTreatmentId, PatientId, PatientOwnerId, QString, MedicalCaseId,
                                                UserId))
    CONNECT_FAKE_FAILS(QList<MedicalCaseId>, readAllMedicalCaseIds(int, int))
    CONNECT_FAKE_FAILS(MedicalCasePage, findMedicalCasePageForId(MedicalCaseId, int))
    QCoro::Task<Result<QList<MedicalCaseId>>> readMedicalCasesForPatient(int, int, PatientId, bool) override
    {
        // An empty success, not a failure: a patient without cases is a normal state for the form.
        co_return Result<QList<MedicalCaseId>>::success({});
    }
};

#undef CONNECT_FAKE_FAILS

} // namespace movra::connect_fakes
