// UserService over the store: the Stadtpark team (one person per role, an open invitation and the
// practice system's account), a horse-clinic vet and a partner's distributor. The signed-in user
// is the one under kCurrentUserTable (the Stadtpark administrator at first); the practice of a
// call is its "tenant-id", Stadtpark when it names none.
#include "testing/tulm_fake_store/patient_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/user_tenant.pb.h"

#include <google/protobuf/empty.pb.h>
#include <google/protobuf/wrappers.pb.h>

namespace movra::fake {

namespace {

// The one key used in the current-user table. Its value is a StringValue holding a user id, so
// another user is signed in by rewriting this single row.
const char* const kCurrent = "current";

// Plain data that userOf() expands into the service's message. Only a PARTNER_USER row may leave
// the practice null: for the other types userOf() turns the pointer into a string, which a null
// pointer does not allow.
struct SeedUser
{
    const char* id;
    const char* practice; // nullptr: no practice membership
    // Decides which data blocks userOf() fills: system data alone, human plus partner data, or
    // human plus tenant data.
    UserType type;
    // Copied only for tenant users. The rows of the system account and the partner need some value
    // here, but userOf() returns before reading it.
    TenantUserType role;
    ::Salutation salutation;
    // A null pointer leaves the title field unset, which a client can tell apart from a title that
    // is present but empty.
    const char* title;
    const char* firstName;
    const char* lastName;
    const char* email;
    // Feeds three fields at once: the two legal acceptances and the tenant data's invite_finished.
    // The system account's value is not read.
    bool inviteFinished;
};

// The e-mail addresses must stay distinct, because InviteUser and ResendUserInvite look users up
// by address. The kUserInvited row is the only one with an unfinished invitation, so among the
// seeded users it alone can have its invitation resent.
const SeedUser kUsers[] = {
    {seed::kUserAdministrator, seed::kPracticeStadtpark, TULM_TENANT_USER, ADMINISTRATOR, MRS, "Dr.", "Anna", "Vogel",
     "anna.vogel@stadtpark-vet.example.org", true},
    {seed::kUserVeterinarian, seed::kPracticeStadtpark, TULM_TENANT_USER, VETERINARIAN, MR, "Dr.", "Ben", "Krüger",
     "ben.krueger@stadtpark-vet.example.org", true},
    {seed::kUserEmployee, seed::kPracticeStadtpark, PIMS_TENANT_USER, EMPLOYEE, OTHERS, nullptr, "Sam", "Lorenz",
     "sam.lorenz@stadtpark-vet.example.org", true},
    {seed::kUserInvited, seed::kPracticeStadtpark, TULM_TENANT_USER, VETERINARIAN, MRS, nullptr, "Clara", "Neumann",
     "clara.neumann@example.org", false},
    {seed::kUserPracticeSystem, seed::kPracticeStadtpark, SYSTEM_TENANT_USER, ADMINISTRATOR, MR, nullptr, "", "",
     "pms@stadtpark-vet.example.org", true},
    {seed::kUserHorseClinicVeterinarian, seed::kPracticeHorseClinic, TULM_TENANT_USER, VETERINARIAN, MR, nullptr,
     "Erik", "Brandt", "erik.brandt@pferdeklinik.example.org", true},
    {seed::kUserPartnerDistributor, nullptr, PARTNER_USER, ADMINISTRATOR, MR, nullptr, "Tom", "Seidel",
     "tom.seidel@partner.example.org", true},
};

// Wrapper messages make a string field optional: once assigned, the field counts as present even
// if the text is empty. Code that wants "not set" must therefore skip the assignment instead of
// wrapping an empty string.
google::protobuf::StringValue wrap(const std::string& value)
{
    google::protobuf::StringValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// Fills the common fields first and then leaves early for the types that need fewer blocks. The
// system account gets no human, legal or tenant block, and the partner gets no tenant block.
// practiceOfUser() and the handlers rely on which blocks are there.
User_UserServiceDto userOf(const SeedUser& seedUser)
{
    User_UserServiceDto user;
    // Drops the first four characters of the id and puts the b2c prefix in their place: "usr-0042"
    // would become "b2c-0042". An id shorter than four characters would make substr throw.
    user.set_azure_b2c_id("b2c-" + std::string(seedUser.id).substr(4));
    user.set_user_id(seedUser.id);
    user.set_email(seedUser.email);
    user.set_user_type_id(seedUser.type);
    // The system account keeps its practice in its own block as a plain string, not in the wrapped
    // tenant_id of the tenant data. practiceOfUser() has to look in both places for that reason.
    if (seedUser.type == SYSTEM_TENANT_USER) {
        user.mutable_system_tenant_user_data()->set_tenant_id(seedUser.practice);
        *user.mutable_system_tenant_user_data()->mutable_system_language_id() = wrap(seed::kSystemLanguageGerman);
        return user;
    }
    auto* human = user.mutable_human_user_data();
    if (seedUser.title)
        *human->mutable_title() = wrap(seedUser.title);
    human->set_salutation_id(seedUser.salutation);
    human->set_first_name(seedUser.firstName);
    human->set_last_name(seedUser.lastName);
    *human->mutable_system_language_id() = wrap(seed::kSystemLanguageGerman);
    human->set_system_color_id(SYSTEM);
    // Someone who has not finished the invitation cannot have accepted the terms yet, so both
    // flags follow the invitation.
    user.mutable_legal_data()->set_has_terms_of_use_accepted(seedUser.inviteFinished);
    user.mutable_legal_data()->set_has_privacy_policy_accepted(seedUser.inviteFinished);
    // Returning before the tenant block is made leaves the partner without a practice.
    // practiceOfUser() then yields an empty string, so ReadAllUsers does not list the partner and
    // practicesOfUser() returns an empty list.
    if (seedUser.type == PARTNER_USER) {
        user.mutable_partner_user_data()->set_partner_id("9a2e0000-0000-4000-8000-000000000001");
        user.mutable_partner_user_data()->set_partner_user_type_id(DISTRIBUTOR);
        return user;
    }
    auto* tenant = user.mutable_tenant_user_data();
    *tenant->mutable_tenant_id() = wrap(seedUser.practice);
    tenant->mutable_tenant_user_type()->set_value(seedUser.role);
    if (seedUser.role == VETERINARIAN)
        tenant->add_qualifications("Fachtierärzt:in für Kleintiere");
    // ResendUserInvite reads this flag and refuses once it is true.
    tenant->mutable_invite_finished()->set_value(seedUser.inviteFinished);
    tenant->mutable_invite_expired()->set_value(false);
    return user;
}

// Gives the user's own practice or an empty string. No null checks are needed, because protobuf
// getters return a default instance for an unset message, so a partner user falls through to an
// empty id.
std::string practiceOfUser(const User_UserServiceDto& user)
{
    if (user.has_system_tenant_user_data())
        return user.system_tenant_user_data().tenant_id();
    return user.tenant_user_data().tenant_id().value();
}

// Used where a call without a practice is still meaningful. InviteUser calls practiceOf() directly
// instead, because there a missing practice has to be refused and not replaced by Stadtpark.
std::string callPractice(const FakeCall& call)
{
    const std::string practice = practiceOf(call);
    return practice.empty() ? seed::kPracticeStadtpark : practice;
}

// The argument is the bare noun: "user" becomes "user not found". Handlers also use it for a user
// who exists in a different practice, so the caller gets the same answer in both cases.
FakeReply notFound(const std::string& what)
{
    return FakeReply::failure(grpc::StatusCode::NOT_FOUND, what + " not found", "error_StandardNotFound");
}

// The default key covers general validation. Pass a key of its own where the rule has one, such as
// error_UserEmailInvalid.
FakeReply invalid(const std::string& message, const std::string& key = "error_StandardValidation")
{
    return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, message, key);
}

// Takes a plain number, so a value outside the three roles can be tested before it is written into
// a user. UpdateUserType and InviteUser both call it before they store anything.
bool knownRole(int role)
{
    return role == ADMINISTRATOR || role == VETERINARIAN || role == EMPLOYEE;
}

// A random key in the form key services hand out: hexadecimal digits without the dashes of an
// entity identifier, so that no screen check mistakes the credential for one.
std::string newKey(int idsWorth)
{
    // The length grows with idsWorth, and 0 gives an empty key. The inner loop draws one id per
    // outer pass and keeps that temporary string alive until all its characters are copied.
    std::string key;
    for (int i = 0; i < idsWorth; ++i)
        for (char c : FakeStore::newId())
            if (c != '-')
                key += c;
    return key;
}

// Only builds the message; the caller stores it. The client id comes from the first eight
// characters of the practice, so "12345678-90ab" gives "uag-12345678". It stays the same across
// renewals while the secret changes.
UagApiAccessInformation_UserServiceDto newAccess(const std::string& practice)
{
    UagApiAccessInformation_UserServiceDto access;
    *access.mutable_clientid() = wrap("uag-" + practice.substr(0, 8));
    // A fresh random secret each time; nothing fixed lives in the sources.
    *access.mutable_clientsecret() = wrap(newKey(2));
    return access;
}

} // namespace

// Returns nothing when the token names no stored user. That is no error here: callingUser() then
// falls back to the user of the current-user table.
std::optional<User_UserServiceDto> namedCaller(const FakeStore& store, const FakeCall& call)
{
    // A token the identity provider issued for a named user ends in ".<user id>".
    const std::string authorization = call.header("authorization").value_or(std::string());
    // The last dot counts, because the token part may contain dots itself: "Bearer a.b.c.user-7"
    // yields "user-7". A user id must therefore contain no dot.
    const std::size_t dot = authorization.rfind('.');
    // rfind with position 0 can only match at the very start, so this is a prefix test. A call
    // without the header arrives here as an empty string and fails the same test.
    if (authorization.rfind("Bearer ", 0) != 0 || dot == std::string::npos)
        return std::nullopt;
    return store.get<User_UserServiceDto>(seed::kUserTable, authorization.substr(dot + 1));
}

// A user named by the token wins over the stored current user, so calls of several people can be
// told apart without touching the table. The result is empty when the current row is missing or
// points to a user who was deleted; handlers answer that with "user not found".
std::optional<User_UserServiceDto> callingUser(const FakeStore& store, const FakeCall& call)
{
    if (auto named = namedCaller(store, call))
        return named;
    const auto id = store.get<google::protobuf::StringValue>(seed::kCurrentUserTable, kCurrent);
    return id ? store.get<User_UserServiceDto>(seed::kUserTable, id->value()) : std::nullopt;
}

// The user's own practice comes first and the extra one after it. The seed administrator gets two
// entries, the other tenant users and the system account one, and a partner user none.
std::vector<std::string> practicesOfUser(const User_UserServiceDto& user)
{
    std::vector<std::string> practices;
    const std::string own = practiceOfUser(user);
    if (!own.empty())
        practices.push_back(own);
    // The seed administrator also works at the horse clinic.
    if (user.user_id() == seed::kUserAdministrator)
        practices.push_back(seed::kPracticeHorseClinic);
    return practices;
}

// Uses put, which takes no stream and no client id, unlike the create, update and remove calls in
// the handlers. It puts nothing into the UAG access table, so on a store with only these rows
// RequestUagAccess has to come before ReadUagAccess or RenewUagAccess.
void seedUsers(FakeStore& store)
{
    for (const SeedUser& seedUser : kUsers)
        store.put(seed::kUserTable, seedUser.id, userOf(seedUser));
    // The id must belong to a row of kUsers. Otherwise a call whose token names no user would find
    // no caller at all.
    store.put(seed::kCurrentUserTable, kCurrent, wrap(seed::kUserAdministrator));
    // The keys are random for each seeding, so a test has to read one through ReadWebApiKey and
    // cannot expect a fixed text. The farm gets a key although no seeded user belongs to it.
    for (const char* practice : {seed::kPracticeStadtpark, seed::kPracticeHorseClinic, seed::kPracticeFarm})
        store.put(seed::kWebApiKeyTable, practice, wrap(newKey(1)));
}

// Registers one handler per method name. The handlers capture the shared pointer by value, so the
// store lives at least as long as they do. Those that change a user work on a copy: read, check,
// modify, then write back.
std::shared_ptr<FakeServiceBehaviour> userBehaviour(std::shared_ptr<FakeStore> store)
{
    auto methods = std::make_shared<FakeMethodTable>();
    // Copied into each handler that acts for the signed-in user, so they all settle the caller by
    // the same rule.
    auto currentUser = [store](const FakeCall& call) { return callingUser(*store, call); };
    methods->onCall("ReadCurrentUser", [currentUser](const FakeCall& call) {
        const auto user = currentUser(call);
        if (!user)
            return notFound("user");
        ReadCurrentUserResponse response;
        *response.mutable_user() = *user;
        return FakeReply::of(response);
    });
    methods->onCall("ReadUser", [store](const FakeCall& call) {
        const auto user =
            store->get<User_UserServiceDto>(seed::kUserTable, call.requestAs<ReadUserRequest>().user_id());
        if (!user)
            return notFound("user");
        ReadUserResponse response;
        *response.mutable_user() = *user;
        return FakeReply::of(response);
    });
    // Returns ids only; the details come from ReadUser. The system account is included because
    // practiceOfUser() reads its block too. Directly after seeding, Stadtpark yields five ids and
    // the horse clinic one.
    methods->onCall("ReadAllUsers", [store](const FakeCall& call) {
        const std::string practice = callPractice(call);
        ReadAllUsersResponse response;
        for (const auto& user : store->all<User_UserServiceDto>(seed::kUserTable))
            if (practiceOfUser(user) == practice)
                response.add_id(user.user_id());
        return FakeReply::of(response);
    });
    methods->onCall("ReadAllTenantsForCurrentUser", [currentUser](const FakeCall& call) {
        ReadAllTenantsForCurrentUserResponse response;
        const auto user = currentUser(call);
        if (!user)
            return notFound("user");
        // Only the ids are filled in, in the order of practicesOfUser(), so the user's own
        // practice is the first entry.
        for (const std::string& practice : practicesOfUser(*user))
            response.add_tenant_list()->set_id(practice);
        return FakeReply::of(response);
    });
    methods->onCall("UpdateCurrentUser", [store, currentUser](const FakeCall& call) {
        const auto request = call.requestAs<UpdateCurrentUserRequest>();
        // This is a copy of the stored user. The changes below stay local until update() writes
        // them back, so a refused request leaves the store as it was.
        auto user = currentUser(call);
        if (!user)
            return notFound("user");
        if (request.last_name().empty())
            return invalid("a last name is required");
        // The title is written even when the request leaves it empty. The field is then present
        // with an empty text, unlike a seeded user without a title.
        auto* human = user->mutable_human_user_data();
        *human->mutable_title() = wrap(request.title());
        human->set_salutation_id(request.salutation_id());
        human->set_first_name(request.first_name());
        human->set_last_name(request.last_name());
        // Writes back the whole record, so fields that the request does not carry, such as e-mail,
        // language and role, keep their stored values. The stream and the caller's client id go
        // along with the change.
        store->update(seed::kUserTable, user->user_id(), *user, TENANT_USER_STREAM, FakeStore::clientIdOf(call));
        UpdateCurrentUserResponse response;
        response.set_id(user->user_id());
        return FakeReply::of(response);
    });
    methods->onCall("UpdateCurrentUserSettings", [store, currentUser](const FakeCall& call) {
        const auto request = call.requestAs<UpdateCurrentUserSettingsRequest>();
        auto user = currentUser(call);
        if (!user)
            return notFound("user");
        // Only language and colour are replaced. Name, title and salutation sit in the same block
        // and must survive, so the block is edited in place and not assigned anew.
        auto* human = user->mutable_human_user_data();
        *human->mutable_system_language_id() = wrap(request.system_language_id());
        human->set_system_color_id(request.system_color_id());
        store->update(seed::kUserTable, user->user_id(), *user, TENANT_USER_STREAM, FakeStore::clientIdOf(call));
        UpdateCurrentUserSettingsResponse response;
        response.set_id(user->user_id());
        return FakeReply::of(response);
    });
    methods->onCall("UpdateCurrentUserPassword", [currentUser](const FakeCall& call) {
        // The fake keeps no passwords: it checks only what the identity provider would refuse.
        const auto request = call.requestAs<UpdateCurrentUserPasswordRequest>();
        const auto user = currentUser(call);
        if (!user)
            return notFound("user");
        // The old password only has to be present, as there is nothing to compare it with.
        if (request.passwordold().empty())
            return invalid("the current password is required", "error_UserPasswordWrong");
        // size() counts bytes, so a UTF-8 umlaut counts twice. "abcdefg" with 7 bytes is refused,
        // while "abcdefgh" with 8 passes unless it equals the old password.
        if (request.passwordnew().size() < 8 || request.passwordnew() == request.passwordold())
            return invalid("the new password is too weak", "error_UserPasswordTooWeak");
        UpdateCurrentUserPasswordResponse response;
        response.set_id(user->user_id());
        return FakeReply::of(response);
    });
    methods->onCall("UpdateUserType", [store](const FakeCall& call) {
        const auto request = call.requestAs<UpdateUserTypeRequest>();
        auto user = store->get<User_UserServiceDto>(seed::kUserTable, request.user_id());
        // The system account needs its own test: practiceOfUser() returns its practice, so the
        // comparison alone would let it through. mutable_tenant_user_data() below would then
        // create a tenant block on an account that has none.
        if (!user || practiceOfUser(*user) != request.tenant_id() || user->has_system_tenant_user_data())
            return notFound("user");
        if (!knownRole(request.tenant_user_type_id()))
            return invalid("unknown role");
        user->mutable_tenant_user_data()->mutable_tenant_user_type()->set_value(request.tenant_user_type_id());
        store->update(seed::kUserTable, user->user_id(), *user, TENANT_USER_STREAM, FakeStore::clientIdOf(call));
        UpdateUserTypeResponse response;
        response.set_id(user->user_id());
        return FakeReply::of(response);
    });
    methods->onCall("DeleteUserFromTenant", [store](const FakeCall& call) {
        const auto request = call.requestAs<DeleteUserFromTenantRequest>();
        const auto user = store->get<User_UserServiceDto>(seed::kUserTable, request.user_id());
        if (!user || practiceOfUser(*user) != request.tenant_id())
            return notFound("user");
        // Removes the whole user record and not just the membership, so ReadUser no longer finds
        // the id either. The reply is an empty message.
        store->remove(seed::kUserTable, request.user_id(), TENANT_USER_STREAM, FakeStore::clientIdOf(call));
        return FakeReply::of(google::protobuf::Empty());
    });
    // The checks run in a fixed order: practice, address, duplicate, role. A request with several
    // mistakes reports the first of them, and nothing is stored until all have passed.
    methods->onCall("InviteUser", [store](const FakeCall& call) {
        const auto invite = call.requestAs<InviteUserRequest>().invite_data();
        const std::string practice = practiceOf(call);
        if (practice.empty())
            return invalid("the practice is missing");
        if (invite.email().find('@') == std::string::npos)
            return invalid("the e-mail address is invalid", "error_UserEmailInvalid");
        // Looks through the users of all practices, so an address taken in one practice is refused
        // in another. The comparison is exact, including upper and lower case.
        for (const auto& user : store->all<User_UserServiceDto>(seed::kUserTable))
            if (user.email() == invite.email())
                return FakeReply::failure(grpc::StatusCode::ALREADY_EXISTS, "user exists", "error_UserAlreadyExists");
        if (!knownRole(invite.tenant_data().user_type_id()))
            return invalid("unknown role");
        // Starts from an empty message: the human data come from the invitation as sent, and the
        // legal block stays unset. invite_finished is set to false below, which lets
        // ResendUserInvite accept this user afterwards.
        User_UserServiceDto user;
        user.set_user_id(FakeStore::newId());
        user.set_email(invite.email());
        user.set_user_type_id(TULM_TENANT_USER);
        *user.mutable_human_user_data() = invite.human_user_data();
        *user.mutable_tenant_user_data()->mutable_tenant_id() = wrap(practice);
        user.mutable_tenant_user_data()->mutable_tenant_user_type()->set_value(invite.tenant_data().user_type_id());
        user.mutable_tenant_user_data()->mutable_invite_finished()->set_value(false);
        const std::string client = FakeStore::clientIdOf(call);
        // The user must be in the store before the UPDATED notice goes out, so that whoever reacts
        // to it can read the record. Both steps carry the same client id.
        store->create(seed::kUserTable, user.user_id(), user, TENANT_USER_STREAM, client);
        // The invitation then enters the new user into the practice: an update of the user.
        store->notifyChange(TENANT_USER_STREAM, UPDATED, user.user_id(), client);
        InviteUserResponse response;
        response.set_id(user.user_id());
        return FakeReply::of(response);
    });
    methods->onCall("ResendUserInvite", [store](const FakeCall& call) {
        const auto request = call.requestAs<ResendUserInviteRequest>();
        for (const auto& user : store->all<User_UserServiceDto>(seed::kUserTable)) {
            // The practice comes from the request here, not from the call's header. Address and
            // practice must both match, so a known address with the wrong practice ends in
            // "invitation not found".
            if (user.email() == request.email() && practiceOfUser(user) == request.tenant_id().value()) {
                if (user.tenant_user_data().invite_finished().value())
                    return invalid("the invitation was accepted", "error_UserInviteFinished");
                ResendUserInviteResponse response;
                // The id is fresh on each call and is not stored; the invitation itself does not
                // change.
                response.set_id(FakeStore::newId());
                return FakeReply::of(response);
            }
        }
        return notFound("invitation");
    });
    methods->onCall("ReadUagAccess", [store](const FakeCall& call) {
        const auto access =
            store->get<UagApiAccessInformation_UserServiceDto>(seed::kUagAccessTable, callPractice(call));
        // Has its own error key instead of the one in notFound(), so a client can tell missing
        // access from a missing user.
        if (!access)
            return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "no access", "error_UserUagAccessNotFound");
        ReadUagAccessResponse response;
        *response.mutable_access_information() = *access;
        return FakeReply::of(response);
    });
    methods->onCall("RequestUagAccess", [store](const FakeCall& call) {
        const std::string practice = callPractice(call);
        // Request and Renew are opposites: this one refuses when access exists, Renew refuses when
        // none does. A repeated request therefore cannot replace a secret already in use.
        if (store->contains(seed::kUagAccessTable, practice))
            return FakeReply::failure(grpc::StatusCode::ALREADY_EXISTS, "access exists", "error_UserUagAccessExists");
        const auto access = newAccess(practice);
        store->put(seed::kUagAccessTable, practice, access);
        RequestUagAccessResponse response;
        *response.mutable_access_information() = access;
        return FakeReply::of(response);
    });
    methods->onCall("RenewUagAccess", [store](const FakeCall& call) {
        const std::string practice = callPractice(call);
        if (!store->contains(seed::kUagAccessTable, practice))
            return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "no access", "error_UserUagAccessNotFound");
        const auto access = newAccess(practice);
        // Overwrites the old row, so the earlier secret is gone from the store and ReadUagAccess
        // returns the new one. The client id stays the same, because it depends only on the
        // practice.
        store->put(seed::kUagAccessTable, practice, access);
        RenewUagAccessResponse response;
        *response.mutable_access_information() = access;
        return FakeReply::of(response);
    });
    methods->onCall("ReadWebApiKey", [store](const FakeCall& call) {
        ReadWebApiKeyResponse response;
        // A practice without a key still gets a successful reply, with the field left unset.
        // ReadUagAccess answers the similar case with NOT_FOUND.
        if (const auto key = store->get<google::protobuf::StringValue>(seed::kWebApiKeyTable, callPractice(call)))
            *response.mutable_web_api_key() = *key;
        return FakeReply::of(response);
    });
    return methods;
}

} // namespace movra::fake
