#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/components/use_cases/medical_treatment_use_case.h"
#include "core/repositories/box/domain/box_repository.h"
#include "core/repositories/lab_profile/domain/lab_profile.h"
#include "core/repositories/user/domain/user_use_case.h"

#include <QList>
#include <QMetaType>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// What the internal lab-order dialog returns after it created its orders.
struct LabProfileEditDialogResult
{
    bool value = true;

    bool operator==(const LabProfileEditDialogResult&) const = default;
};

// Users and people compare by value: a re-read user is the same choice.
bool sameHuman(const MovraUserHumanPtr& lhs, const MovraUserHumanPtr& rhs);
bool sameHumans(const QList<MovraUserHumanPtr>& lhs, const QList<MovraUserHumanPtr>& rhs);

struct LabProfileEditFormState : KivoCubitBaseState
{
    bool isComplete = false;
    QList<MovraUserHumanPtr> users;
    MovraUserHumanPtr orderedByUser;
    QString reason;
    QList<LabProfile> selectedLabProfiles;
    PatientPtr patient;
    PatientOwnerPtr patientOwner;
    std::optional<LabOrder> labOrder;
    bool labProfilesAvailable = false;
    std::optional<MedicalCase> medicalCase;

    bool operator==(const LabProfileEditFormState& other) const;
};

// The internal lab-order dialog's state holder: in create mode it turns every chosen lab profile
// into a point-of-care treatment of the case; in edit mode it changes the reason and the
// responsible user of one treatment, or deletes it.
class LabProfileEditFormCubit final : public KivoCubitBase<LabProfileEditFormState>
{
public:
    using Clock = std::function<DateTime()>;

    LabProfileEditFormCubit(std::shared_ptr<MovraUserRepository> users, std::shared_ptr<BoxRepository> boxes,
                            MedicalCaseId medicalCaseId, std::shared_ptr<MedicalCaseUseCase> medicalCases,
                            std::shared_ptr<MedicalTreatmentUseCase> medicalTreatments,
                            std::shared_ptr<UserUseCase> userUseCase,
                            std::optional<MedicalTreatmentId> treatmentId = std::nullopt, Clock now = {},
                            QObject* parent = nullptr);

    bool isEditMode() const { return m_treatmentId.has_value(); }
    const MedicalCaseId& medicalCaseId() const { return m_medicalCaseId; }

    // Completes when the case, the current user, the availability of profiles and (edit mode)
    // the treatment have been read; the practice's users may arrive later.
    QCoro::Task<> load();
    void selectedProfileChanged(QList<LabProfile> profiles);
    void setOrderedByUser(MovraUserHumanPtr user);
    void setReason(QString reason);

    // Create mode: one treatment per chosen profile. True when every one was created. Profiles
    // created by an earlier, partly failed save are not created again.
    QCoro::Task<bool> save();
    QCoro::Task<> updateMedicalTreatment();
    QCoro::Task<> deleteMedicalTreatment();

    bool hasDataChanged() const;

    // The treatment a profile becomes (exposed for tests).
    MedicalTreatment createMedicalTreatment(const LabProfile& profile) const;

private:
    QCoro::Task<bool> readCurrentUser();
    QCoro::Task<> readPracticeUsers(UserId currentUser);
    QCoro::Task<> readAvailability();
    QCoro::Task<> readTreatment();
    void emitInitialEditState(LabProfileEditFormState next);
    void emitFailure(FailurePtr failure);
    // The end of an update or delete: its failure, or the dialog complete.
    void finishWrite(FailurePtr failure);

    std::shared_ptr<MovraUserRepository> m_users;
    std::shared_ptr<BoxRepository> m_boxes;
    MedicalCaseId m_medicalCaseId;
    std::shared_ptr<MedicalCaseUseCase> m_medicalCases;
    std::shared_ptr<MedicalTreatmentUseCase> m_medicalTreatments;
    std::shared_ptr<UserUseCase> m_userUseCase;
    std::optional<MedicalTreatmentId> m_treatmentId;
    Clock m_now;
    std::optional<LabProfileEditFormState> m_initialState;
    std::optional<MedicalCase> m_medicalCase;
    QList<LabProfile> m_created;
    bool m_writing = false;
};

} // namespace movra

Q_DECLARE_METATYPE(movra::LabProfileEditDialogResult)
