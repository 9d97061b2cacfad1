/*
 * Checks the compiled protobuf schema of the backend against figures written out by hand, so that
 * a changed .proto file shows up as a failing test. The first tests read descriptors, never
 * messages: one walks the files from tulmSchemaFiles() and adds up totals, one looks up the rows
 * of kMethods through findTulmMethod(), and one spot-checks fields through the generated
 * descriptor pool. The last two work on message bytes and enumeration numbers, to show how data
 * from a server with a newer schema is read. The tests share no state besides the constant table,
 * so they can run in any order.
 */
#include "tulm_api/conversions/proto_values.h"
#include "tulm_api/grpc/tulm_schema.h"
#include "tulm_api/proto/lab_data.pb.h"
#include "tulm_api/proto/patient.pb.h"
#include "tulm_api/proto/reference_data.pb.h"

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include <set>
#include <string>

namespace movra {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// One expected method. The strings are compared exactly, including case, with what the descriptors
// report.
struct MethodRow
{
    // The form is "/Service/Method" with a leading slash. No package stands before the service
    // name, because the schema files declare none.
    const char* path;
    // Full message name. For the schema's own messages that is the bare name, while the shared
    // empty message needs its package: google.protobuf.Empty.
    const char* request;
    const char* response;
    // True for RegisterUpdateStreams alone. There is no flag for client streaming, since the
    // totals test requires that no method has it.
    bool serverStreaming;
};

// Every method of the backend with its exact path, message types and kind.
const MethodRow kMethods[] = {
    {"/BoxService/CreateBox", "CreateBoxRequest", "CreateBoxResponse", false},
    {"/BoxService/DeleteBox", "DeleteBoxRequest", "DeleteBoxResponse", false},
    {"/BoxService/IsSerialNumberValid", "IsSerialNumberValidRequest", "IsSerialNumberValidResponse", false},
    {"/BoxService/ReadAllBoxesForTenant", "ReadAllBoxesForTenantRequest", "ReadAllBoxesForTenantResponse", false},
    {"/BoxService/ReadAvailableLabProfilesV2", "google.protobuf.Empty", "ReadAvailableLabProfilesV2Response", false},
    {"/BoxService/ReadBox", "ReadBoxRequest", "ReadBoxResponse", false},
    {"/BoxService/ReadBoxIsOnline", "ReadBoxIsOnlineRequest", "ReadBoxIsOnlineResponse", false},
    {"/BoxService/ReadBoxStatus", "ReadBoxStatusRequest", "ReadBoxStatusResponse", false},
    {"/BoxService/ReadBoxTeamviewer", "ReadBoxTeamviewerRequest", "ReadBoxTeamviewerResponse", false},
    {"/BoxService/UpdateBox", "UpdateBoxRequest", "UpdateBoxResponse", false},
    {"/BoxService/UpdateBoxVersion", "UpdateBoxVersionRequest", "UpdateBoxVersionResponse", false},
    {"/ElasticsearchService/SearchMedicalCases", "SearchMedicalCasesRequest", "SearchMedicalCasesResponse", false},
    {"/ElasticsearchService/SearchMedicalCasesForPatient", "SearchMedicalCasesForPatientRequest",
     "SearchMedicalCasesForPatientResponse", false},
    {"/ElasticsearchService/SearchPatientOwner", "SearchPatientOwnerRequest", "SearchPatientOwnerResponse", false},
    {"/ElasticsearchService/SearchTestGuide", "SearchTestGuideRequest", "SearchTestGuideResponse", false},
    {"/LabDataExternalLabService/ReadReferenceLabSpecies", "ReadReferenceLabSpeciesRequest",
     "ReadReferenceLabSpeciesResponse", false},
    {"/LabDataService/ReadLabDeviceOrderResultHistoryForTreatment",
     "ReadLabDeviceOrderResultHistoryForTreatmentRequest", "ReadLabDeviceOrderResultHistoryForTreatmentResponse",
     false},
    {"/LabDataService/ReadParameterConfiguration", "google.protobuf.Empty", "ReadParameterConfigurationResponse",
     false},
    {"/LabDataService/UpdateParameterConfiguration", "UpdateParameterConfigurationRequest",
     "UpdateParameterConfigurationResponse", false},
    {"/LabDeviceService/CreateLabDevice", "CreateLabDeviceRequest", "CreateLabDeviceResponse", false},
    {"/LabDeviceService/DeleteLabDevice", "DeleteLabDeviceRequest", "DeleteLabDeviceResponse", false},
    {"/LabDeviceService/ReadLabDevice", "ReadLabDeviceRequest", "ReadLabDeviceResponse", false},
    {"/LabDeviceService/ReadLabDevices", "ReadLabDevicesRequest", "ReadLabDevicesResponse", false},
    {"/LabDeviceService/ReadSupportedLabDeviceList", "ReadSupportedLabDeviceListRequest",
     "ReadSupportedLabDeviceListResponse", false},
    {"/LabDeviceService/UpdateLabDevice", "UpdateLabDeviceRequest", "UpdateLabDeviceResponse", false},
    {"/MedicalCareService/CreateMedicalCase", "CreateMedicalCaseRequest", "CreateMedicalCaseResponse", false},
    {"/MedicalCareService/CreateMedicalTreatment", "CreateMedicalTreatmentRequest", "CreateMedicalTreatmentResponse",
     false},
    {"/MedicalCareService/DeleteMedicalCase", "DeleteMedicalCaseRequest", "DeleteMedicalCaseResponse", false},
    {"/MedicalCareService/DeleteMedicalTreatment", "DeleteMedicalTreatmentRequest", "DeleteMedicalTreatmentResponse",
     false},
    {"/MedicalCareService/FindMedicalCase", "FindMedicalCaseRequest", "FindMedicalCaseResponse", false},
    {"/MedicalCareService/MarkMedicalTreatmentAsRead", "MarkMedicalTreatmentAsReadRequest",
     "MarkMedicalTreatmentAsReadResponse", false},
    {"/MedicalCareService/ReadMedicalCase", "ReadMedicalCaseRequest", "ReadMedicalCaseResponse", false},
    {"/MedicalCareService/ReadMedicalCases", "ReadMedicalCasesRequest", "ReadMedicalCasesResponse", false},
    {"/MedicalCareService/ReadMedicalCasesForPatientWithPaging", "ReadMedicalCasesForPatientWithPagingRequest",
     "ReadMedicalCasesForPatientWithPagingResponse", false},
    {"/MedicalCareService/ReadMedicalTreatment", "ReadMedicalTreatmentRequest", "ReadMedicalTreatmentResponse", false},
    {"/MedicalCareService/ReadMedicalTreatmentsForMedicalCase", "ReadMedicalTreatmentsForMedicalCaseRequest",
     "ReadMedicalTreatmentsForMedicalCaseResponse", false},
    {"/MedicalCareService/ReadMedicalTreatmentsForPatient", "ReadMedicalTreatmentsForPatientRequest",
     "ReadMedicalTreatmentsForPatientResponse", false},
    {"/MedicalCareService/ReassignMedicalTreatment", "ReassignMedicalTreatmentRequest",
     "ReassignMedicalTreatmentResponse", false},
    {"/MedicalCareService/UpdateMedicalCase", "UpdateMedicalCaseRequest", "UpdateMedicalCaseResponse", false},
    {"/MedicalCareService/UpdateMedicalTreatment", "UpdateMedicalTreatmentRequest", "UpdateMedicalTreatmentResponse",
     false},
    {"/NotificationService/DeregisterDevice", "DeregisterDeviceRequest", "google.protobuf.Empty", false},
    {"/NotificationService/ReadNotificationSettings", "google.protobuf.Empty", "ReadNotificationSettingsResponse",
     false},
    {"/NotificationService/RegisterDevice", "RegisterDeviceRequest", "RegisterDeviceResponse", false},
    {"/NotificationService/UpdateNotificationSettings", "UpdateNotificationSettingsRequest",
     "UpdateNotificationSettingsResponse", false},
    {"/PatientOwnerService/CreatePatientOwner", "CreatePatientOwnerRequest", "CreatePatientOwnerResponse", false},
    {"/PatientOwnerService/FindPatientOwner", "FindPatientOwnerRequest", "FindPatientOwnerResponse", false},
    {"/PatientOwnerService/ReadPatientOwner", "ReadPatientOwnerRequest", "ReadPatientOwnerResponse", false},
    {"/PatientOwnerService/ReadPatientOwners", "ReadPatientOwnersRequest", "ReadPatientOwnersResponse", false},
    {"/PatientOwnerService/UpdatePatientOwner", "UpdatePatientOwnerRequest", "UpdatePatientOwnerResponse", false},
    {"/PatientService/CreateAnimal", "CreateAnimalRequest", "CreateAnimalResponse", false},
    {"/PatientService/CreateLiveStock", "CreateLiveStockRequest", "CreateLiveStockResponse", false},
    {"/PatientService/ReadAnimal", "ReadAnimalRequest", "ReadAnimalResponse", false},
    {"/PatientService/ReadLiveStock", "ReadLiveStockRequest", "ReadLiveStockResponse", false},
    {"/PatientService/UpdateAnimal", "UpdateAnimalRequest", "UpdateAnimalResponse", false},
    {"/PatientService/UpdateLiveStock", "UpdateLiveStockRequest", "UpdateLiveStockResponse", false},
    {"/PdfService/CreateLabOrderPdf", "CreateLabOrderPdfRequest", "CreateLabOrderPdfResponse", false},
    {"/PdfService/CreateLabResultPdf", "CreateLabResultPdfRequest", "CreateLabResultPdfResponse", false},
    {"/PdfService/SendLabResultEmail", "SendLabResultEmailRequest", "SendLabResultEmailResponse", false},
    {"/ReferenceDataService/ReadAnimalCoats", "ReadAnimalCoatsRequest", "ReadAnimalCoatsResponse", false},
    {"/ReferenceDataService/ReadAnimalSpecies", "ReadAnimalSpeciesRequest", "ReadAnimalSpeciesResponse", false},
    {"/ReferenceDataService/ReadBoxLanguages", "ReadBoxLanguagesRequest", "ReadBoxLanguagesResponse", false},
    {"/ReferenceDataService/ReadCountries", "ReadCountriesRequest", "ReadCountriesResponse", false},
    {"/ReferenceDataService/ReadIdentificationTypes", "ReadIdentificationTypesRequest",
     "ReadIdentificationTypesResponse", false},
    {"/ReferenceDataService/ReadMailTypes", "ReadMailTypesRequest", "ReadMailTypesResponse", false},
    {"/ReferenceDataService/ReadPhoneTypes", "ReadPhoneTypesRequest", "ReadPhoneTypesResponse", false},
    {"/ReferenceDataService/ReadSystemLanguages", "ReadSystemLanguagesRequest", "ReadSystemLanguagesResponse", false},
    {"/ReferenceDataService/ReadTestGuide", "ReadTestGuideRequest", "ReadTestGuideResponse", false},
    {"/ReferenceDataService/ReadTimezones", "ReadTimezonesRequest", "ReadTimezonesResponse", false},
    {"/ReferenceLabService/ReadReferenceLabClientsByCurrentTenant", "google.protobuf.Empty",
     "ReadReferenceLabClientsByCurrentTenantResponse", false},
    {"/StreamService/RegisterUpdateStreams", "RegisterUpdateStreamsRequest", "UpdateStreamResponse", true},
    {"/TenantService/DeleteAvatar", "google.protobuf.Empty", "google.protobuf.Empty", false},
    {"/TenantService/DeleteLogo", "google.protobuf.Empty", "google.protobuf.Empty", false},
    {"/TenantService/ReadAllBranchesForTenant", "google.protobuf.Empty", "ReadAllBranchesForTenantResponse", false},
    {"/TenantService/ReadCurrentTenant", "google.protobuf.Empty", "ReadCurrentTenantResponse", false},
    {"/TenantService/UpdateCurrentTenant", "UpdateCurrentTenantRequest", "UpdateCurrentTenantResponse", false},
    {"/TenantService/UploadAvatar", "UploadAvatarRequest", "UploadAvatarResponse", false},
    {"/TenantService/UploadLogo", "UploadLogoRequest", "UploadLogoResponse", false},
    {"/UserService/DeleteUserFromTenant", "DeleteUserFromTenantRequest", "google.protobuf.Empty", false},
    {"/UserService/InviteUser", "InviteUserRequest", "InviteUserResponse", false},
    {"/UserService/ReadAllTenantsForCurrentUser", "google.protobuf.Empty", "ReadAllTenantsForCurrentUserResponse",
     false},
    {"/UserService/ReadAllUsers", "google.protobuf.Empty", "ReadAllUsersResponse", false},
    {"/UserService/ReadCurrentUser", "google.protobuf.Empty", "ReadCurrentUserResponse", false},
    {"/UserService/ReadUagAccess", "google.protobuf.Empty", "ReadUagAccessResponse", false},
    {"/UserService/ReadUser", "ReadUserRequest", "ReadUserResponse", false},
    {"/UserService/ReadWebApiKey", "google.protobuf.Empty", "ReadWebApiKeyResponse", false},
    {"/UserService/RenewUagAccess", "google.protobuf.Empty", "RenewUagAccessResponse", false},
    {"/UserService/RequestUagAccess", "google.protobuf.Empty", "RequestUagAccessResponse", false},
    {"/UserService/ResendUserInvite", "ResendUserInviteRequest", "ResendUserInviteResponse", false},
    {"/UserService/UpdateCurrentUser", "UpdateCurrentUserRequest", "UpdateCurrentUserResponse", false},
    {"/UserService/UpdateCurrentUserPassword", "UpdateCurrentUserPasswordRequest", "UpdateCurrentUserPasswordResponse",
     false},
    {"/UserService/UpdateCurrentUserSettings", "UpdateCurrentUserSettingsRequest", "UpdateCurrentUserSettingsResponse",
     false},
    {"/UserService/UpdateUserType", "UpdateUserTypeRequest", "UpdateUserTypeResponse", false},
};

// Counts the whole schema file by file and compares the sums at the end. An intended schema change
// has to update these numbers together with kMethods; an unintended one, such as a dropped field,
// shows up as a sum that is off by one.
TEST(TulmSchema, HasTheBackendsTotals)
{
    int services = 0, methods = 0, streaming = 0, messages = 0, enums = 0, enumValues = 0, fields = 0;
    // A set, because several files may import the same well-known type file and its name should
    // count once.
    std::set<std::string> imported;
    for (const FileDescriptor* file : tulmSchemaFiles()) {
        // A package would become part of the full names and of the gRPC paths, and then the rows
        // of kMethods would no longer match. EXPECT lets the loop go on, so one run reports every
        // offending file.
        EXPECT_EQ(file->package(), "") << file->name();
        services += file->service_count();
        for (int s = 0; s < file->service_count(); ++s) {
            methods += file->service(s)->method_count();
            for (int m = 0; m < file->service(s)->method_count(); ++m) {
                const auto* method = file->service(s)->method(m);
                EXPECT_FALSE(method->client_streaming()) << method->full_name();
                // The bool adds 1 for a server-streaming method and 0 otherwise.
                streaming += method->server_streaming();
            }
        }
        // Counts top-level messages. That is the full number only because the loop below requires
        // that no message contains another one.
        messages += file->message_type_count();
        for (int i = 0; i < file->message_type_count(); ++i) {
            const Descriptor* message = file->message_type(i);
            // This also rules out map fields, since protobuf represents a map as a repeated field
            // of a generated nested entry type.
            EXPECT_EQ(message->nested_type_count(), 0) << message->name();
            // Proto3 fields marked "optional" are covered too: protobuf puts each of them into a
            // synthetic oneof, which this count includes.
            EXPECT_EQ(message->oneof_decl_count(), 0) << message->name();
            fields += message->field_count();
        }
        enums += file->enum_type_count();
        for (int i = 0; i < file->enum_type_count(); ++i) {
            // Counts declared names, so two names for one number would count as two values.
            enumValues += file->enum_type(i)->value_count();
            // value(0) is the first value in order of declaration, not the value numbered 0.
            // Proto3 requires the two to coincide, and the fallback tested further down relies on
            // it: an unset field and an unknown number both read as this value.
            EXPECT_EQ(file->enum_type(i)->value(0)->number(), 0) << file->enum_type(i)->name();
        }
        // Looks at the direct imports of a file. Imports of other schema files are passed over, as
        // their package is empty; what remains are the well-known types the schema depends on.
        for (int i = 0; i < file->dependency_count(); ++i)
            if (file->dependency(i)->package() == "google.protobuf")
                imported.insert(file->dependency(i)->name());
    }
    EXPECT_EQ(services, 15);
    // Must agree with the number of rows in kMethods, which the next test checks against the same
    // figure.
    EXPECT_EQ(methods, 92);
    EXPECT_EQ(streaming, 1);
    EXPECT_EQ(messages, 255);
    EXPECT_EQ(enums, 35);
    EXPECT_EQ(enumValues, 151);
    EXPECT_EQ(fields, 789);
    // Compares the sets as a whole, so an additional well-known import fails just as a missing one
    // does.
    EXPECT_EQ(imported, (std::set<std::string>{"google/protobuf/empty.proto", "google/protobuf/timestamp.proto",
                                               "google/protobuf/wrappers.proto"}));
}

// Goes from the table to the schema. The totals test finds 92 methods in the schema and this one
// finds 92 rows here, so as long as no path is listed twice, finding every row means that no
// schema method is left out of the table.
TEST(TulmSchema, EveryMethodHasItsExactPathTypesAndKind)
{
    ASSERT_EQ(std::size(kMethods), 92u);
    for (const MethodRow& row : kMethods) {
        // Adds the path to the message of any failure in this round of the loop; the checks below
        // would otherwise not tell which row failed.
        SCOPED_TRACE(row.path);
        const auto* method = findTulmMethod(row.path);
        // ASSERT rather than EXPECT, because the next lines dereference the method. A missing path
        // therefore ends the test, and later rows are not checked in that run.
        ASSERT_NE(method, nullptr);
        // Rebuilds the path from the descriptor's own names, for example "/" + "BoxService" + "/"
        // + "CreateBox". This proves that the lookup returned the method asked for and not merely
        // some method.
        EXPECT_EQ("/" + method->service()->name() + "/" + method->name(), row.path);
        // full_name() includes the package, which keeps google.protobuf.Empty apart from a schema
        // message that might be called Empty.
        EXPECT_EQ(method->input_type()->full_name(), row.request);
        EXPECT_EQ(method->output_type()->full_name(), row.response);
        EXPECT_EQ(method->server_streaming(), row.serverStreaming);
    }
    // The lookup is exact and reports a miss as null: here the method name differs in case, next
    // the leading slash is missing, and last the service does not exist although the method name
    // does.
    EXPECT_EQ(findTulmMethod("/BoxService/createBox"), nullptr);
    EXPECT_EQ(findTulmMethod("BoxService/CreateBox"), nullptr);
    EXPECT_EQ(findTulmMethod("/NoService/CreateBox"), nullptr);
}

// Field numbers identify fields on the wire and names identify them in the schema, so both are
// pinned for selected messages. Unused numbers are pinned as well, because a new field placed on
// one would change how existing data is read.
TEST(TulmSchema, FieldNumbersNamesAndGapsAreKept)
{
    struct Row
    {
        const char* message;
        // -1 means that the number is not compared; such a row checks just the exact name and the
        // type.
        int number;
        const char* name; // schema name; null: the number is not used
        // Not read when name is null; those rows carry TYPE_STRING merely to fill the member.
        FieldDescriptor::Type type;
    };
    // The rows favour irregular cases: gaps in the numbering, a message whose number 1 is free
    // while its fields start at 2, and names that depart from lower case with underscores, such as
    // passwordOld or Comments, which must keep their spelling.
    const Row rows[] = {
        {"Animal_PatientServiceDto", 11, "birthday", FieldDescriptor::TYPE_MESSAGE},
        {"Animal_PatientServiceDto", 21, "gender", FieldDescriptor::TYPE_MESSAGE},
        {"AnimalWeight_PatientServiceDto", 2, "weight_in_kg", FieldDescriptor::TYPE_DOUBLE},
        {"TestGuide_ReferenceDataServiceDto", 25, nullptr, FieldDescriptor::TYPE_STRING},
        {"TestGuide_ReferenceDataServiceDto", 29, nullptr, FieldDescriptor::TYPE_STRING},
        {"TestGuide_ReferenceDataServiceDto", 32, nullptr, FieldDescriptor::TYPE_STRING},
        {"AnimalGender_ReferenceDataServiceDto", -1, "binary_gender_enumValue", FieldDescriptor::TYPE_INT32},
        {"UpdateCurrentUserPasswordRequest", 2, "passwordOld", FieldDescriptor::TYPE_STRING},
        {"UpdateCurrentUserPasswordRequest", 3, "passwordNew", FieldDescriptor::TYPE_STRING},
        {"UpdateCurrentUserPasswordRequest", 1, nullptr, FieldDescriptor::TYPE_STRING},
        {"PreliminaryComment_LabDataServiceDto", -1, "Comments", FieldDescriptor::TYPE_MESSAGE},
        {"NotificationSetting_NotificationServiceDto", -1, "IsEmailNotificationActive", FieldDescriptor::TYPE_BOOL},
        {"PatientOwner_PatientOwnerServiceDto", 8, "company_name_addition1", FieldDescriptor::TYPE_MESSAGE},
    };
    // The pool holds the descriptors of the generated code in this program and finds messages by
    // full name, which here is the bare name.
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    tulmSchemaFiles();
    for (const Row& row : rows) {
        // Names the row in a failure, for example "TestGuide_ReferenceDataServiceDto 25".
        SCOPED_TRACE(std::string(row.message) + " " + std::to_string(row.number));
        const Descriptor* message = pool->FindMessageTypeByName(row.message);
        ASSERT_NE(message, nullptr);
        // A gap row is finished once the number is known to be free; there is no field whose name
        // or type could be compared.
        if (!row.name) {
            EXPECT_EQ(message->FindFieldByNumber(row.number), nullptr);
            continue;
        }
        // Searches by name and compares the number afterwards, so a renamed field fails here and a
        // renumbered one fails below.
        const FieldDescriptor* field = message->FindFieldByName(row.name);
        ASSERT_NE(field, nullptr);
        if (row.number > 0) {
            EXPECT_EQ(field->number(), row.number);
        }
        // The type separates a plain value from a message: weight_in_kg is a bare double, while
        // birthday is a message field and can therefore be told apart as set or unset.
        EXPECT_EQ(field->type(), row.type);
    }
    const FieldDescriptor* streamTypes =
        pool->FindMessageTypeByName("RegisterUpdateStreamsRequest")->FindFieldByName("register_for_stream_types");
    ASSERT_NE(streamTypes, nullptr);
    // Packed values share one length-delimited record instead of having a tag each. is_packed() is
    // true only for repeated fields, so this also proves that the request takes a list of stream
    // types.
    EXPECT_TRUE(streamTypes->is_packed());
}

// Proto3 keeps an unknown enumeration number as is; the mappers read it as the first value.
TEST(TulmSchema, UnknownEnumNumbersReadAsTheFirstValue)
{
    NullableGender_PatientServiceDto gender;
    // The cast produces a number without a name, as a server with a newer enumeration might send
    // it.
    gender.set_value(static_cast<AnimalGender>(14)); // 14 and 15 are gaps of AnimalGender
    NullableGender_PatientServiceDto parsed;
    // Going through bytes shows that the number survives the wire format, which is where a real
    // unknown value would come from.
    ASSERT_TRUE(parsed.ParseFromString(gender.SerializeAsString()));
    // 14 has no name and falls back to the first value. The next line shows the opposite case: 16
    // lies beyond the gap, is defined, and is returned as itself.
    EXPECT_EQ(protoEnumOrFirst<AnimalGender>(parsed.value()), MALE);
    EXPECT_EQ(protoEnumOrFirst<AnimalGender>(16), NOT_SPECIFIED);
    // The same pair for an enumeration with widely spaced numbers: 1 falls back, 106 is defined.
    // Comparing against a highest number would not be enough to recognise a valid value.
    EXPECT_EQ(protoEnumOrFirst<LabResultRangeType_LabDataServiceDto>(1), LAB_RESULT_RANGE_TYPE_UNKNOWN);
    EXPECT_EQ(protoEnumOrFirst<LabResultRangeType_LabDataServiceDto>(106), LAB_RESULT_RANGE_TYPE_MIN_MAX);
}

// A newer server may send fields this client does not know; parsing must not fail on them.
TEST(TulmSchema, RecordsOfUnusedNumbersParseAsUnknownFields)
{
    std::string bytes;
    // The tag is (25 << 3) | 2 = 202. Its low seven bits are 0x4a, and with the continuation bit
    // set they give 0xca; the remaining bit goes into the second byte as 0x01.
    bytes += char(0xca); // field 25, length-delimited: tag 202 as a two-byte varint
    bytes += char(0x01);
    // Length 1, followed by the single payload byte.
    bytes += char(1);
    bytes += 'x';
    // Tag of field 1, also length-delimited: (1 << 3) | 2 = 10, which fits in one byte. The known
    // field comes after the unknown one on purpose, so it can be read only if the parser skips
    // exactly the right number of bytes.
    bytes += char((1 << 3) | 2);
    bytes += char(2);
    bytes += "id";
    TestGuide_ReferenceDataServiceDto guide;
    ASSERT_TRUE(guide.ParseFromString(bytes));
    EXPECT_EQ(guide.id(), "id");
    // The unknown record is kept in the message and not dropped, so it would be written out again
    // if the message were serialised.
    EXPECT_FALSE(guide.GetReflection()->GetUnknownFields(guide).empty());
}

} // namespace
} // namespace movra
