#pragma once

#include "core/bloc/state_holder.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/components/use_cases/medical_treatment_use_case.h"
#include "core/repositories/documents/domain/lab_documents.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/identifiers/typed_animal_id.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class PdfDocumentStore;

// Query parameters of a dialog route, in the order they are written.
using DialogQuery = QList<QPair<QString, QString>>;
// Opens a dialog route and completes with its result when it closes (invalid: no result).
using PushDialog = std::function<QCoro::Task<QVariant>(const QString& routeName, const DialogQuery& query)>;

// The repositories the medical case dialog and its sections read and write. The page fills
// what is not given from the repositories provided above it and provides the whole set to its
// sections.
struct MedicalCaseDialogDependencies
{
    std::shared_ptr<MedicalCareRepository> medicalCare;
    std::shared_ptr<PatientRepository> patients;
    std::shared_ptr<PatientOwnerRepository> patientOwners;
    std::shared_ptr<MovraUserRepository> users;
    std::shared_ptr<ElasticSearchRepository> search;
    std::shared_ptr<TestGuideRepository> testGuides;
    std::shared_ptr<ExternalLabPdfRepository> pdfs;
    // Null: the default private document folder.
    std::shared_ptr<PdfDocumentStore> pdfStore;
    // The application's change stream; null: changes are not followed.
    QPointer<StateHolder<ChangeStreamState>> changeStream;
    // The code of the application's current language (order documents are written in it).
    std::function<QString()> languageCode;

    // Fills every missing member from what is provided at or above `from`.
    void completeFrom(const QWidget* from);

    std::shared_ptr<MedicalCaseUseCase> medicalCaseUseCase() const;
    std::shared_ptr<MedicalTreatmentUseCase> medicalTreatmentUseCase() const;
};

// What a treatment section hands to the element that shows one lab order.
struct TreatmentExpanderArguments
{
    MedicalTreatmentRecord record;
    bool isExternal = false;
    // Opens the order document (offered by external orders).
    std::function<void()> openDocument;
    // Opens the lab-order dialog for this treatment.
    std::function<void()> editLabOrder;
};
using TreatmentExpanderFactory = std::function<QWidget*(const TreatmentExpanderArguments& arguments, QWidget* parent)>;

// What the medical case dialog needs from the application around it.
struct MedicalCaseDialogActions
{
    // Opens the lab-order dialogs ("createLabProfile", "createExternalLabProfile").
    PushDialog pushDialog;
    // The customer dialog without its secondary action: the created customer, if any.
    std::function<QCoro::Task<std::optional<PatientOwnerId>>()> addOwner;
    // The animal dialog for a customer: the created animals.
    std::function<QCoro::Task<QList<TypedAnimalId>>(PatientOwnerId)> addAnimal;
    // Shows one listed lab order; when empty, the treatment expander in its order mode.
    TreatmentExpanderFactory treatmentExpander;
};

// The route names and query keys of the lab-order dialogs.
namespace lab_order_routes {
inline constexpr const char* kInternal = "createLabProfile";
inline constexpr const char* kExternal = "createExternalLabProfile";
DialogQuery query(const MedicalCaseId& medicalCaseId, const std::optional<MedicalTreatmentId>& treatmentId = {});
} // namespace lab_order_routes

} // namespace movra
