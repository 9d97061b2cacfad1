// MedicalCareService over the store: cases and their treatments in two tables; a case is read
// with its treatments (oldest first) and the display names looked up from the customer and
// patient tables; a patient's treatments are listed newest first. A case of results that no patient has been assigned to yet (unassigned) has
// no customer: it keeps the names the lab device gave and belongs to the practice whose device
// sent them, and it goes away with its last result. Lists page from 1; the case list is scoped
// to the calling practice.
#include "testing/tulm_fake_store/patient_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/medical_care.pb.h"
#include "tulm_api/proto/patient.pb.h"

#include <google/protobuf/util/time_util.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace movra::fake {

namespace {

using google::protobuf::util::TimeUtil;

// Callers pass only the name of the thing: "medical case" becomes "medical case not found".
FakeReply notFound(const std::string& what)
{
    return FakeReply::failure(grpc::StatusCode::NOT_FOUND, what + " not found", "error_StandardNotFound");
}

FakeReply invalid(const std::string& message)
{
    return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, message, "error_StandardValidation");
}

// Expects RFC 3339 text. Fractions of a second are kept: "2026-01-10T09:00:00.123456Z" ends up
// with 123456000 in the nanos field.
google::protobuf::Timestamp at(const char* iso)
{
    google::protobuf::Timestamp timestamp;
    TimeUtil::FromString(iso, &timestamp);
    return timestamp;
}

