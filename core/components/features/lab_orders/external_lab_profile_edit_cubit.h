#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/combo_box_domain/test_guide_combo_box_use_case.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/components/use_cases/medical_treatment_use_case.h"
#include "core/repositories/reference_lab/domain/reference_lab_repositories.h"
#include "core/repositories/user/domain/user_use_case.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// What the reference-lab order dialog returns after a successful save.
struct ExternalLabProfileEditDialogResult
{
    bool hasSelectedTestGuides = false;
    std::optional<MedicalTreatmentId> treatmentId;
    // Only after creating a new order with at least one test.
    bool showNextSteps = false;

    bool operator==(const ExternalLabProfileEditDialogResult&) const = default;
};

struct ExternalLabProfileEditFormState : KivoCubitBaseState
{
    bool isComplete = false;
    std::optional<MedicalTreatmentId> treatmentId;
    std::optional<MedicalCase> medicalCase;
    PatientPtr patient;
    PatientOwnerPtr patientOwner;
    std::optional<QList<MovraUserHumanPtr>> users;
    std::optional<QList<ReferenceLabSpecies>> referenceLabSpecies;
    std::optional<ReferenceLabSpecies> selectedReferenceLabSpecie;
    std::optional<ReferenceLabBreed> selectedReferenceLabBreed;
    std::optional<QList<ReferenceLabClient>> referenceLabClients;
    std::optional<ReferenceLabClient> selectedReferenceLabClient;
    std::optional<QString> reason;
    MovraUserHumanPtr orderedByUser;
    QList<TestGuideComboBoxSelectedOption> selectedTestGuides;
    InvoiceRecipientType invoiceRecipient = InvoiceRecipientType::practice;
    std::optional<QString> notes;
    std::optional<QString> prePrintedBarcode;
    std::optional<QString> sampleExtractionDate;
    std::optional<QString> sampleExtractionTime;
    bool isEmergency = false;

    bool hasActiveLabSelected() const
    {
        return selectedReferenceLabClient && selectedReferenceLabClient->status == ReferenceLabAccountStatus::active;
    }

    bool operator==(const ExternalLabProfileEditFormState& other) const;
};

// The reference-lab order dialog's state holder: reads the accounts, the case with its patient,
// the practice's users, the lab's species for the patient and (for an existing order) the
// order; creates a new order or changes an existing one's reason and responsible user.
class ExternalLabProfileEditFormCubit final : public KivoCubitBase<ExternalLabProfileEditFormState>
{
public:
    // The local moment that date and time default to.
    using Clock = std::function<QDateTime()>;

    struct Dependencies
    {
        std::shared_ptr<MedicalCaseUseCase> medicalCases;
        std::shared_ptr<MedicalTreatmentUseCase> medicalTreatments;
        std::shared_ptr<MedicalCareRepository> medicalCare;
        std::shared_ptr<MovraUserRepository> users;
        std::shared_ptr<ExternalLabDataRepository> externalLabData;
        std::shared_ptr<ReferenceLabRepository> referenceLabs;
    };

    ExternalLabProfileEditFormCubit(Dependencies dependencies, MedicalCaseId medicalCaseId, Clock now = {},
                                    QObject* parent = nullptr);

    // Loads everything once; a second call does nothing.
    QCoro::Task<> init(std::optional<MedicalTreatmentId> treatmentId = std::nullopt);
    // Creates the order, or, when the dialog was opened for an order, changes it.
    QCoro::Task<> createOrUpdateLabOrder();
    bool hasDataChanged() const;

    void setReason(QString text);
    void setOrderedByUser(MovraUserHumanPtr user);
    void setSelectedReferenceLabClient(std::optional<ReferenceLabClient> client);
    void setPrePrintedBarcode(QString text);
    void setSampleExtractionDate(QString text);
    void setSampleExtractionTime(QString text);
    void setIsEmergency(bool value);
    void setSelectedReferenceLapSpecie(std::optional<ReferenceLabSpecies> species);
    void setSelectedReferenceLabBreed(std::optional<ReferenceLabBreed> breed);
    void setInvoiceRecipient(InvoiceRecipientType type);
    void setSelectedTestGuides(QList<TestGuideComboBoxSelectedOption> list);
    void setNotes(QString text);

    // The new treatment built from the state; none when the sampling moment does not parse.
    std::optional<MedicalTreatment> newTreatment() const;

private:
    QCoro::Task<> readReferenceLabs();
    QCoro::Task<> readMedicalCase();
    QCoro::Task<> readUsers();
    QCoro::Task<> readReferenceLabSpecies();
    QCoro::Task<> readTreatment(MedicalTreatmentId id);
    QCoro::Task<> createLabOrder();
    QCoro::Task<> updateLabOrder();
    void emitFailure(FailurePtr failure);
    template<class Edit>
    void amend(Edit edit);

    Dependencies m_dependencies;
    MedicalCaseId m_medicalCaseId;
    Clock m_now;
    std::optional<ExternalLabProfileEditFormState> m_initialState;
    bool m_started = false;
    bool m_openedForOrder = false;
    bool m_writing = false;
    bool m_loadFailed = false;
};

} // namespace movra

Q_DECLARE_METATYPE(movra::ExternalLabProfileEditDialogResult)
