/*
 * Loads one medical case into a state the details page can draw. init() publishes a state to show
 * while reading, awaits the use case and turns its Result into either a failure or a filled state.
 * Equality of states looks at the records behind the pointers, so a second read that brings the
 * same data gives an equal state.
 */
#include "core/components/features/medical_case_details/medical_case_details_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

// Two nulls or the same object are equal at once; otherwise both must be set and their values
// match, so null against a set pointer is unequal.
template<class T>
bool sameValue(const std::shared_ptr<const T>& lhs, const std::shared_ptr<const T>& rhs)
{
    return lhs == rhs || (lhs && rhs && *lhs == *rhs);
}

} // namespace

bool MedicalCaseDetailsState::operator==(const MedicalCaseDetailsState& other) const
{
    const bool sameVet = veterinarian == other.veterinarian || (veterinarian && other.veterinarian &&
                                                                static_cast<const MovraUser&>(*veterinarian) ==
                                                                    static_cast<const MovraUser&>(*other.veterinarian));
    return KivoCubitBaseState::operator==(other) && medicalCase == other.medicalCase &&
           sameValue(patient, other.patient) && sameValue(patientOwner, other.patientOwner) && sameVet;
}

MedicalCaseDetailsCubit::MedicalCaseDetailsCubit(std::shared_ptr<MedicalCaseUseCase> useCase,
                                                 MedicalCaseId medicalCaseId, QObject* parent)
    : KivoCubitBase<MedicalCaseDetailsState>(MedicalCaseDetailsState{}, parent)
    , m_useCase(std::move(useCase))
    , m_medicalCaseId(std::move(medicalCaseId))
{
}

QCoro::Task<> MedicalCaseDetailsCubit::init(bool showLoading)
{
    // Ends here with a failure state, because the read below dereferences m_useCase.
    if (!m_useCase) {
        MedicalCaseDetailsState failed;
        failed.isLoading = false;
        failed.failure = makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                                     QStringLiteral("Unknown failure: no medical case use case"));
        emitState(std::move(failed));
        co_return;
    }
    // Starts from a copy of the current state, so a refresh keeps the loaded case while it reads.
    MedicalCaseDetailsState loading = state();
    loading.isLoading = showLoading;
    co_await load(
        std::move(loading), [&] { return m_useCase->readMedicalCase(m_medicalCaseId); },
        [](const Result<MedicalCaseRecord>& read) {
            // Built from scratch: after a failed read the state holds the failure and nothing of
            // the earlier case.
            MedicalCaseDetailsState next;
            next.isLoading = false;
            if (read.isFailure()) {
                next.failure = read.failure();
            } else {
                const MedicalCaseRecord& record = read.data();
                next.medicalCase = record.medicalCase;
                next.patient = record.patient;
                next.patientOwner = record.patientOwner;
                next.veterinarian = record.veterinarian;
            }
            return next;
        });
}

} // namespace movra
