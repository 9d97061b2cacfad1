#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/components/features/treatment_timeline/treatment_timeline_actions.h"
#include "core/bloc/state_holder.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/components/use_cases/medical_treatment_use_case.h"

#include <memory>

namespace movra {

class TreatmentCubit;
class TreatmentTimelineSource;
struct TreatmentState;

// The row of a deleted treatment.
class MedicalTreatmentListItemDeleted : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalTreatmentListItemDeleted(QWidget* parent = nullptr);
};

// One treatment of the timeline. Owns the treatment's state holder, which follows the change
// stream for the treatment and its case; shows the treatment expander with the e-mail, Ombrix
// and edit buttons and the document and history actions of its results, or the deleted row.
class MedicalTreatmentListItem : public QWidget
{
    Q_OBJECT
public:
    // Without a source, the one built from the repositories above `parent` is used; without a
    // change stream, the application's one provided above `parent`.
    MedicalTreatmentListItem(const MedicalTreatmentRecord& record, TreatmentTimelineActions actions,
                             std::shared_ptr<TreatmentTimelineSource> source = nullptr, QWidget* parent = nullptr,
                             StateHolder<ChangeStreamState>* changeStream = nullptr);
    ~MedicalTreatmentListItem() override;

    TreatmentCubit* cubit() const { return m_cubit; }
    // The expander, or the deleted row.
    QWidget* current() const { return m_current; }
    const MedicalTreatmentId& treatmentId() const { return m_treatmentId; }

private:
    void rebuild(const TreatmentState& state);
    QWidget* buildLoaded(const TreatmentState& state);
    QString languageCode() const;
    void pressOmbrix();
    void pressEdit();

    TreatmentTimelineActions m_actions;
    MedicalTreatmentId m_treatmentId;
    TreatmentCubit* m_cubit = nullptr;
    QWidget* m_current = nullptr;
};

} // namespace movra
