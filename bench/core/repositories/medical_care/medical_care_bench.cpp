// Mapping cost of lab-heavy treatments: one treatment whose order and result carry 200 lines each,
// and a patient's history of 50 such treatments (as one case, and as the lab history the backend
// builds from them). The per-treatment time is reported as "us_per_treatment".
#include "core/repositories/lab_data/data/lab_history_mappers.h"
#include "core/repositories/medical_care/data/medical_care_mappers.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Used for the order lines and the result lines alike. The benchmark names below spell out 200
// lines and 50 treatments, so a change to either constant has to be carried into the names.
constexpr int kLines = 200;
constexpr int kTreatments = 50;

// The protobuf wrapper types are messages, so a field can be absent or present with an empty text.
// Assigning the result through a mutable_ accessor makes the field present even when the value is
// "".
google::protobuf::StringValue wrap(const std::string& value)
{
    google::protobuf::StringValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

google::protobuf::DoubleValue number(double value)
{
    google::protobuf::DoubleValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string&& in release.
std::string numbered(const char* prefix, long long n)
{
    std::string text(prefix);
    text.append(std::to_string(n));
    return text;
}

std::string id(const char* prefix, int n)
{
    // The offset keeps the last group at the twelve digits a UUID needs: n = 7 gives 100000000007.
    // The sum is done in long long because the offset does not fit into 32 bits. n must not be
    // negative, or a digit is lost.
    return numbered((std::string(prefix) + "-0000-4000-8000-").c_str(), 100000000000LL + n);
}

// The message depends on n alone, so repeated calls build the same data. Treatment, order, report
// and result get ids that change with n, while case, patient, owner and user stay the same, as in
// the history of one patient.
MedicalTreatment_MedicalCareServiceDto treatment(int n)
{
    MedicalTreatment_MedicalCareServiceDto dto;
    dto.set_id(id("0c0b0000", n));
    dto.set_medical_case_id(id("0c0a0000", 1));
    dto.set_patient_id(id("0a1f0000", 1));
    dto.set_patient_owner_id(id("0a1e0000", 1));
    dto.set_user_id(id("05e40000", 2));
    dto.set_reason("Control of kidney values");
    dto.set_medical_treatment_type(POINT_OF_CARE_LAB);
    dto.set_medical_treatment_detailed_type(POINT_OF_CARE_LAB_CLINICAL_CHEMISTRY);
    // Treatments lie one day apart: n = 1 gives 1,760,086,400 seconds. The sum is computed in int
    // before it is widened, which holds up to n = 4484.
    dto.mutable_medical_treatment_date_utc()->set_seconds(1'760'000'000 + n * 86'400);

    auto* order = dto.mutable_lab_device_order();
    *order->mutable_id() = wrap(id("0c13000a", n));
    *order->mutable_order_number() = wrap(numbered("A-", n));
    order->set_box_serial_number("QB-2026-000117");
    order->set_lab_device_type_identifier(id("d7e90000", 1));
    // Taken from the treatment rather than built again, so that the order cannot name another
    // patient or owner than the treatment around it.
    order->set_patient_id(dto.patient_id());
    order->set_patient_owner_id(dto.patient_owner_id());
    auto* report = order->mutable_lab_report();
    *report->mutable_id() = wrap(id("0c14000a", n));
    *report->mutable_profile_id() = wrap(id("9b000000", 1));

    auto* result = dto.mutable_lab_device_order_result();
    *result->mutable_id() = wrap(id("0c11000a", n));
    result->set_number(n);
    result->mutable_transaction_id()->set_value(90000 + n);
    *result->mutable_name() = wrap("Chemistry panel");
    // The history benchmark reads lab_results(0), so at least this one result must exist and must
    // hold the lines.
    auto* lab = result->add_lab_results();
    lab->set_lab_result_name("Chemistry panel");
    lab->set_unit(SI_UNIT);

    for (int i = 0; i < kLines; ++i) {
        // The ordered line and the result line of the same i share this id. As it does not depend
        // on n, the same 200 parameters come back in each treatment, which gives a history several
        // values per parameter.
        const std::string parameter = id("9a7a0000", i);
        auto* ordered = report->add_lab_report_lines();
        ordered->set_line_description(numbered("Parameter ", i));
        ordered->set_lab_device_type_specific_lab_parameter_identifier(numbered("P", i));
        *ordered->mutable_lab_parameter_id() = wrap(parameter);
        *ordered->mutable_unit() = wrap("mmol/l");
        ordered->mutable_sort_key()->set_value(i);

        auto* line = lab->add_lab_result_lines();
        *line->mutable_line_description() = wrap(numbered("Parameter ", i));
        // The value 4.2 + i stays between the minimum 3.9 and the maximum 6.1 + i. The indicator
        // follows i alone: "H" for 0, 7, 14 and so on, 29 of the 200 lines, and a present but
        // empty text for the others.
        line->set_lab_parameter_short_name(numbered("P", i));
        *line->mutable_value_numeric() = number(4.2 + i);
        *line->mutable_min() = number(3.9);
        *line->mutable_max() = number(6.1 + i);
        *line->mutable_unit() = wrap("mmol/l");
        *line->mutable_indicator() = wrap(i % 7 == 0 ? "H" : "");
        *line->mutable_lab_parameter_id() = wrap(parameter);
        *line->mutable_parameter_group_id() = wrap(id("96a00000", i / 20));
        line->mutable_parameter_group_sort_key()->set_value(i / 20);
        line->mutable_sort_key()->set_value(i);
        auto* text = line->add_value_text_formatted();
        text->set_text_element_type(UNFORMATTED_LINE);
        *text->mutable_line() = wrap(std::to_string(4.2 + i));
    }
    return dto;
}

// To be called after the timing loop, when the iteration count is final. With 50 treatments and 10
// ms per iteration the rate is 50e-6 / 0.01 = 0.005, and its inverse is 200 µs per treatment.
void reportPerTreatment(benchmark::State& state, int treatmentsPerIteration)
{
    state.SetItemsProcessed(state.iterations() * treatmentsPerIteration);
    // An inverted rate over (treatments × 10^-6) per iteration: microseconds per treatment.
    state.counters["us_per_treatment"] = benchmark::Counter(
        treatmentsPerIteration * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MapTreatmentWith200Lines(benchmark::State& state)
{
    const auto dto = treatment(1);
    const movra::MedicalTreatmentMapper mapper;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mapper.toEntity(dto));
    }
    reportPerTreatment(state, 1);
}
BENCHMARK(BM_MapTreatmentWith200Lines);

// From the bytes on the wire to the treatment entity, against parsing the same bytes into the
// generated message alone.
void BM_LabResultMappingOurs(benchmark::State& state)
{
    const std::string bytes = treatment(1).SerializeAsString();
    const movra::MedicalTreatmentMapper mapper;
    for (auto _ : state) {
        // The message is built and destroyed inside the loop, as in the baseline. One kept across
        // iterations could reuse its memory when parsing, and the two times would no longer differ
        // by the mapping alone.
        MedicalTreatment_MedicalCareServiceDto dto;
        dto.ParseFromString(bytes);
        benchmark::DoNotOptimize(mapper.toEntity(dto));
    }
}
BENCHMARK(BM_LabResultMappingOurs)->Name("lab_result_mapping/ours")->Unit(benchmark::kMicrosecond);

void BM_LabResultMappingBaseline(benchmark::State& state)
{
    const std::string bytes = treatment(1).SerializeAsString();
    for (auto _ : state) {
        MedicalTreatment_MedicalCareServiceDto dto;
        dto.ParseFromString(bytes);
        benchmark::DoNotOptimize(dto);
    }
}
BENCHMARK(BM_LabResultMappingBaseline)->Name("lab_result_mapping/baseline")->Unit(benchmark::kMicrosecond);

void BM_MapCaseWith50Treatments(benchmark::State& state)
{
    MedicalCase_MedicalCareServiceDto dto;
    *dto.mutable_id() = wrap(id("0c0a0000", 1));
    // The treatments carry the same case id as the case that holds them, since both come from
    // id("0c0a0000", 1).
    for (int n = 0; n < kTreatments; ++n) {
        *dto.add_medical_treatments_without_childs() = treatment(n);
    }
    const movra::MedicalCaseMapper mapper;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mapper.toEntity(dto));
    }
    reportPerTreatment(state, kTreatments);
}
BENCHMARK(BM_MapCaseWith50Treatments)->Unit(benchmark::kMillisecond);

