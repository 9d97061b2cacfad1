// Reading the dialog and shell routes' query parameters back into identifiers and flags.
#include "pelvora/router/route_arguments.h"

#include <gtest/gtest.h>

namespace movra::router {
namespace {

RouteMatch at(const QString& location)
{
    const auto match = matchLocation(location);
    EXPECT_TRUE(match) << location.toStdString();
    return match.value_or(RouteMatch{});
}

RouteMatch at(const char* location)
{
    return at(QString::fromUtf8(location));
}

TEST(BoolValue, OnlyExactlyTrueIsTrue)
{
    const std::vector<std::pair<std::optional<QString>, bool>> cases{
        {QStringLiteral("true"), true},   {QStringLiteral("True"), false}, {QStringLiteral("1"), false},
        {QStringLiteral("false"), false}, {QStringLiteral(""), false},     {std::nullopt, false},
        {QStringLiteral("true "), false}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(boolValue(text), expected) << text.value_or(QStringLiteral("<absent>")).toStdString();
    }
    EXPECT_TRUE(
        PatientHistoryArguments::fromMatch(at("/patientHistory?isTableTab=true&medicalTreatmentId=t")).isTableTab);
    EXPECT_FALSE(
        PatientHistoryArguments::fromMatch(at("/patientHistory?isTableTab=false&medicalTreatmentId=t")).isTableTab);
    EXPECT_FALSE(
        PatientHistoryArguments::fromMatch(at("/patientHistory?isTableTab=yes&medicalTreatmentId=t")).isTableTab);
}

TEST(DialogArguments, EditCustomerSecondaryActionFollowsThePresenceOfItsKey)
{
    const auto without = EditCustomerArguments::fromMatch(at("/editCustomer"));
    EXPECT_TRUE(without.hasSecondaryAction);
    EXPECT_FALSE(without.patientOwnerId);
    for (const char* location :
         {"/editCustomer?hasSecondaryActionQueryParam=false", "/editCustomer?hasSecondaryActionQueryParam=true",
          "/editCustomer?patientOwnerId=p1&hasSecondaryActionQueryParam="}) {
        EXPECT_FALSE(EditCustomerArguments::fromMatch(at(location)).hasSecondaryAction) << location;
    }
    EXPECT_EQ(EditCustomerArguments::fromMatch(at("/editCustomer?patientOwnerId=p1")).patientOwnerId,
              PatientOwnerId(QStringLiteral("p1")));
}

TEST(DialogArguments, AddLabDeviceWithEmptyDeviceAddsANewOne)
{
    const auto adding = AddLabDeviceArguments::fromMatch(
        at("/addLabDevice?boxSerialNumber=SN1&boxVersion=2.3.1&isUpdatePossible=true&labDeviceId="));
    EXPECT_FALSE(adding.labDeviceId);
    EXPECT_EQ(adding.boxSerialNumber, BoxSerialNumber(QStringLiteral("SN1")));
    EXPECT_EQ(adding.boxVersion, QStringLiteral("2.3.1"));
    EXPECT_TRUE(adding.isUpdatePossible);
    EXPECT_FALSE(AddLabDeviceArguments::fromMatch(at("/addLabDevice?boxSerialNumber=SN1&boxVersion=1")).labDeviceId);
    EXPECT_EQ(AddLabDeviceArguments::fromMatch(at("/addLabDevice?boxSerialNumber=SN1&boxVersion=1&labDeviceId=d7"))
                  .labDeviceId,
              LabDeviceId(QStringLiteral("d7")));
}

TEST(DialogArguments, MedicalCasePatientNeedsOwnerAndAnimal)
{
    EXPECT_FALSE(CreateEditMedicalCaseArguments::fromMatch(at("/createEditMedicalCase?patientOwnerId=o1")).patient);
    EXPECT_FALSE(CreateEditMedicalCaseArguments::fromMatch(at("/createEditMedicalCase?typedAnimalId=a1")).patient);
    const auto both = CreateEditMedicalCaseArguments::fromMatch(
        at("/createEditMedicalCase?medicalCaseId=c1&readOnlyMode=true&patientOwnerId=o1&typedAnimalId=a1"
           "&typedAnimalIdIsLivestock=true&externalPmsMode=x"));
    ASSERT_TRUE(both.patient);
    EXPECT_EQ(both.patient->first, PatientOwnerId(QStringLiteral("o1")));
    EXPECT_TRUE(both.patient->second == TypedAnimalId(QStringLiteral("a1"), true));
    EXPECT_EQ(both.medicalCaseId, MedicalCaseId(QStringLiteral("c1")));
    EXPECT_TRUE(both.readOnlyMode);
}

TEST(DialogArguments, AnimalIdentifiersKeepTheirLivestockFlag)
{
    const auto single = EditAnimalArguments::fromMatch(at("/editAnimal?patientOwnerId=o&animalId=a"));
    ASSERT_TRUE(single.animalId);
    EXPECT_FALSE(single.animalId->isLivestock());
    EXPECT_FALSE(single.shouldAddWeight);

    EditAnimalArguments herd{PatientOwnerId(QStringLiteral("o")), true, TypedAnimalId(QStringLiteral("h"), true)};
    const auto back = EditAnimalArguments::fromMatch(at(*locationOf(QStringLiteral("editAnimal"), {}, herd.query())));
    ASSERT_TRUE(back.animalId);
    EXPECT_TRUE(*back.animalId == TypedAnimalId(QStringLiteral("h"), true));
    EXPECT_TRUE(back.shouldAddWeight);

    LabResultEmailDispatchArguments email{MedicalTreatmentId(QStringLiteral("t&1")),
                                          PatientOwnerId(QStringLiteral("o=1")),
                                          TypedAnimalId(QStringLiteral("p 1"), true), true};
    const auto emailBack = LabResultEmailDispatchArguments::fromMatch(
        at(*locationOf(QStringLiteral("labResultEmailDispatch"), {}, email.query())));
    EXPECT_EQ(emailBack.medicalTreatmentId, email.medicalTreatmentId);
    EXPECT_EQ(emailBack.patientOwnerId, email.patientOwnerId);
    EXPECT_TRUE(emailBack.patientId == email.patientId);
    EXPECT_TRUE(emailBack.isExternalPms);
}

TEST(DialogArguments, RequiredAndOptionalIdentifiers)
{
    EXPECT_EQ(LabResultConnectArguments::fromMatch(at("/labResultConnect?medicalTreatmentIdQueryParam=t1"))
                  .medicalTreatmentId,
              MedicalTreatmentId(QStringLiteral("t1")));
    EXPECT_EQ(
        MedicalTreatmentDialogArguments::fromMatch(at("/medicalTreatment?medicalTreatmentId=t2")).medicalTreatmentId,
        MedicalTreatmentId(QStringLiteral("t2")));
    const auto profile = LabProfileArguments::fromMatch(at("/createLabProfile?medicalCaseIdQueryParam=c1"));
    EXPECT_EQ(profile.medicalCaseId, MedicalCaseId(QStringLiteral("c1")));
    EXPECT_FALSE(profile.treatmentId);
    EXPECT_EQ(LabProfileArguments::fromMatch(
                  at("/createExternalLabProfile?medicalCaseIdQueryParam=c&treatmentIdQueryParam=t"))
                  .treatmentId,
              MedicalTreatmentId(QStringLiteral("t")));
    EXPECT_EQ(
        ExternalLabNextStepsArguments::fromMatch(at("/externalLabNextSteps?treatmentIdQueryParam=t3")).treatmentId,
        MedicalTreatmentId(QStringLiteral("t3")));
    EXPECT_EQ(TenantArguments::fromMatch(at("/createBox?tenantId=x")).tenantId, TenantId(QStringLiteral("x")));
    EXPECT_EQ(TenantArguments::fromMatch(at("/inviteTeamMember?tenantId=y")).tenantId, TenantId(QStringLiteral("y")));
    const auto box = EditBoxArguments::fromMatch(at("/editBox?tenantId=x&boxSerialNumber=SN"));
    EXPECT_EQ(box.boxSerialNumber, BoxSerialNumber(QStringLiteral("SN")));
    EXPECT_EQ(EditTenantArguments::fromMatch(at("/editTenant?tenantIdQueryParam=x")).tenantId,
              TenantId(QStringLiteral("x")));
    EXPECT_FALSE(EditUserArguments::fromMatch(at("/editUser")).userId);
    EXPECT_EQ(EditUserArguments::fromMatch(at("/editUser?userIdQueryParam=u")).userId, UserId(QStringLiteral("u")));
    EXPECT_EQ(LabOrderInfoArguments::fromMatch(at("/labOrderInfo?testGuideIdQueryParam=g")).testGuideId,
              TestGuideId(QStringLiteral("g")));
    EXPECT_TRUE(matchLocation(QStringLiteral("/resetPassword")));
}

TEST(DialogArguments, ImageUploadTakesTheAttachedBytes)
{
    const auto none = ImageUploadArguments::fromMatch(at("/imageUpload?isAvatar=true"), std::nullopt);
    EXPECT_TRUE(none.isAvatar);
    EXPECT_FALSE(none.image);
    const auto bytes = ImageUploadArguments::fromMatch(at("/imageUpload"), QByteArray("png"));
    EXPECT_EQ(bytes.image, QByteArray("png"));
    EXPECT_FALSE(bytes.isAvatar);
}

TEST(ShellArguments, PathAndQueryParameters)
{
    const auto customer = CustomerDetailsArguments::fromMatch(at("/customers/details/abc"));
    EXPECT_EQ(customer.patientOwnerId, PatientOwnerId(QStringLiteral("abc")));
    EXPECT_FALSE(customer.activeId);
    EXPECT_EQ(CustomerDetailsArguments::fromMatch(at("/customers/details/abc?activeId=456")).activeId,
              UniqueId(QStringLiteral("456")));
    const auto medicalCase =
        MedicalCaseDetailsArguments::fromMatch(at("/patient_manager/details/xyz?initialTreatmentId=t1"));
    EXPECT_EQ(medicalCase.medicalCaseId, MedicalCaseId(QStringLiteral("xyz")));
    EXPECT_EQ(medicalCase.initialTreatmentId, MedicalTreatmentId(QStringLiteral("t1")));
    EXPECT_FALSE(MedicalCaseDetailsArguments::fromMatch(at("/patient_manager/details/xyz")).initialTreatmentId);
    EXPECT_EQ(UserManagerArguments::fromMatch(at("/user_manager?tenantId=")).tenantId, TenantId(QString()));
}

} // namespace
} // namespace movra::router