// A wrapper that has been assigned counts as present even when its text is empty. Leave the field
// unassigned where it should be absent, as addLine does for its optional parts.
google::protobuf::StringValue wrap(const std::string& value)
{
    google::protobuf::StringValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// The wrapper keeps a real zero apart from a missing value. The minimum of 0 for ammonia is
// therefore a bound that has_min() reports, not an absent one.
google::protobuf::DoubleValue number(double value)
{
    google::protobuf::DoubleValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

google::protobuf::Int64Value integer(long long value)
{
    google::protobuf::Int64Value wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// --- Seed lab results -----------------------------------------------------------------------

void addLine(LabResult_LabDataServiceDto& result, const char* parameter, const char* group, long long groupKey,
             long long sortKey, const char* shortName, double value, double min, double max, const char* unit,
             const char* indicator)
{
    // The parameter, group and indicator pointers may be null and then leave their field absent.
    // shortName and unit must point to text, because they are converted to std::string without a
    // test.
    auto* line = result.add_lab_result_lines();
    *line->mutable_line_description() = wrap(shortName);
    line->set_lab_parameter_short_name(shortName);
    *line->mutable_value_numeric() = number(value);
    *line->mutable_min() = number(min);
    *line->mutable_max() = number(max);
    *line->mutable_unit() = wrap(unit);
    if (indicator)
        *line->mutable_indicator() = wrap(indicator);
    if (parameter != nullptr)
        *line->mutable_lab_parameter_id() = wrap(parameter);
    if (group != nullptr)
        *line->mutable_parameter_group_id() = wrap(group);
    *line->mutable_parameter_group_sort_key() = integer(groupKey);
    *line->mutable_sort_key() = integer(sortKey);
    // std::to_string writes six decimals, so 9.3 is shown as "9.300000". giveLongCaseResultItsRun
    // replaces this text with one that has a single decimal.
    auto* text = line->add_value_text_formatted();
    text->set_text_element_type(UNFORMATTED_LINE);
    *text->mutable_line() = wrap(std::to_string(value));
}

// The one moment given in when is used for measurement, creation and the inner result alike. Only
// ammonia and creatinine vary between callers; referenceLabResult also starts from this result and
// overwrites what differs.
LabDeviceOrderResult_LabDataServiceDto chemistryResult(const char* id, const char* when, double ammonia,
                                                       double creatinine)
{
    LabDeviceOrderResult_LabDataServiceDto result;
    *result.mutable_id() = wrap(id);
    result.set_number(4711);
    *result.mutable_date_time_utc() = at(when);
    *result.mutable_creation_date_utc() = at(when);
    result.set_lab_device_type_id(seed::kDeviceTypeChemistry);
    *result.mutable_transaction_id() = integer(90001);
    *result.mutable_name() = wrap("Klinische Chemie");
    *result.mutable_patient_name() = wrap("Bello");
    *result.mutable_owner_name() = wrap("Anna Schmidt");
    result.set_source(Internal);
    auto* lab = result.add_lab_results();
    lab->set_lab_result_name("Chemie-Profil");
    *lab->mutable_date_time_utc() = at(when);
    lab->set_unit(SI_UNIT);
    lab->set_device_type_identifier(seed::kDeviceTypeChemistry);
    // Ammonia above 98 µmol/l is a critical value.
    addLine(*lab, seed::kLabParameterAmmonia, seed::kParameterGroupChemistry, 1, 1, "NH3", ammonia, 0, 98, "µmol/l",
            ammonia > 98 ? "H" : nullptr);
    // The catalogue has no name for creatinine: the analyser reports it by its own code only.
    addLine(*lab, nullptr, seed::kParameterGroupChemistry, 1, 2, "CREA", creatinine, 44, 133, "µmol/l", nullptr);
    // A remark as a small table: header and one row.
    auto* remark = lab->mutable_lab_result_lines(0)->add_remark_formatted();
    remark->set_text_element_type(TABLE);
    remark->mutable_row_count()->set_value(2);
    remark->mutable_column_count()->set_value(2);
    for (const char* cell : {"Sample", "Note", "Serum", "slightly lipaemic"})
        remark->add_cell_text(cell);
    auto* curve = lab->add_lab_result_curves();
    curve->set_curve_name("Reaktion");
    curve->set_unit_x("s");
    curve->set_unit_y("OD");
    *curve->mutable_range_max_x() = number(60);
    *curve->mutable_range_max_y() = number(2);
    // Seven points from (0, 0) to (60, 1.8), which stay within the declared maxima of 60 and 2.
    // The marker added afterwards sits at the x value of the last point.
    for (int i = 0; i <= 6; ++i) {
        auto* point = curve->add_points();
        point->set_x(i * 10);
        point->set_y(0.3 * i);
    }
    auto* marker = curve->add_lab_result_curve_markers();
    marker->set_name("end");
    marker->set_x(60);
    return result;
}

// Carries no patient or owner name and sets no source, in contrast to chemistryResult. Both values
// lie within their bounds (9.3 in 7.4 to 11.2, 310 in 150 to 500), so neither line gets an
// indicator.
LabDeviceOrderResult_LabDataServiceDto hematologyResult(const char* id, const char* when)
{
    LabDeviceOrderResult_LabDataServiceDto result;
    *result.mutable_id() = wrap(id);
    result.set_number(4712);
    *result.mutable_date_time_utc() = at(when);
    *result.mutable_creation_date_utc() = at(when);
    result.set_lab_device_type_id(seed::kDeviceTypeHaematology);
    *result.mutable_transaction_id() = integer(90002);
    // Goes together with the progress state PROGRESS_STATE_PARTIAL_COMPLETED that seedMedicalCare
    // gives the treatment holding this result. Change both together, or result and treatment
    // contradict each other.
    result.set_lab_result_type_obsolete(PARTIAL_RESULT);
    auto* lab = result.add_lab_results();
    lab->set_lab_result_name("Blutbild");
    *lab->mutable_date_time_utc() = at(when);
    lab->set_unit(SI_UNIT);
    // The catalogue names no haematology group: the lines come without one.
    addLine(*lab, seed::kLabParameterHaemoglobin, nullptr, 2, 1, "HGB", 9.3, 7.4, 11.2, "mmol/l", nullptr);
    addLine(*lab, seed::kLabParameterPlatelets, nullptr, 2, 2, "PLT", 310, 150, 500, "10^9/l", nullptr);
    auto* scatter = lab->add_lab_result_scatters();
    scatter->set_scatter_name("WBC");
    scatter->set_description_x_axis("size");
    scatter->set_description_y_axis("granularity");
    *scatter->mutable_max_x() = number(100);
    *scatter->mutable_max_y() = number(100);
    auto* series = scatter->add_lab_result_scatter_series();
    series->set_scatter_series_name("Neutrophile");
    series->set_color(0xFF8000);
    // Five points running from (40, 60) to (44, 56), inside the declared maximum of 100 on both
    // axes.
    for (int i = 0; i < 5; ++i) {
        auto* point = series->add_points();
        point->set_x(40 + i);
        point->set_y(60 - i);
    }
    return result;
}

LabDeviceOrderResult_LabDataServiceDto referenceLabResult(const char* id, const char* when)
{
    // Ammonia 60 stays below its limit of 98. Creatinine 150 lies above its maximum of 133, which
    // is what the order note added below refers to. Number, transaction id and patient names
    // remain those of chemistryResult.
    LabDeviceOrderResult_LabDataServiceDto result = chemistryResult(id, when, 60, 150);
    result.set_source(External);
    result.set_lab_device_type_id("reference-lab");
    *result.mutable_name() = wrap("VetLab Köln");
    auto* note = result.add_order_notes();
    note->set_text_element_type(PARAGRAPH);
    *note->mutable_line() = wrap("Kreatinin leicht erhöht; bitte in vier Wochen wiederholen.");
    return result;
}

// The order an in-house device received: a blood count from the haematology analyser, anything
// else (chemistry, the urine's protein and ammonia) from the chemistry analyser, each named as the
// practice configured that device.
LabDeviceOrder_LabDataServiceDto labOrder(const char* patient, const char* owner, ::MedicalTreatmentDetailedType kind)
{
    const bool bloodCount = kind == POINT_OF_CARE_LAB_HEMATOLOGY;
    const char* profile = bloodCount ? "Blutbild" : "Chemie-Profil";
    // The order number is computed from the id, so the id must be set first. The hash modulo
    // 100000 gives one to five digits without padding: a hash of 1234567 would give "A-34567".
    LabDeviceOrder_LabDataServiceDto order;
    *order.mutable_id() = wrap(FakeStore::newId());
    *order.mutable_order_number() = wrap("A-" + std::to_string(std::hash<std::string>{}(order.id().value()) % 100000));
    *order.mutable_box_configured_name() = wrap("Labor");
    order.set_box_serial_number(seed::kBoxStadtparkLab);
    order.set_initiator("Dr. Ben Krüger");
    order.set_lab_device_type_specific_lab_profile_identifier(profile);
    order.set_lab_device_type_identifier(bloodCount ? seed::kDeviceTypeHaematology : seed::kDeviceTypeChemistry);
    order.set_lab_device_configured_name(bloodCount ? "Hämatologie" : "Chemie");
    // Both ids may be empty strings, as for the unassigned case. The parameters are two plain
    // strings in the order patient, owner, so the compiler does not notice a swap.
    order.set_patient_owner_id(owner);
    order.set_patient_id(patient);
    auto* report = order.mutable_lab_report();
    *report->mutable_id() = wrap(FakeStore::newId());
    *report->mutable_name() = wrap(profile);
    // The report lists one ordered parameter, while the results built above carry two lines. Its
    // code, "HGB" or "NH3", is the same short name the matching result line uses.
    auto* line = report->add_lab_report_lines();
    if (bloodCount) {
        line->set_line_description("Hämoglobin");
        line->set_lab_device_type_specific_lab_parameter_identifier("HGB");
        *line->mutable_lab_parameter_id() = wrap(seed::kLabParameterHaemoglobin);
        *line->mutable_unit() = wrap("mmol/l");
    } else {
        line->set_line_description("Ammoniak");
        line->set_lab_device_type_specific_lab_parameter_identifier("NH3");
        *line->mutable_lab_parameter_id() = wrap(seed::kLabParameterAmmonia);
        *line->mutable_unit() = wrap("µmol/l");
    }
    return order;
}

// The common part of in-house and reference lab treatments. Treatment type, order, result,
// progress state and rating are not set here, so the caller has to add those that apply.
MedicalTreatment_MedicalCareServiceDto treatment(const char* id, const char* caseId, const char* patient,
                                                 const char* owner, const char* when, const char* reason)
{
    MedicalTreatment_MedicalCareServiceDto dto;
    dto.set_id(id);
    dto.set_medical_case_id(caseId);
    *dto.mutable_medical_treatment_date_utc() = at(when);
    dto.set_patient_id(patient);
    dto.set_patient_owner_id(owner);
    dto.set_user_id(seed::kUserVeterinarian);
    dto.set_reason(reason);
    dto.set_patient_type(ANIMAL);
    return dto;
}

// Adds the in-house order to a plain treatment but no result; a treatment that leaves it at that
// is a pending one.
MedicalTreatment_MedicalCareServiceDto internalTreatment(const char* id, const char* caseId, const char* patient,
                                                         const char* owner, const char* when, const char* reason,
                                                         ::MedicalTreatmentDetailedType kind)
{
    // The order gets a generated id, which is then copied into the treatment's own order id field.
    // That copy must come after the order is set, or the two would not match.
    auto dto = treatment(id, caseId, patient, owner, when, reason);
    dto.set_medical_treatment_type(POINT_OF_CARE_LAB);
    dto.set_medical_treatment_detailed_type(kind);
    *dto.mutable_lab_device_order() = labOrder(patient, owner, kind);
    *dto.mutable_lab_device_order_id() = dto.lab_device_order().id();
    return dto;
}

// Stores ids only, no names: fullCase looks up the customer and patient names on each read. The
// unassigned seed case is the exception and sets its names itself.
MedicalCase_MedicalCareServiceDto medicalCase(const char* id, const char* patient, const char* owner,
                                              ::MedicalCaseState state, const char* when, const char* reason,
                                              bool liveStock = false)
{
    MedicalCase_MedicalCareServiceDto dto;
    *dto.mutable_id() = wrap(id);
    dto.set_vet_id(seed::kUserVeterinarian);
    dto.set_patient_id(patient);
    dto.set_patient_owner_id(owner);
    *dto.mutable_medical_case_date_utc() = at(when);
    dto.set_reason(reason);
    dto.set_state(state);
    dto.set_is_categorized(true);
    dto.set_patient_type(liveStock ? LIVE_STOCK : ANIMAL);
    return dto;
}

// --- Reading ---------------------------------------------------------------------------------

std::vector<MedicalTreatment_MedicalCareServiceDto> treatmentsOfCase(const FakeStore& store, const std::string& caseId)
{
    // There is no index by case, so the whole treatment table is scanned. An unknown case id gives
    // an empty list, which callers cannot tell from a case without treatments.
    std::vector<MedicalTreatment_MedicalCareServiceDto> result;
    for (auto& dto : store.all<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable))
        if (dto.medical_case_id() == caseId)
            result.push_back(std::move(dto));
    // The sort is stable, so treatments with the same date keep the order in which the store
    // listed them.
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return a.medical_treatment_date_utc() < b.medical_treatment_date_utc();
    });
    return result;
}