void BM_MapLabHistoryOf50Treatments(benchmark::State& state)
{
    ReadLabDeviceOrderResultHistoryForTreatmentResponse response;
    for (int n = 0; n < kTreatments; ++n) {
        // A named copy, because the loop below walks a reference into it. With treatment(n)
        // written directly in the loop head, the message would be destroyed before the first line
        // is read (until C++23).
        const auto source = treatment(n);
        for (const auto& line : source.lab_device_order_result().lab_results(0).lab_result_lines()) {
            auto* entry = response.add_history();
            // Result lines have no date of their own, so the formula of treatment() is repeated
            // here and must be kept in step with it.
            entry->mutable_date_time_utc()->set_seconds(1'760'000'000 + n * 86'400);
            *entry->mutable_value_numeric() = line.value_numeric();
            *entry->mutable_min() = line.min();
            *entry->mutable_max() = line.max();
            *entry->mutable_unit() = line.unit();
            *entry->mutable_lab_parameter_id() = line.lab_parameter_id();
            *entry->mutable_parameter_group_id() = line.parameter_group_id();
            *entry->mutable_sort_key() = line.sort_key();
            entry->set_lab_parameter_short_name(line.lab_parameter_short_name());
            *entry->mutable_value_text_formatted() = line.value_text_formatted();
            *entry->mutable_lab_parameter_name() = line.line_description();
        }
    }
    const movra::LabHistoryMapper mapper;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mapper.toEntity(response));
    }
    // The response is a flat list of 50 × 200 = 10,000 entries, yet the time is divided by
    // treatments, so that it compares with the case benchmark.
    reportPerTreatment(state, kTreatments);
}
BENCHMARK(BM_MapLabHistoryOf50Treatments)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
