#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/bloc/state_holder.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/components/features/lab_result_email_dispatch/email_input_state.h"
#include "core/repositories/medical_care/domain/medical_treatment.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "core/repositories/reference_data/domain/reference_entities.h"
#include "core/repositories/user/domain/user_use_case.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class ExternalLabSendLabResultEmailRepository;
class MedicalCareRepository;
class MovraUserRepository;
class PatientOwnerRepository;
class PatientRepository;

struct LabResultEmailDispatchDialogState : KivoCubitBaseState
{
    QList<MovraUserHumanPtr> users;
    MovraUserHumanPtr selectedUser;
    PatientOwnerPtr patientOwner;
    QString fileName;
    SystemLanguage language;
    QString additionalNotes;
    PatientPtr patient;
    std::optional<MedicalTreatment> medicalTreatment;
    QList<EMailInputState> eMailInputStates;
    std::optional<EMail> lastChangedMail;
    int lastChangedIndex = 0;

    bool operator==(const LabResultEmailDispatchDialogState& other) const;
};

struct LabResultEmailDispatchDependencies
{
    std::shared_ptr<MovraUserRepository> users;
    std::shared_ptr<PatientOwnerRepository> patientOwners;
    std::shared_ptr<MedicalCareRepository> medicalCare;
    std::shared_ptr<ExternalLabSendLabResultEmailRepository> email;
    std::shared_ptr<PatientRepository> patients;
    // The current time in UTC; the system clock when not set.
    std::function<DateTime()> now;
    // The application's change stream; the one provided above the page when not set.
    StateHolder<ChangeStreamState>* changeStream = nullptr;
};

// Raised when sending is asked for without a contact person or with a recipient whose address
// cannot be sent to; nothing is sent then.
class LabResultEmailRefusedFailure : public Failure
{
public:
    explicit LabResultEmailRefusedFailure(QString message) : Failure(422, std::move(message)) {}
};

// The lab-result e-mail dialog's state holder: loads the customer, patient, treatment and
// users, proposes the attachment's name, keeps the recipient rows and sends one request per
// recipient. A failed recipient is marked and does not stop the others; sending again sends
// only to the recipients that have not been accepted yet.
class LabResultEmailDispatchDialogCubit : public KivoCubitBase<LabResultEmailDispatchDialogState>
{
public:
    LabResultEmailDispatchDialogCubit(LabResultEmailDispatchDependencies dependencies, MedicalTreatmentId treatmentId,
                                      SystemLanguage language, QObject* parent = nullptr);

    QCoro::Task<> init(TypedAnimalId patientId, PatientOwnerId patientOwnerId);
    // True when every recipient has been accepted (the dialog may close).
    QCoro::Task<bool> sendEmail();

    void addEMailField(EmailInputType type = EmailInputType::anotherRecipient);
    void deleteEMailField(int index);
    void updateEmailField(const EMailInputState& row, int index);
    QCoro::Task<> refreshPatientOwner(int index);
    // The customer was saved (here or elsewhere): reads it again, so that the rows offer what
    // it now holds, and an address added from a row lands in that row.
    QCoro::Task<> patientOwnerChanged();
    void updateSelectedUser(MovraUserHumanPtr user);
    void updateAdditionalNotes(const QString& text);

    bool isSending() const { return m_sending; }

    // calling name_first-last_yyyy-MM-dd_order number.pdf, with the result's UTC date (or
    // today's) and the treatment's order number (or nothing).
    static QString attachmentFileName(const PatientOwner& owner, const Patient& patient,
                                      const MedicalTreatment& treatment, const DateTime& nowUtc);

private:
    QCoro::Task<> readPatientOwnerAgain(LoadRun run, int index);
    QCoro::Task<> readRecipients(LoadRun run, TypedAnimalId patientId, PatientOwnerId patientOwnerId);
    LabResultEmailDispatchDependencies m_deps;
    MedicalTreatmentId m_treatmentId;
    bool m_sending = false;
    // The row that last opened the customer dialog.
    int m_customerDialogRow = -1;
};

} // namespace movra
