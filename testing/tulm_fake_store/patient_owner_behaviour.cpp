// PatientOwnerService over the store: customers of the three seed practices, paged in the order
// they were created, scoped to the calling practice ("tenant-id") when the call names one.
#include "testing/tulm_fake_store/patient_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include <google/protobuf/wrappers.pb.h>

#include <algorithm>

namespace movra::fake {

namespace {

// One row of the customer table. Title, company name, mail and phone may be null and are then left
// out of the message; the other pointers go straight into string setters and must be set.
struct SeedOwner
{
    const char* id;
    const char* practice;
    // Decides more than the customer type: seedPatientOwners also picks the business or private
    // kind of mail and phone from it. Company rows still carry a first and last name.
    bool company;
    Salutation salutation;
    const char* title;
    const char* firstName;
    const char* lastName;
    const char* companyName;
    const char* street;
    const char* zipCode;
    const char* city;
    const char* mail;
    const char* phone;
};

// Ids 1-8 Stadtpark, 11-13 horse clinic, 21-23 farm (see seed_ids.h).
const SeedOwner kOwners[] = {
    {seed::kOwnerAnnaSchmidt, seed::kPracticeStadtpark, false, MRS, nullptr, "Anna", "Schmidt", nullptr,
     "Lindenstraße 12", "50674", "Köln", "anna.schmidt@example.org", "1711234567"},
    {seed::kOwnerJonasWeber, seed::kPracticeStadtpark, false, MR, "Dr.", "Jonas", "Weber", nullptr, "Aachener Straße 3",
     "50674", "Köln", "j.weber@example.org", "2219876543"},
    {"0a1e0000-0000-4000-8000-000000000003", seed::kPracticeStadtpark, false, MRS, nullptr, "Lea", "Fischer", nullptr,
     "Ringstraße 8", "50996", "Köln", nullptr, "1601112233"},
    {"0a1e0000-0000-4000-8000-000000000004", seed::kPracticeStadtpark, false, MR, nullptr, "Paul", "Becker", nullptr,
     "Am Markt 1", "51063", "Köln", "paul.becker@example.org", nullptr},
    {"0a1e0000-0000-4000-8000-000000000005", seed::kPracticeStadtpark, false, OTHERS, nullptr, "Kim", "Wagner", nullptr,
     "Bonner Wall 40", "50677", "Köln", "kim@example.org", "1529988776"},
    {"0a1e0000-0000-4000-8000-000000000006", seed::kPracticeStadtpark, false, MRS, "Prof.", "Sophie", "Hoffmann",
     nullptr, "Kaiser-Wilhelm-Ring 2", "50672", "Köln", nullptr, nullptr},
    {"0a1e0000-0000-4000-8000-000000000007", seed::kPracticeStadtpark, false, MR, nullptr, "Felix", "Schäfer", nullptr,
     "Zülpicher Straße 77", "50937", "Köln", "felix.schaefer@example.org", "1765544332"},
    {seed::kOwnerTierheim, seed::kPracticeStadtpark, true, MRS, nullptr, "Maria", "Koch", "Tierheim Köln-Dellbrück",
     "Iddelsfelder Straße 99", "51069", "Köln", "info@tierheim.example.org", "2216801234"},
    {seed::kOwnerReitstall, seed::kPracticeHorseClinic, true, MR, nullptr, "Thomas", "Richter", "Reitstall Sonnenhof",
     "Feldweg 4", "48346", "Ostbevern", "stall@sonnenhof.example.org", "2532123456"},
    {"0a1e0000-0000-4000-8000-000000000012", seed::kPracticeHorseClinic, false, MRS, nullptr, "Julia", "Klein", nullptr,
     "Hauptstraße 21", "48291", "Telgte", "julia.klein@example.org", "1708765432"},
    {"0a1e0000-0000-4000-8000-000000000013", seed::kPracticeHorseClinic, false, MR, nullptr, "Lukas", "Wolf", nullptr,
     "Warendorfer Straße 5", "48145", "Münster", nullptr, "2513344556"},
    {seed::kOwnerHofBauer, seed::kPracticeFarm, true, MR, nullptr, "Georg", "Bauer", "Hof Bauer GbR", "Dorfstraße 1",
     "84028", "Landshut", "hof@bauer.example.org", "8711234567"},
    {"0a1e0000-0000-4000-8000-000000000022", seed::kPracticeFarm, false, MRS, nullptr, "Monika", "Huber", nullptr,
     "Am Anger 6", "84034", "Landshut", nullptr, "8719988776"},
    {"0a1e0000-0000-4000-8000-000000000023", seed::kPracticeFarm, false, MR, nullptr, "Stefan", "Maier", nullptr,
     "Mühlweg 9", "84051", "Essenbach", "stefan.maier@example.org", nullptr},
};

// Entries saved without an identifier get one, as the backend assigns them.
void assignEntryIds(PatientOwner_PatientOwnerServiceDto& owner)
{
    // Ids already present are kept, so an address that was read and saved again keeps its
    // identity. Iterating by reference over the mutable list changes the message itself, which the
    // caller then stores.
    for (auto& mail : *owner.mutable_mail_addresses())
        if (mail.id().empty())
            mail.set_id(FakeStore::newId());
    for (auto& phone : *owner.mutable_phone_numbers())
        if (phone.id().empty())
            phone.set_id(FakeStore::newId());
}

FakeReply invalid(const std::string& message)
{
    return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, message, "error_StandardValidation");
}

} // namespace