std::string ownerName(const FakeStore& store, const std::string& ownerId)
{
    // A customer that is missing from the table gives an empty name and no error, so a case stays
    // readable without its customer.
    const auto owner = store.get<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable, ownerId);
    if (!owner)
        return {};
    // The company name wins over the person's name. An absent wrapper reads as empty text, so no
    // separate test for presence is needed.
    if (!owner->company_name().value().empty())
        return owner->company_name().value();
    return owner->first_name() + " " + owner->last_name();
}

std::string patientName(const FakeStore& store, const std::string& patientId)
{
    // The id alone does not tell an animal from a herd, so both tables are tried, animals first.
    // An id found in neither gives an empty name.
    if (const auto animal = store.get<Animal_PatientServiceDto>(seed::kAnimalTable, patientId))
        return animal->calling_name();
    if (const auto herd = store.get<LiveStock_PatientServiceDto>(seed::kLiveStockTable, patientId))
        return herd->name();
    return {};
}

// The case is taken by value: treatments and names are added to this copy and are not written back
// to the store.
MedicalCase_MedicalCareServiceDto fullCase(const FakeStore& store, MedicalCase_MedicalCareServiceDto dto)
{
    // Appends to whatever list the case already has. CreateMedicalCase and UpdateMedicalCase
    // therefore clear that list before storing; otherwise treatments sent by a client would show
    // up twice here.
    for (auto& treatment : treatmentsOfCase(store, dto.id().value()))
        *dto.add_medical_treatments_without_childs() = std::move(treatment);
    // A case of results that nobody has assigned yet keeps the names the lab device gave them;
    // every other case is named after its customer and patient as they are now.
    if (dto.state() != UNASSIGNED) {
        *dto.mutable_patient_owner_name() = wrap(ownerName(store, dto.patient_owner_id()));
        *dto.mutable_patient_name() = wrap(patientName(store, dto.patient_id()));
    }
    *dto.mutable_vet_name() = wrap(dto.vet_id() == seed::kUserVeterinarian ? "Dr. Ben Krüger" : "");
    return dto;
}

// The practice of an unassigned case (it has no customer to tell), as a StringValue per case.
constexpr const char* kUnassignedCasePracticeTable = "MedicalCareService.unassignedCasePractice";

std::string practiceOfUnassignedCase(const FakeStore& store, const std::string& caseId)
{
    // A case without an entry yields an empty string, which equals no real practice id, so such a
    // case is not listed for any named practice.
    const auto practice = store.get<google::protobuf::StringValue>(kUnassignedCasePracticeTable, caseId);
    return practice ? practice->value() : std::string();
}

