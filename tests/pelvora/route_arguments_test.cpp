// Reading the dialog and shell routes' parameters back into identifiers and flags, and each
// route's arguments written by the opening side and read back by the route's builder.
#include "core/components/routes/route_arguments.h"
#include "pelvora/router/route_table.h"

#include <gtest/gtest.h>

namespace movra::router {
namespace {

using namespace movra::routes;

// Turns locations into route matches, reads argument structs out of them with fromMatch() and
// compares the fields. The first tests mostly write the locations by hand, which pins the exact
// key names and what a missing or empty value means. The later ones start from a filled struct,
// let query() and pathParameters() write the location and read it back; such a trip alone would
// still pass if both directions used the same wrong key. Both halves go through at(), which
// reports a location that matches no route.
RouteMatch at(const QString& location)
{
    const auto match = matchLocation(location);
    EXPECT_TRUE(match) << location.toStdString();
    // ASSERT can't be used in a function that returns a value, so a failed match is reported above
    // and an empty RouteMatch goes on to the caller.
    return match.value_or(RouteMatch{});
}

RouteMatch at(const char* location)
{
    return at(QString::fromUtf8(location));
}

TEST(BoolValue, OnlyExactlyTrueIsTrue)
{
    // The comparison is literal: another case, "1" or a trailing space count as false, and so does
    // a missing parameter, which is a different input from an empty one.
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
    // The key works by its presence and the other way round: without it the flag is true, with it
    // the flag is false, even when the value reads "true" or is empty. Code that writes the
    // location must therefore leave the key out to say true.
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
    // An empty labDeviceId counts as no device, just as leaving the key out does; a value such as
    // "d7" gives an identifier.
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
    // Owner and animal form one optional pair: with only one of the two keys the whole patient is
    // absent, so no half-filled pair reaches the dialog.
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
    // The location has no livestock key, and its absence reads as a single animal.
    EXPECT_FALSE(single.animalId->isLivestock());
    EXPECT_FALSE(single.shouldAddWeight);

    EditAnimalArguments herd{PatientOwnerId(QStringLiteral("o")), true, TypedAnimalId(QStringLiteral("h"), true)};
    // Written through query() rather than by hand, so the key for the flag has to agree between
    // the writer and the reader.
    const auto back = EditAnimalArguments::fromMatch(at(*locationOf(QStringLiteral("editAnimal"), {}, herd.query())));
    ASSERT_TRUE(back.animalId);
    EXPECT_TRUE(*back.animalId == TypedAnimalId(QStringLiteral("h"), true));
    EXPECT_TRUE(back.shouldAddWeight);

    // The identifiers hold characters that separate query parts. Unescaped, "t&1" would end at the
    // ampersand and come back as "t".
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
    // The key names aren't uniform: this route reads "medicalTreatmentIdQueryParam", the next one
    // "medicalTreatmentId". Each has to be written exactly as its route reads it.
    EXPECT_EQ(LabResultConnectArguments::fromMatch(at("/labResultConnect?medicalTreatmentIdQueryParam=t1"))
                  .medicalTreatmentId,
              MedicalTreatmentId(QStringLiteral("t1")));
    EXPECT_EQ(
        MedicalTreatmentDialogArguments::fromMatch(at("/medicalTreatment?medicalTreatmentId=t2")).medicalTreatmentId,
        MedicalTreatmentId(QStringLiteral("t2")));
    const auto profile = LabProfileArguments::fromMatch(at("/createLabProfile?medicalCaseIdQueryParam=c1"));
    EXPECT_EQ(profile.medicalCaseId, MedicalCaseId(QStringLiteral("c1")));
    // The treatment is optional and stays empty when its key is missing; the case identifier is
    // written under the same key for both lab profile routes.
    EXPECT_FALSE(profile.treatmentId);
    EXPECT_EQ(ExternalLabProfileArguments::fromMatch(
                  at("/createExternalLabProfile?medicalCaseIdQueryParam=c&treatmentIdQueryParam=t"))
                  .treatmentId,
              MedicalTreatmentId(QStringLiteral("t")));
    EXPECT_EQ(
        ExternalLabNextStepsArguments::fromMatch(at("/externalLabNextSteps?treatmentIdQueryParam=t3")).treatmentId,
        MedicalTreatmentId(QStringLiteral("t3")));
    EXPECT_EQ(CreateBoxArguments::fromMatch(at("/createBox?tenantId=x")).tenantId, TenantId(QStringLiteral("x")));
    EXPECT_EQ(InviteTeamMemberArguments::fromMatch(at("/inviteTeamMember?tenantId=y")).tenantId,
              TenantId(QStringLiteral("y")));
    const auto box = EditBoxArguments::fromMatch(at("/editBox?tenantId=x&boxSerialNumber=SN"));
    EXPECT_EQ(box.boxSerialNumber, BoxSerialNumber(QStringLiteral("SN")));
    EXPECT_EQ(EditTenantArguments::fromMatch(at("/editTenant?tenantIdQueryParam=x")).tenantId,
              TenantId(QStringLiteral("x")));
    EXPECT_FALSE(EditUserArguments::fromMatch(at("/editUser")).userId);
    EXPECT_EQ(EditUserArguments::fromMatch(at("/editUser?userIdQueryParam=u")).userId, UserId(QStringLiteral("u")));
    EXPECT_EQ(LabOrderInfoArguments::fromMatch(at("/labOrderInfo?testGuideIdQueryParam=g")).testGuideId,
              TestGuideId(QStringLiteral("g")));
    // No parameters are read for this route, so matching its path is the whole check.
    EXPECT_TRUE(matchLocation(QStringLiteral("/resetPassword")));
}

TEST(DialogArguments, ImageUploadTakesTheAttachedBytes)
{
    // The image isn't part of the location. It's handed to fromMatch() as a second argument, and a
    // missing one leaves the field empty.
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
    // Comes from the path segment in place of the route's placeholder, while activeId comes from
    // the query and may be absent.
    EXPECT_EQ(customer.patientOwnerId, PatientOwnerId(QStringLiteral("abc")));
    EXPECT_FALSE(customer.activeId);
    EXPECT_EQ(CustomerDetailsArguments::fromMatch(at("/customers/details/abc?activeId=456")).activeId,
              UniqueId(QStringLiteral("456")));
    const auto medicalCase =
        MedicalCaseDetailsArguments::fromMatch(at("/patient_manager/details/xyz?initialTreatmentId=t1"));
    EXPECT_EQ(medicalCase.medicalCaseId, MedicalCaseId(QStringLiteral("xyz")));
    EXPECT_EQ(medicalCase.initialTreatmentId, MedicalTreatmentId(QStringLiteral("t1")));
    EXPECT_FALSE(MedicalCaseDetailsArguments::fromMatch(at("/patient_manager/details/xyz")).initialTreatmentId);
    // An empty value here gives an empty TenantId, unlike labDeviceId in the lab device dialog,
    // where empty counts as absent.
    EXPECT_EQ(UserManagerArguments::fromMatch(at("/user_manager?tenantId=")).tenantId, TenantId(QString()));
}

// Each route's arguments, written by the side that opens the route and read back by the route's
// builder from the location the router makes of them: the struct names a route of the table of
// the kind it is shown as, and every value survives the trip, percent signs, ampersands and
// livestock flags included.
template<class Arguments>
Arguments roundTrip(const Arguments& written, RouteKind kind)
{
    const QString name = QString::fromLatin1(Arguments::kRouteName);
    const RouteDefinition* route = routeByName(name);
    EXPECT_NE(route, nullptr) << Arguments::kRouteName;
    // The failed expectation above doesn't end the function, so the pointer is tested again before
    // use.
    if (route != nullptr) {
        EXPECT_EQ(route->kind, kind) << Arguments::kRouteName;
    }
    PathParameters path;
    // Holds only for argument structs that have pathParameters(). Others compile without this
    // branch and pass an empty map, which suits a path without placeholders.
    if constexpr (requires { written.pathParameters(); }) {
        path = written.pathParameters();
    }
    const std::optional<QString> location = locationOf(name, path, written.query());
    EXPECT_TRUE(location) << Arguments::kRouteName;
    const RouteMatch match = at(location.value_or(QString()));
    // Compares addresses: both pointers must lead to the same table entry, so a location that
    // another route's pattern catches first is noticed.
    EXPECT_EQ(match.route, route) << Arguments::kRouteName;
    return Arguments::fromMatch(match);
}

template<class Arguments>
Arguments dialogTrip(const Arguments& written)
{
    return roundTrip(written, RouteKind::dialog);
}

TEST(RouteArguments, EveryDialogRouteReadsBackWhatItsOpenerWrote)
{
    // Holds characters that carry meaning in a location. The percent sign needs escaping itself,
    // or the text after it could be taken for an escape; a bare ampersand would cut the value to
    // "a".
    const QString odd = QStringLiteral("a&b=c %/d?");
    const TypedAnimalId herd(QStringLiteral("h&1"), true);
    const TypedAnimalId single(QStringLiteral("s 1"), false);
    const PatientOwnerId owner(odd);

    // Covers no animal, a herd and a single animal, so the flag is checked in both states and the
    // identifier also when missing.
    for (const auto& animal :
         {std::optional<TypedAnimalId>{}, std::optional<TypedAnimalId>{herd}, std::optional<TypedAnimalId>{single}}) {
        const EditAnimalArguments written{owner, true, animal};
        const auto read = dialogTrip(written);
        EXPECT_EQ(read.patientOwnerId, owner);
        EXPECT_TRUE(read.shouldAddWeight);
        // Presence is compared first; the values are dereferenced only when both sides have one,
        // so a lost animal fails here instead of reading an empty optional.
        EXPECT_EQ(read.animalId.has_value(), animal.has_value());
        if (read.animalId && animal) {
            EXPECT_TRUE(*read.animalId == *animal);
        }
    }
    // All four combinations, because the flag is written by leaving its key out: true must add no
    // key, also next to an identifier, and false must add one.
    for (const auto& [id, secondary] : std::vector<std::pair<std::optional<PatientOwnerId>, bool>>{
             {std::nullopt, true}, {owner, true}, {owner, false}, {std::nullopt, false}}) {
        const auto read = dialogTrip(EditCustomerArguments{id, secondary});
        EXPECT_EQ(read.patientOwnerId, id);
        EXPECT_EQ(read.hasSecondaryAction, secondary);
    }
    {
        CreateEditMedicalCaseArguments written;
        // A struct left at its defaults must come back without a case and without a patient, not
        // with empty identifiers.
        EXPECT_FALSE(dialogTrip(written).medicalCaseId);
        EXPECT_FALSE(dialogTrip(written).patient);
        written.medicalCaseId = MedicalCaseId(odd);
        written.readOnlyMode = true;
        written.patient = std::make_pair(owner, herd);
        const auto read = dialogTrip(written);
        EXPECT_EQ(read.medicalCaseId, written.medicalCaseId);
        EXPECT_TRUE(read.readOnlyMode);
        ASSERT_TRUE(read.patient);
        EXPECT_EQ(read.patient->first, owner);
        EXPECT_TRUE(read.patient->second == herd);
    }
    EXPECT_EQ(dialogTrip(LabResultConnectArguments{MedicalTreatmentId(odd)}).medicalTreatmentId,
              MedicalTreatmentId(odd));
    EXPECT_EQ(dialogTrip(MedicalTreatmentDialogArguments{MedicalTreatmentId(odd)}).medicalTreatmentId,
              MedicalTreatmentId(odd));
    // Both values are tried, since a reader stuck on one result would pass with a single value.
    for (const bool table : {true, false}) {
        const auto read = dialogTrip(PatientHistoryArguments{table, MedicalTreatmentId(odd)});
        EXPECT_EQ(read.isTableTab, table);
        EXPECT_EQ(read.medicalTreatmentId, MedicalTreatmentId(odd));
    }
    for (const auto& treatment : {std::optional<MedicalTreatmentId>{}, std::optional{MedicalTreatmentId(odd)}}) {
        const auto internal = dialogTrip(LabProfileArguments{{MedicalCaseId(odd), treatment}});
        EXPECT_EQ(internal.medicalCaseId, MedicalCaseId(odd));
        EXPECT_EQ(internal.treatmentId, treatment);
        const auto external = dialogTrip(ExternalLabProfileArguments{{MedicalCaseId(odd), treatment}});
        EXPECT_EQ(external.medicalCaseId, MedicalCaseId(odd));
        EXPECT_EQ(external.treatmentId, treatment);
    }
    EXPECT_EQ(dialogTrip(ExternalLabNextStepsArguments{MedicalTreatmentId(odd)}).treatmentId, MedicalTreatmentId(odd));
    EXPECT_EQ(dialogTrip(CreateBoxArguments{TenantId(odd)}).tenantId, TenantId(odd));
    {
        const auto read = dialogTrip(EditBoxArguments{TenantId(odd), BoxSerialNumber(QStringLiteral("SN/1"))});
        EXPECT_EQ(read.tenantId, TenantId(odd));
        EXPECT_EQ(read.boxSerialNumber, BoxSerialNumber(QStringLiteral("SN/1")));
    }
    // The opening side may pass no device; that must come back as empty and not as an identifier
    // with empty text.
    for (const auto& device : {std::optional<LabDeviceId>{}, std::optional{LabDeviceId(odd)}}) {
        const auto read =
            dialogTrip(AddLabDeviceArguments{BoxSerialNumber(odd), QStringLiteral("4.2.1"), true, device});
        EXPECT_EQ(read.boxSerialNumber, BoxSerialNumber(odd));
        EXPECT_EQ(read.boxVersion, QStringLiteral("4.2.1"));
        EXPECT_TRUE(read.isUpdatePossible);
        EXPECT_EQ(read.labDeviceId, device);
    }
    EXPECT_EQ(dialogTrip(EditTenantArguments{TenantId(odd)}).tenantId, TenantId(odd));
    for (const auto& user : {std::optional<UserId>{}, std::optional{UserId(odd)}}) {
        EXPECT_EQ(dialogTrip(EditUserArguments{user}).userId, user);
    }
    EXPECT_EQ(dialogTrip(InviteTeamMemberArguments{TenantId(odd)}).tenantId, TenantId(odd));
    EXPECT_EQ(dialogTrip(LabOrderInfoArguments{TestGuideId(odd)}).testGuideId, TestGuideId(odd));
    {
        // The bytes don't travel in the location, so the struct is written without an image and
        // only the flag is compared.
        const auto read = dialogTrip(ImageUploadArguments{true, std::nullopt});
        EXPECT_TRUE(read.isAvatar);
    }
    for (const auto& patient : {herd, single}) {
        const LabResultEmailDispatchArguments written{MedicalTreatmentId(odd), owner, patient, false};
        const auto read = dialogTrip(written);
        EXPECT_EQ(read.medicalTreatmentId, written.medicalTreatmentId);
        EXPECT_EQ(read.patientOwnerId, owner);
        EXPECT_TRUE(read.patientId == patient);
        EXPECT_FALSE(read.isExternalPms);
    }
    const QString reset = QString::fromLatin1(ResetPasswordArguments::kRouteName);
    // Needed before the next line uses the pointer. This dialog has its route name and kind
    // checked but makes no trip.
    ASSERT_NE(routeByName(reset), nullptr);
    EXPECT_EQ(routeByName(reset)->kind, RouteKind::dialog);
}

TEST(RouteArguments, EveryShellPageReadsBackItsPathAndQuery)
{
    // Has no slash and no question mark, unlike the value in the dialog test: it also becomes a
    // path segment, where the two would act as separators if they weren't escaped.
    const QString odd = QStringLiteral("a&b=c %d");
    for (const auto& active : {std::optional<UniqueId>{}, std::optional{UniqueId(odd)}}) {
        const auto read = roundTrip(CustomerDetailsArguments{PatientOwnerId(odd), active}, RouteKind::shellPage);
        EXPECT_EQ(read.patientOwnerId, PatientOwnerId(odd));
        EXPECT_EQ(read.activeId, active);
    }
    for (const auto& treatment : {std::optional<MedicalTreatmentId>{}, std::optional{MedicalTreatmentId(odd)}}) {
        const auto read = roundTrip(MedicalCaseDetailsArguments{MedicalCaseId(odd), treatment}, RouteKind::shellPage);
        EXPECT_EQ(read.medicalCaseId, MedicalCaseId(odd));
        EXPECT_EQ(read.initialTreatmentId, treatment);
    }
    EXPECT_EQ(roundTrip(UserManagerArguments{TenantId(odd)}, RouteKind::shellPage).tenantId, TenantId(odd));
}

} // namespace
} // namespace movra::router
