/*
 * Assembles a treatment record from several repositories. The treatment is read first, because the
 * ids it carries lead to its patient, ordering user, case and test guides, and the patient in turn
 * leads to the owner. Options decide which of the surrounding reads run, and the first failure
 * ends the operation and drops the partly filled record. Update, delete and mark-as-read go
 * straight to the medical care repository. The member coroutines copy the repository pointers they
 * need before they first suspend, so that they do not depend on the use case afterwards.
 */
#include "core/components/use_cases/medical_treatment_use_case.h"

#include "core/bloc/provider_scope.h"
#include "tulm_api/failures/unknown_failure.h"
#include "tulm_api/result/concurrent_reads.h"

#include <vector>

namespace movra {

namespace {

// Two null pointers are equal, a null and a set one are not; the values are compared only when
// both are set.
template<class T>
bool sameValue(const std::shared_ptr<const T>& lhs, const std::shared_ptr<const T>& rhs)
{
    return lhs == rhs || (lhs && rhs && *lhs == *rhs);
}

// Handles null as sameValue does, but the casts select the equality of MovraUser instead of one
// for MovraUserHuman.
bool sameUserValue(const std::shared_ptr<const MovraUserHuman>& lhs, const std::shared_ptr<const MovraUserHuman>& rhs)
{
    return lhs == rhs || (lhs && rhs && static_cast<const MovraUser&>(*lhs) == static_cast<const MovraUser&>(*rhs));
}

} // namespace

// An empty optional equals only another empty one, so a record read without its case differs from
// the same treatment read with it. Test guides are compared in sequence: the same guides in
// another order make the records different.
bool sameRecord(const MedicalTreatmentRecord& lhs, const MedicalTreatmentRecord& rhs)
{
    return lhs.medicalCase == rhs.medicalCase && lhs.medicalTreatment == rhs.medicalTreatment &&
           sameValue(lhs.patient, rhs.patient) && sameValue(lhs.patientOwner, rhs.patientOwner) &&
           lhs.testGuides == rhs.testGuides && sameUserValue(lhs.veterinarian, rhs.veterinarian);
}

namespace {

FailurePtr notAPersonFailure()
{
    return std::make_shared<const UnknownFailure>(UnknownFailure::kCode,
                                                  QStringLiteral("Unknown failure: the user is not a person"));
}

} // namespace

QCoro::Task<Result<QList<TestGuide>>> readTestGuidesConcurrently(std::shared_ptr<TestGuideRepository> repository,
                                                                 QList<TestGuideId> ids)
{
    // The lambda holds its own shared pointer, so the repository lives for as long as reads can
    // still be started through it.
    QCoro::Task<Result<QList<TestGuide>>> entries = readAllConcurrently<TestGuide>(
        std::move(ids), [repository](TestGuideId id) { return repository->readTestGuide(std::move(id)); });
    co_return co_await std::move(entries);
}

MedicalTreatmentUseCase::MedicalTreatmentUseCase(std::shared_ptr<MedicalCareRepository> medicalCare,
                                                 std::shared_ptr<PatientRepository> patients,
                                                 std::shared_ptr<PatientOwnerRepository> patientOwners,
                                                 std::shared_ptr<MovraUserRepository> users,
                                                 std::shared_ptr<TestGuideRepository> testGuides)
    : m_medicalCare(std::move(medicalCare))
    , m_patients(std::move(patients))
    , m_patientOwners(std::move(patientOwners))
    , m_users(std::move(users))
    , m_testGuides(std::move(testGuides))
{
}

std::shared_ptr<MedicalTreatmentUseCase> MedicalTreatmentUseCase::of(const QWidget* from)
{
    auto medicalCare = borrowProvided<MedicalCareRepository>(from);
    auto patients = borrowProvided<PatientRepository>(from);
    auto owners = borrowProvided<PatientOwnerRepository>(from);
    auto users = borrowProvided<MovraUserRepository>(from);
    auto testGuides = borrowProvided<TestGuideRepository>(from);
    // The methods call their repositories without null checks, so a single missing one is enough
    // to give no use case at all.
    if (!medicalCare || !patients || !owners || !users || !testGuides) {
        return nullptr;
    }
    return std::make_shared<MedicalTreatmentUseCase>(std::move(medicalCare), std::move(patients), std::move(owners),
                                                     std::move(users), std::move(testGuides));
}

MedicalTreatmentUseCase::ReadTreatment MedicalTreatmentUseCase::treatmentWithCaseReader(
    std::shared_ptr<MedicalTreatmentUseCase> useCase)
{
    // The returned function is empty here; callers test it before the call, since calling an empty
    // std::function throws.
    if (!useCase) {
        return {};
    }
    // A coroutine lambda keeps its captures in the function object, not in the coroutine frame.
    // useCase is therefore used only before the first suspension; later the function object may be
    // gone.
    return [useCase](MedicalTreatmentId id) -> QCoro::Task<Result<MedicalTreatmentRecord>> {
        ReadMedicalTreatmentOptions options;
        options.shouldLoadMedicalCase = true;
        // Both of these default to true and have to be switched off explicitly. Test guides have
        // no option: they are still read when the treatment has a lab order.
        options.shouldLoadOrderedBy = false;
        options.shouldLoadPatientAndPatientOwner = false;
        QCoro::Task<Result<MedicalTreatmentRecord>> pending = useCase->readMedicalTreatment(std::move(id), options);
        co_return co_await std::move(pending);
    };
}

QCoro::Task<Result<MedicalTreatmentRecord>> MedicalTreatmentUseCase::readMedicalTreatment(
    MedicalTreatmentId id, ReadMedicalTreatmentOptions options) const
{
    using R = Result<MedicalTreatmentRecord>;
    // Copies: the operation may outlive the use case that started it.
    const auto medicalCare = m_medicalCare;
    const auto patients = m_patients;
    const auto owners = m_patientOwners;
    const auto users = m_users;
    const auto testGuides = m_testGuides;

    const Result<MedicalTreatment> treatment = co_await medicalCare->readMedicalTreatment(std::move(id));
    if (treatment.isFailure()) {
        co_return R::failure(treatment.failure());
    }
    MedicalTreatmentRecord record;
    record.medicalTreatment = treatment.data();
    // Refers into the record, so it stays valid across the suspensions below until the record is
    // moved out at the end.
    const MedicalTreatment& read = record.medicalTreatment;

    if (options.shouldLoadPatientAndPatientOwner) {
        const Result<PatientPtr> patient = co_await patients->read(read.patientId);
        if (patient.isFailure()) {
            co_return R::failure(patient.failure());
        }
        record.patient = patient.data();
        // The owner's id is known only from the patient, so these two reads cannot run side by
        // side.
        const Result<PatientOwnerPtr> owner = co_await owners->read(record.patient->patientOwnerId());
        if (owner.isFailure()) {
            co_return R::failure(owner.failure());
        }
        record.patientOwner = owner.data();
    }
    if (options.shouldLoadOrderedBy) {
        const auto user = co_await users->readUser<MovraUserHuman>(read.userId);
        if (user.isFailure()) {
            co_return R::failure(user.failure());
        }
        // A read can succeed and still carry no person. Turning that into a failure keeps a null
        // veterinarian in a finished record meaning just one thing: it was not asked for.
        if (!user.data()) {
            co_return R::failure(notAPersonFailure());
        }
        record.veterinarian = user.data();
    }
    if (options.shouldLoadMedicalCase) {
        const Result<MedicalCase> medicalCase = co_await medicalCare->readMedicalCase(read.medicalCaseId);
        if (medicalCase.isFailure()) {
            co_return R::failure(medicalCase.failure());
        }
        record.medicalCase = medicalCase.data();
    }
    // Without a lab order testGuides stays unset, which differs from a list with no entries.
    if (const ExternalLabOrder* order = read.externalLabOrder()) {
        const Result<QList<TestGuide>> entries = co_await readTestGuidesConcurrently(testGuides, order->testGuideIds);
        if (entries.isFailure()) {
            co_return R::failure(entries.failure());
        }
        record.testGuides = entries.data();
    }
    co_return R::success(std::move(record));
}

QCoro::Task<Result<MedicalTreatmentId>> MedicalTreatmentUseCase::updateMedicalTreatment(MedicalTreatmentId id,
                                                                                        QString reason,
                                                                                        UserId responsibleUser) const
{
    // The local copy keeps the repository alive while the update is pending, even if the use case
    // is destroyed meanwhile.
    const auto medicalCare = m_medicalCare;
    co_return co_await medicalCare->updateMedicalTreatment(std::move(id), std::move(reason),
                                                           std::move(responsibleUser));
}

QCoro::Task<Result<bool>> MedicalTreatmentUseCase::deleteMedicalTreatment(MedicalTreatmentId id) const
{
    // Held for the same reason as in the update; the bool is the repository's own answer, passed
    // on unchanged.
    const auto medicalCare = m_medicalCare;
    co_return co_await medicalCare->deleteMedicalTreatment(std::move(id));
}

QCoro::Task<Result<bool>> MedicalTreatmentUseCase::markMedicalTreatmentAsRead(MedicalTreatmentId id) const
{
    const auto medicalCare = m_medicalCare;
    co_return co_await medicalCare->markMedicalTreatmentAsRead(std::move(id));
}

} // namespace movra