// An unassigned case that holds no result any more is gone: there is nothing left to assign.
void removeIfEmptiedUnassigned(FakeStore& store, const std::string& caseId, const std::string& client)
{
    // Call this only after the treatment has been removed or moved in the store. The test below
    // counts the treatments still in the table, so an earlier call would find the old one and keep
    // the case.
    const auto dto = store.get<MedicalCase_MedicalCareServiceDto>(seed::kMedicalCaseTable, caseId);
    // A case that stays is announced as updated, since it lost a treatment. Cases in other states
    // stay even when they are empty; only an unassigned one goes on to the removal.
    if (!dto || dto->state() != UNASSIGNED || !treatmentsOfCase(store, caseId).empty()) {
        store.notifyChange(MEDICAL_CASE_STREAM, UPDATED, caseId, client);
        return;
    }
    store.remove(seed::kMedicalCaseTable, caseId, MEDICAL_CASE_STREAM, client);
}

} // namespace

std::vector<std::string> caseIdsOfPractice(const FakeStore& store, const std::string& practice)
{
    // Collecting the customer ids in a set first makes the test for each case a quick lookup
    // instead of a new search through the customers.
    std::set<std::string> owners;
    if (!practice.empty())
        for (const auto& id : ownerIdsOfPractice(store, practice))
            owners.insert(id);
    std::vector<std::string> ids;
    for (const auto& dto : store.all<MedicalCase_MedicalCareServiceDto>(seed::kMedicalCaseTable)) {
        // An unassigned case has an empty customer id, so the customer set cannot place it; its
        // practice comes from the separate table. The seeded unassigned case is visible to
        // kPracticeStadtpark in this way.
        const bool visible = dto.state() == UNASSIGNED ? practiceOfUnassignedCase(store, dto.id().value()) == practice
                                                       : owners.count(dto.patient_owner_id()) > 0;
        // An empty practice switches the scoping off: all cases are returned, whatever the
        // visibility test says.
        if (practice.empty() || visible)
            ids.push_back(dto.id().value());
    }
    return ids;
}

namespace {

// Works for any response type with a repeated ids field. The type cannot be deduced from the
// arguments, so callers name it explicitly.
template<class Response>
FakeReply page(const std::vector<std::string>& ids, int page, int pageSize)
{
    // This must come before the conversion to an unsigned size: page 0 would turn page - 1 into a
    // huge number instead of -1.
    if (page < 1 || pageSize < 1)
        return invalid("page and page size start at 1");
    Response response;
    const std::size_t size = std::size_t(pageSize);
    // With five ids, page 2 and size 2 the loop covers the indexes 2 and 3; page 3 returns only
    // index 4. A page beyond the end gives an empty list, not an error.
    for (std::size_t i = std::size_t(page - 1) * size; i < ids.size() && i < std::size_t(page) * size; ++i)
        response.add_ids(ids[i]);
    return FakeReply::of(response);
}

// New identifiers for everything a new treatment carries.
void assignTreatmentIds(MedicalTreatment_MedicalCareServiceDto& dto)
{
    // The id sent by the client is discarded, as are a result, the progress state and the rating.
    // A new treatment starts unread, without a result and not started.
    dto.set_id(FakeStore::newId());
    dto.set_unread(true);
    dto.clear_lab_device_order_result();
    // The presence of an external order alone decides the branch. A treatment without any order
    // counts as in-house.
    if (dto.has_external_lab_order()) {
        dto.set_medical_treatment_type(REFERENCE_LAB);
        dto.set_medical_treatment_detailed_type(REFERENCE_LAB_UNKNOWN);
        auto* order = dto.mutable_external_lab_order();
        order->set_id(FakeStore::newId());
        // Number and barcode use the first eight characters of the order id, so the new id has to
        // be set before. An id starting with "0c12000a" gives "R-0c12000a" and, if the client sent
        // no barcode, "BC0c12000a". A barcode from the client is kept.
        order->set_order_number("R-" + order->id().substr(0, 8));
        *dto.mutable_external_lab_order_id() = wrap(order->id());
        if (order->barcode().value().empty())
            *order->mutable_barcode() = wrap("BC" + order->id().substr(0, 8));
    } else {
        // Only the general type is set. The detailed type stays as the client sent it, in contrast
        // to the external branch, which overwrites both.
        dto.set_medical_treatment_type(POINT_OF_CARE_LAB);
        // The mutable accessor creates an empty order if the client sent none, so an in-house
        // treatment ends up with an order, a report and an id for each.
        auto* order = dto.mutable_lab_device_order();
        *order->mutable_id() = wrap(FakeStore::newId());
        *order->mutable_lab_report()->mutable_id() = wrap(FakeStore::newId());
        *dto.mutable_lab_device_order_id() = order->id();
    }
    dto.set_medical_treatment_progress_state(PROGRESS_STATE_NOT_STARTED);
    dto.set_medical_treatment_result_rating(RATING_NEUTRAL);
}

} // namespace

