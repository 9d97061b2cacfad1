#pragma once

#include "core/components/features/medical_case_details/medical_case_details_actions.h"
#include "core/design/buttons/button_actions.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/repositories/user/domain/movra_user.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace movra {

class MovraButton;

// What the sidebar shows of one case.
struct MedicalCaseSideBarData
{
    PatientOwnerPtr owner;
    PatientPtr patient;
    std::shared_ptr<const MovraUserHuman> veterinarian;
    MedicalCase medicalCase;
};

// The sections of the case page's sidebar: client, animal, admission details and treatment
// process, each with a link to its dialog.
class MedicalCaseSideBarContent : public QWidget
{
    Q_OBJECT
public:
    // `onCheckOut` is the process display's check-out entry.
    MedicalCaseSideBarContent(MedicalCaseSideBarData data, QWidget* header,
                              TreatmentsScrollController* scrollController, MedicalCaseDetailsActions actions,
                              std::function<void()> onCheckOut, QWidget* parent = nullptr);

    // Texts of the client's avatar bar: name, address and (when there is one) the first phone number.
    static QStringList ownerLines(const PatientOwner& owner);
};

// The animal in the sidebar: species avatar, name, breed and gender, then its information bars
// (age, weight with the add-weight action, medical notes).
class MedicalCasePatientSidebarItem : public QWidget
{
    Q_OBJECT
public:
    MedicalCasePatientSidebarItem(PatientPtr patient, PatientOwnerPtr owner, PushDialog pushDialog,
                                  QWidget* parent = nullptr);
};

// The compact owner-and-patient item of small displays; its action opens the sidebar content
// with the page's actions as an overlay.
class PatientOwnerAndPatientSideBarItem : public QWidget
{
    Q_OBJECT
public:
    PatientOwnerAndPatientSideBarItem(MedicalCaseSideBarData data, QList<MovraBottomButtonBarAction> pageActions,
                                      TreatmentsScrollController* scrollController, MedicalCaseDetailsActions actions,
                                      std::function<void()> onCheckOut, bool isSmallDisplay, QWidget* parent = nullptr);

    void showOverlay();
    void hideOverlay();
    DialogRoute* overlay() const { return m_overlay; }
    // The "Show details" button, which opens the overlay.
    QWidget* detailsButton() const;

private:
    MedicalCaseSideBarData m_data;
    QList<MovraBottomButtonBarAction> m_pageActions;
    TreatmentsScrollController* m_scrollController;
    MedicalCaseDetailsActions m_actions;
    std::function<void()> m_onCheckOut;
    QPointer<DialogRoute> m_overlay;
};

} // namespace movra
