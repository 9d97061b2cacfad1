/*
 * Converts the typed arguments of the application's routes to query items and path parameters and
 * back. A query() writes the items, and a fromMatch() reads them from a matched route through the
 * small helpers at the top, which settle how missing texts, flags and animal ids are treated. The
 * keys stand as literals on both sides, so a key renamed on one must be renamed on the other. A
 * required id that is missing becomes an id with empty text rather than an error, while an
 * optional one stays unset.
 */
#include "core/components/routes/route_arguments.h"

namespace movra::routes {

namespace {

// Absent and empty look the same here; has() and optionalId() tell them apart.
QString value(const RouteValues& match, const char* key)
{
    return match.queryValue(QString::fromLatin1(key)).value_or(QString());
}

// A key that is present but empty gives an id with empty text, not an unset one, so the matching
// writer must leave the key out when there is no id.
template<class Id>
std::optional<Id> optionalId(const RouteValues& match, const char* key)
{
    const auto text = match.queryValue(QString::fromLatin1(key));
    if (!text) {
        return std::nullopt;
    }
    return Id(*text);
}

bool flag(const RouteValues& match, const char* key)
{
    return boolValue(match.queryValue(QString::fromLatin1(key)));
}

// The kind of an animal id travels under a second key made from the first: "animalId" gives
// "animalIdIsLivestock".
QString livestockKey(const char* key)
{
    return QString::fromLatin1(key) + QStringLiteral("IsLivestock");
}

// Without the second key the id does not count as livestock.
TypedAnimalId animal(const RouteValues& match, const char* key)
{
    return TypedAnimalId(value(match, key), boolValue(match.queryValue(livestockKey(key))));
}

bool has(const RouteValues& match, const char* key)
{
    return match.queryValue(QString::fromLatin1(key)).has_value();
}

void add(Query& items, const char* key, const QString& text)
{
    items.append({QString::fromLatin1(key), text});
}

// The counterpart of animal(): a livestock id "42" under "animalId" becomes animalId=42 and
// animalIdIsLivestock=true. Both items are needed, or the kind is lost on reading.
void addAnimal(Query& items, const char* key, const TypedAnimalId& id)
{
    add(items, key, id.value());
    items.append({livestockKey(key), boolText(id.isLivestock())});
}

// Looks only at the path, so a query item of the same name is not seen.
QString pathValue(const RouteValues& match, const char* key)
{
    return match.pathParameters.value(QString::fromLatin1(key));
}

} // namespace

std::optional<QString> RouteValues::queryValue(const QString& key) const
{
    // queryItemValue returns an empty string for a missing key as well as for an empty one, so
    // presence is asked first. Of several items with the same key the first counts.
    if (!query.hasQueryItem(key)) {
        return std::nullopt;
    }
    // Percent encodings are resolved: "a%20b" comes out as "a b". A plus sign stays a plus sign,
    // as QUrlQuery does not read it as a space.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// Only the exact lower-case text counts: "True", "1", an empty text and a missing one are all
// false.
bool boolValue(const std::optional<QString>& text)
{
    return text && *text == QLatin1String("true");
}

// Must yield the very text boolValue() compares with, or a flag that is set would read back as
// false.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

EditAnimalArguments EditAnimalArguments::fromMatch(const RouteValues& match)
{
    EditAnimalArguments args;
    args.patientOwnerId = PatientOwnerId(value(match, "patientOwnerId"));
    args.shouldAddWeight = flag(match, "shouldAddWeight");
    // The id's own key decides; the livestock key alone adds no animal.
    if (has(match, "animalId")) {
        args.animalId = animal(match, "animalId");
    }
    return args;
}

Query EditAnimalArguments::query() const
{
    Query items;
    add(items, "patientOwnerId", patientOwnerId.value());
    add(items, "shouldAddWeight", boolText(shouldAddWeight));
    if (animalId) {
        addAnimal(items, "animalId", *animalId);
    }
    return items;
}

ImageUploadArguments ImageUploadArguments::fromMatch(const RouteValues& match,
                                                     const std::optional<QByteArray>& attached)
{
    // The bytes come from the caller, not from the query, and query() does not write them: a route
    // rebuilt from its items alone has no attachment.
    return ImageUploadArguments{flag(match, "isAvatar"), attached};
}

Query ImageUploadArguments::query() const
{
    Query items;
    add(items, "isAvatar", boolText(isAvatar));
    return items;
}

EditCustomerArguments EditCustomerArguments::fromMatch(const RouteValues& match)
{
    EditCustomerArguments args;
    args.patientOwnerId = optionalId<PatientOwnerId>(match, "patientOwnerId");
    // Mere presence of the key switches the action off, whatever its value: even "true" gives
    // false here. That is why the writer adds the key only in the false case, and a route without
    // it has the action.
    args.hasSecondaryAction = !has(match, "hasSecondaryActionQueryParam");
    return args;
}

Query EditCustomerArguments::query() const
{
    Query items;
    if (patientOwnerId) {
        add(items, "patientOwnerId", patientOwnerId->value());
    }
    if (!hasSecondaryAction) {
        add(items, "hasSecondaryActionQueryParam", boolText(false));
    }
    return items;
}

CreateEditMedicalCaseArguments CreateEditMedicalCaseArguments::fromMatch(const RouteValues& match)
{
    CreateEditMedicalCaseArguments args;
    args.medicalCaseId = optionalId<MedicalCaseId>(match, "medicalCaseId");
    args.readOnlyMode = flag(match, "readOnlyMode");
    // Owner and animal belong together: with just one of the two keys the patient stays unset.
    if (has(match, "patientOwnerId") && has(match, "typedAnimalId")) {
        args.patient = std::make_pair(PatientOwnerId(value(match, "patientOwnerId")), animal(match, "typedAnimalId"));
    }
    return args;
}

Query CreateEditMedicalCaseArguments::query() const
{
    Query items;
    if (medicalCaseId) {
        add(items, "medicalCaseId", medicalCaseId->value());
    }
    if (patient) {
        add(items, "patientOwnerId", patient->first.value());
        addAnimal(items, "typedAnimalId", patient->second);
    }
    add(items, "readOnlyMode", boolText(readOnlyMode));
    // The application knows no practice-management mode of its own.
    add(items, "externalPmsMode", QStringLiteral("none"));
    return items;
}

LabResultConnectArguments LabResultConnectArguments::fromMatch(const RouteValues& match)
{
    return {MedicalTreatmentId(value(match, "medicalTreatmentIdQueryParam"))};
}

Query LabResultConnectArguments::query() const
{
    return {{QStringLiteral("medicalTreatmentIdQueryParam"), medicalTreatmentId.value()}};
}

MedicalTreatmentDialogArguments MedicalTreatmentDialogArguments::fromMatch(const RouteValues& match)
{
    return {MedicalTreatmentId(value(match, "medicalTreatmentId"))};
}

Query MedicalTreatmentDialogArguments::query() const
{
    return {{QStringLiteral("medicalTreatmentId"), medicalTreatmentId.value()}};
}

PatientHistoryArguments PatientHistoryArguments::fromMatch(const RouteValues& match)
{
    // The braced values are matched by position, flag first, so they must follow the order in
    // which the struct takes them.
    return {flag(match, "isTableTab"), MedicalTreatmentId(value(match, "medicalTreatmentId"))};
}

Query PatientHistoryArguments::query() const
{
    return {{QStringLiteral("isTableTab"), boolText(isTableTab)},
            {QStringLiteral("medicalTreatmentId"), medicalTreatmentId.value()}};
}

LabOrderArguments LabOrderArguments::fromMatch(const RouteValues& match)
{
    return {MedicalCaseId(value(match, "medicalCaseIdQueryParam")),
            optionalId<MedicalTreatmentId>(match, "treatmentIdQueryParam")};
}

Query LabOrderArguments::query() const
{
    Query items{{QStringLiteral("medicalCaseIdQueryParam"), medicalCaseId.value()}};
    // Left out when unset, so that optionalId() gives an unset id again instead of one with empty
    // text.
    if (treatmentId) {
        add(items, "treatmentIdQueryParam", treatmentId->value());
    }
    return items;
}

ExternalLabNextStepsArguments ExternalLabNextStepsArguments::fromMatch(const RouteValues& match)
{
    return {MedicalTreatmentId(value(match, "treatmentIdQueryParam"))};
}

Query ExternalLabNextStepsArguments::query() const
{
    return {{QStringLiteral("treatmentIdQueryParam"), treatmentId.value()}};
}

CreateBoxArguments CreateBoxArguments::fromMatch(const RouteValues& match)
{
    return {TenantId(value(match, "tenantId"))};
}

Query CreateBoxArguments::query() const
{
    return {{QStringLiteral("tenantId"), tenantId.value()}};
}

EditBoxArguments EditBoxArguments::fromMatch(const RouteValues& match)
{
    return {TenantId(value(match, "tenantId")), BoxSerialNumber(value(match, "boxSerialNumber"))};
}

Query EditBoxArguments::query() const
{
    return {{QStringLiteral("tenantId"), tenantId.value()},
            {QStringLiteral("boxSerialNumber"), boxSerialNumber.value()}};
}

AddLabDeviceArguments AddLabDeviceArguments::fromMatch(const RouteValues& match)
{
    AddLabDeviceArguments args;
    args.boxSerialNumber = BoxSerialNumber(value(match, "boxSerialNumber"));
    args.boxVersion = value(match, "boxVersion");
    args.isUpdatePossible = flag(match, "isUpdatePossible");
    // An empty text means no device, since query() writes the key in either case; optionalId()
    // would make an id with empty text of it.
    const QString device = value(match, "labDeviceId");
    if (!device.isEmpty()) {
        args.labDeviceId = LabDeviceId(device);
    }
    return args;
}

Query AddLabDeviceArguments::query() const
{
    return {{QStringLiteral("boxSerialNumber"), boxSerialNumber.value()},
            {QStringLiteral("boxVersion"), boxVersion},
            {QStringLiteral("isUpdatePossible"), boolText(isUpdatePossible)},
            {QStringLiteral("labDeviceId"), labDeviceId ? labDeviceId->value() : QString()}};
}

EditTenantArguments EditTenantArguments::fromMatch(const RouteValues& match)
{
    // This route's key is "tenantIdQueryParam", not the "tenantId" that the other tenant routes
    // here use.
    return {TenantId(value(match, "tenantIdQueryParam"))};
}

Query EditTenantArguments::query() const
{
    return {{QStringLiteral("tenantIdQueryParam"), tenantId.value()}};
}

EditUserArguments EditUserArguments::fromMatch(const RouteValues& match)
{
    return {optionalId<UserId>(match, "userIdQueryParam")};
}

Query EditUserArguments::query() const
{
    Query items;
    if (userId) {
        add(items, "userIdQueryParam", userId->value());
    }
    return items;
}

InviteTeamMemberArguments InviteTeamMemberArguments::fromMatch(const RouteValues& match)
{
    return {TenantId(value(match, "tenantId"))};
}

Query InviteTeamMemberArguments::query() const
{
    return {{QStringLiteral("tenantId"), tenantId.value()}};
}

LabOrderInfoArguments LabOrderInfoArguments::fromMatch(const RouteValues& match)
{
    return {TestGuideId(value(match, "testGuideIdQueryParam"))};
}

Query LabOrderInfoArguments::query() const
{
    return {{QStringLiteral("testGuideIdQueryParam"), testGuideId.value()}};
}

LabResultEmailDispatchArguments LabResultEmailDispatchArguments::fromMatch(const RouteValues& match)
{
    return {MedicalTreatmentId(value(match, "medicalTreatmentIdQueryParam")),
            PatientOwnerId(value(match, "patientOwnerIdQueryParam")), animal(match, "patientIdQueryParam"),
            flag(match, "isExternalPmsQueryParam")};
}

Query LabResultEmailDispatchArguments::query() const
{
    Query items{{QStringLiteral("medicalTreatmentIdQueryParam"), medicalTreatmentId.value()},
                {QStringLiteral("patientOwnerIdQueryParam"), patientOwnerId.value()}};
    addAnimal(items, "patientIdQueryParam", patientId);
    add(items, "isExternalPmsQueryParam", boolText(isExternalPms));
    return items;
}

CustomerDetailsArguments CustomerDetailsArguments::fromMatch(const RouteValues& match)
{
    // The owner is part of the path and the active id an optional query item, so both
    // pathParameters() and query() are needed to describe the route in full.
    return {PatientOwnerId(pathValue(match, "patientOwnerId")), optionalId<UniqueId>(match, "activeId")};
}

PathParameters CustomerDetailsArguments::pathParameters() const
{
    return {{QStringLiteral("patientOwnerId"), patientOwnerId.value()}};
}

Query CustomerDetailsArguments::query() const
{
    Query items;
    if (activeId) {
        add(items, "activeId", activeId->value());
    }
    return items;
}

MedicalCaseDetailsArguments MedicalCaseDetailsArguments::fromMatch(const RouteValues& match)
{
    // For case "7" and no treatment, pathParameters() holds medicalCaseId=7 and query() is empty;
    // reading that back gives the same arguments.
    return {MedicalCaseId(pathValue(match, "medicalCaseId")),
            optionalId<MedicalTreatmentId>(match, "initialTreatmentId")};
}

PathParameters MedicalCaseDetailsArguments::pathParameters() const
{
    return {{QStringLiteral("medicalCaseId"), medicalCaseId.value()}};
}

Query MedicalCaseDetailsArguments::query() const
{
    Query items;
    if (initialTreatmentId) {
        add(items, "initialTreatmentId", initialTreatmentId->value());
    }
    return items;
}

UserManagerArguments UserManagerArguments::fromMatch(const RouteValues& match)
{
    return {TenantId(value(match, "tenantId"))};
}

Query UserManagerArguments::query() const
{
    return {{QStringLiteral("tenantId"), tenantId.value()}};
}

} // namespace movra::routes