void giveLongCaseResultItsRun(MedicalTreatment_MedicalCareServiceDto& treatment, int n)
{
    // A treatment without a result is left exactly as it is, including its rating.
    if (!treatment.has_lab_device_order_result())
        return;
    auto* result = treatment.mutable_lab_device_order_result();
    // Measured twenty minutes after the sample was taken, as the first result of the case was.
    google::protobuf::Timestamp measured = treatment.medical_treatment_date_utc();
    // A sample taken at 10:00:00.5 gives a measurement at 10:20:00, because the fraction is
    // dropped next. The treatment's date must therefore be set before this call.
    measured.set_seconds(measured.seconds() + 20 * 60);
    measured.set_nanos(0);
    *result->mutable_date_time_utc() = measured;
    *result->mutable_creation_date_utc() = measured;
    // Each run number n gets its own result number and transaction id: n = 5 gives 4805 and 90105.
    result->set_number(4800 + n);
    *result->mutable_transaction_id() = integer(90100 + n);
    // The values move over the run as a patient's do under treatment: ammonia swings around the
    // top of its range (now and then critical), creatinine drifts slowly.
    const auto rounded = [](double value) { return std::round(value * 10.0) / 10.0; };
    // The two waves add at most 40 + 9, so ammonia stays between 26 and 124 and crosses the limit
    // of 98 at times. For n = 0 both sines are zero and the value is 75.0. The values depend on n
    // alone, so each run repeats them.
    const double ammonia = rounded(75.0 + 40.0 * std::sin(n * 0.21) + 9.0 * std::sin(n * 1.3));
    // Stays between 54 and 142. With the seeded bounds of 44 and 133 it can be too high but not
    // too low: n = 0 gives 98 + 31.98 + 6, rounded to 136.0, which is above the maximum.
    const double creatinine = rounded(98.0 + 38.0 * std::sin(n * 0.07 + 1.0) + 6.0 * std::cos(n * 0.9));
    // Collects over all rewritten lines of all inner results; one value out of range is enough to
    // make the treatment's rating negative.
    bool outside = false;
    for (auto& lab : *result->mutable_lab_results()) {
        *lab.mutable_date_time_utc() = measured;
        for (auto& line : *lab.mutable_lab_result_lines()) {
            const std::string& name = line.lab_parameter_short_name();
            // Lines for other parameters keep their values, texts and indicators and do not count
            // towards the rating.
            if (name != "NH3" && name != "CREA")
                continue;
            const double value = name == "NH3" ? ammonia : creatinine;
            *line.mutable_value_numeric() = number(value);
            // A missing bound cannot be violated. A value equal to its bound is still in range:
            // ammonia 98.0 is not high, 98.1 is. The comparison uses the rounded value, so it
            // agrees with the text shown.
            const bool high = line.has_max() && value > line.max().value();
            const bool low = line.has_min() && value < line.min().value();
            outside = outside || high || low;
            if (high || low)
                *line.mutable_indicator() = wrap(high ? "H" : "L");
            else
                line.clear_indicator();
            // Without the clearing, the new text would be appended after the old one and the line
            // would show two values.
            line.clear_value_text_formatted();
            auto* text = line.add_value_text_formatted();
            text->set_text_element_type(UNFORMATTED_LINE);
            char shown[32];
            std::snprintf(shown, sizeof shown, "%.1f", value);
            *text->mutable_line() = wrap(shown);
        }
    }
    // The rating is derived from the values just written, so it replaces one that belonged to the
    // earlier values.
    treatment.set_medical_treatment_result_rating(outside ? RATING_NEGATIVE : RATING_POSITIVE);
}

