/*
 * Turns one treatment record into display state and keeps that state in step with the backend.
 * Change events enter through refresh(), which either re-reads the treatment through update() or
 * flags the state as deleted. Opening a document and marking as read go straight to the source and
 * leave the loading flag alone. Without a source, reading, opening and marking do nothing. Each of
 * these holds its own shared pointer to the source, which keeps it alive while the coroutine is
 * suspended.
 */
#include "core/components/features/treatment_timeline/treatment_cubit.h"

#include "core/components/features/treatment_timeline/treatment_timeline_source.h"

namespace movra {

namespace {

bool isOpen(const MedicalCase& medicalCase)
{
    return medicalCase.state != MedicalCaseStatus::checkedOut;
}

} // namespace

TreatmentState TreatmentState::fromRecord(const MedicalTreatmentRecord& record)
{
    TreatmentState state;
    state.treatment = record.medicalTreatment;
    state.patient = record.patient;
    state.patientOwner = record.patientOwner;
    state.veterinarian = record.veterinarian;
    state.testGuides = record.testGuides.value_or(QList<TestGuide>{});
    state.isMedicalCaseOpen = record.medicalCase && isOpen(*record.medicalCase);
    return state;
}

TreatmentCubit::TreatmentCubit(std::shared_ptr<TreatmentTimelineSource> source, const MedicalTreatmentRecord& record,
                               QObject* parent)
    : KivoCubitBase<TreatmentState>(TreatmentState::fromRecord(record), parent)
    , m_source(std::move(source))
    , m_treatmentId(record.medicalTreatment.id)
{
    // Without a case the id stays empty, and concerns() then matches on the treatment alone.
    if (record.medicalCase) {
        m_medicalCaseId = record.medicalCase->id;
    }
}

bool TreatmentCubit::concerns(const ChangeEvent& event) const
{
    return ChangeEventFilter::forId(m_treatmentId).matches(event) ||
           (m_medicalCaseId && ChangeEventFilter::forId(*m_medicalCaseId).matches(event));
}

// The event is taken by value, so it lives in the coroutine frame and stays valid across the
// suspension in update().
QCoro::Task<> TreatmentCubit::refresh(ChangeEvent event)
{
    switch (event.changeType()) {
    case ChangeType::updated: co_await update(); break;
    case ChangeType::deleted: {
        TreatmentState next = state();
        next.isDeleted = true;
        emitState(next);
        break;
    }
    default: break;
    }
}

QCoro::Task<> TreatmentCubit::update()
{
    if (!m_source) {
        co_return;
    }
    TreatmentState loading = state();
    loading.isLoading = true;
    const auto source = m_source;
    co_await load(
        std::move(loading), [&] { return source->readMedicalTreatment(m_treatmentId); },
        [this](const Result<MedicalTreatmentRecord>& result) {
            // Starts from the state at the time of the answer, not from the loading copy, so a
            // deletion shown while the read was under way is kept.
            TreatmentState next = state();
            next.isLoading = false;
            if (result.isFailure()) {
                // The previous data stays on screen; the failure is only kept.
                next.failure = result.failure();
                return next;
            }
            const MedicalTreatmentRecord& fresh = result.data();
            next.treatment = fresh.medicalTreatment;
            // Parts the fresh record does not carry keep their former value, here and below.
            if (fresh.patient) {
                next.patient = fresh.patient;
            }
            if (fresh.patientOwner) {
                next.patientOwner = fresh.patientOwner;
            }
            if (fresh.veterinarian) {
                next.veterinarian = fresh.veterinarian;
            }
            // A present but empty list clears the guides; an absent one leaves them as they were.
            if (fresh.testGuides) {
                next.testGuides = *fresh.testGuides;
            }
            // Unlike in fromRecord(), an absent case does not count as closed here: the flag keeps
            // its last value.
            if (fresh.medicalCase) {
                next.isMedicalCaseOpen = isOpen(*fresh.medicalCase);
            }
            return next;
        });
}

// No load(): an action that shows only its failure, and as a load it would drop the answer of a
// read under way; its calls are awaited through guard().
QCoro::Task<> TreatmentCubit::openPdf(QString languageCode)
{
    if (isClosed() || !m_source) {
        co_return;
    }
    const auto source = m_source;
    const MedicalTreatmentId id = m_treatmentId;
    Result<ExternalLabPDF> result = Result<ExternalLabPDF>::failure(nullptr);
    try {
        auto opening = owned([&] {
            return state().treatment.isResultPresent() ? source->openLabResultPdf(std::move(languageCode), id)
                                                       : source->openLabOrderPdf(std::move(languageCode), id);
        });
        result = co_await guard(std::move(opening));
    } catch (const OperationCancelled&) {
        co_return;
    }
    if (result.isFailure()) {
        TreatmentState next = state();
        next.failure = result.failure();
        emitState(next);
        if (m_onDocumentFailure) {
            // Called through a copy, so a handler that replaces m_onDocumentFailure does not
            // destroy the function that is running.
            const auto onFailure = m_onDocumentFailure;
            onFailure(result.failure());
        }
    }
}

QCoro::Task<> TreatmentCubit::markAsRead()
{
    if (isClosed() || !m_source) {
        co_return;
    }
    const auto source = m_source;
    auto marking = source->markMedicalTreatmentAsRead(m_treatmentId);
    co_await std::move(marking);
}

} // namespace movra
