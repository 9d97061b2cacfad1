/*
 * Simulates the medical case and treatment backend without storing anything: creating a case
 * records the object and returns the scripted id, and a later read knows nothing of it. An
 * override moves its arguments into the matching FakeCall and returns that call's task directly.
 * QCoro tasks start at once, so the arguments are recorded even if the caller has not awaited the
 * task yet. The calls share no state, so scripting, holding or releasing one leaves the others
 * alone; only the common delay and the answer count reach across them.
 */
#pragma once

// Medical cases and treatments, each call scriptable and recorded.

#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeMedicalCareRepository : public MedicalCareRepository
{
public:
    // The first template argument is the answer, the rest are the recorded parameters: here a
    // MedicalCaseId goes in and a MedicalCase comes out, while creating a case is the other way
    // round.
    FakeCall<MedicalCase, MedicalCaseId> onReadMedicalCase{QStringLiteral("MedicalCareRepository::readMedicalCase")};
    FakeCall<MedicalCaseId, MedicalCase> onCreateMedicalCase{
        QStringLiteral("MedicalCareRepository::createMedicalCase")};
    FakeCall<MedicalCaseId, MedicalCase> onUpdateMedicalCase{
        QStringLiteral("MedicalCareRepository::updateMedicalCase")};
    // Answers with an id, where deleting a treatment answers with a bool, so the two deletions
    // cannot be scripted with the same value.
    FakeCall<MedicalCaseId, MedicalCaseId> onDeleteMedicalCase{
        QStringLiteral("MedicalCareRepository::deleteMedicalCase")};
    FakeCall<MedicalTreatment, MedicalTreatmentId> onReadMedicalTreatment{
        QStringLiteral("MedicalCareRepository::readMedicalTreatment")};
    FakeCall<MedicalTreatmentId, MedicalTreatment> onCreateMedicalTreatment{
        QStringLiteral("MedicalCareRepository::createMedicalTreatment")};
    // Takes no MedicalTreatment, only an id, a reason and a user. The answer type is not counted
    // by arguments<N>(): N = 0 is the id passed in and N = 1 the reason.
    FakeCall<MedicalTreatmentId, MedicalTreatmentId, QString, UserId> onUpdateMedicalTreatment{
        QStringLiteral("MedicalCareRepository::updateMedicalTreatment")};
    FakeCall<bool, MedicalTreatmentId> onDeleteMedicalTreatment{
        QStringLiteral("MedicalCareRepository::deleteMedicalTreatment")};
    FakeCall<QList<MedicalTreatmentId>, MedicalCaseId> onReadMedicalTreatmentIds{
        QStringLiteral("MedicalCareRepository::readMedicalTreatmentIds")};
    FakeCall<QList<PatientTreatmentEntry>, PatientId> onReadMedicalTreatmentIdsForPatient{
        QStringLiteral("MedicalCareRepository::readMedicalTreatmentIdsForPatient")};
    // returns(false) still makes a successful result, one that carries false. Use fails() to
    // exercise the caller's failure path.
    FakeCall<bool, MedicalTreatmentId> onMarkMedicalTreatmentAsRead{
        QStringLiteral("MedicalCareRepository::markMedicalTreatmentAsRead")};
    // With six parameters the index is easy to miscount: arguments<0>() is the treatment, <3> the
    // reason, <4> the case and <5> the user.
    FakeCall<MedicalTreatmentId, MedicalTreatmentId, PatientId, PatientOwnerId, QString, MedicalCaseId, UserId>
        onReassignMedicalTreatment{QStringLiteral("MedicalCareRepository::reassignMedicalTreatment")};
    // To answer by page, use answersWith and look at the first argument. inTurn goes by the order
    // of the requests instead: given two results, the first request gets the first and every later
    // one the second.
    FakeCall<QList<MedicalCaseId>, int, int, PatientId, bool> onReadMedicalCasesForPatient{
        QStringLiteral("MedicalCareRepository::readMedicalCasesForPatient")};
    FakeCall<QList<MedicalCaseId>, int, int> onReadAllMedicalCaseIds{
        QStringLiteral("MedicalCareRepository::readAllMedicalCaseIds")};
    // The id comes first and the page size second, so arguments<0>() is not a page number as it is
    // for the paged reads.
    FakeCall<MedicalCasePage, MedicalCaseId, int> onFindMedicalCasePageForId{
        QStringLiteral("MedicalCareRepository::findMedicalCasePageForId")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        // Each FakeCall keeps its own delay, so a new one has to be added here and to the sum in
        // answered(), or it would ignore this setting and go uncounted. A delay given through
        // repliesWith replaces this one, and a call scripted with runs() does not use it.
        onReadMedicalCase.after(delay);
        onCreateMedicalCase.after(delay);
        onUpdateMedicalCase.after(delay);
        onDeleteMedicalCase.after(delay);
        onReadMedicalTreatment.after(delay);
        onCreateMedicalTreatment.after(delay);
        onUpdateMedicalTreatment.after(delay);
        onDeleteMedicalTreatment.after(delay);
        onReadMedicalTreatmentIds.after(delay);
        onReadMedicalTreatmentIdsForPatient.after(delay);
        onMarkMedicalTreatmentAsRead.after(delay);
        onReassignMedicalTreatment.after(delay);
        onReadMedicalCasesForPatient.after(delay);
        onReadAllMedicalCaseIds.after(delay);
        onFindMedicalCasePageForId.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const
    {
        // A call is counted just before its result is returned, so held and delayed ones are left
        // out until then: three reads with one still held give 2.
        return onReadMedicalCase.answered() + onCreateMedicalCase.answered() + onUpdateMedicalCase.answered() +
               onDeleteMedicalCase.answered() + onReadMedicalTreatment.answered() +
               onCreateMedicalTreatment.answered() + onUpdateMedicalTreatment.answered() +
               onDeleteMedicalTreatment.answered() + onReadMedicalTreatmentIds.answered() +
               onReadMedicalTreatmentIdsForPatient.answered() + onMarkMedicalTreatmentAsRead.answered() +
               onReassignMedicalTreatment.answered() + onReadMedicalCasesForPatient.answered() +
               onReadAllMedicalCaseIds.answered() + onFindMedicalCasePageForId.answered();
    }

    QCoro::Task<Result<MedicalCase>> readMedicalCase(MedicalCaseId id) override
    {
        // The parameter is this function's own, so it can be moved from. The FakeCall takes it by
        // value into its coroutine, which then needs nothing from this function after it returns.
        return onReadMedicalCase(std::move(id));
    }
    QCoro::Task<Result<MedicalCaseId>> createMedicalCase(MedicalCase medicalCase) override
    {
        return onCreateMedicalCase(std::move(medicalCase));
    }
    QCoro::Task<Result<MedicalCaseId>> updateMedicalCase(MedicalCase medicalCase) override
    {
        return onUpdateMedicalCase(std::move(medicalCase));
    }
    QCoro::Task<Result<MedicalCaseId>> deleteMedicalCase(MedicalCaseId id) override
    {
        return onDeleteMedicalCase(std::move(id));
    }
    QCoro::Task<Result<MedicalTreatment>> readMedicalTreatment(MedicalTreatmentId id) override
    {
        return onReadMedicalTreatment(std::move(id));
    }
    QCoro::Task<Result<MedicalTreatmentId>> createMedicalTreatment(MedicalTreatment treatment) override
    {
        return onCreateMedicalTreatment(std::move(treatment));
    }
    QCoro::Task<Result<MedicalTreatmentId>> updateMedicalTreatment(MedicalTreatmentId id, QString reason,
                                                                   UserId userId) override
    {
        return onUpdateMedicalTreatment(std::move(id), std::move(reason), std::move(userId));
    }
    QCoro::Task<Result<bool>> deleteMedicalTreatment(MedicalTreatmentId id) override
    {
        return onDeleteMedicalTreatment(std::move(id));
    }
    QCoro::Task<Result<QList<MedicalTreatmentId>>> readMedicalTreatmentIds(MedicalCaseId caseId) override
    {
        return onReadMedicalTreatmentIds(std::move(caseId));
    }
    QCoro::Task<Result<QList<PatientTreatmentEntry>>> readMedicalTreatmentIdsForPatient(PatientId patientId) override
    {
        return onReadMedicalTreatmentIdsForPatient(std::move(patientId));
    }
    QCoro::Task<Result<bool>> markMedicalTreatmentAsRead(MedicalTreatmentId id) override
    {
        return onMarkMedicalTreatmentAsRead(std::move(id));
    }
    QCoro::Task<Result<MedicalTreatmentId>> reassignMedicalTreatment(MedicalTreatmentId id, PatientId patientId,
                                                                     PatientOwnerId patientOwnerId, QString reason,
                                                                     MedicalCaseId caseId, UserId userId) override
    {
        return onReassignMedicalTreatment(std::move(id), std::move(patientId), std::move(patientOwnerId),
                                          std::move(reason), std::move(caseId), std::move(userId));
    }
    QCoro::Task<Result<QList<MedicalCaseId>>> readMedicalCasesForPatient(int page, int pageSize, PatientId patientId,
                                                                         bool onlyOpen) override
    {
        return onReadMedicalCasesForPatient(std::move(page), std::move(pageSize), std::move(patientId),
                                            std::move(onlyOpen));
    }
    QCoro::Task<Result<QList<MedicalCaseId>>> readAllMedicalCaseIds(int page, int pageSize) override
    {
        return onReadAllMedicalCaseIds(std::move(page), std::move(pageSize));
    }
    QCoro::Task<Result<MedicalCasePage>> findMedicalCasePageForId(MedicalCaseId id, int pageSize) override
    {
        return onFindMedicalCasePageForId(std::move(id), std::move(pageSize));
    }
};

} // namespace movra::testing
