// TenantService over the store: the three seed practices with their branches (Stadtpark has two),
// the practice of a call named by its "tenant-id".
#include "testing/tulm_fake_store/patient_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/user_tenant.pb.h"

#include <google/protobuf/empty.pb.h>
#include <google/protobuf/wrappers.pb.h>

namespace movra::fake {

namespace {

// One row of string literals per practice, which seedTenants expands into a tenant message with
// one address, one mail address and one phone number.
struct SeedPractice
{
    const char* id;
    const char* name;
    const char* addition;
    const char* street;
    const char* zipCode;
    const char* city;
    const char* mail;
    // Holds the number without its country prefix, because seeding sets "+49" separately for every
    // row.
    const char* phone;
};

const SeedPractice kPractices[] = {
    {seed::kPracticeStadtpark, "Tierarztpraxis am Stadtpark", "Kleintiere", "Parkallee 5", "50668", "Köln",
     "praxis@stadtpark-vet.example.org", "2211234500"},
    {seed::kPracticeHorseClinic, "Pferdeklinik Münsterland", "", "Hofweg 12", "48346", "Ostbevern",
     "klinik@pferdeklinik.example.org", "2532998800"},
    {seed::kPracticeFarm, "Hoftierarzt Isar", "Nutztiere", "Auweg 3", "84028", "Landshut",
     "team@hoftierarzt.example.org", "871777000"},
};

struct SeedBranch
{
    const char* id;
    // Chooses the table the branch is stored in; the branch message itself does not get this id.
    const char* practice;
    const char* name;
};

const SeedBranch kBranches[] = {
    {seed::kBranchStadtparkMain, seed::kPracticeStadtpark, "Hauptpraxis"},
    {seed::kBranchStadtparkNorth, seed::kPracticeStadtpark, "Zweigstelle Nord"},
    {seed::kBranchHorseClinicMain, seed::kPracticeHorseClinic, "Klinik"},
    {seed::kBranchFarmMain, seed::kPracticeFarm, "Praxis Landshut"},
};

// Shared answer of the handlers below for a call whose practice has no tenant row.
FakeReply noPractice()
{
    return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "practice not found", "error_StandardNotFound");
}

// Only a URL is made up here, the image bytes are not kept. Eight characters of a new id go into
// the file name, so a repeated upload does not hand out the previous URL again, as in "logo-" plus
// eight characters plus ".png".
std::string imageUrl(const std::string& practice, const char* kind)
{
    return "https://images.example.org/" + practice + "/" + kind + "-" + FakeStore::newId().substr(0, 8) + ".png";
}

} // namespace

// Tenants share one table, while branches get a table per practice. Both loops use fixed ids, so
// tests can name the rows through the seed constants.
void seedTenants(FakeStore& store)
{
    for (const SeedPractice& seedPractice : kPractices) {
        Tenant_TenantServiceDto tenant;
        tenant.set_id(seedPractice.id);
        tenant.set_name(seedPractice.name);
        tenant.set_name_addition1(seedPractice.addition);
        tenant.set_has_general_terms_accepted(true);
        tenant.mutable_general_terms_accepted_timestamp_utc()->set_seconds(1735725600); // 2025-01-01 10:00 UTC
        auto* address = tenant.mutable_address();
        // Swapping the first four characters of the practice id gives a fixed id per practice:
        // "5e1d0a00-..." becomes "add00a00-...". The mail address and the phone number use other
        // prefixes in the same way, which keeps the three ids apart.
        address->set_id("add0" + std::string(seedPractice.id).substr(4));
        address->set_street(seedPractice.street);
        address->set_zip_code(seedPractice.zipCode);
        address->set_city(seedPractice.city);
        address->set_country_id(seed::kCountryGermany);
        auto* mail = tenant.add_mail_addresses();
        mail->set_id("3a12" + std::string(seedPractice.id).substr(4));
        mail->set_mail_address(seedPractice.mail);
        mail->set_type_id(seed::kMailTypeBusiness);
        auto* phone = tenant.add_phone_numbers();
        phone->set_id("9408" + std::string(seedPractice.id).substr(4));
        phone->set_prefix("+49");
        phone->set_phone_number(seedPractice.phone);
        phone->set_type_id(seed::kPhoneTypeLandlineBusiness);
        // The row key has to equal the tenant's own id: reads look it up by the practice of the
        // call, while save writes under tenant.id().
        store.put(seed::kTenantTable, seedPractice.id, tenant);
    }
    for (const SeedBranch& seedBranch : kBranches) {
        Branch_TenantServiceDto branch;
        branch.set_id(seedBranch.id);
        branch.set_name(seedBranch.name);
        branch.set_is_activated(true);
        // With the practice id in the table name, a practice's branches can be read without
        // filtering. Stadtpark's table gets two rows, the others one each.
        store.put(std::string(seed::kBranchTablePrefix) + seedBranch.practice, seedBranch.id, branch);
    }
}

