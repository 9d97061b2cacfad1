#include "core/components/features/medical_case_dialog/treatment_section_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

#include <vector>

namespace movra {

namespace {

FailurePtr missing(const char* what)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                       QStringLiteral("Unknown failure: no %1").arg(QLatin1String(what)));
}

} // namespace

bool TreatmentSectionState::operator==(const TreatmentSectionState& other) const
{
    if (!(MovraSectionState::operator==(other) && medicalCaseId == other.medicalCaseId &&
          isInitialized == other.isInitialized && treatments.has_value() == other.treatments.has_value())) {
        return false;
    }
    if (!treatments) {
        return true;
    }
    if (treatments->size() != other.treatments->size()) {
        return false;
    }
    for (qsizetype i = 0; i < treatments->size(); ++i) {
        if (!sameRecord(treatments->at(i), other.treatments->at(i))) {
            return false;
        }
    }
    return true;
}

TreatmentSectionCubit::TreatmentSectionCubit(std::shared_ptr<ExternalLabPdfUseCase> pdfUseCase, bool isExternal,
                                             std::shared_ptr<MedicalCareRepository> medicalCare,
                                             std::optional<MedicalCaseId> medicalCaseId,
                                             std::shared_ptr<MedicalTreatmentUseCase> treatmentUseCase, QObject* parent)
    : MovraSectionCubit<TreatmentSectionState>(
          [&] {
              TreatmentSectionState state;
              state.medicalCaseId = std::move(medicalCaseId);
              return state;
          }(),
          parent)
    , m_pdfUseCase(std::move(pdfUseCase))
    , m_isExternal(isExternal)
    , m_medicalCare(std::move(medicalCare))
    , m_treatmentUseCase(std::move(treatmentUseCase))
{
}

void TreatmentSectionCubit::init(std::optional<MedicalCaseId> medicalCaseId)
{
    if (isClosed()) {
        return;
    }
    TreatmentSectionState next = state();
    next.isInitialized = true;
    next.isLoading = medicalCaseId.has_value();
    next.medicalCaseId = std::move(medicalCaseId);
    emitState(next);
    loadTreatments();
}

QCoro::Task<> TreatmentSectionCubit::loadTreatments()
{
    if (isClosed() || !state().medicalCaseId) {
        co_return;
    }
    const quint64 generation = ++m_generation;
    const MedicalCaseId caseId = *state().medicalCaseId;
    FailurePtr failure;
    QList<MedicalTreatmentRecord> kept;
    try {
        Result<QList<MedicalTreatmentId>> ids =
            Result<QList<MedicalTreatmentId>>::failure(missing("medical care repository"));
        if (m_medicalCare) {
            auto pending = owned([&] { return m_medicalCare->readMedicalTreatmentIds(caseId); });
            ids = co_await guard(std::move(pending));
        }
        if (ids.isFailure()) {
            failure = ids.failure();
        } else if (!m_treatmentUseCase) {
            failure = missing("medical treatment use case");
        } else {
            // Every read starts at once; the list keeps the identifiers' order whatever finishes first.
            std::vector<OwnedTask<Result<MedicalTreatmentRecord>>> reads;
            reads.reserve(static_cast<std::size_t>(ids.data().size()));
            for (const MedicalTreatmentId& id : ids.data()) {
                reads.push_back(owned([&] { return m_treatmentUseCase->readMedicalTreatment(id); }));
            }
            for (auto& read : reads) {
                Result<MedicalTreatmentRecord> record = co_await guard(std::move(read));
                if (record.isFailure()) {
                    if (!failure) {
                        failure = record.failure();
                    }
                    continue;
                }
                const bool external = record.data().medicalTreatment.isExternal();
                if (external == m_isExternal) {
                    kept.append(record.data());
                }
            }
        }
    } catch (const OperationCancelled&) {
        co_return;
    }
    if (generation != m_generation) {
        co_return;
    }
    TreatmentSectionState next = state();
    next.isLoading = false;
    if (failure) {
        // The list stays unknown: the dialog must not take a failed read for a case without orders.
        next.failure = failure;
        next.treatments.reset();
    } else {
        next.treatments = kept;
    }
    emitState(next);
}

QCoro::Task<> TreatmentSectionCubit::openLabOrderPdf(QString languageCode, MedicalTreatmentId treatmentId)
{
    if (isClosed()) {
        co_return;
    }
    try {
        Result<ExternalLabPDF> result = Result<ExternalLabPDF>::failure(missing("document use case"));
        if (m_pdfUseCase) {
            auto pending =
                owned([&] { return m_pdfUseCase->createLabOrderPDF(std::move(languageCode), std::move(treatmentId)); });
            result = co_await guard(std::move(pending));
        }
        if (result.isFailure()) {
            TreatmentSectionState next = state();
            next.failure = result.failure();
            emitState(next);
        }
    } catch (const OperationCancelled&) {
    }
}

void TreatmentSectionCubit::emitIsComplete(bool isComplete)
{
    TreatmentSectionState next = state();
    next.isComplete = isComplete;
    emitState(next);
}

} // namespace movra
