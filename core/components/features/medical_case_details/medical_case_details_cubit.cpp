#include "core/components/features/medical_case_details/medical_case_details_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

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
    if (isClosed()) {
        co_return;
    }
    // A newer read supersedes this one.
    const quint64 generation = ++m_generation;
    MedicalCaseDetailsState loading = state();
    loading.isLoading = showLoading;
    emitState(loading);

    std::optional<Result<MedicalCaseRecord>> read;
    try {
        if (m_useCase) {
            QCoro::Task<Result<MedicalCaseRecord>> pending =
                owned([&] { return m_useCase->readMedicalCase(m_medicalCaseId); });
            read.emplace(co_await guard(std::move(pending)));
        }
    } catch (const OperationCancelled&) {
        co_return;
    }
    if (generation != m_generation) {
        co_return;
    }
    MedicalCaseDetailsState next;
    next.isLoading = false;
    if (!read) {
        next.failure = makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                                   QStringLiteral("Unknown failure: no medical case use case"));
    } else if (read->isFailure()) {
        next.failure = read->failure();
    } else {
        const MedicalCaseRecord& record = read->data();
        next.medicalCase = record.medicalCase;
        next.patient = record.patient;
        next.patientOwner = record.patientOwner;
        next.veterinarian = record.veterinarian;
    }
    emitState(next);
}

QCoro::Task<> MedicalCaseDetailsCubit::resetFailure()
{
    MedicalCaseDetailsState next = state();
    next.failure = nullptr;
    emitState(next);
    co_return;
}

} // namespace movra
