#pragma once

#include "core/components/features/medical_case_details/medical_care_actions.h"
#include "core/components/features/medical_case_details/medical_case_details_actions.h"
#include "core/components/features/medical_case_details/medical_case_details_cubit.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/design/buttons/button_actions.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace movra {

class MovraMasterDetailLayout;

// A centred progress indicator with "Please wait".
class MedicalCaseDetailsLoading : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalCaseDetailsLoading(QWidget* parent = nullptr);
};

// The loaded case: the sidebar (or, on small displays, the collapsing header) beside the
// patient's treatment record. The treatment record is kept across refreshes of the same
// patient, so its list and position stay.
class MedicalCaseDetailsLoaded : public QWidget
{
    Q_OBJECT
public:
    MedicalCaseDetailsLoaded(const MedicalCaseDetailsState& state, QWidget* treatmentRecord,
                             TreatmentsScrollController* scrollController, MedicalCaseDetailsActions actions,
                             QWidget* parent = nullptr);

    MovraMasterDetailLayout* layoutWidget() const { return m_layout; }
    // The "Edit case" action, present while the case is not checked out.
    static QList<MovraBottomButtonBarAction> pageActions(const MedicalCase& medicalCase, const PushDialog& pushDialog);

private:
    MovraMasterDetailLayout* m_layout = nullptr;
};

// Rebuilds from the state: loading while anything is missing, else the loaded case; follows
// the change stream for the case, the patient and the owner.
class MedicalCaseDetailsView : public QWidget
{
    Q_OBJECT
public:
    MedicalCaseDetailsView(MedicalCaseDetailsCubit& cubit, std::optional<MedicalTreatmentId> initialTreatmentId,
                           MedicalCaseDetailsActions actions, StateHolder<ChangeStreamState>* changeStream,
                           QWidget* parent = nullptr);
    ~MedicalCaseDetailsView() override;

    QWidget* current() const { return m_current; }
    TreatmentsScrollController* scrollController() const { return m_scrollController.get(); }
    void onChangeEvent(const ChangeEvent& event);

private:
    void rebuild(const MedicalCaseDetailsState& state);
    QWidget* treatmentRecordFor(const MedicalCaseDetailsState& state);

    MedicalCaseDetailsCubit& m_cubit;
    std::optional<MedicalTreatmentId> m_initialTreatmentId;
    MedicalCaseDetailsActions m_actions;
    QPointer<StateHolder<ChangeStreamState>> m_changeStream;
    std::unique_ptr<TreatmentsScrollController> m_scrollController;
    QWidget* m_current = nullptr;
    QPointer<QWidget> m_record;
    std::optional<std::pair<QString, QString>> m_recordFor; // patient and owner of m_record
};

// The page of one medical case: owns the details and the actions state holders.
class MedicalCaseDetailsPage : public QWidget
{
    Q_OBJECT
public:
    // Without a use case, one over the repositories provided above `parent` is used.
    MedicalCaseDetailsPage(MedicalCaseId medicalCaseId, std::optional<MedicalTreatmentId> initialTreatmentId,
                           MedicalCaseDetailsActions actions, std::shared_ptr<MedicalCaseUseCase> useCase = nullptr,
                           StateHolder<ChangeStreamState>* changeStream = nullptr, QWidget* parent = nullptr);
    ~MedicalCaseDetailsPage() override;

    MedicalCaseDetailsCubit* cubit() const { return m_cubit; }
    MedicalCareActionsCubit* actionsCubit() const { return m_actionsCubit; }
    MedicalCaseDetailsView* view() const { return m_view; }

private:
    MedicalCaseDetailsCubit* m_cubit = nullptr;
    MedicalCareActionsCubit* m_actionsCubit = nullptr;
    MedicalCaseDetailsView* m_view = nullptr;
};

} // namespace movra
