#pragma once

#include "core/components/features/patient_manager/medical_case_list_item_cubit.h"
#include "core/components/features/patient_manager/patient_manager_actions.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace movra {

class DisplaySizeWatcher;

// The tile of an assigned case: owner and patient, veterinarian and reason, the date and the
// process bar, with the two actions of its configuration.
class MedicalCaseListItemLoaded : public QWidget
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void()> openDetails;
        std::function<void()> checkOut;
        std::function<void()> deleteCase;
        std::function<void()> edit;
        std::function<void(const MedicalTreatmentId&)> openTreatment;
    };

    MedicalCaseListItemLoaded(const MedicalCaseListItemState& state, Callbacks callbacks,
                              const PatientManagerActions& actions, QWidget* parent = nullptr);

    // The labels of the buttons, in order (no entry for `none`).
    QStringList actionLabels() const { return m_actionLabels; }

private:
    QStringList m_actionLabels;
};

// The tile of a case whose lab results no patient has been assigned to yet.
class MedicalCaseListItemLoadedUnassigned : public QWidget
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void()> assign;
        std::function<void(const MedicalTreatmentId&)> showTreatment;
        // Offered for a case that holds no result any more: nothing is left to assign or show.
        std::function<void()> remove;
    };

    MedicalCaseListItemLoadedUnassigned(const MedicalCase& medicalCase, Callbacks callbacks,
                                        const PatientManagerActions& actions, QWidget* parent = nullptr);

    QStringList actionLabels() const { return m_actionLabels; }

private:
    QStringList m_actionLabels;
};

// The button label of an action; empty for `none`.
QString medicalCaseListItemActionLabel(MedicalCaseListItemAction action);

// One entry of the medical-case list. Owns its state holder, reads the case at once, re-reads
// it on changes of the case, its patient or its owner, and shows the tile of its state.
class MedicalCaseListItem : public QWidget
{
    Q_OBJECT
public:
    MedicalCaseListItem(MedicalCaseId id, std::shared_ptr<MedicalCaseUseCase> useCase, PatientManagerActions actions,
                        QWidget* parent = nullptr);
    ~MedicalCaseListItem() override;

    MedicalCaseListItemCubit* cubit() const { return m_cubit; }
    // The tile shown now.
    QWidget* tile() const { return m_tile; }

private:
    void rebuild();
    void onChange(const ChangeEvent& event);
    QWidget* buildTile();

    void openDetails(std::optional<MedicalTreatmentId> treatment) const;
    void editCase() const;
    void openTreatmentDialog(const MedicalTreatmentId& id) const;
    void connectResult(const MedicalTreatmentId& id) const;

    PatientManagerActions m_actions;
    MedicalCaseListItemCubit* m_cubit = nullptr;
    QWidget* m_host = nullptr;
    QVBoxLayout* m_hostLayout = nullptr;
    QPointer<QWidget> m_tile;
    DisplaySizeWatcher* m_watcher = nullptr;
};

} // namespace movra
