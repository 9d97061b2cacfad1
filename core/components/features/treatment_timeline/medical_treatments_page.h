#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/components/features/treatment_timeline/medical_treatment_list_view.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"

#include <memory>
#include <optional>

namespace movra {

class MedicalTreatmentsCubit;
class TreatmentTimelineSource;
class TreatmentsScrollController;

struct MedicalTreatmentsPageOptions
{
    PatientPtr patient;
    PatientOwnerPtr patientOwner;
    // The case the page was opened for: where the list starts, and "Add treatment" when empty.
    std::optional<MedicalCaseId> medicalCaseId;
    // The treatment to show first.
    std::optional<MedicalTreatmentId> medicalTreatmentId;
    // Owned by the embedding page; must outlive this page.
    TreatmentsScrollController* scrollController = nullptr;
    TreatmentTimelineActions actions;
    // Empty: built from the repositories provided above the page.
    std::shared_ptr<TreatmentTimelineSource> source;
    OmbrixRepositories ombrix;
    // Empty: the application's change stream provided above the page.
    StateHolder<ChangeStreamState>* changeStream = nullptr;
    // Empty: the catalogue's date pattern in local time.
    std::function<QString(const DateTime&)> dayText;
};

// Chooses the display from the timeline's state: progress while the first group is read, the
// failure, the empty alert (with "Add treatment" when opened for a case), or the list.
class MedicalTreatmentsView : public QWidget
{
    Q_OBJECT
public:
    MedicalTreatmentsView(MedicalTreatmentsCubit& cubit, MedicalTreatmentListOptions listOptions,
                          std::optional<MedicalCaseId> medicalCaseId, QWidget* parent = nullptr);

    enum class Display { loading, error, empty, list };
    Display display() const { return m_display; }
    QWidget* current() const { return m_current; }
    // The list, while it is shown.
    MedicalTreatmentListView* listView() const;

private:
    void show(Display display);

    MedicalTreatmentsCubit& m_cubit;
    MedicalTreatmentListOptions m_listOptions;
    std::optional<MedicalCaseId> m_medicalCaseId;
    Display m_display = Display::loading;
    QWidget* m_current = nullptr;
};

// The treatment timeline of one patient, for any page to embed. Owns the timeline's state
// holder (provided to the widgets below it), starts loading, and follows the change stream:
// a treatment created by this client reloads everything, an updated treatment is re-read.
class MedicalTreatmentsPage : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalTreatmentsPage(MedicalTreatmentsPageOptions options, QWidget* parent = nullptr);
    ~MedicalTreatmentsPage() override;

    MedicalTreatmentsCubit* cubit() const { return m_cubit; }
    MedicalTreatmentsView* view() const { return m_view; }

private:
    MedicalTreatmentsCubit* m_cubit = nullptr;
    MedicalTreatmentsView* m_view = nullptr;
};

} // namespace movra
