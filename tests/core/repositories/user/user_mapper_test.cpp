/*
 * Checks the mapping between user messages and entities, then the behaviour of the entities
 * themselves, with no backend involved. Coming in, enum numbers that the mapping does not name
 * fall to a default; going out, an unspecified value throws, because the wire has nothing to
 * express it. A helper supplies a message with personal data only, and tests add tenant data where
 * the chosen class depends on it. The last tests cover equality, the values offered for selection,
 * translated texts and the printed form of access data.
 */
#include "core/repositories/user/data/user_mappers.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/unsupported_value_exception.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace movra {
namespace {

// Sets no tenant or partner data, so that a test can tell a missing part from one it adds. The
// leading :: selects the protobuf enum, which lives in the global namespace.
User_UserServiceDto wireUser(::UserType type)
{
    User_UserServiceDto user;
    user.set_azure_b2c_id("b2c-1");
    user.set_user_id("u-1");
    user.set_email("vet@example.org");
    user.set_user_type_id(type);
    user.mutable_human_user_data()->set_first_name("Ada");
    user.mutable_human_user_data()->set_salutation_id(MRS);
    return user;
}

// wireType is a plain int so that a row can also hold a number the enum does not define.
struct UserTypeCase
{
    const char* name;
    int wireType;
    bool withTenantRole;
    QString expectedClass;
    MovraUserType expectedType;
};

class UserTypeMapping : public ::testing::TestWithParam<UserTypeCase>
{
};

TEST_P(UserTypeMapping, ChoosesTheClassByTypeAndTenantData)
{
    const UserTypeCase& c = GetParam();
    User_UserServiceDto message = wireUser(static_cast<::UserType>(c.wireType));
    // The mutable accessors create the nested messages on the way. The role is set without a
    // practice id, so the mere presence of tenant data is what is tried.
    if (c.withTenantRole)
        message.mutable_tenant_user_data()->mutable_tenant_user_type()->set_value(EMPLOYEE);
    const MovraUserPtr user = MovraUserMapper::toEntity(message);
    // Class and type are checked separately because they can diverge: a tenant user without tenant
    // data becomes a MovraUserHuman but still reports tenantUser.
    EXPECT_EQ(user->className(), c.expectedClass);
    EXPECT_EQ(user->userType(), c.expectedType);
    EXPECT_EQ(user->userId(), UserId(QStringLiteral("u-1")));
}

// The first two rows differ only in tenant data and give different classes. The PIMS row shows
// that this type becomes a tenant user even without it, and the row with 42 falls to the system
// tenant class although a role is present.
INSTANTIATE_TEST_SUITE_P(
    Users, UserTypeMapping,
    ::testing::Values(
        UserTypeCase{"TenantWithoutMembership", TULM_TENANT_USER, false, "MovraUserHuman", MovraUserType::tenantUser},
        UserTypeCase{"TenantWithRoleOnly", TULM_TENANT_USER, true, "MovraUserTenant", MovraUserType::tenantUser},
        UserTypeCase{"PimsWithoutMembership", PIMS_TENANT_USER, false, "MovraUserTenant", MovraUserType::tenantUser},
        UserTypeCase{"Partner", PARTNER_USER, false, "MovraUserPartner", MovraUserType::partnerUser},
        UserTypeCase{"SystemTenant", SYSTEM_TENANT_USER, false, "MovraUserTenantSystem",
                     MovraUserType::systemTenantUser},
        UserTypeCase{"SystemPartner", SYSTEM_PARTNER_USER, false, "MovraUserPartnerSystem",
                     MovraUserType::systemPartnerUser},
        UserTypeCase{"UnknownNumber", 42, true, "MovraUserTenantSystem", MovraUserType::systemTenantUser}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserMapper, PimsUserWithoutTenantDataIsAnAdministratorOfNoPractice)
{
    // The cast yields null for any other class, so the assertion below also checks which class was
    // chosen.
    const auto user =
        std::dynamic_pointer_cast<const MovraUserTenant>(MovraUserMapper::toEntity(wireUser(PIMS_TENANT_USER)));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->tenantUserData().tenantId.value(), QString());
    // Administrator is what missing tenant data turns into, so the role alone does not tell that a
    // practice is attached; here the practice id is empty.
    EXPECT_EQ(user->tenantUserData().tenantUserType, MovraTenantUserType::administrator);
    EXPECT_FALSE(user->tenantUserData().inviteFinished);
}

TEST(UserMapper, WireEnumerationsIncludingUnknownNumbers)
{
    // Each mapping takes its last line for anything it does not name.
    EXPECT_EQ(UserEnumMapper::toEntity(MR), Salutation::male);
    EXPECT_EQ(UserEnumMapper::toEntity(MRS), Salutation::female);
    EXPECT_EQ(UserEnumMapper::toEntity(OTHERS), Salutation::diverse);
    // Inside this namespace a plain Salutation is the entity's enum, so the cast names the wire
    // enum with ::. The same holds for the other casts below.
    EXPECT_EQ(UserEnumMapper::toEntity(static_cast<::Salutation>(9)), Salutation::diverse);
    EXPECT_EQ(UserEnumMapper::toEntity(LIGHT), SystemColor::light);
    EXPECT_EQ(UserEnumMapper::toEntity(DARK), SystemColor::dark);
    EXPECT_EQ(UserEnumMapper::toEntity(static_cast<::SystemColor>(7)), SystemColor::system);
    EXPECT_EQ(UserEnumMapper::toEntity(ADMINISTRATOR), MovraTenantUserType::administrator);
    EXPECT_EQ(UserEnumMapper::toEntity(VETERINARIAN), MovraTenantUserType::veterinarian);
    // An unknown role becomes employee and not administrator, so a number added on the wire does
    // not turn into the administrator role.
    EXPECT_EQ(UserEnumMapper::toEntity(static_cast<::TenantUserType>(5)), MovraTenantUserType::employee);
    EXPECT_EQ(UserEnumMapper::toEntity(MAINTENANCE_OPERATOR), PartnerUserType::maintenanceOperator);
    EXPECT_EQ(UserEnumMapper::toEntity(PARTNER_ADMINISTRATOR), PartnerUserType::partnerAdministrator);
    EXPECT_EQ(UserEnumMapper::toEntity(static_cast<::PartnerUserType>(8)), PartnerUserType::distributor);

    // The way back is checked value by value for what can be sent; the unspecified members, which
    // throw, have a test of their own.
    EXPECT_EQ(UserEnumMapper::toDto(Salutation::male), MR);
    EXPECT_EQ(UserEnumMapper::toDto(Salutation::female), MRS);
    EXPECT_EQ(UserEnumMapper::toDto(Salutation::diverse), OTHERS);
    EXPECT_EQ(UserEnumMapper::toDto(MovraTenantUserType::administrator), ADMINISTRATOR);
    EXPECT_EQ(UserEnumMapper::toDto(MovraTenantUserType::veterinarian), VETERINARIAN);
    EXPECT_EQ(UserEnumMapper::toDto(MovraTenantUserType::employee), EMPLOYEE);
    EXPECT_EQ(UserEnumMapper::toDto(SystemColor::light), LIGHT);
    EXPECT_EQ(UserEnumMapper::toDto(SystemColor::dark), DARK);
    EXPECT_EQ(UserEnumMapper::toDto(SystemColor::system), SYSTEM);
}

// Runs a mapping and returns the text of the exception it throws, so that a test can compare
// messages. Only UnsupportedValueException is caught; any other exception leaves the helper and
// fails the test.
QString unsupportedMessage(const std::function<void()>& mapping)
{
    try {
        mapping();
    } catch (const UnsupportedValueException& exception) {
        return exception.message();
    }
    // Differs from the expected messages, so a mapping that does not throw fails the comparison
    // instead of passing unnoticed.
    return QStringLiteral("<nothing thrown>");
}

TEST(UserMapper, UnspecifiedValuesHaveNoWireForm)
{
    EXPECT_EQ(unsupportedMessage([] { UserEnumMapper::toDto(Salutation::unspecified); }),
              "Element UNSPECIFIED not allowed for Salutation when mapping to API");
    EXPECT_EQ(unsupportedMessage([] { UserEnumMapper::toDto(MovraTenantUserType::unspecified); }),
              "Element UNSPECIFIED not allowed for MovraTenantUserType when mapping to API");
    // The person is mapped before the role, so the salutation is reported first.
    InviteDataTenant invite = InviteDataTenant::empty(std::nullopt);
    // The lambda captures invite by reference, so the same call can be repeated after each
    // correction below.
    EXPECT_EQ(unsupportedMessage([&] { InviteDataMapper::toDto(invite); }),
              "Element UNSPECIFIED not allowed for Salutation when mapping to API");
    // With the salutation filled in, the mapping gets past the person and stops at the role.
    invite.humanUserData.salutation = Salutation::female;
    EXPECT_EQ(unsupportedMessage([&] { InviteDataMapper::toDto(invite); }),
              "Element UNSPECIFIED not allowed for MovraTenantUserType when mapping to API");
    invite.tenantUserType = MovraTenantUserType::employee;
    const auto message = InviteDataMapper::toDto(invite);
    EXPECT_EQ(message.invite_user_type(), TENANT_USER_INVITE);
    EXPECT_EQ(message.tenant_data().user_type_id(), EMPLOYEE);
    // An invitation for a practice must carry the tenant part alone.
    EXPECT_FALSE(message.has_partner_data());
}

TEST(UserMapper, PersonalDataRoundTripWithWrappers)
{
    // Holds two kinds of missing value: an empty title and a language that is not set at all. They
    // are treated differently on the wire.
    HumanUserData person{QString(), Salutation::diverse, "Kim", "Berg", std::nullopt, SystemColor::dark};
    HumanUser_UserServiceDto message = HumanUserDataMapper::toDto(person);
    EXPECT_TRUE(message.has_title()); // an empty title is still sent
    // An unset language is left out of the message, so it reads back as not set and not as a
    // reference with an empty id.
    EXPECT_FALSE(message.has_system_language_id());
    EXPECT_EQ(HumanUserDataMapper::toEntity(message), person);

    person.systemLanguageId = SystemLanguageReference(QStringLiteral("lang-de"));
    message = HumanUserDataMapper::toDto(person);
    EXPECT_EQ(message.system_language_id().value(), "lang-de");
    EXPECT_EQ(HumanUserDataMapper::toEntity(message), person);

    // An unset salutation on the wire is its zero value, MR.
    EXPECT_EQ(HumanUserDataMapper::toEntity(HumanUser_UserServiceDto()).salutation, Salutation::male);
}

TEST(UserMapper, LegalDatesOnlyWhenPresent)
{
    LegalData_UserServiceDto message;
    // Only the privacy timestamp and its flag are set; the terms of use stay absent for
    // comparison.
    message.mutable_privacy_policy_agreement_timestamp_utc()->set_seconds(1700000000);
    message.mutable_privacy_policy_agreement_timestamp_utc()->set_nanos(5000);
    message.set_has_privacy_policy_accepted(true);
    const LegalData data = LegalDataMapper::toEntity(message);
    // An absent date stays empty here, unlike the practice's terms timestamp, which is read as the
    // epoch.
    EXPECT_FALSE(data.termsOfUseAgreementTimestampUtc);
    ASSERT_TRUE(data.privacyPolicyAgreementTimestampUtc);
    // Seconds are multiplied by 1,000,000 and 5000 nanoseconds add 5 microseconds, which gives
    // 1700000000000005.
    EXPECT_EQ(data.privacyPolicyAgreementTimestampUtc->microsecondsSinceEpoch(), 1700000000'000005LL);
    EXPECT_TRUE(data.hasPrivacyPolicyAccepted);
    EXPECT_FALSE(data.hasTermsOfUseAccepted);
}

TEST(UserEntities, EqualityByClassAndComparedFields)
{
    const HumanUserData person{"Dr.", Salutation::female, "Ada", "Lovelace", std::nullopt, SystemColor::light};
    const MovraUserHuman a(UniqueId("b"), UserId("u"), "a@x", person, LegalData{});
    const MovraUserHuman b(UniqueId("b"), UserId("u"), "a@x", person,
                           LegalData{std::nullopt, std::nullopt, true, true});
    EXPECT_TRUE(a == b); // legal data takes no part
    // Same ids and person as a, but another class. Both directions are compared because equality
    // has to be symmetric even when one side has more fields.
    const MovraUserTenant tenant(UniqueId("b"), UserId("u"), "a@x", person, LegalData{}, TenantUserData{});
    EXPECT_FALSE(a == tenant);
    EXPECT_FALSE(tenant == a);
    // Same class and same person, so the inequality has to come from the tenant data.
    const MovraUserTenant otherRole(UniqueId("b"), UserId("u"), "a@x", person, LegalData{},
                                    TenantUserData{TenantId(), MovraTenantUserType::employee, {}, {}, false, false});
    EXPECT_FALSE(tenant == otherRole);

    // A blank user has the nil UUID as its id, not an empty text. Its salutation is unspecified,
    // which has no wire form, so it must be chosen before the user's data can be mapped for
    // sending.
    const MovraUserHuman blank = MovraUserHuman::create();
    EXPECT_EQ(blank.userId().value(), UniqueId::nilUuid());
    EXPECT_EQ(blank.humanUserData().salutation, Salutation::unspecified);
    EXPECT_EQ(blank.humanUserData().systemColor, SystemColor::system);
    EXPECT_EQ(blank.userType(), MovraUserType::tenantUser);
}

TEST(UserEntities, SelectableEntriesAndDisplayTexts)
{
    // The unspecified value is not offered. The list is compared in order, so the sequence of the
    // entries counts too.
    EXPECT_EQ(salutation::selectableEntries(),
              (QList<Salutation>{Salutation::male, Salutation::female, Salutation::diverse}));
    // Administrator is left out along with unspecified, so it cannot be picked from this list
    // although it is a valid role.
    EXPECT_EQ(tenant_user_type::selectableEntries(),
              (QList<MovraTenantUserType>{MovraTenantUserType::veterinarian, MovraTenantUserType::employee}));
    // Loading replaces the language for the later lookups, so the two loads must stay directly
    // before the texts they are meant for. English remains loaded at the end.
    L10n::load(u"de");
    EXPECT_EQ(tenant_user_type::translationKey(MovraTenantUserType::employee), "Teammitglied");
    L10n::load(u"en");
    // Read at each call, so the new language shows at once.
    EXPECT_EQ(tenant_user_type::translationKey(MovraTenantUserType::employee), "Team member");
    // An unspecified value has an empty text, so nothing is displayed for it.
    EXPECT_EQ(tenant_user_type::translationKey(MovraTenantUserType::unspecified), QString());
    EXPECT_EQ(salutation::translationKey(Salutation::unspecified), QString());
    EXPECT_FALSE(salutation::translationKey(Salutation::male).isEmpty());
    // This form is built from the enum and value names and does not follow the loaded language.
    EXPECT_EQ(toString(MovraTenantUserType::veterinarian), "MovraTenantUserType.veterinarian");
}

TEST(UserEntities, ClientSecretNeverInTextForm)
{
    const AntechUserAuthenticationAccess access{"client-7", "s3cr3t-value"};
    EXPECT_TRUE(access.toString().contains("client-7"));
    // Looks for the beginning of the secret only, so a shortened form that keeps its start would
    // fail too.
    EXPECT_FALSE(access.toString().contains("s3cr3t"));
    std::ostringstream printed;
    // GoogleTest calls PrintTo when it prints a value in a failed assertion, so this route into
    // the test output is checked apart from toString.
    PrintTo(access, &printed);
    EXPECT_EQ(printed.str().find("s3cr3t"), std::string::npos);
}

} // namespace
} // namespace movra
