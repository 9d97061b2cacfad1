/*
 * Turns the query or path values of a location into typed arguments and back, one struct per kind
 * of route. Where a struct has both fromMatch() and query(), they share their keys, so a key
 * changed in one must change in the other. Reading reports no error: a missing required identifier
 * is built from empty text and a missing optional one stays empty. The last three structs belong
 * to shell pages and are only read here.
 */
#include "pelvora/router/route_arguments.h"

namespace movra::router {

namespace {

// A key that queryValue() does not find becomes empty text, so the caller cannot tell it from an
// empty value.
QString value(const RouteMatch& match, const char* key)
{
    return match.queryValue(QString::fromLatin1(key)).value_or(QString());
}

// The optional is empty only when queryValue() finds nothing; text it does return, even empty
// text, becomes an identifier.
template<class Id>
std::optional<Id> optionalId(const RouteMatch& match, const char* key)
{
    const auto text = match.queryValue(QString::fromLatin1(key));
    if (!text) {
        return std::nullopt;
    }
    return Id(*text);
}

bool flag(const RouteMatch& match, const char* key)
{
    return boolValue(match.queryValue(QString::fromLatin1(key)));
}

// "animalId" gives "animalIdIsLivestock". Both animal() and addAnimal() take the name from here,
// so reader and writer agree.
QString livestockKey(const char* key)
{
    return QString::fromLatin1(key) + QStringLiteral("IsLivestock");
}

TypedAnimalId animal(const RouteMatch& match, const char* key)
{
    return TypedAnimalId(value(match, key), boolValue(match.queryValue(livestockKey(key))));
}

void add(QueryItems& items, const char* key, const QString& text)
{
    items.append({QString::fromLatin1(key), text});
}

void addAnimal(QueryItems& items, const char* key, const TypedAnimalId& id)
{
    add(items, key, id.value());
    items.append({livestockKey(key), boolText(id.isLivestock())});
}

} // namespace

// The comparison is case-sensitive: "True" and "1" are false.
bool boolValue(const std::optional<QString>& text)
{
    return text && *text == QLatin1String("true");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

EditAnimalArguments EditAnimalArguments::fromMatch(const RouteMatch& match)
{
    EditAnimalArguments args;
    args.patientOwnerId = PatientOwnerId(value(match, "patientOwnerId"));
    args.shouldAddWeight = flag(match, "shouldAddWeight");
    // Asked first because animal() would otherwise make an animal from empty text, and the
    // optional would never be empty.
    if (match.queryValue(QStringLiteral("animalId"))) {
        args.animalId = animal(match, "animalId");
    }
    return args;
}

QueryItems EditAnimalArguments::query() const
{
    QueryItems items;
    add(items, "patientOwnerId", patientOwnerId.value());
    add(items, "shouldAddWeight", boolText(shouldAddWeight));
    if (animalId) {
        addAnimal(items, "animalId", *animalId);
    }
    return items;
}

// Only the flag comes from the location; the image bytes are passed through as the caller gives
// them.
ImageUploadArguments ImageUploadArguments::fromMatch(const RouteMatch& match, const std::optional<QByteArray>& attached)
{
    return ImageUploadArguments{flag(match, "isAvatar"), attached};
}

// Does not carry the image: the opener must also hand the bytes to the navigation as its attached
// object, or fromMatch() has none to return.
QueryItems ImageUploadArguments::query() const
{
    QueryItems items;
    add(items, "isAvatar", boolText(isAvatar));
    return items;
}

EditCustomerArguments EditCustomerArguments::fromMatch(const RouteMatch& match)
{
    EditCustomerArguments args;
    args.patientOwnerId = optionalId<PatientOwnerId>(match, "patientOwnerId");
    // Tests presence, not value, so even "hasSecondaryActionQueryParam=true" turns the action off.
    args.hasSecondaryAction = !match.queryValue(QStringLiteral("hasSecondaryActionQueryParam")).has_value();
    return args;
}

QueryItems EditCustomerArguments::query() const
{
    QueryItems items;
    if (patientOwnerId) {
        add(items, "patientOwnerId", patientOwnerId->value());
    }
    // Written only to turn the action off; writing the key for true as well would read back as
    // false.
    if (!hasSecondaryAction) {
        add(items, "hasSecondaryActionQueryParam", boolText(false));
    }
    return items;
}

CreateEditMedicalCaseArguments CreateEditMedicalCaseArguments::fromMatch(const RouteMatch& match)
{
    CreateEditMedicalCaseArguments args;
    args.medicalCaseId = optionalId<MedicalCaseId>(match, "medicalCaseId");
    args.readOnlyMode = flag(match, "readOnlyMode");
    // A lone owner or animal key is ignored and the patient stays empty, rather than half filled.
    if (match.queryValue(QStringLiteral("patientOwnerId")) && match.queryValue(QStringLiteral("typedAnimalId"))) {
        args.patient = std::make_pair(PatientOwnerId(value(match, "patientOwnerId")), animal(match, "typedAnimalId"));
    }
    return args;
}

QueryItems CreateEditMedicalCaseArguments::query() const
{
    QueryItems items;
    if (medicalCaseId) {
        add(items, "medicalCaseId", medicalCaseId->value());
    }
    add(items, "readOnlyMode", boolText(readOnlyMode));
    // Writes owner and animal together, three items with the livestock flag, because fromMatch()
    // accepts neither without the other.
    if (patient) {
        add(items, "patientOwnerId", patient->first.value());
        addAnimal(items, "typedAnimalId", patient->second);
    }
    return items;
}

// This key ends in "QueryParam" while the medical treatment dialog reads plain
// "medicalTreatmentId" into the same type, so a query written for one leaves the other's
// identifier empty.
LabResultConnectArguments LabResultConnectArguments::fromMatch(const RouteMatch& match)
{
    return {MedicalTreatmentId(value(match, "medicalTreatmentIdQueryParam"))};
}

QueryItems LabResultConnectArguments::query() const
{
    return {{QStringLiteral("medicalTreatmentIdQueryParam"), medicalTreatmentId.value()}};
}

MedicalTreatmentDialogArguments MedicalTreatmentDialogArguments::fromMatch(const RouteMatch& match)
{
    return {MedicalTreatmentId(value(match, "medicalTreatmentId"))};
}

QueryItems MedicalTreatmentDialogArguments::query() const
{
    return {{QStringLiteral("medicalTreatmentId"), medicalTreatmentId.value()}};
}

PatientHistoryArguments PatientHistoryArguments::fromMatch(const RouteMatch& match)
{
    // The values fill the struct in the order of its fields, so reordering the fields in the
    // header means reordering them here.
    return {flag(match, "isTableTab"), MedicalTreatmentId(value(match, "medicalTreatmentId"))};
}

QueryItems PatientHistoryArguments::query() const
{
    return {{QStringLiteral("isTableTab"), boolText(isTableTab)},
            {QStringLiteral("medicalTreatmentId"), medicalTreatmentId.value()}};
}

LabProfileArguments LabProfileArguments::fromMatch(const RouteMatch& match)
{
    return {MedicalCaseId(value(match, "medicalCaseIdQueryParam")),
            optionalId<MedicalTreatmentId>(match, "treatmentIdQueryParam")};
}

QueryItems LabProfileArguments::query() const
{
    QueryItems items{{QStringLiteral("medicalCaseIdQueryParam"), medicalCaseId.value()}};
    // A missing treatment gets no key at all: an empty value could read back as an identifier made
    // from empty text.
    if (treatmentId) {
        add(items, "treatmentIdQueryParam", treatmentId->value());
    }
    return items;
}

ExternalLabNextStepsArguments ExternalLabNextStepsArguments::fromMatch(const RouteMatch& match)
{
    return {MedicalTreatmentId(value(match, "treatmentIdQueryParam"))};
}

QueryItems ExternalLabNextStepsArguments::query() const
{
    return {{QStringLiteral("treatmentIdQueryParam"), treatmentId.value()}};
}

// Plain "tenantId" is also the key of the box editing and user manager arguments; the tenant
// editing dialog has its own, "tenantIdQueryParam".
TenantArguments TenantArguments::fromMatch(const RouteMatch& match)
{
    return {TenantId(value(match, "tenantId"))};
}

QueryItems TenantArguments::query() const
{
    return {{QStringLiteral("tenantId"), tenantId.value()}};
}

EditBoxArguments EditBoxArguments::fromMatch(const RouteMatch& match)
{
    return {TenantId(value(match, "tenantId")), BoxSerialNumber(value(match, "boxSerialNumber"))};
}

QueryItems EditBoxArguments::query() const
{
    return {{QStringLiteral("tenantId"), tenantId.value()},
            {QStringLiteral("boxSerialNumber"), boxSerialNumber.value()}};
}

AddLabDeviceArguments AddLabDeviceArguments::fromMatch(const RouteMatch& match)
{
    AddLabDeviceArguments args;
    args.boxSerialNumber = BoxSerialNumber(value(match, "boxSerialNumber"));
    args.boxVersion = value(match, "boxVersion");
    args.isUpdatePossible = flag(match, "isUpdatePossible");
    const QString device = value(match, "labDeviceId");
    // Stricter than optionalId(): an empty "labDeviceId" also means a new device, not a device
    // with an empty identifier.
    if (!device.isEmpty()) {
        args.labDeviceId = LabDeviceId(device);
    }
    return args;
}

QueryItems AddLabDeviceArguments::query() const
{
    QueryItems items{{QStringLiteral("boxSerialNumber"), boxSerialNumber.value()},
                     {QStringLiteral("boxVersion"), boxVersion},
                     {QStringLiteral("isUpdatePossible"), boolText(isUpdatePossible)}};
    if (labDeviceId) {
        add(items, "labDeviceId", labDeviceId->value());
    }
    return items;
}

EditTenantArguments EditTenantArguments::fromMatch(const RouteMatch& match)
{
    return {TenantId(value(match, "tenantIdQueryParam"))};
}

QueryItems EditTenantArguments::query() const
{
    return {{QStringLiteral("tenantIdQueryParam"), tenantId.value()}};
}

EditUserArguments EditUserArguments::fromMatch(const RouteMatch& match)
{
    return {optionalId<UserId>(match, "userIdQueryParam")};
}

// Without a user the list is empty, and locationOf() then adds no "?".
QueryItems EditUserArguments::query() const
{
    QueryItems items;
    if (userId) {
        add(items, "userIdQueryParam", userId->value());
    }
    return items;
}

LabOrderInfoArguments LabOrderInfoArguments::fromMatch(const RouteMatch& match)
{
    return {TestGuideId(value(match, "testGuideIdQueryParam"))};
}

QueryItems LabOrderInfoArguments::query() const
{
    return {{QStringLiteral("testGuideIdQueryParam"), testGuideId.value()}};
}

LabResultEmailDispatchArguments LabResultEmailDispatchArguments::fromMatch(const RouteMatch& match)
{
    // The animal takes two keys, "patientIdQueryParam" and "patientIdQueryParamIsLivestock"; the
    // other fields take one each.
    return {MedicalTreatmentId(value(match, "medicalTreatmentIdQueryParam")),
            PatientOwnerId(value(match, "patientOwnerIdQueryParam")), animal(match, "patientIdQueryParam"),
            flag(match, "isExternalPmsQueryParam")};
}

QueryItems LabResultEmailDispatchArguments::query() const
{
    QueryItems items{{QStringLiteral("medicalTreatmentIdQueryParam"), medicalTreatmentId.value()},
                     {QStringLiteral("patientOwnerIdQueryParam"), patientOwnerId.value()}};
    addAnimal(items, "patientIdQueryParam", patientId);
    add(items, "isExternalPmsQueryParam", boolText(isExternalPms));
    return items;
}

CustomerDetailsArguments CustomerDetailsArguments::fromMatch(const RouteMatch& match)
{
    // The owner comes from the path "/customers/details/:patientOwnerId", so the name used here
    // must equal the one in the route table; the active item is a query value.
    return {PatientOwnerId(match.pathParameters.value(QStringLiteral("patientOwnerId"))),
            optionalId<UniqueId>(match, "activeId")};
}

MedicalCaseDetailsArguments MedicalCaseDetailsArguments::fromMatch(const RouteMatch& match)
{
    // The case is likewise the path's ":medicalCaseId", and only the treatment is in the query.
    return {MedicalCaseId(match.pathParameters.value(QStringLiteral("medicalCaseId"))),
            optionalId<MedicalTreatmentId>(match, "initialTreatmentId")};
}

// Reads the query, since the path "/user_manager" has no parameters; without the key the tenant
// identifier is made from empty text.
UserManagerArguments UserManagerArguments::fromMatch(const RouteMatch& match)
{
    return {TenantId(value(match, "tenantId"))};
}

} // namespace movra::router