// Gives the id list that both paging calls cut into pages, so their page numbers agree. It keeps
// the order of store.ids. For the horse clinic the seed rows give three ids; an empty practice
// means no filter and gives all customers.
std::vector<std::string> ownerIdsOfPractice(const FakeStore& store, const std::string& practice)
{
    std::vector<std::string> result;
    for (const std::string& id : store.ids(seed::kPatientOwnerTable)) {
        if (practice.empty()) {
            result.push_back(id);
            continue;
        }
        auto owned = store.get<google::protobuf::StringValue>(seed::kOwnerPracticeTable, id);
        // A customer without a practice row is left out of a filtered list, though it does appear
        // in the unfiltered one.
        if (owned && owned->value() == practice)
            result.push_back(id);
    }
    return result;
}

// A missing header and an empty one give the same result. Callers read it differently: the
// listings then cover all practices, while CreatePatientOwner falls back to a fixed one.
std::string practiceOf(const FakeCall& call)
{
    return call.header("tenant-id").value_or(std::string());
}

// Writes two rows per customer under one id, the message and its practice. Both are needed, as a
// customer without the second would be missing from the list of its practice.
void seedPatientOwners(FakeStore& store)
{
    for (const SeedOwner& seedOwner : kOwners) {
        PatientOwner_PatientOwnerServiceDto owner;
        owner.set_id(seedOwner.id);
        owner.set_patient_owner_type(seedOwner.company ? COMPANY : INDIVIDUAL);
        owner.set_salutation(seedOwner.salutation);
        // The optional texts are guarded because a null pointer must not reach a string setter,
        // and because the mutable accessor alone would mark the field as present.
        if (seedOwner.title)
            owner.mutable_title()->set_value(seedOwner.title);
        owner.set_first_name(seedOwner.firstName);
        owner.set_last_name(seedOwner.lastName);
        if (seedOwner.companyName)
            owner.mutable_company_name()->set_value(seedOwner.companyName);
        owner.set_street(seedOwner.street);
        owner.set_zip_code(seedOwner.zipCode);
        owner.set_city(seedOwner.city);
        owner.set_country_id(seed::kCountryGermany);
        if (seedOwner.mail) {
            auto* mail = owner.add_mail_addresses();
            // Derived from the customer id by swapping the first four characters, so it is the
            // same in each run: the customer ending in 004 has the mail
            // 3a110000-0000-4000-8000-000000000004.
            mail->set_id("3a11" + std::string(seedOwner.id).substr(4));
            mail->set_mail_address(seedOwner.mail);
            mail->set_type_id(seedOwner.company ? seed::kMailTypeBusiness : seed::kMailTypePrivate);
        }
        if (seedOwner.phone) {
            auto* phone = owner.add_phone_numbers();
            phone->set_id("9407" + std::string(seedOwner.id).substr(4));
            // The seed numbers are written without a leading zero, so prefix and number join
            // directly, as in +49 1601112233.
            phone->set_prefix("+49");
            phone->set_phone_number(seedOwner.phone);
            phone->set_type_id(seedOwner.company ? seed::kPhoneTypeLandlineBusiness : seed::kPhoneTypeMobilePrivate);
        }
        store.put(seed::kPatientOwnerTable, seedOwner.id, owner);
        google::protobuf::StringValue practice;
        practice.set_value(seedOwner.practice);
        store.put(seed::kOwnerPracticeTable, seedOwner.id, practice);
    }
}

