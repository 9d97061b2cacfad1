#pragma once

#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/identifiers/typed_animal_id.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

// One struct per route of the application: `query()` (and `pathParameters()` for a page) is what
// the opening side puts into the location, `fromMatch` what the route's builder reads back, and
// `kRouteName` the route it belongs to. The keys are spelt here and nowhere else.
namespace movra::routes {

using Query = QList<QPair<QString, QString>>;
using PathParameters = QMap<QString, QString>;

// What a location carries: its path parameters and its query.
struct RouteValues
{
    PathParameters pathParameters;
    QUrlQuery query;

    // The decoded value of a query key; nothing when the key is absent.
    std::optional<QString> queryValue(const QString& key) const;
};

// Pushes a named dialog route and completes with the dialog's result when it closes (an invalid
// QVariant for none).
using Pusher = std::function<QCoro::Task<QVariant>(const QString& name, const Query& query)>;
// Shows a named page of the signed-in area.
using Navigator = std::function<void(const QString& name, const PathParameters& pathParameters, const Query& query)>;

// Opens the dialog route of `arguments`; none without a pusher.
template<class Arguments>
QCoro::Task<QVariant> push(Pusher pusher, Arguments arguments)
{
    if (!pusher) {
        co_return QVariant();
    }
    // Built before the await: the caller's values may not outlive it.
    const QString name = QString::fromLatin1(Arguments::kRouteName);
    const Query query = arguments.query();
    QCoro::Task<QVariant> pushed = pusher(name, query);
    co_return co_await std::move(pushed);
}

// Shows the page of `arguments`; nothing without a navigator.
template<class Arguments>
void go(const Navigator& navigator, const Arguments& arguments)
{
    if (navigator) {
        navigator(QString::fromLatin1(Arguments::kRouteName), arguments.pathParameters(), arguments.query());
    }
}

// Flags travel as "true" or "false"; exactly "true" is true, anything else (or nothing) false.
bool boolValue(const std::optional<QString>& text);
QString boolText(bool value);

// An animal identifier travels with its livestock flag under the identifier's key plus
// "IsLivestock", so a population is never read back as a single animal.

struct EditAnimalArguments
{
    static constexpr const char* kRouteName = "editAnimal";
    PatientOwnerId patientOwnerId;
    bool shouldAddWeight = false;
    std::optional<TypedAnimalId> animalId; // none: a new animal
    static EditAnimalArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct ImageUploadArguments
{
    static constexpr const char* kRouteName = "imageUpload";
    bool isAvatar = false;
    std::optional<QByteArray> image; // the navigation's attached object, not a query key
    static ImageUploadArguments fromMatch(const RouteValues& match,
                                          const std::optional<QByteArray>& attached = std::nullopt);
    Query query() const;
};

struct EditCustomerArguments
{
    static constexpr const char* kRouteName = "editCustomer";
    std::optional<PatientOwnerId> patientOwnerId; // none: a new customer
    bool hasSecondaryAction = true;               // the key's mere presence turns it off
    static EditCustomerArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct CreateEditMedicalCaseArguments
{
    static constexpr const char* kRouteName = "createEditMedicalCase";
    std::optional<MedicalCaseId> medicalCaseId; // none: a new case
    bool readOnlyMode = false;
    // Only both together form the case's patient.
    std::optional<std::pair<PatientOwnerId, TypedAnimalId>> patient;
    static CreateEditMedicalCaseArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct LabResultConnectArguments
{
    static constexpr const char* kRouteName = "labResultConnect";
    MedicalTreatmentId medicalTreatmentId;
    static LabResultConnectArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct MedicalTreatmentDialogArguments
{
    static constexpr const char* kRouteName = "medicalTreatmentDialogPage";
    MedicalTreatmentId medicalTreatmentId;
    static MedicalTreatmentDialogArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct PatientHistoryArguments
{
    static constexpr const char* kRouteName = "patientHistory";
    bool isTableTab = false;
    MedicalTreatmentId medicalTreatmentId;
    static PatientHistoryArguments fromMatch(const RouteValues& match);
    Query query() const;
};

// The internal and the reference-lab order dialogs take the same arguments.
struct LabOrderArguments
{
    MedicalCaseId medicalCaseId;
    std::optional<MedicalTreatmentId> treatmentId; // none: a new order
    static LabOrderArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct LabProfileArguments : LabOrderArguments
{
    static constexpr const char* kRouteName = "createLabProfile";
    static LabProfileArguments fromMatch(const RouteValues& match) { return {LabOrderArguments::fromMatch(match)}; }
};

struct ExternalLabProfileArguments : LabOrderArguments
{
    static constexpr const char* kRouteName = "createExternalLabProfile";
    static ExternalLabProfileArguments fromMatch(const RouteValues& match)
    {
        return {LabOrderArguments::fromMatch(match)};
    }
};

struct ExternalLabNextStepsArguments
{
    static constexpr const char* kRouteName = "externalLabNextSteps";
    MedicalTreatmentId treatmentId;
    static ExternalLabNextStepsArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct CreateBoxArguments
{
    static constexpr const char* kRouteName = "createBox";
    TenantId tenantId;
    static CreateBoxArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct EditBoxArguments
{
    static constexpr const char* kRouteName = "editBox";
    TenantId tenantId;
    BoxSerialNumber boxSerialNumber;
    static EditBoxArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct AddLabDeviceArguments
{
    static constexpr const char* kRouteName = "AddLaboratoryDeviceDialog";
    BoxSerialNumber boxSerialNumber;
    QString boxVersion;
    bool isUpdatePossible = false;
    std::optional<LabDeviceId> labDeviceId; // none: a new device ("" in the location)
    static AddLabDeviceArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct EditTenantArguments
{
    static constexpr const char* kRouteName = "editTenant";
    TenantId tenantId;
    static EditTenantArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct EditUserArguments
{
    static constexpr const char* kRouteName = "editUser";
    std::optional<UserId> userId; // none: the signed-in user's own record
    static EditUserArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct InviteTeamMemberArguments
{
    static constexpr const char* kRouteName = "inviteTeamMember";
    TenantId tenantId;
    static InviteTeamMemberArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct ResetPasswordArguments
{
    static constexpr const char* kRouteName = "resetPassword";
    Query query() const { return {}; }
};

struct LabOrderInfoArguments
{
    static constexpr const char* kRouteName = "labOrderInfo";
    TestGuideId testGuideId;
    static LabOrderInfoArguments fromMatch(const RouteValues& match);
    Query query() const;
};

struct LabResultEmailDispatchArguments
{
    static constexpr const char* kRouteName = "labResultEmailDispatch";
    MedicalTreatmentId medicalTreatmentId;
    PatientOwnerId patientOwnerId;
    TypedAnimalId patientId;
    bool isExternalPms = false;
    static LabResultEmailDispatchArguments fromMatch(const RouteValues& match);
    Query query() const;
};

// Pages inside the shell.

struct CustomerDetailsArguments
{
    static constexpr const char* kRouteName = "customerDetailsPage";
    PatientOwnerId patientOwnerId;
    // The animal, or the customer, shown first; none: the customer.
    std::optional<UniqueId> activeId;
    static CustomerDetailsArguments fromMatch(const RouteValues& match);
    PathParameters pathParameters() const;
    Query query() const;
};

struct MedicalCaseDetailsArguments
{
    static constexpr const char* kRouteName = "medicalCaseDetailsPage";
    MedicalCaseId medicalCaseId;
    std::optional<MedicalTreatmentId> initialTreatmentId;
    static MedicalCaseDetailsArguments fromMatch(const RouteValues& match);
    PathParameters pathParameters() const;
    Query query() const;
};

struct UserManagerArguments
{
    static constexpr const char* kRouteName = "userManagerPage";
    TenantId tenantId;
    static UserManagerArguments fromMatch(const RouteValues& match);
    PathParameters pathParameters() const { return {}; }
    Query query() const;
};

} // namespace movra::routes
