#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QWidget>

#include "core/components/features/treatment_timeline/treatment_timeline_actions.h"
#include "core/design/progress/movra_process_bar.h"
#include "core/repositories/medical_care/domain/medical_case.h"

#include <QList>

#include <functional>

namespace movra {

// One treatment step of a case's process.
struct MedicalCaseProcessStep
{
    MedicalTreatmentId treatmentId;
    IconGlyph icon = 0;
    MovraProcessStateType state = MovraProcessStateType::pending;
    bool isPartial = false;
    bool isUnread = false;

    bool operator==(const MedicalCaseProcessStep&) const = default;
};

// Where a case stands, as the process bar draws it.
struct MedicalCaseProcessModel
{
    MovraProcessStateType checkInState = MovraProcessStateType::success;
    QList<MedicalCaseProcessStep> treatments;
    MovraProcessStateType checkOutState = MovraProcessStateType::pending;
    // Checked out, no treatments, or a treatment still in progress.
    bool isCheckOutDisabled = true;
    // New lab orders may be added (the case is neither checked out nor unassigned).
    bool canAddLabOrders = false;

    static MedicalCaseProcessModel of(const MedicalCase& medicalCase);

    bool operator==(const MedicalCaseProcessModel&) const = default;
};

struct MedicalCaseProcessOptions
{
    MedicalCase medicalCase;
    std::function<void(const MedicalTreatmentId&)> onTreatmentPressed;
    // Empty: the check-out step cannot be pressed.
    std::function<void()> onCheckOut;
    bool showCheckIn = true;
    // The lab-order dialogs of the "more" menu.
    TreatmentTimelineActions actions;
};

// A case from admission to check-out as a horizontally scrolling row of process steps: the
// check-in, one step per treatment, the "more" menu that adds lab orders, and the check-out.
class MedicalCaseProcess : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalCaseProcess(MedicalCaseProcessOptions options, QWidget* parent = nullptr);

    const MedicalCaseProcessModel& model() const { return m_model; }
    // The step actions as handed to the bar, for those who press them without a pointer.
    const QList<MovraProcessAction>& treatmentActions() const { return m_treatmentActions; }
    const MovraProcessAction& checkOutAction() const { return m_checkOutAction; }
    const MovraButtonActionMore<MovraButtonAction>& moreAction() const { return m_moreAction; }

private:
    MedicalCaseProcessModel m_model;
    QList<MovraProcessAction> m_treatmentActions;
    MovraProcessAction m_checkOutAction;
    MovraButtonActionMore<MovraButtonAction> m_moreAction;
};

} // namespace movra