std::shared_ptr<FakeServiceBehaviour> patientOwnerBehaviour(std::shared_ptr<FakeStore> store)
{
    auto methods = std::make_shared<FakeMethodTable>();
    methods->onCall("ReadPatientOwner", [store](const FakeCall& call) {
        const auto request = call.requestAs<ReadPatientOwnerRequest>();
        auto owner =
            store->get<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable, request.patient_owner_id());
        if (!owner)
            return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "patient owner not found", "error_StandardNotFound");
        // A user the sign-in named reads only the customers of the practices they work at.
        const auto practice = store->get<google::protobuf::StringValue>(seed::kOwnerPracticeTable, owner->id());
        if (const auto user = namedCaller(*store, call); user && practice) {
            const auto practices = practicesOfUser(*user);
            // Reached only for an existing customer, so an unknown id is answered with NOT_FOUND,
            // and PERMISSION_DENIED means that the row exists but belongs to a practice outside
            // the user's list.
            if (std::find(practices.begin(), practices.end(), practice->value()) == practices.end())
                return FakeReply::failure(grpc::StatusCode::PERMISSION_DENIED, "no access to this customer");
        }
        ReadPatientOwnerResponse response;
        *response.mutable_patient_owner() = std::move(*owner);
        // Uses the id of the request because the customer message has just been moved from and its
        // own id can no longer be relied on.
        for (const PatientOfOwner& patient : patientsOfOwner(*store, request.patient_owner_id())) {
            auto* item = response.add_patients();
            item->set_patient_id(patient.id);
            item->set_name(patient.name);
            item->set_type(patient.liveStock ? LIVE_STOCK : ANIMAL);
        }
        return FakeReply::of(response);
    });
    methods->onCall("ReadPatientOwners", [store](const FakeCall& call) {
        const auto request = call.requestAs<ReadPatientOwnersRequest>();
        // The lower bound also protects the arithmetic below: page 0 would turn into -1 and, cast
        // to an unsigned type, into a huge start index.
        if (request.page() < 1 || request.page_size() < 1)
            return invalid("page and page size start at 1");
        const auto ids = ownerIdsOfPractice(*store, practiceOf(call));
        ReadPatientOwnersResponse response;
        // Both factors are cast before multiplying, so the product is not limited to int. With the
        // eight Stadtpark customers, page 2 of size 5 starts at index 5 and returns the last
        // three.
        const std::size_t first = std::size_t(request.page() - 1) * std::size_t(request.page_size());
        // The first condition ends a partly filled last page. A page beyond the end gives an empty
        // list and not an error, which tells a client that it has read everything.
        for (std::size_t i = first; i < ids.size() && i < first + std::size_t(request.page_size()); ++i)
            response.add_patient_owner_ids(ids[i]);
        return FakeReply::of(response);
    });
    methods->onCall("FindPatientOwner", [store](const FakeCall& call) {
        const auto request = call.requestAs<FindPatientOwnerRequest>();
        // Also keeps the division below from dividing by zero.
        if (request.page_size() < 1)
            return invalid("page size starts at 1");
        const auto ids = ownerIdsOfPractice(*store, practiceOf(call));
        // Searches the caller's own list, so a customer of another practice is reported as not
        // found when the call names a practice.
        const auto found = std::find(ids.begin(), ids.end(), request.patient_owner_id());
        if (found == ids.end())
            return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "patient owner not found", "error_StandardNotFound");
        const std::size_t pageSize = std::size_t(request.page_size());
        // Integer division turns the position into a page counted from 0, and the response adds 1
        // to match ReadPatientOwners. Position 6 of 8 with size 3 gives 2, reported as page 3,
        // which holds positions 6 and 7.
        const std::size_t page = std::size_t(found - ids.begin()) / pageSize;
        FindPatientOwnerResponse response;
        response.set_page(int(page + 1));
        for (std::size_t i = page * pageSize; i < ids.size() && i < (page + 1) * pageSize; ++i)
            response.add_patient_owner_ids(ids[i]);
        return FakeReply::of(response);
    });
    methods->onCall("CreatePatientOwner", [store](const FakeCall& call) {
        auto owner = call.requestAs<CreatePatientOwnerRequest>().patient_owner();
        // One of the two names is enough. An unset company name reads as an empty value, so it
        // needs no presence test of its own.
        if (owner.last_name().empty() && owner.company_name().value().empty())
            return invalid("a customer needs a last name or a company name");
        owner.set_id(FakeStore::newId());
        assignEntryIds(owner);
        google::protobuf::StringValue practice;
        practice.set_value(practiceOf(call).empty() ? seed::kPracticeStadtpark : practiceOf(call));
        // Written before the create, which announces the customer: whoever lists the practice on
        // that message already finds the new customer in it.
        store->put(seed::kOwnerPracticeTable, owner.id(), practice);
        store->create(seed::kPatientOwnerTable, owner.id(), owner, PATIENT_OWNER_STREAM, FakeStore::clientIdOf(call));
        CreatePatientOwnerResponse response;
        response.set_id(owner.id());
        return FakeReply::of(response);
    });
    methods->onCall("UpdatePatientOwner", [store](const FakeCall& call) {
        auto owner = call.requestAs<UpdatePatientOwnerRequest>().patient_owner();
        assignEntryIds(owner);
        // The practice row is not touched, so an update leaves the customer with its practice
        // whichever one the call names. An unknown id makes the update return false and ends in
        // NOT_FOUND.
        if (!store->update(seed::kPatientOwnerTable, owner.id(), owner, PATIENT_OWNER_STREAM,
                           FakeStore::clientIdOf(call)))
            return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "patient owner not found", "error_StandardNotFound");
        UpdatePatientOwnerResponse response;
        response.set_id(owner.id());
        return FakeReply::of(response);
    });
    return methods;
}

} // namespace movra::fake