// Fills the tables with put, under the same ids that the cases and treatments use to refer to each
// other. A treatment is attached to its case only through its case id.
void seedMedicalCare(FakeStore& store)
{
    using namespace seed;
    store.put(kMedicalCaseTable, kCaseBelloCheckUp,
              medicalCase(kCaseBelloCheckUp, kAnimalBello, kOwnerAnnaSchmidt, CHECKED_IN, "2026-01-10T08:30:00Z",
                          "Jahresuntersuchung, trinkt viel"));
    // The lambda is called at once and returns the finished case; it exists because the check-out
    // date has to be added to what medicalCase builds.
    store.put(kMedicalCaseTable, kCaseMimiCheckedOut, [] {
        auto dto = medicalCase(kCaseMimiCheckedOut, kAnimalMimi, kOwnerAnnaSchmidt, CHECKED_OUT, "2026-02-01T10:00:00Z",
                               "Erbrechen");
        *dto.mutable_check_out_date_utc() = at("2026-02-01T11:15:00Z");
        return dto;
    }());
    // Customer and patient ids are empty on purpose of the state: fullCase leaves the names alone
    // for UNASSIGNED, so the two names set here are what a reader gets.
    store.put(kMedicalCaseTable, kCaseUnassigned, [] {
        // Named as the lab device named the sample; sent by a device of the practice "Stadtpark".
        auto dto = medicalCase(kCaseUnassigned, "", "", UNASSIGNED, "2026-03-01T07:00:00Z", "");
        *dto.mutable_patient_owner_name() = wrap("Anna Schmidt");
        *dto.mutable_patient_name() = wrap("Bello");
        return dto;
    }());
    // Must go with the unassigned case above. Without this entry its practice reads as empty, and
    // the case would be missing from the list of its practice.
    store.put(kUnassignedCasePracticeTable, kCaseUnassigned, wrap(kPracticeStadtpark));
    store.put(kMedicalCaseTable, kCaseDairyHerd,
              medicalCase(kCaseDairyHerd, kLiveStockDairyHerd, kOwnerHofBauer, OPENED, "2026-03-02T06:45:00Z",
                          "Bestandsuntersuchung", true));

    auto chemistry = internalTreatment(kTreatmentBelloChemistry, kCaseBelloCheckUp, kAnimalBello, kOwnerAnnaSchmidt,
                                       "2026-01-10T09:00:00.123456Z", "Polydipsie",
                                       POINT_OF_CARE_LAB_CLINICAL_CHEMISTRY);
    *chemistry.mutable_lab_device_order_result() =
        chemistryResult("0c11000a-0000-4000-8000-000000000001", "2026-01-10T09:20:00Z", 142, 120);
    // Follows from the values above: ammonia 142 exceeds 98 and gets the indicator "H", while
    // creatinine 120 lies within 44 to 133.
    chemistry.set_medical_treatment_result_rating(RATING_NEGATIVE);
    chemistry.set_medical_treatment_progress_state(PROGRESS_STATE_COMPLETED);
    store.put(kMedicalTreatmentTable, kTreatmentBelloChemistry, chemistry);

    // Built from the plain treatment, because a reference lab treatment carries an external order
    // instead of the lab device order that internalTreatment adds.
    auto external = treatment(kTreatmentBelloReferenceLab, kCaseBelloCheckUp, kAnimalBello, kOwnerAnnaSchmidt,
                              "2026-02-03T14:00:00Z", "Schilddrüse und Blutbild");
    external.set_medical_treatment_type(REFERENCE_LAB);
    external.set_medical_treatment_detailed_type(REFERENCE_LAB_UNKNOWN);
    external.set_unread(true);
    // The pointer refers into the external treatment, so everything written through it is already
    // part of that treatment when it is stored below.
    auto* order = external.mutable_external_lab_order();
    order->set_id("0c12000a-0000-4000-8000-000000000001");
    order->set_patient_id(kAnimalBello);
    order->set_patient_owner_id(kOwnerAnnaSchmidt);
    order->set_vet_id(kUserVeterinarian);
    order->set_reason("Schilddrüse und Blutbild");
    *order->mutable_sample_extraction_date_utc() = at("2026-02-03T13:45:00Z");
    *order->mutable_barcode() = wrap("VL-000123");
    *order->mutable_pre_printed_barcode() = wrap("VL-PRE-7781");
    order->set_invoice_recipient(RECIPIENT_PRACTICE);
    order->add_lab_profile_ids(kTestGuideHaematology);
    order->add_lab_profile_ids(kTestGuideThyroid);
    *order->mutable_order_notes() = wrap("Seit dem Vorabend nüchtern");
    order->set_order_number("R-2026-0042");
    order->set_reference_lab_species_id(kReferenceLabSpeciesDog);
    order->set_reference_lab_breed_id(kReferenceLabBreedKyiLeo);
    order->set_reference_lab_id(kReferenceLabVetLab);
    *external.mutable_external_lab_order_id() = wrap(order->id());
    *external.mutable_lab_device_order_result() =
        referenceLabResult("0c11000a-0000-4000-8000-000000000002", "2026-02-05T08:00:00Z");
    // The result is dated two days after the sample and both are seeded together, so the treatment
    // is complete from the start. No rating is set here.
    external.set_medical_treatment_progress_state(PROGRESS_STATE_COMPLETED);
    store.put(kMedicalTreatmentTable, kTreatmentBelloReferenceLab, external);

    auto hematology = internalTreatment(kTreatmentBelloHematology, kCaseBelloCheckUp, kAnimalBello, kOwnerAnnaSchmidt,
                                        "2026-03-05T16:10:00Z", "Kontrolle", POINT_OF_CARE_LAB_HEMATOLOGY);
    *hematology.mutable_lab_device_order_result() =
        hematologyResult("0c11000a-0000-4000-8000-000000000003", "2026-03-05T16:30:00Z");
    hematology.set_medical_treatment_progress_state(PROGRESS_STATE_PARTIAL_COMPLETED);
    store.put(kMedicalTreatmentTable, kTreatmentBelloHematology, hematology);

    // No result is attached and no progress state is set, which makes this the seeded treatment
    // that still waits. Its urine kind is not a blood count, so labOrder gives it an order for the
    // chemistry analyser.
    auto pending = internalTreatment(kTreatmentMimiPending, kCaseMimiCheckedOut, kAnimalMimi, kOwnerAnnaSchmidt,
                                     "2026-02-01T10:20:00Z", "Erbrechen", POINT_OF_CARE_LAB_URINE);
    pending.set_unread(false);
    store.put(kMedicalTreatmentTable, kTreatmentMimiPending, pending);

    auto unassigned = internalTreatment(kTreatmentUnassigned, kCaseUnassigned, "", "", "2026-03-01T07:05:00Z", "",
                                        POINT_OF_CARE_LAB_CLINICAL_CHEMISTRY);
    *unassigned.mutable_lab_device_order_result() =
        chemistryResult("0c11000a-0000-4000-8000-000000000004", "2026-03-01T07:05:00Z", 45, 90);
    // A device sends a finished result; it only lacks its patient.
    unassigned.set_medical_treatment_progress_state(PROGRESS_STATE_COMPLETED);
    // Ammonia 45 and creatinine 90 both lie within their bounds, hence the positive rating.
    unassigned.set_medical_treatment_result_rating(RATING_POSITIVE);
    unassigned.set_unread(true);
    store.put(kMedicalTreatmentTable, kTreatmentUnassigned, unassigned);
}