// Registers one handler per method name in a method table. The handlers capture the shared store
// by value, directly or through the helpers tenantOf and save, so it stays alive as long as they
// do.
std::shared_ptr<FakeServiceBehaviour> tenantBehaviour(std::shared_ptr<FakeStore> store)
{
    auto methods = std::make_shared<FakeMethodTable>();
    // The result is empty when the call's practice has no row, so each handler tests it before
    // use.
    auto tenantOf = [store](const FakeCall& call) {
        return store->get<Tenant_TenantServiceDto>(seed::kTenantTable, practiceOf(call));
    };
    // Handlers that change a tenant all store it through here, so the tenant stream and the
    // caller's client id go along with every change. Seeding uses a plain put and names neither.
    auto save = [store](const FakeCall& call, const Tenant_TenantServiceDto& tenant) {
        store->update(seed::kTenantTable, tenant.id(), tenant, CURRENT_TENANT_STREAM, FakeStore::clientIdOf(call));
    };
    methods->onCall("ReadCurrentTenant", [tenantOf](const FakeCall& call) {
        const auto tenant = tenantOf(call);
        if (!tenant)
            return noPractice();
        ReadCurrentTenantResponse response;
        *response.mutable_tenant() = *tenant;
        return FakeReply::of(response);
    });
    methods->onCall("ReadAllBranchesForTenant", [store](const FakeCall& call) {
        const std::string practice = practiceOf(call);
        // Testing the tenant first lets an unknown practice fail with NOT_FOUND instead of looking
        // like a practice with no branches.
        if (!store->contains(seed::kTenantTable, practice))
            return noPractice();
        ReadAllBranchesForTenantResponse response;
        for (const auto& branch : store->all<Branch_TenantServiceDto>(std::string(seed::kBranchTablePrefix) + practice))
            *response.add_branch_list() = branch;
        return FakeReply::of(response);
    });
    methods->onCall("UpdateCurrentTenant", [tenantOf, save](const FakeCall& call) {
        auto tenant = tenantOf(call);
        if (!tenant)
            return noPractice();
        const auto update = call.requestAs<UpdateCurrentTenantRequest>().update();
        // save writes under the id in the message, so without this test a call made for one
        // practice could overwrite the row of another. An empty id is refused here too.
        if (update.id() != tenant->id())
            return FakeReply::failure(grpc::StatusCode::PERMISSION_DENIED, "another practice",
                                      "error_StandardForbidden");
        if (update.name().empty())
            return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, "a name is required",
                                      "error_StandardValidation");
        // The request is the base of the new row, so its lists replace the stored ones as a whole:
        // a mail address or phone number left out of it is gone after the save.
        Tenant_TenantServiceDto saved = update;
        // Images and agreements change only through their own calls.
        if (tenant->has_avatar_url())
            *saved.mutable_avatar_url() = tenant->avatar_url();
        if (tenant->has_logo_url())
            *saved.mutable_logo_url() = tenant->logo_url();
        // These three flags come from the stored row whatever the request says, so a client that
        // leaves them at false does not reset them.
        saved.set_has_general_terms_accepted(tenant->has_general_terms_accepted());
        saved.set_has_data_processing_agreement_accepted(tenant->has_data_processing_agreement_accepted());
        saved.set_is_imaging_activated(tenant->is_imaging_activated());
        // An entry without an id counts as new and gets one before the save; an entry that brings
        // its id keeps it, so it stays recognisable across updates. Phone numbers follow the same
        // rule.
        for (auto& mail : *saved.mutable_mail_addresses())
            if (mail.id().empty())
                mail.set_id(FakeStore::newId());
        for (auto& phone : *saved.mutable_phone_numbers())
            if (phone.id().empty())
                phone.set_id(FakeStore::newId());
        save(call, saved);
        UpdateCurrentTenantResponse response;
        // Only the id goes back, so a client that wants the ids given to new entries has to read
        // the tenant again.
        response.set_id(saved.id());
        return FakeReply::of(response);
    });
    // Common body of both uploads, with the flag choosing the field and the file name. The
    // practice is looked up before the image is tested, so an unknown practice with an empty image
    // gets NOT_FOUND.
    auto upload = [tenantOf, save](const FakeCall& call, const std::string& image, bool logo) {
        auto tenant = tenantOf(call);
        if (!tenant)
            return noPractice();
        if (image.empty())
            return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, "no image", "error_ImageEmpty");
        const std::string url = imageUrl(tenant->id(), logo ? "logo" : "avatar");
        (logo ? tenant->mutable_logo_url() : tenant->mutable_avatar_url())->set_value(url);
        save(call, *tenant);
        UploadLogoResponse response;
        response.set_url(url);
        return FakeReply::of(response);
    };
    methods->onCall("UploadLogo", [upload](const FakeCall& call) {
        return upload(call, call.requestAs<UploadLogoRequest>().image(), true);
    });
    methods->onCall("UploadAvatar", [upload](const FakeCall& call) {
        return upload(call, call.requestAs<UploadAvatarRequest>().image(), false);
    });
    // Common body of both deletions. It does not ask whether an image was set, so deleting a
    // missing one still saves the row and succeeds.
    auto remove = [tenantOf, save](const FakeCall& call, bool logo) {
        auto tenant = tenantOf(call);
        if (!tenant)
            return noPractice();
        if (logo)
            tenant->clear_logo_url();
        else
            tenant->clear_avatar_url();
        save(call, *tenant);
        return FakeReply::of(google::protobuf::Empty());
    };
    methods->onCall("DeleteLogo", [remove](const FakeCall& call) { return remove(call, true); });
    methods->onCall("DeleteAvatar", [remove](const FakeCall& call) { return remove(call, false); });
    return methods;
}

} // namespace movra::fake
