/*
 * Loads a medical case's treatments, keeps those whose external flag matches the section's, and
 * publishes them as state; it also asks for the document of one order. init() stores the case id
 * in the state and detaches loadTreatments(), which takes the id from there and hands the reading
 * to readSectionTreatments(). That coroutine works on its own arguments and reports through a
 * returned value, so the state changes in the cubit's methods alone. Failures end up in the
 * state's failure field for both paths, but a failed document leaves the treatments as they were.
 */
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

// What one read of the section found: the case's treatments of the section's kind, or the
// first failure.
struct SectionTreatments
{
    // Filled even when some read failed; loadTreatments() looks at failure first and then drops
    // this list.
    QList<MedicalTreatmentRecord> kept;
    FailurePtr failure;
};

// One chain, so that the treatments' reads, begun once the identifiers have answered, are the
// load's own. Every read starts at once; the list keeps the identifiers' order whatever finishes
// first.
QCoro::Task<SectionTreatments> readSectionTreatments(std::shared_ptr<MedicalCareRepository> medicalCare,
                                                     std::shared_ptr<MedicalTreatmentUseCase> treatmentUseCase,
                                                     MedicalCaseId caseId, bool isExternal)
{
    SectionTreatments read;
    // A dependency that was not supplied becomes an ordinary failure of the read, so the caller
    // has one path to handle.
    if (!medicalCare) {
        read.failure = missing("medical care repository");
        co_return read;
    }
    const Result<QList<MedicalTreatmentId>> ids = co_await medicalCare->readMedicalTreatmentIds(caseId);
    if (ids.isFailure()) {
        read.failure = ids.failure();
        co_return read;
    }
    if (!treatmentUseCase) {
        read.failure = missing("medical treatment use case");
        co_return read;
    }
    // The tasks are collected before the first is awaited, so the reads overlap instead of running
    // one after another.
    std::vector<QCoro::Task<Result<MedicalTreatmentRecord>>> reads;
    reads.reserve(static_cast<std::size_t>(ids.data().size()));
    for (const MedicalTreatmentId& id : ids.data()) {
        reads.push_back(treatmentUseCase->readMedicalTreatment(id));
    }
    for (auto& pending : reads) {
        const Result<MedicalTreatmentRecord> record = co_await std::move(pending);
        if (record.isFailure()) {
            // Failures are met in identifier order, not in order of time: if the third read fails
            // before the second does, the second's failure is still the one reported. The loop
            // goes on so that the remaining tasks are awaited too.
            if (!read.failure) {
                read.failure = record.failure();
            }
            continue;
        }
        if (record.data().medicalTreatment.isExternal() == isExternal) {
            read.kept.append(record.data());
        }
    }
    co_return read;
}

} // namespace

bool TreatmentSectionState::operator==(const TreatmentSectionState& other) const
{
    // Comparing has_value() here is what allows both lists to be dereferenced below: past this
    // test they are either both present or both absent.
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
    // Without a case loadTreatments() returns at once and would not clear the flag, so loading is
    // announced just when there is something to read.
    next.isLoading = medicalCaseId.has_value();
    next.medicalCaseId = std::move(medicalCaseId);
    // Has to come before loadTreatments(), which takes the case id from the emitted state and not
    // from an argument.
    emitState(next);
    detach(loadTreatments());
}

QCoro::Task<> TreatmentSectionCubit::loadTreatments()
{
    if (!state().medicalCaseId) {
        co_return;
    }
    // A copy in the coroutine's frame: the lambda below refers to it, and a later init() may
    // replace the id in the state.
    const MedicalCaseId caseId = *state().medicalCaseId;
    co_await load(
        std::nullopt, [&] { return readSectionTreatments(m_medicalCare, m_treatmentUseCase, caseId, m_isExternal); },
        [this](SectionTreatments read) {
            // Starts from the state as it is when the read has answered, so a change made
            // meanwhile, such as isComplete, is kept.
            TreatmentSectionState next = state();
            next.isLoading = false;
            if (read.failure) {
                // The list stays unknown: the dialog must not take a failed read for a case without
                // orders.
                next.failure = read.failure;
                next.treatments.reset();
            } else {
                next.treatments = std::move(read.kept);
            }
            return next;
        });
}

// Opening a document is no load of the section: it must not drop the answer of a read under way,
// so it awaits its call through guard() itself.
QCoro::Task<> TreatmentSectionCubit::openLabOrderPdf(QString languageCode, MedicalTreatmentId treatmentId)
{
    if (isClosed()) {
        co_return;
    }
    try {
        // Begins as a failure, so a missing use case is reported by the same branch as a failed
        // call.
        Result<ExternalLabPDF> result = Result<ExternalLabPDF>::failure(missing("document use case"));
        if (m_pdfUseCase) {
            auto pending =
                owned([&] { return m_pdfUseCase->createLabOrderPDF(std::move(languageCode), std::move(treatmentId)); });
            result = co_await guard(std::move(pending));
        }
        // Success emits nothing, as the state has no field for a document.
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
    // Goes through a copy of the whole state, so the treatments and a pending failure survive the
    // change of this one flag.
    TreatmentSectionState next = state();
    next.isComplete = isComplete;
    emitState(next);
}

} // namespace movra