std::shared_ptr<FakeServiceBehaviour> medicalCareBehaviour(std::shared_ptr<FakeStore> store)
{
    auto methods = std::make_shared<FakeMethodTable>();
    methods->onCall("ReadMedicalCase", [store](const FakeCall& call) {
        const auto request = call.requestAs<ReadMedicalCaseRequest>();
        const auto dto = store->get<MedicalCase_MedicalCareServiceDto>(seed::kMedicalCaseTable, request.id());
        if (!dto)
            return notFound("medical case");
        ReadMedicalCaseResponse response;
        *response.mutable_medical_case() = fullCase(*store, *dto);
        return FakeReply::of(response);
    });
    methods->onCall("CreateMedicalCase", [store](const FakeCall& call) {
        auto dto = call.requestAs<CreateMedicalCaseRequest>().medical_case();
        // Only the patient id is tested, and before anything is written. The id in the request
        // does not matter, since a new one replaces it.
        if (dto.patient_id().empty())
            return invalid("a medical case needs a patient");
        *dto.mutable_id() = wrap(FakeStore::newId());
        // Treatments live in their own table and are joined in on reading. A list stored with the
        // case would be returned in addition to the real ones.
        dto.clear_medical_treatments_without_childs();
        store->create(seed::kMedicalCaseTable, dto.id().value(), dto, MEDICAL_CASE_STREAM, FakeStore::clientIdOf(call));
        CreateMedicalCaseResponse response;
        response.set_id(dto.id().value());
        return FakeReply::of(response);
    });
    methods->onCall("UpdateMedicalCase", [store](const FakeCall& call) {
        auto dto = call.requestAs<UpdateMedicalCaseRequest>().medical_case();
        // The list is dropped for the same reason as on creation; the stored treatments are
        // untouched by this call. The rest of the case is handed over as the client sent it.
        dto.clear_medical_treatments_without_childs();
        if (!store->update(seed::kMedicalCaseTable, dto.id().value(), dto, MEDICAL_CASE_STREAM,
                           FakeStore::clientIdOf(call)))
            return notFound("medical case");
        UpdateMedicalCaseResponse response;
        response.set_id(dto.id().value());
        return FakeReply::of(response);
    });
    methods->onCall("DeleteMedicalCase", [store](const FakeCall& call) {
        const auto id = call.requestAs<DeleteMedicalCaseRequest>().id();
        // The treatments go first, so that none is left pointing to a deleted case. The loop runs
        // over a separate result list, so removing from the table does not disturb it. For an
        // unknown case without treatments it does nothing.
        for (const auto& treatment : treatmentsOfCase(*store, id))
            store->remove(seed::kMedicalTreatmentTable, treatment.id(), MEDICAL_TREATMENT_STREAM,
                          FakeStore::clientIdOf(call));
        if (!store->remove(seed::kMedicalCaseTable, id, MEDICAL_CASE_STREAM, FakeStore::clientIdOf(call)))
            return notFound("medical case");
        DeleteMedicalCaseResponse response;
        response.set_id(id);
        return FakeReply::of(response);
    });
    methods->onCall("ReadMedicalTreatment", [store](const FakeCall& call) {
        const auto id = call.requestAs<ReadMedicalTreatmentRequest>().id();
        // The treatment is returned as stored, with its order and result. Reading does not clear
        // the unread mark; MarkMedicalTreatmentAsRead does that.
        const auto dto = store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, id);
        if (!dto)
            return notFound("medical treatment");
        ReadMedicalTreatmentResponse response;
        *response.mutable_medical_treatment() = *dto;
        return FakeReply::of(response);
    });
    methods->onCall("CreateMedicalTreatment", [store](const FakeCall& call) {
        auto dto = call.requestAs<CreateMedicalTreatmentRequest>().medical_treatment();
        // Tested before ids are assigned and anything is stored, so no treatment is created for a
        // case that does not exist.
        if (!store->contains(seed::kMedicalCaseTable, dto.medical_case_id()))
            return notFound("medical case");
        assignTreatmentIds(dto);
        const std::string client = FakeStore::clientIdOf(call);
        store->create(seed::kMedicalTreatmentTable, dto.id(), dto, MEDICAL_TREATMENT_STREAM, client);
        // The case is read with its treatments: it changed too.
        store->notifyChange(MEDICAL_CASE_STREAM, UPDATED, dto.medical_case_id(), client);
        CreateMedicalTreatmentResponse response;
        response.set_id(dto.id());
        return FakeReply::of(response);
    });
    methods->onCall("UpdateMedicalTreatment", [store](const FakeCall& call) {
        const auto request = call.requestAs<UpdateMedicalTreatmentRequest>();
        auto dto = store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable,
                                                                      request.medical_treatment_id());
        if (!dto)
            return notFound("medical treatment");
        // Only the reason and the user are taken from the request. Case, patient, order and result
        // keep their stored values, which is why the stored treatment is loaded first.
        dto->set_reason(request.reason());
        dto->set_user_id(request.user_id());
        const std::string client = FakeStore::clientIdOf(call);
        store->update(seed::kMedicalTreatmentTable, dto->id(), *dto, MEDICAL_TREATMENT_STREAM, client);
        store->notifyChange(MEDICAL_CASE_STREAM, UPDATED, dto->medical_case_id(), client);
        UpdateMedicalTreatmentResponse response;
        response.set_id(dto->id());
        return FakeReply::of(response);
    });
    methods->onCall("DeleteMedicalTreatment", [store](const FakeCall& call) {
        // An unknown treatment is answered with success false, not with an error.
        const auto id = call.requestAs<DeleteMedicalTreatmentRequest>().id();
        // Read before the removal, because the case id is needed afterwards to announce the case
        // or to remove it.
        const auto dto = store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, id);
        const std::string client = FakeStore::clientIdOf(call);
        DeleteMedicalTreatmentResponse response;
        response.set_success(store->remove(seed::kMedicalTreatmentTable, id, MEDICAL_TREATMENT_STREAM, client));
        // The follow-up runs only after a real removal: it looks at the treatments that are left
        // in the case.
        if (response.success() && dto)
            removeIfEmptiedUnassigned(*store, dto->medical_case_id(), client);
        return FakeReply::of(response);
    });
    methods->onCall("ReadMedicalTreatmentsForMedicalCase", [store](const FakeCall& call) {
        ReadMedicalTreatmentsForMedicalCaseResponse response;
        // The ids come oldest first, in the same order as in a read case. An unknown case gives an
        // empty list, not an error.
        for (const auto& dto :
             treatmentsOfCase(*store, call.requestAs<ReadMedicalTreatmentsForMedicalCaseRequest>().id()))
            response.add_ids(dto.id());
        return FakeReply::of(response);
    });
    methods->onCall("ReadMedicalTreatmentsForPatient", [store](const FakeCall& call) {
        const auto patient = call.requestAs<ReadMedicalTreatmentsForPatientRequest>().patient_id();
        ReadMedicalTreatmentsForPatientResponse response;
        // Newest first, as the practice's backend lists a patient's treatments.
        auto treatments = store->all<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable);
        // Filtering before sorting keeps the sort to the treatments of one patient. No match
        // leaves an empty list, which is a valid answer.
        std::erase_if(treatments, [&patient](const auto& dto) { return dto.patient_id() != patient; });
        // The arguments are compared the other way round, which puts the later date first.
        // Treatments with equal dates keep the store's order.
        std::stable_sort(treatments.begin(), treatments.end(), [](const auto& a, const auto& b) {
            return b.medical_treatment_date_utc() < a.medical_treatment_date_utc();
        });
        for (const auto& dto : treatments) {
            auto* entry = response.add_medical_treatments();
            entry->set_medical_treatment_id(dto.id());
            entry->set_medical_case_id(dto.medical_case_id());
            *entry->mutable_treatment_date_utc() = dto.medical_treatment_date_utc();
        }
        return FakeReply::of(response);
    });
    methods->onCall("MarkMedicalTreatmentAsRead", [store](const FakeCall& call) {
        const auto id = call.requestAs<MarkMedicalTreatmentAsReadRequest>().medical_treatment_id();
        auto dto = store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, id);
        if (!dto)
            return notFound("medical treatment");
        MarkMedicalTreatmentAsReadResponse response;
        // Must be read before the mark is cleared below, otherwise the answer would be false each
        // time.
        response.set_status_has_changed(dto->unread());
        // A repeated call finds the mark already cleared: it reports no change, writes nothing and
        // announces nothing.
        if (dto->unread()) {
            dto->set_unread(false);
            const std::string client = FakeStore::clientIdOf(call);
            store->update(seed::kMedicalTreatmentTable, id, *dto, MEDICAL_TREATMENT_STREAM, client);
            // The case's unread mark depends on it.
            store->notifyChange(MEDICAL_CASE_STREAM, UPDATED, dto->medical_case_id(), client);
        }
        return FakeReply::of(response);
    });
    methods->onCall("ReassignMedicalTreatment", [store](const FakeCall& call) {
        const auto request = call.requestAs<ReassignMedicalTreatmentRequest>().medical_treatment();
        auto dto = store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable,
                                                                      request.medical_treatment_id());
        if (!dto)
            return notFound("medical treatment");
        // The target is tested before anything is changed, so a wrong case id leaves the treatment
        // where it was.
        if (!store->contains(seed::kMedicalCaseTable, request.medical_case_id()))
            return notFound("medical case");
        // Has to be remembered before the next line overwrites it; it tells below which case lost
        // the treatment.
        const std::string previousCase = dto->medical_case_id();
        dto->set_medical_case_id(request.medical_case_id());
        dto->set_patient_id(request.patient_id());
        dto->set_patient_owner_id(request.patient_owner_id());
        dto->set_user_id(request.user_id());
        dto->set_reason(request.reason());
        const std::string client = FakeStore::clientIdOf(call);
        // The move must be stored before the previous case is looked at. Otherwise its treatment
        // would still be counted there and an emptied unassigned case would remain.
        store->update(seed::kMedicalTreatmentTable, dto->id(), *dto, MEDICAL_TREATMENT_STREAM, client);
        // Both cases changed: one lost the treatment (an unassigned one that held only this
        // result is gone), the other gained it.
        if (!previousCase.empty() && previousCase != request.medical_case_id())
            removeIfEmptiedUnassigned(*store, previousCase, client);
        // If the treatment stays in its case, this is the only announcement for the case; the
        // follow-up for the previous case is skipped then.
        store->notifyChange(MEDICAL_CASE_STREAM, UPDATED, request.medical_case_id(), client);
        ReassignMedicalTreatmentResponse response;
        response.set_id(dto->id());
        return FakeReply::of(response);
    });
    methods->onCall("ReadMedicalCasesForPatientWithPaging", [store](const FakeCall& call) {
        const auto request = call.requestAs<ReadMedicalCasesForPatientWithPagingRequest>();
        std::vector<std::string> ids;
        for (const auto& dto : store->all<MedicalCase_MedicalCareServiceDto>(seed::kMedicalCaseTable)) {
            // Open means OPENED or CHECKED_IN. With include_open_cases_only set, CHECKED_OUT and
            // UNASSIGNED cases are left out; without it the state does not matter.
            const bool open = dto.state() == OPENED || dto.state() == CHECKED_IN;
            if (dto.patient_id() == request.patient_id() && (open || !request.include_open_cases_only()))
                ids.push_back(dto.id().value());
        }
        // Paging comes after the filtering, so each page except the last is full even when cases
        // were left out.
        return page<ReadMedicalCasesForPatientWithPagingResponse>(ids, request.page(), request.page_size());
    });
    methods->onCall("ReadMedicalCases", [store](const FakeCall& call) {
        const auto request = call.requestAs<ReadMedicalCasesRequest>();
        return page<ReadMedicalCasesResponse>(caseIdsOfPractice(*store, practiceOf(call)), request.page(),
                                              request.page_size());
    });
    methods->onCall("FindMedicalCase", [store](const FakeCall& call) {
        const auto request = call.requestAs<FindMedicalCaseRequest>();
        // Protects the division below from a page size of zero, and keeps a negative size from
        // turning into a huge unsigned one.
        if (request.page_size() < 1)
            return invalid("page size starts at 1");
        // The same list that ReadMedicalCases pages through. The page number found here therefore
        // fits that call, as long as the page size is the same and the cases have not changed.
        const auto ids = caseIdsOfPractice(*store, practiceOf(call));
        const auto found = std::find(ids.begin(), ids.end(), request.medical_case_id());
        // A case of another practice is not in the scoped list and is answered in the same way as
        // one that does not exist.
        if (found == ids.end())
            return notFound("medical case");
        const std::size_t size = std::size_t(request.page_size());
        // Whole-number division gives the page counted from zero. A case at position 7 with page
        // size 3 is on index 2, so page 3 is reported and the ids at positions 6 to 8 are
        // returned, as far as they exist.
        const std::size_t index = std::size_t(found - ids.begin()) / size;
        FindMedicalCaseResponse response;
        response.set_page(int(index + 1));
        for (std::size_t i = index * size; i < ids.size() && i < (index + 1) * size; ++i)
            response.add_medical_case_ids(ids[i]);
        return FakeReply::of(response);
    });
    return methods;
}

} // namespace movra::fake
