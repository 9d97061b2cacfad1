// LabDataService, LabDataExternalLabService, ReferenceLabService and PdfService over the store.
// The lab history of a treatment is built from the results of every treatment of the same
// patient. Its historical critical values are, for each parameter that is critical (outside its
// reference range) in the treatment's own result, every value of that parameter up to that
// result: the critical value beside the patient's earlier ones.
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/lab_data.pb.h"
#include "tulm_api/proto/medical_care.pb.h"
#include "tulm_api/proto/patient.pb.h"
#include "tulm_api/proto/reference_data.pb.h"

#include <google/protobuf/empty.pb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <ctime>

namespace movra::fake {

namespace {

// `what` begins the message, as in "medical treatment not found"; handlers return this when the
// row a request names does not exist.
FakeReply notFound(const std::string& what)
{
    return FakeReply::failure(grpc::StatusCode::NOT_FOUND, what + " not found", "error_StandardNotFound");
}

google::protobuf::StringValue wrap(const std::string& value)
{
    google::protobuf::StringValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

ParameterConfiguration_LabDataServiceDto configuration(const char* parameter, const char* shortName, const char* si,
                                                       const char* conventional, double factor, const char* group,
                                                       long long groupKey, long long sortKey)
{
    ParameterConfiguration_LabDataServiceDto dto;
    *dto.mutable_lab_parameter_id() = wrap(parameter);
    *dto.mutable_parameter_short_name() = wrap(shortName);
    *dto.mutable_si_unit() = wrap(si);
    *dto.mutable_conventional_unit() = wrap(conventional);
    // The number an SI value is multiplied by to get the conventional one. For platelets it is
    // 1.0, because 10^9/l and 10^3/µl are the same concentration.
    dto.mutable_factor_si_to_conventional()->set_value(factor);
    // A null group leaves the field unset; passing null on to `wrap` would build a `std::string`
    // from a null pointer. The group's sort key is set either way.
    if (group != nullptr)
        *dto.mutable_parameter_group_id() = wrap(group);
    dto.mutable_parameter_group_sort_key()->set_value(groupKey);
    dto.mutable_sort_key()->set_value(sortKey);
    // Configurations start out showing SI units; "UpdateParameterConfiguration" is what changes
    // this later.
    dto.set_active_display_unit(DISPLAY_SI_UNIT);
    return dto;
}

// The limits themselves still count as normal: with a range of 5 to 10, the value 10 is not
// critical and 10.1 is. A missing limit leaves that side open, and a line without a numeric value
// is never critical.
bool isCritical(const LabResultLine_LabDataServiceDto& line)
{
    if (!line.has_value_numeric())
        return false;
    const double value = line.value_numeric().value();
    return (line.has_min() && value < line.min().value()) || (line.has_max() && value > line.max().value());
}

// The parameter a line belongs to across results: its identifier, else its name, short name and
// unit.
std::string parameterKey(const LabResultLine_LabDataServiceDto& line)
{
    // An unset identifier reads as an empty string, so one check covers both unset and empty.
    if (!line.lab_parameter_id().value().empty())
        return line.lab_parameter_id().value();
    // The unit is part of the key, so without an identifier the same parameter reported in two
    // units counts as two parameters.
    return line.line_description().value() + "-" + line.lab_parameter_short_name() + "-" + line.unit().value();
}

// Fractions of a second are dropped, so two results within the same second compare as
// simultaneous.
std::int64_t secondsOf(const google::protobuf::Timestamp& at)
{
    return at.seconds();
}

// Wraps a body as an indirect PDF object of generation 0, the generation that the "0 R" references
// and the cross-reference entries in `minimalPdf` also use.
std::string pdfObject(int number, const std::string& body)
{
    return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

} // namespace

// Builds a one-page PDF in memory, showing `title` as a single line of text. The cross-reference
// table holds byte positions, so the file is assembled strictly front to back and each position is
// taken from the length reached so far.
std::string minimalPdf(const std::string& title)
{
    // Only plain characters in the content stream, so no escaping is needed.
    std::string text;
    // Letters are tested by ASCII range, so the bytes of a UTF-8 umlaut fall out and "Köln"
    // becomes "Kln". Parentheses and backslashes, which have a meaning inside a PDF string, are
    // dropped as well.
    for (char c : title)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-')
            text += c;
    // PDF measures in points from the lower left corner, so 72 720 puts the text one inch from the
    // left and one inch below the top of the 792-point page.
    const std::string content = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET";
    // The array must stay in object-number order, because the table below finds an object by its
    // position. The numbers are also written into the references (catalog to pages, pages to page,
    // page to content and font), so renumbering one object means changing those too. "/Length"
    // counts the content alone, without the line break before "endstream".
    const std::string objects[] = {
        pdfObject(1, "<< /Type /Catalog /Pages 2 0 R >>"),
        pdfObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
        pdfObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                     "/Resources << /Font << /F1 5 0 R >> >> >>"),
        pdfObject(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"),
        pdfObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (const std::string& object : objects) {
        // Taken before the object is appended, so it points at the object's first byte. The first
        // offset is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += object;
    }
    const std::size_t xref = pdf.size();
    // "0 6" announces six entries starting at object 0: the free entry written here and the five
    // objects. A further object means raising this number and "/Size" in the trailer.
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        // A cross-reference entry must be exactly 20 bytes long, including the space before the
        // line break, since readers may jump straight to the nth one. The last byte of the buffer
        // is for the terminator.
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    // "startxref" gives the position of the "xref" keyword, which is why `xref` was taken before
    // the table was written.
    pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Each configuration is stored under its parameter's identifier, the key by which
// "UpdateParameterConfiguration" looks it up. Haemoglobin and platelets have no group but share
// group sort key 2, and their own sort keys 1 and 2 tell them apart.
void seedLabData(FakeStore& store)
{
    using namespace seed;
    store.put(kParameterConfigurationTable, kLabParameterAmmonia,
              configuration(kLabParameterAmmonia, "NH3", "µmol/l", "µg/dl", 1.703, kParameterGroupChemistry, 1, 1));
    store.put(kParameterConfigurationTable, kLabParameterHaemoglobin,
              configuration(kLabParameterHaemoglobin, "HGB", "mmol/l", "g/dl", 1.611, nullptr, 2, 1));
    store.put(kParameterConfigurationTable, kLabParameterPlatelets,
              configuration(kLabParameterPlatelets, "PLT", "10^9/l", "10^3/µl", 1.0, nullptr, 2, 2));
}

std::shared_ptr<FakeServiceBehaviour> labDataBehaviour(std::shared_ptr<FakeStore> store)
{
    // The handlers capture the shared pointer by value, so the store lives at least as long as
    // this table of methods.
    auto methods = std::make_shared<FakeMethodTable>();
    // Works in two passes: the first reads the requested treatment's own result for its critical
    // parameters and its latest time, the second walks the patient's treatments and copies the
    // matching lines into the history.
    methods->onCall("ReadLabDeviceOrderResultHistoryForTreatment", [store](const FakeCall& call) {
        const auto request = call.requestAs<ReadLabDeviceOrderResultHistoryForTreatmentRequest>();
        const auto treatment =
            store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, request.treatment_id());
        if (!treatment)
            return notFound("medical treatment");
        ReadLabDeviceOrderResultHistoryForTreatmentResponse response;
        // With any other filter value both restrictions below are off and the patient's whole
        // history is returned.
        const bool criticalOnly = request.filter() == HISTORICAL_CRITICAL_VALUES;
        std::set<std::string> criticalParameters;
        // The cut-off is the latest of the treatment's own results. A treatment without results
        // leaves the set of parameters empty, so the critical filter then returns an empty
        // history.
        std::int64_t resultSeconds = 0;
        for (const auto& result : treatment->lab_device_order_result().lab_results()) {
            resultSeconds = std::max(resultSeconds, secondsOf(result.date_time_utc()));
            for (const auto& line : result.lab_result_lines()) {
                if (isCritical(line))
                    criticalParameters.insert(parameterKey(line));
            }
        }
        // This includes the requested treatment itself, which is how its own values get into the
        // history. Entries follow the order in which treatments were stored, not their dates, so a
        // caller that needs them by time must sort them.
        for (const auto& other : store->all<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable)) {
            // Without the check for an empty patient, a treatment that has none would collect the
            // results of all others that have none.
            if (other.patient_id() != treatment->patient_id() || other.patient_id().empty())
                continue;
            for (const auto& result : other.lab_device_order_result().lab_results()) {
                // With own results at seconds 1000 and 2000 the cut-off is 2000: a result at 2000
                // stays, one at 2001 is left out.
                if (criticalOnly && secondsOf(result.date_time_utc()) > resultSeconds)
                    continue;
                for (const auto& line : result.lab_result_lines()) {
                    // The test is on the parameter, not on this value, so earlier values within
                    // the range are kept as well.
                    if (criticalOnly && criticalParameters.count(parameterKey(line)) == 0)
                        continue;
                    auto* entry = response.add_history();
                    *entry->mutable_date_time_utc() = result.date_time_utc();
                    // Calling a `mutable_` accessor creates the field, so copying without this
                    // check would turn a missing number into a present 0. The limits below are
                    // guarded for the same reason.
                    if (line.has_value_numeric())
                        *entry->mutable_value_numeric() = line.value_numeric();
                    if (line.has_min())
                        *entry->mutable_min() = line.min();
                    if (line.has_max())
                        *entry->mutable_max() = line.max();
                    if (line.has_min_max())
                        *entry->mutable_min_max() = line.min_max();
                    *entry->mutable_unit() = line.unit();
                    *entry->mutable_lab_parameter_id() = line.lab_parameter_id();
                    *entry->mutable_parameter_group_id() = line.parameter_group_id();
                    *entry->mutable_parameter_group_sort_key() = line.parameter_group_sort_key();
                    *entry->mutable_sort_key() = line.sort_key();
                    entry->set_lab_parameter_short_name(line.lab_parameter_short_name());
                    *entry->mutable_value_text_formatted() = line.value_text_formatted();
                    *entry->mutable_lab_parameter_name() = line.line_description();
                }
            }
        }
        return FakeReply::of(response);
    });
    methods->onCall("ReadParameterConfiguration", [store](const FakeCall&) {
        ReadParameterConfigurationResponse response;
        // `all` returns freshly parsed copies, so moving out of them does not touch the stored
        // rows.
        for (auto& dto : store->all<ParameterConfiguration_LabDataServiceDto>(seed::kParameterConfigurationTable))
            *response.add_parameter_configuration() = std::move(dto);
        return FakeReply::of(response);
    });
    methods->onCall("UpdateParameterConfiguration", [store](const FakeCall& call) {
        const auto request = call.requestAs<UpdateParameterConfigurationRequest>();
        auto dto = store->get<ParameterConfiguration_LabDataServiceDto>(seed::kParameterConfigurationTable,
                                                                        request.parameter_id());
        if (!dto)
            return notFound("lab parameter");
        dto->set_active_display_unit(request.active_unit());
        // Written with `put`, so no change-stream update is pushed. The row keeps its place, and
        // the next "ReadParameterConfiguration" lists the parameters in the same order as before.
        store->put(seed::kParameterConfigurationTable, request.parameter_id(), *dto);
        UpdateParameterConfigurationResponse response;
        response.set_parameter_id(request.parameter_id());
        return FakeReply::of(response);
    });
    return methods;
}

// The store is not used: the answer is fixed apart from the selection flags, which depend on the
// patient in the request.
std::shared_ptr<FakeServiceBehaviour> externalLabBehaviour(std::shared_ptr<FakeStore>)
{
    auto methods = std::make_shared<FakeMethodTable>();
    methods->on<ReadReferenceLabSpeciesRequest, ReadReferenceLabSpeciesResponse>(
        "ReadReferenceLabSpecies", [](const ReadReferenceLabSpeciesRequest& request) {
            ReadReferenceLabSpeciesResponse response;
            auto* dog = response.add_species();
            dog->set_id(seed::kReferenceLabSpeciesDog);
            // Both species are listed for any patient. Bello selects the dog and its breed, Mimi
            // the cat, and another patient leaves everything unselected.
            dog->set_is_selected(request.patient_id() == seed::kAnimalBello);
            *dog->mutable_reference_data_animal_species_id() = wrap(seed::kSpeciesDog);
            auto* kyiLeo = dog->add_breeds();
            kyiLeo->set_id(seed::kReferenceLabBreedKyiLeo);
            kyiLeo->set_is_selected(request.patient_id() == seed::kAnimalBello);
            auto* cat = response.add_species();
            cat->set_id(seed::kReferenceLabSpeciesCat);
            cat->set_is_selected(request.patient_id() == seed::kAnimalMimi);
            *cat->mutable_reference_data_animal_species_id() = wrap(seed::kSpeciesCat);
            return response;
        });
    return methods;
}

std::shared_ptr<FakeServiceBehaviour> referenceLabBehaviour(std::shared_ptr<FakeStore>)
{
    auto methods = std::make_shared<FakeMethodTable>();
    methods->onCall("ReadReferenceLabClientsByCurrentTenant", [](const FakeCall& call) {
        ReadReferenceLabClientsByCurrentTenantResponse response;
        // A call without the header counts as coming from this practice and so gets the accounts.
        // Another tenant gets an empty list in a successful reply, not an error.
        const std::string tenant = call.header("tenant-id").value_or(seed::kPracticeStadtpark);
        // Only the small-animal practice has reference-lab accounts.
        if (tenant != seed::kPracticeStadtpark)
            return FakeReply::of(response);
        auto* active = response.add_reference_lab_clients();
        active->set_reference_lab_client_number(seed::kReferenceLabClientNumber);
        active->set_reference_lab_id(seed::kReferenceLabVetLab);
        active->set_tenant_id(tenant);
        active->set_status(ACTIVE);
        active->set_language_code("de");
        auto* lab = active->mutable_reference_lab();
        lab->set_id(seed::kReferenceLabVetLab);
        lab->set_name("VetLab Köln");
        lab->set_code("VLK");
        lab->set_street("Laborweg 1");
        lab->set_zip_code("50667");
        lab->set_city("Köln");
        lab->set_country("DE");
        // The second account differs in status and language, and its lab has no address, so a
        // client meets both states and a sparsely filled lab in one reply.
        auto* inactive = response.add_reference_lab_clients();
        inactive->set_reference_lab_client_number("200877");
        inactive->set_reference_lab_id("6f9619ff-8b86-d011-b42d-00cf4fc964ff");
        inactive->set_tenant_id(tenant);
        inactive->set_status(INACTIVE);
        inactive->set_language_code("en");
        auto* barcodeLab = inactive->mutable_reference_lab();
        // Must equal the account's `reference_lab_id` above, as both name the same lab.
        barcodeLab->set_id("6f9619ff-8b86-d011-b42d-00cf4fc964ff");
        barcodeLab->set_name("Labor mit Barcode-Etiketten");
        barcodeLab->set_code("LBE");
        return FakeReply::of(response);
    });
    return methods;
}

namespace {

// A document is named as the practice's backend names it: what it is, the patient's calling name,
// the treatment's day and, for a reference-lab order, the order's number, e.g.
// "LabResult_Bello_2026-01-10.pdf". Two documents of one patient and day share a name.
std::string documentName(const FakeStore& store, const MedicalTreatment_MedicalCareServiceDto& treatment,
                         const std::string& kind)
{
    std::string name = kind;
    // An unknown animal or an empty calling name just drops this part, giving for example
    // "LabResult_2026-01-10.pdf".
    if (const auto animal = store.get<Animal_PatientServiceDto>(seed::kAnimalTable, treatment.patient_id());
        animal && !animal->calling_name().empty())
        name += "_" + animal->calling_name();
    const std::time_t seconds = static_cast<std::time_t>(treatment.medical_treatment_date_utc().seconds());
    std::tm day{};
    // The day is the UTC day, whatever the machine's time zone. `gmtime_r` fills a local struct,
    // whereas `std::gmtime` shares one buffer between the gRPC threads that run the handlers.
    gmtime_r(&seconds, &day);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &day);
    name += std::string("_") + date;
    // Reading through an unset order gives an empty number, so treatments without an external
    // order need no check of their own.
    if (!treatment.external_lab_order().order_number().empty())
        name += "_" + treatment.external_lab_order().order_number();
    return name + ".pdf";
}

} // namespace

std::shared_ptr<FakeServiceBehaviour> pdfBehaviour(std::shared_ptr<FakeStore> store)
{
    auto methods = std::make_shared<FakeMethodTable>();
    // Returns a parsed copy of the treatment, or nothing when the identifier is unknown; the
    // handlers need its patient, date and order number for the file name.
    const auto treatmentOf = [store](const std::string& id) {
        return store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, id);
    };
    // Enough where only the existence of the treatment matters, as it does not parse the row.
    const auto exists = [store](const std::string& id) { return store->contains(seed::kMedicalTreatmentTable, id); };
    methods->onCall("CreateLabOrderPdf", [store, treatmentOf](const FakeCall& call) {
        const auto request = call.requestAs<CreateLabOrderPdfRequest>();
        const auto treatment = treatmentOf(request.medical_treatment_id());
        if (!treatment)
            return notFound("medical treatment");
        CreateLabOrderPdfResponse response;
        // The page carries just this title, so the language code is the one part of the content
        // that varies; the treatment's data shows up in the file name alone.
        response.set_file_stream(minimalPdf("Lab order " + request.language_code()));
        response.set_file_name(documentName(*store, *treatment, "LabOrder"));
        return FakeReply::of(response);
    });
    methods->onCall("CreateLabResultPdf", [store, treatmentOf](const FakeCall& call) {
        const auto request = call.requestAs<CreateLabResultPdfRequest>();
        const auto treatment = treatmentOf(request.medical_treatment_id());
        if (!treatment)
            return notFound("medical treatment");
        CreateLabResultPdfResponse response;
        response.set_file_stream(minimalPdf("Lab result " + request.language_code()));
        response.set_file_name(documentName(*store, *treatment, "LabResult"));
        return FakeReply::of(response);
    });
    methods->onCall("SendLabResultEmail", [exists](const FakeCall& call) {
        const auto request = call.requestAs<SendLabResultEmailRequest>();
        // The treatment is checked before the address, so a request wrong in both gets NOT_FOUND.
        if (!exists(request.medical_treatment_id()))
            return notFound("medical treatment");
        // An "@" anywhere is enough to pass; an empty address fails here too.
        if (request.email_address().find('@') == std::string::npos)
            return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, "invalid e-mail address",
                                      "error_StandardValidation");
        // No mail is sent and nothing is recorded; the empty response stands for success.
        return FakeReply::of(SendLabResultEmailResponse());
    });
    return methods;
}

} // namespace movra::fake
