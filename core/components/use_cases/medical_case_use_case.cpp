/*
 * Gathers a medical case and the people around it through reads that run one after another, and
 * passes changes to cases and new treatments to the repository. Reading goes from the case to the
 * veterinarian, the patient and then the owner, and stops at the first failure without handing out
 * a partly filled record. The coroutines copy the shared pointers they need into locals before
 * their first wait and do not touch the object after it.
 */
#include "core/components/use_cases/medical_case_use_case.h"

#include "core/bloc/provider_scope.h"
#include "tulm_api/failures/unknown_failure.h"

#include <algorithm>

namespace movra {

QList<MedicalTreatment> sortedNewestFirst(QList<MedicalTreatment> treatments)
{
    // The comparison is strict, as sorting requires, and the sort is stable, so treatments that
    // compare equal keep the order they came in. Treatments ranking 1, 3, 2 come out as 3, 2, 1.
    std::stable_sort(treatments.begin(), treatments.end(),
                     [](const MedicalTreatment& a, const MedicalTreatment& b) { return a.compareTo(b) > 0; });
    return treatments;
}

MedicalCaseUseCase::MedicalCaseUseCase(std::shared_ptr<MedicalCareRepository> medicalCare,
                                       std::shared_ptr<PatientRepository> patients,
                                       std::shared_ptr<PatientOwnerRepository> patientOwners,
                                       std::shared_ptr<MovraUserRepository> users,
                                       std::shared_ptr<const MicrosecondClock> clock)
    : m_medicalCare(std::move(medicalCare))
    , m_patients(std::move(patients))
    , m_patientOwners(std::move(patientOwners))
    , m_users(std::move(users))
    , m_clock(std::move(clock))
{
}

std::shared_ptr<MedicalCaseUseCase> MedicalCaseUseCase::of(const QWidget* from)
{
    auto medicalCare = borrowProvided<MedicalCareRepository>(from);
    auto patients = borrowProvided<PatientRepository>(from);
    auto owners = borrowProvided<PatientOwnerRepository>(from);
    auto users = borrowProvided<MovraUserRepository>(from);
    if (!medicalCare || !patients || !owners || !users) {
        return nullptr;
    }
    // No clock is passed, so the constructor's default, the system clock, gives the check-out
    // times.
    return std::make_shared<MedicalCaseUseCase>(std::move(medicalCare), std::move(patients), std::move(owners),
                                                std::move(users));
}

QCoro::Task<Result<MedicalCaseRecord>> MedicalCaseUseCase::readMedicalCase(MedicalCaseId id) const
{
    using R = Result<MedicalCaseRecord>;
    // Copies: the operation may outlive the use case that started it.
    const auto medicalCare = m_medicalCare;
    const auto patients = m_patients;
    const auto owners = m_patientOwners;
    const auto users = m_users;

    const Result<MedicalCase> read = co_await medicalCare->readMedicalCase(std::move(id));
    if (read.isFailure()) {
        co_return R::failure(read.failure());
    }
    MedicalCaseRecord record;
    record.medicalCase = read.data();
    record.medicalCase.medicalTreatmentsWithoutChilds =
        sortedNewestFirst(record.medicalCase.medicalTreatmentsWithoutChilds);
    // An unassigned case ends here with its treatments sorted, while patient, owner and
    // veterinarian stay null; callers must check them before use.
    if (record.medicalCase.state == MedicalCaseStatus::unassigned) {
        co_return R::success(std::move(record));
    }

    // The blank user stays in the record when the case names no veterinarian, so past this point a
    // successful result has a veterinarian pointer that is not null.
    record.veterinarian = std::make_shared<const MovraUserHuman>(MovraUserHuman::create());
    if (!record.medicalCase.veterinarianId.value().isEmpty()) {
        const auto vet = co_await users->readUser<MovraUserHuman>(record.medicalCase.veterinarianId);
        if (vet.isFailure()) {
            co_return R::failure(vet.failure());
        }
        // A read can succeed and still bring no user. That becomes a failure, as the null would
        // otherwise replace the blank user in the record.
        if (!vet.data()) {
            co_return R::failure(std::make_shared<const UnknownFailure>(
                UnknownFailure::kCode, QStringLiteral("Unknown failure: the veterinarian is not a person")));
        }
        record.veterinarian = vet.data();
    }

    const Result<PatientPtr> patient = co_await patients->read(record.medicalCase.patientId);
    if (patient.isFailure()) {
        co_return R::failure(patient.failure());
    }
    record.patient = patient.data();

    // The owner's id comes from the patient, so this read cannot be moved before the patient's or
    // run beside it.
    const Result<PatientOwnerPtr> owner = co_await owners->read(record.patient->patientOwnerId());
    if (owner.isFailure()) {
        co_return R::failure(owner.failure());
    }
    record.patientOwner = owner.data();
    co_return R::success(std::move(record));
}

QCoro::Task<Result<MedicalCaseId>> MedicalCaseUseCase::checkOut(MedicalCaseId id) const
{
    const auto medicalCare = m_medicalCare;
    const auto clock = m_clock;
    // The update takes a whole case, so the case is read afresh and sent back with only its
    // check-out date and state changed.
    const Result<MedicalCase> read = co_await medicalCare->readMedicalCase(std::move(id));
    if (read.isFailure()) {
        co_return Result<MedicalCaseId>::failure(read.failure());
    }
    MedicalCase checkedOut = read.data();
    // The time is taken once the read has finished, so it is later than the moment the check-out
    // was asked for.
    checkedOut.checkOutDateUtc = clock->now().toUtc();
    checkedOut.state = MedicalCaseStatus::checkedOut;
    co_return co_await medicalCare->updateMedicalCase(std::move(checkedOut));
}

QCoro::Task<Result<MedicalCaseId>> MedicalCaseUseCase::remove(MedicalCaseId id) const
{
    // The local copy keeps the repository alive while the deletion is pending, even if this object
    // is gone by then.
    const auto medicalCare = m_medicalCare;
    co_return co_await medicalCare->deleteMedicalCase(std::move(id));
}

QCoro::Task<Result<MedicalTreatmentId>> MedicalCaseUseCase::createMedicalTreatment(MedicalTreatment treatment) const
{
    const auto medicalCare = m_medicalCare;
    // The repository's result is passed on unchanged, whether success or failure; the treatment is
    // not checked here first.
    co_return co_await medicalCare->createMedicalTreatment(std::move(treatment));
}

} // namespace movra
