// ElasticsearchService over the store: every word of the query must occur (case-insensitive)
// in the entry's searchable texts; the empty query matches everything. Hits keep creation order
// and are paged from 1.
#include "testing/tulm_fake_store/patient_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/medical_care.pb.h"
#include "tulm_api/proto/reference_data.pb.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace movra::fake {

namespace {

// True when each word occurs somewhere in the haystack, in whatever order and also inside longer
// words, so "lab" matches "Labrador". Without words the loop doesn't run and the result is true,
// which is how the empty query matches everything.
bool matches(const QStringList& words, const QString& haystack)
{
    for (const QString& word : words)
        if (!haystack.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}

// Splits at spaces and drops empty parts, so "  Anna  Berg " gives the two words "Anna" and
// "Berg", and a blank query gives none. Other white space, such as a tab, stays part of a word.
QStringList wordsOf(const std::string& query)
{
    return QString::fromStdString(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The line break keeps neighbouring fields apart. Without it "Anna" and "Berg" would join to
// "AnnaBerg", and the word "nabe" would match across the border.
QString text(const std::string& value)
{
    return QString::fromStdString(value) + QLatin1Char('\n');
}

// Collects the searchable texts of a customer, shared by the customer search and the case search,
// so a field added here widens both. An unset company name adds just a line break.
QString ownerText(const PatientOwner_PatientOwnerServiceDto& owner)
{
    QString haystack = text(owner.first_name()) + text(owner.last_name()) + text(owner.company_name().value()) +
                       text(owner.street()) + text(owner.zip_code()) + text(owner.city());
    for (const auto& mail : owner.mail_addresses())
        haystack += text(mail.mail_address());
    for (const auto& phone : owner.phone_numbers())
        haystack += text(phone.phone_number());
    return haystack;
}

// Fails with INVALID_ARGUMENT for pages before the first or sizes below 1.
template<class Response>
FakeReply page(const SearchRequest_ElasticsearchServiceDto& request, const std::vector<std::string>& hits)
{
    // Checked before the unsigned arithmetic below, where page 0 would wrap around to a huge
    // index.
    if (request.page() < 1 || request.page_size() < 1)
        return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, "page and page size start at 1",
                                  "error_StandardValidation");
    Response response;
    const std::size_t size = std::size_t(request.page_size());
    // Page 3 of size 10 starts at index 20; with 23 hits it returns the last three. A page past
    // the end is a success without results.
    const std::size_t first = std::size_t(request.page() - 1) * size;
    for (std::size_t i = first; i < hits.size() && i < first + size; ++i)
        response.add_search_results(hits[i]);
    return FakeReply::of(response);
}

// Only the cases of the calling practice are found.
std::vector<std::string> medicalCaseHits(const FakeStore& store, const QStringList& words, const std::string& practice,
                                         const std::string& patientId)
{
    // Gathers the ids of the matching cases, unpaged. An empty patientId means no filter by
    // patient.
    std::vector<std::string> hits;
    for (const std::string& id : caseIdsOfPractice(store, practice)) {
        const auto found = store.get<MedicalCase_MedicalCareServiceDto>(seed::kMedicalCaseTable, id);
        if (!found)
            continue;
        const auto& medicalCase = *found;
        if (!patientId.empty() && medicalCase.patient_id() != patientId)
            continue;
        // An unassigned case has no customer, only the names the lab device gave.
        QString haystack = text(medicalCase.reason()) + text(medicalCase.patient_owner_name().value()) +
                           text(medicalCase.patient_name().value());
        // When no customer is found under the case's owner id, the case can still match by its
        // reason and the names above.
        if (auto owner = store.get<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable,
                                                                        medicalCase.patient_owner_id()))
            haystack += ownerText(*owner);
        // The patient id doesn't tell whether it belongs to an animal or a population, so both
        // tables are asked.
        if (auto animal = store.get<Animal_PatientServiceDto>(seed::kAnimalTable, medicalCase.patient_id()))
            haystack += text(animal->calling_name());
        if (auto liveStock = store.get<LiveStock_PatientServiceDto>(seed::kLiveStockTable, medicalCase.patient_id()))
            haystack += text(liveStock->name());
        if (matches(words, haystack))
            hits.push_back(medicalCase.id().value());
    }
    return hits;
}

} // namespace

// Registers the search methods. They share one path: split the query, collect the matching ids in
// order, then let page() cut out the requested part.
std::shared_ptr<FakeServiceBehaviour> searchBehaviour(std::shared_ptr<FakeStore> store)
{
    auto methods = std::make_shared<FakeMethodTable>();
    methods->onCall("SearchPatientOwner", [store](const FakeCall& call) {
        // The plain auto copies the nested request. A reference would dangle, because the outer
        // message is a temporary.
        const auto request = call.requestAs<SearchPatientOwnerRequest>().search_request();
        const QStringList words = wordsOf(request.query());
        std::vector<std::string> hits;
        for (const std::string& id : ownerIdsOfPractice(*store, practiceOf(call))) {
            auto owner = store->get<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable, id);
            if (!owner)
                continue;
            QString haystack = ownerText(*owner);
            // The names of the patients count as texts of the customer, so "Berg Rex" finds the
            // customer Berg whose animal is called Rex.
            for (const PatientOfOwner& patient : patientsOfOwner(*store, id))
                haystack += text(patient.name);
            if (matches(words, haystack))
                hits.push_back(id);
        }
        return page<SearchPatientOwnerResponse>(request, hits);
    });
    methods->onCall("SearchMedicalCases", [store](const FakeCall& call) {
        const auto request = call.requestAs<SearchMedicalCasesRequest>().search_request();
        return page<SearchMedicalCasesResponse>(
            request, medicalCaseHits(*store, wordsOf(request.query()), practiceOf(call), {}));
    });
    // An empty patient id is refused here, because medicalCaseHits would take it as no filter and
    // return the cases of other patients.
    methods->onCall("SearchMedicalCasesForPatient", [store](const FakeCall& call) {
        const auto request = call.requestAs<SearchMedicalCasesForPatientRequest>();
        if (request.patient_id().empty())
            return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, "no patient", "error_StandardValidation");
        return page<SearchMedicalCasesForPatientResponse>(
            request.search_request(),
            medicalCaseHits(*store, wordsOf(request.search_request().query()), practiceOf(call), request.patient_id()));
    });
    // Test guides belong to no practice, so the calling practice plays no part here.
    methods->onCall("SearchTestGuide", [store](const FakeCall& call) {
        const auto request = call.requestAs<SearchTestGuideRequest>().search_request();
        const QStringList words = wordsOf(request.query());
        std::vector<std::string> hits;
        for (const auto& guide : store->all<TestGuide_ReferenceDataServiceDto>(seed::kTestGuideTable)) {
            // The species text is searched, not the species ids, so "Hund" finds the guides whose
            // text names dogs.
            const QString haystack = text(guide.name()) + text(guide.synonym().value()) + text(guide.species()) +
                                     text(guide.methodology()) + text(guide.client_facing_description());
            if (matches(words, haystack))
                hits.push_back(guide.id());
        }
        return page<SearchTestGuideResponse>(request, hits);
    });
    return methods;
}

} // namespace movra::fake
