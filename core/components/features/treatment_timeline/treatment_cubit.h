#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/use_cases/medical_treatment_use_case.h"
#include "core/repositories/change_stream/domain/change_event.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class TreatmentTimelineSource;

struct TreatmentState : KivoCubitBaseState
{
    MedicalTreatment treatment;
    PatientPtr patient;
    PatientOwnerPtr patientOwner;
    std::shared_ptr<const MovraUserHuman> veterinarian;
    bool isDeleted = false;
    QList<TestGuide> testGuides;
    bool isMedicalCaseOpen = false;

    // From a record the timeline read; an absent case counts as not open.
    static TreatmentState fromRecord(const MedicalTreatmentRecord& record);

    bool operator==(const TreatmentState&) const = default;
};

// Keeps one treatment of the timeline current: re-reads it when it or its case changes, marks
// it deleted, opens its order or result document and marks it as read.
class TreatmentCubit : public KivoCubitBase<TreatmentState>
{
public:
    TreatmentCubit(std::shared_ptr<TreatmentTimelineSource> source, const MedicalTreatmentRecord& record,
                   QObject* parent = nullptr);

    const MedicalTreatmentId& treatmentId() const { return m_treatmentId; }
    // The case of the record the item was built with.
    const std::optional<MedicalCaseId>& medicalCaseId() const { return m_medicalCaseId; }
    // Whether an event concerns this item: its treatment or the record's case, whatever happened.
    bool concerns(const ChangeEvent& event) const;

    // An update re-reads the treatment, a deletion shows it deleted, anything else is ignored.
    QCoro::Task<> refresh(ChangeEvent event);
    QCoro::Task<> update();
    // The result document when the treatment has results, else the order document.
    QCoro::Task<> openPdf(QString languageCode);
    // The outcome is ignored: the change stream reports the changed flag.
    QCoro::Task<> markAsRead();


    // Told of a document that could not be fetched, stored or opened (besides the state), so
    // the user learns why no document appears.
    void setOnDocumentFailure(std::function<void(const FailurePtr&)> onFailure)
    {
        m_onDocumentFailure = std::move(onFailure);
    }

private:
    std::function<void(const FailurePtr&)> m_onDocumentFailure;
    std::shared_ptr<TreatmentTimelineSource> m_source;
    MedicalTreatmentId m_treatmentId;
    std::optional<MedicalCaseId> m_medicalCaseId;
};

} // namespace movra
