#pragma once

#include "pelvora/router/route_table.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/identifiers/typed_animal_id.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace movra::router {

using QueryItems = QList<QPair<QString, QString>>;

// Flags travel as "true" or "false"; exactly "true" is true, anything else (or nothing) false.
bool boolValue(const std::optional<QString>& text);
QString boolText(bool value);

// The arguments of each dialog and shell route: `fromMatch` reads them back from the location
// (what the route builder does), `query` writes them (what the opening feature does). An animal
// identifier travels with its livestock flag under the identifier's key plus "IsLivestock", so
// a population is never read back as a single animal.

struct EditAnimalArguments
{
    PatientOwnerId patientOwnerId;
    bool shouldAddWeight = false;
    std::optional<TypedAnimalId> animalId;
    static EditAnimalArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct ImageUploadArguments
{
    bool isAvatar = false;
    std::optional<QByteArray> image; // the navigation's attached object, not a query key
    static ImageUploadArguments fromMatch(const RouteMatch& match, const std::optional<QByteArray>& attached);
    QueryItems query() const;
};

struct EditCustomerArguments
{
    std::optional<PatientOwnerId> patientOwnerId;
    bool hasSecondaryAction = true; // the key's mere presence turns it off
    static EditCustomerArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct CreateEditMedicalCaseArguments
{
    std::optional<MedicalCaseId> medicalCaseId;
    bool readOnlyMode = false;
    // Only both together form the case's patient.
    std::optional<std::pair<PatientOwnerId, TypedAnimalId>> patient;
    static CreateEditMedicalCaseArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct LabResultConnectArguments
{
    MedicalTreatmentId medicalTreatmentId;
    static LabResultConnectArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct MedicalTreatmentDialogArguments
{
    MedicalTreatmentId medicalTreatmentId;
    static MedicalTreatmentDialogArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct PatientHistoryArguments
{
    bool isTableTab = false;
    MedicalTreatmentId medicalTreatmentId;
    static PatientHistoryArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

// "/createLabProfile" and "/createExternalLabProfile".
struct LabProfileArguments
{
    MedicalCaseId medicalCaseId;
    std::optional<MedicalTreatmentId> treatmentId;
    static LabProfileArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct ExternalLabNextStepsArguments
{
    MedicalTreatmentId treatmentId;
    static ExternalLabNextStepsArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

// "/createBox" and "/inviteTeamMember".
struct TenantArguments
{
    TenantId tenantId;
    static TenantArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct EditBoxArguments
{
    TenantId tenantId;
    BoxSerialNumber boxSerialNumber;
    static EditBoxArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct AddLabDeviceArguments
{
    BoxSerialNumber boxSerialNumber;
    QString boxVersion;
    bool isUpdatePossible = false;
    std::optional<LabDeviceId> labDeviceId; // none: a new device
    static AddLabDeviceArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct EditTenantArguments
{
    TenantId tenantId;
    static EditTenantArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct EditUserArguments
{
    std::optional<UserId> userId;
    static EditUserArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct LabOrderInfoArguments
{
    TestGuideId testGuideId;
    static LabOrderInfoArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

struct LabResultEmailDispatchArguments
{
    MedicalTreatmentId medicalTreatmentId;
    PatientOwnerId patientOwnerId;
    TypedAnimalId patientId;
    bool isExternalPms = false;
    static LabResultEmailDispatchArguments fromMatch(const RouteMatch& match);
    QueryItems query() const;
};

// Pages inside the shell.
struct CustomerDetailsArguments
{
    PatientOwnerId patientOwnerId;
    std::optional<UniqueId> activeId;
    static CustomerDetailsArguments fromMatch(const RouteMatch& match);
};

struct MedicalCaseDetailsArguments
{
    MedicalCaseId medicalCaseId;
    std::optional<MedicalTreatmentId> initialTreatmentId;
    static MedicalCaseDetailsArguments fromMatch(const RouteMatch& match);
};

struct UserManagerArguments
{
    TenantId tenantId;
    static UserManagerArguments fromMatch(const RouteMatch& match);
};

} // namespace movra::router
