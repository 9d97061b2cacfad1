// Every answer the repositories map, mutated a few thousand times at the byte level and at the
// field level, goes through the real mappers: each mutation ends in an entity or a thrown failure
// (which repositoryCall turns into a failed result), never a crash, a hang or undefined behaviour.
// Run under the sanitizers. MOVRA_MUTATION_SEED replays a run; MOVRA_MUTATIONS_PER_TYPE scales it.

#include "core/repositories/box/data/box_mappers.h"
#include "core/repositories/documents/data/lab_document_mappers.h"
#include "core/repositories/lab_data/data/lab_history_mappers.h"
#include "core/repositories/lab_data/data/lab_order_mappers.h"
#include "core/repositories/lab_data/data/lab_result_mappers.h"
#include "core/repositories/lab_profile/data/lab_profile_mappers.h"
#include "core/repositories/medical_care/data/medical_care_mappers.h"
#include "core/repositories/patient/data/patient_mappers.h"
#include "core/repositories/reference_lab/data/reference_lab_mappers.h"
#include "core/repositories/tenant/data/tenant_mappers.h"
#include "core/repositories/user/data/user_mappers.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace movra {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using Rng = std::mt19937_64;

// The sanitizers slow each mutation down about tenfold; the default keeps the run near half a
// minute either way.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kDefaultMutationsPerType = 4000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The __has_feature call needs its own nested #if: a preprocessor without it cannot parse the
// call, even behind a defined() test on the same line.
constexpr std::uint64_t kDefaultMutationsPerType = 4000;
#else
constexpr std::uint64_t kDefaultMutationsPerType = 10000;
#endif
#else
constexpr std::uint64_t kDefaultMutationsPerType = 10000;
#endif

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0
// instead, and a count of 0 per type runs no mutations at all.
std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return fallback;
    return std::strtoull(value, nullptr, 10);
}

// Returns a number from 0 to bound - 1. A bound of 0 gives 0 without drawing, which avoids a
// modulo by zero, but 0 is then no valid index, so callers that index must check for empty
// themselves. The engine's sequence is fixed by the C++ standard and modulo adds nothing
// library-specific, so a seed gives the same draws with any standard library.
std::uint64_t below(Rng& rng, std::uint64_t bound)
{
    return bound == 0 ? 0 : rng() % bound;
}

std::string word(Rng& rng)
{
    // Numeric texts, a unit and markup are mixed in with plain words, so string fields do not all
    // have the same shape.
    static const char* const words[] = {"Bella",  "Max", "Lab", "Vienna",    "3.5",
                                        "mmol/L", "ALT", "12",  "Dr. Novak", "<b>x</b>"};
    return words[below(rng, std::size(words))];
}

// Builds 32 random hex digits with dashes before digits 8, 12, 16 and 20, counted from 0. That is
// the 8-4-4-4-12 form, 36 characters long. Version and variant digits are random too.
std::string uuidText(Rng& rng)
{
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            text += '-';
        text += hex[below(rng, 16)];
    }
    return text;
}

// A plausible answer: every field set, enums valid, dates and times real.
void fill(Message& message, Rng& rng, int depth)
{
    const auto* descriptor = message.GetDescriptor();
    const Reflection* reflection = message.GetReflection();
    // The general integer cases below would give seconds under 100, so timestamps get their own
    // range: 1,500,000,000 to 1,799,999,999 seconds, about mid-2017 to early 2027. Nanos stay
    // below one billion, the limit of a valid timestamp.
    if (descriptor->full_name() == "google.protobuf.Timestamp") {
        reflection->SetInt64(&message, descriptor->FindFieldByName("seconds"),
                             1'500'000'000 + std::int64_t(below(rng, 300'000'000)));
        reflection->SetInt32(&message, descriptor->FindFieldByName("nanos"), int(below(rng, 1'000'000'000)));
        return;
    }
    // Days stop at 28, so any drawn month and year form a real date, February included.
    if (descriptor->full_name() == "Date") {
        reflection->SetInt32(&message, descriptor->FindFieldByName("year"), 2000 + int(below(rng, 30)));
        reflection->SetInt32(&message, descriptor->FindFieldByName("month"), 1 + int(below(rng, 12)));
        reflection->SetInt32(&message, descriptor->FindFieldByName("day"), 1 + int(below(rng, 28)));
        return;
    }
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        // Each oneof member is skipped half the time, and setting one clears a member set earlier,
        // so the last one not skipped wins. With three members the third wins in 1/2 of the cases,
        // the second in 1/4, the first in 1/8, and in 1/8 none is set. An optional proto3 field
        // sits in a oneof of its own, so it is left out half the time as well.
        if (field->containing_oneof() != nullptr && below(rng, 2) == 0)
            continue;
        // A plain substring test that matters for string fields alone: a name such as "width" also
        // contains "id" and would get a UUID.
        const bool isId = field->name().find("id") != std::string::npos;
        // Nine strings fill any table of up to three rows and three columns.
        const int count = !field->is_repeated()                                  ? 1
                          : field->cpp_type() == FieldDescriptor::CPPTYPE_STRING ? 9
                          : depth < 3                                            ? 1 + int(below(rng, 3))
                                                                                 : 1;
        // Repeated fields other than strings get one to three entries down to depth 2 and a single
        // one from depth 3 on. This stops nested lists from multiplying further: three nested
        // levels give at most 3 x 3 x 3 = 27 innermost entries.
        for (int n = 0; n < count; ++n) {
            switch (field->cpp_type()) {
            case FieldDescriptor::CPPTYPE_MESSAGE:
                // Ends the recursion for message types that contain themselves. A message at depth
                // 8 is still filled, but its own message fields stay unset.
                if (depth < 8) {
                    Message* child = field->is_repeated() ? reflection->AddMessage(&message, field)
                                                          : reflection->MutableMessage(&message, field);
                    fill(*child, rng, depth + 1);
                }
                break;
            case FieldDescriptor::CPPTYPE_STRING: {
                std::string text = isId ? uuidText(rng) : word(rng);
                if (field->is_repeated())
                    reflection->AddString(&message, field, text);
                else
                    reflection->SetString(&message, field, text);
                break;
            }
            case FieldDescriptor::CPPTYPE_ENUM: {
                // The one treatment kind the application does not read is left to the mutations.
                const auto* enumType = field->enum_type();
                const google::protobuf::EnumValueDescriptor* value = nullptr;
                // Draws by index and then reads the number, because enum numbers may have gaps. An
                // excluded value is drawn again, so an enum that held no other value would loop
                // here forever.
                do {
                    value = enumType->value(int(below(rng, std::uint64_t(enumType->value_count()))));
                } while (value->name() == "IMAGING");
                const int number = value->number();
                if (field->is_repeated())
                    reflection->AddEnumValue(&message, field, number);
                else
                    reflection->SetEnumValue(&message, field, number);
                break;
            }
// Reflection has a differently named setter and adder for each C++ type, so the macro writes out
// one case per type. The value expression is pasted twice, but just one branch runs, so each entry
// costs one draw.
#define MOVRA_FILL(CPP, Setter, Adder, value)                                                                          \
    case FieldDescriptor::CPP:                                                                                         \
        if (field->is_repeated())                                                                                      \
            reflection->Adder(&message, field, value);                                                                 \
        else                                                                                                           \
            reflection->Setter(&message, field, value);                                                                \
        break;
                // Int32 values stay within 1 to 3, so a row or column count held in such a field
                // asks for at most 3 x 3 = 9 cells, as many as a repeated string field gets.
                MOVRA_FILL(CPPTYPE_INT32, SetInt32, AddInt32, 1 + std::int32_t(below(rng, 3)))
                MOVRA_FILL(CPPTYPE_INT64, SetInt64, AddInt64, std::int64_t(below(rng, 100)))
                MOVRA_FILL(CPPTYPE_UINT32, SetUInt32, AddUInt32, std::uint32_t(below(rng, 100)))
                MOVRA_FILL(CPPTYPE_UINT64, SetUInt64, AddUInt64, below(rng, 100))
                MOVRA_FILL(CPPTYPE_DOUBLE, SetDouble, AddDouble, double(below(rng, 10000)) / 100)
                MOVRA_FILL(CPPTYPE_FLOAT, SetFloat, AddFloat, float(below(rng, 10000)) / 100)
                MOVRA_FILL(CPPTYPE_BOOL, SetBool, AddBool, below(rng, 2) == 1)
#undef MOVRA_FILL
            }
        }
    }
}

// Every set field of the message tree, with the message that holds it.
void collectFields(Message& message, std::vector<std::pair<Message*, const FieldDescriptor*>>& out)
{
    const Reflection* reflection = message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    // ListFields reports set fields only: an empty list is left out, and so is a plain scalar
    // without presence tracking that holds its default. Such fields are therefore not picked for
    // mutation.
    reflection->ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
        // A message field is listed itself as well as its contents, so a mutation can drop or
        // multiply the whole child or change one value inside it.
        out.emplace_back(&message, field);
        if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
            continue;
        if (field->is_repeated()) {
            for (int i = 0; i < reflection->FieldSize(message, field); ++i)
                collectFields(*reflection->MutableRepeatedMessage(&message, field, i), out);
        } else {
            // MutableMessage would create a missing child, but a listed field is already set, so
            // the walk leaves the message unchanged.
            collectFields(*reflection->MutableMessage(&message, field), out);
        }
    }
}

// The lengths are given explicitly because the last entry begins with a zero byte; built from the
// bare literal it would be an empty string.
const std::string kInvalidUtf8[] = {std::string("\xC3\x28", 2), std::string("\xFF\xFE", 2),
                                    std::string("a\xED\xA0\x80z", 5), std::string("\xF8\x88\x80\x80\x80", 5),
                                    std::string("\0mid\0", 5)};

// One field of the tree set to a hostile value the wire would allow (and a few it would not,
// such as invalid UTF-8 in a string, which a lenient peer could still send).
void mutateField(Message& root, Rng& rng)
{
    // Collected anew on each call: an earlier mutation may have cleared or added messages, and
    // pointers from before it could refer to children that are gone.
    std::vector<std::pair<Message*, const FieldDescriptor*>> fields;
    collectFields(root, fields);
    if (fields.empty())
        return;
    auto [message, field] = fields[below(rng, fields.size())];
    const Reflection* reflection = message->GetReflection();
    const bool repeated = field->is_repeated();
    // One entry of a repeated field is overwritten and the list keeps its length. The index is
    // drawn before the empty check below, which works because below() accepts a bound of 0.
    const int index = repeated ? int(below(rng, std::uint64_t(reflection->FieldSize(*message, field)))) : 0;
    if (repeated && reflection->FieldSize(*message, field) == 0)
        return;
    // The unsigned 64-bit case reuses this table through a cast, so -1 becomes the largest
    // unsigned value, 18446744073709551615. The 32-bit table below is shared in the same way.
    static const std::int64_t int64s[] = {std::numeric_limits<std::int64_t>::min(),
                                          std::numeric_limits<std::int64_t>::max(),
                                          -1,
                                          0,
                                          std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max(),
                                          253402300800LL,
                                          -62135596801LL};
    static const std::int32_t int32s[] = {std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max(),
                                          -1,
                                          0,
                                          13,
                                          32,
                                          1000000000,
                                          -1000000000};
    // NaN fails every ordered comparison, so it slips through a range check written as v < low ||
    // v > high. 1e300 is finite but far outside any 64-bit integer, which makes a conversion
    // without a range check undefined behaviour.
    static const double doubles[] = {std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::max(),
                                     -std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::denorm_min(),
                                     -0.0,
                                     1e300};
    // Reflection treats a setter of the wrong C++ type, or a single-value setter on a repeated
    // field, as a fatal error. Each case therefore matches the field's type and then chooses by
    // repeated.
    switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: {
        const auto v = int32s[below(rng, std::size(int32s))];
        repeated ? reflection->SetRepeatedInt32(message, field, index, v) : reflection->SetInt32(message, field, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_INT64: {
        const auto v = int64s[below(rng, std::size(int64s))];
        repeated ? reflection->SetRepeatedInt64(message, field, index, v) : reflection->SetInt64(message, field, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_UINT32: {
        const auto v = std::uint32_t(int32s[below(rng, std::size(int32s))]);
        repeated ? reflection->SetRepeatedUInt32(message, field, index, v) : reflection->SetUInt32(message, field, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_UINT64: {
        const auto v = std::uint64_t(int64s[below(rng, std::size(int64s))]);
        repeated ? reflection->SetRepeatedUInt64(message, field, index, v) : reflection->SetUInt64(message, field, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_DOUBLE: {
        const auto v = doubles[below(rng, std::size(doubles))];
        repeated ? reflection->SetRepeatedDouble(message, field, index, v) : reflection->SetDouble(message, field, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_FLOAT: {
        const auto v = float(doubles[below(rng, std::size(doubles))]);
        repeated ? reflection->SetRepeatedFloat(message, field, index, v) : reflection->SetFloat(message, field, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_BOOL:
        // Both bool values are valid, so there is no hostile one to write; a field that is already
        // true stays as it was.
        repeated ? reflection->SetRepeatedBool(message, field, index, true) : reflection->SetBool(message, field, true);
        break;
    case FieldDescriptor::CPPTYPE_ENUM: {
        // Open enums keep unknown numbers: a newer backend's value, or a garbled one.
        static const int numbers[] = {-1, 99, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
        // The setters ending in EnumValue take a raw number, while SetEnum needs the descriptor of
        // a declared value and could not express these.
        const int v = numbers[below(rng, std::size(numbers))];
        repeated ? reflection->SetRepeatedEnumValue(message, field, index, v)
                 : reflection->SetEnumValue(message, field, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
        std::string v;
        // The value is set straight on the parsed message, so no parser check stands between it
        // and the mapper. Every string field can get any of the four kinds, not just ids:
        // "not-a-uuid" may land in a name, and the long text is 65,536 characters.
        switch (below(rng, 4)) {
        case 0: v = kInvalidUtf8[below(rng, std::size(kInvalidUtf8))]; break;
        case 1: v.clear(); break;
        case 2: v.assign(std::size_t(1) << 16, 'x'); break;
        default: v = "not-a-uuid"; break;
        }
        repeated ? reflection->SetRepeatedString(message, field, index, v) : reflection->SetString(message, field, v);
        break;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
        if (repeated) {
            // Many elements at once, or none at all.
            if (below(rng, 2) == 0) {
                // Element 0 exists because empty lists returned above. The list grows by 200 exact
                // copies of it, so three entries become 203 and any id in the first one turns up
                // again and again.
                for (int i = 0; i < 200; ++i)
                    reflection->AddMessage(message, field)
                        ->CopyFrom(reflection->GetRepeatedMessage(*message, field, 0));
            } else {
                reflection->ClearField(message, field);
            }
        } else {
            // The child then counts as absent, and its getter returns a default instance, so the
            // mapper has to cope with a missing part.
            reflection->ClearField(message, field);
        }
        break;
    }
}

// A varint that claims a length far beyond the buffer.
const std::string kHugeLength("\xFF\xFF\xFF\xFF\x0F", 5);

// Changes the serialized answer in place, in one to three rounds. Each round works on the result
// of the one before, so a cut can be followed by an insertion at a new position.
void mutateBytes(std::string& bytes, Rng& rng)
{
    const int rounds = 1 + int(below(rng, 3));
    for (int r = 0; r < rounds; ++r) {
        // The position may equal the size, which means the very end. erase, substr and insert
        // accept that and would throw for anything beyond it; with empty bytes the position is 0.
        const std::size_t at = below(rng, bytes.size() + 1);
        switch (below(rng, 6)) {
        case 0: // flipped bit
            // Overwriting needs an existing byte, so the end position wraps to the first: with 10
            // bytes, position 10 changes byte 0. The empty check guards the modulo.
            if (!bytes.empty())
                bytes[at % bytes.size()] ^= char(1u << below(rng, 8));
            break;
        case 1: // cut
            // Removes 1 to 16 bytes, fewer where the end comes first, and nothing at the very end.
            // Length prefixes before the cut stay as they were and may now claim more than is
            // left.
            bytes.erase(at, below(rng, 16) + 1);
            break;
        case 2: { // repeated run
            // Copies up to 32 bytes and inserts them before the original. A run that covers whole
            // fields still parses: protobuf keeps the last value of a repeated scalar entry for a
            // single field and merges single messages.
            const std::string run = bytes.substr(at, below(rng, 32) + 1);
            bytes.insert(at, run);
            break;
        }
        case 3: // huge length
            // Inserted, not overwritten, so the bytes behind it shift. It acts as a length only
            // where the parser expects one; elsewhere it is read as other data.
            bytes.insert(at, kHugeLength);
            break;
        case 4: // invalid UTF-8 inside whatever is there
            bytes.insert(at, kInvalidUtf8[below(rng, std::size(kInvalidUtf8))]);
            break;
        default: // a random byte
            if (!bytes.empty())
                bytes[at % bytes.size()] = char(below(rng, 256));
            break;
        }
    }
}

// Hides the concrete protobuf type, so one loop can run every mapper. Only a message from this
// entry's own make may be passed to its map.
struct AnswerType
{
    std::string name;
    // Returns a new empty message on each call, so nothing carries over from one mutation to the
    // next.
    std::function<std::unique_ptr<Message>()> make;
    // Runs the mapper and drops the entity; whether it throws is the whole result.
    std::function<void(const Message&)> map;
};

// Ties a message type to its mapper. The static_cast is unchecked and relies on make and map being
// built here from the same Dto. The mapper lambdas take const auto&, so the cast also decides
// which type they are compiled for.
template<class Dto, class Map>
AnswerType answer(std::string name, Map map)
{
    return {std::move(name), [] { return std::make_unique<Dto>(); },
            [map](const Message& message) { map(static_cast<const Dto&>(message)); }};
}

// The position in this list goes into each type's random seed. Adding an entry at the end keeps
// older runs replayable; inserting or reordering changes the mutations of the types that move.
std::vector<AnswerType> answerTypes()
{
    return {
        answer<BoxStatus_BoxServiceDto>("box status", [](const auto& m) { BoxStatusMapper::toEntity(m); }),
        answer<Box_BoxServiceDto>("box configuration", [](const auto& m) { BoxConfigMapper::toEntity(m); }),
        answer<BoxTeamViewer_BoxServiceDto>("remote box access",
                                            [](const auto& m) { BoxTeamViewerAccessMapper::toEntity(m); }),
        answer<CreateLabOrderPdfResponse>("lab order PDF",
                                          [](const auto& m) { ExternalLabOrderPdfMapper{}.toEntity(m); }),
        answer<CreateLabResultPdfResponse>("lab result PDF",
                                           [](const auto& m) { ExternalLabResultPdfMapper{}.toEntity(m); }),
        answer<ReadLabDeviceOrderResultHistoryForTreatmentResponse>(
            "lab history", [](const auto& m) { LabHistoryMapper{}.toEntity(m); }),
        answer<ParameterConfiguration_LabDataServiceDto>(
            "parameter configuration", [](const auto& m) { ParameterConfigurationMapper{}.toEntity(m); }),
        answer<LabReport_LabDataServiceDto>("lab report", [](const auto& m) { LabReportMapper{}.toEntity(m); }),
        answer<LabDeviceOrder_LabDataServiceDto>("lab order", [](const auto& m) { LabOrderMapper{}.toEntity(m); }),
        answer<LabResult_LabDataServiceDto>("lab result", [](const auto& m) { LabResultMapper{}.toEntity(m); }),
        answer<LabDeviceOrderResult_LabDataServiceDto>("lab order result",
                                                       [](const auto& m) { LabOrderResultMapper{}.toEntity(m); }),
        answer<LabProfile_BoxServiceDto>("lab profile", [](const auto& m) { LabProfileMapper::toEntity(m); }),
        answer<LabProfileGroup_BoxServiceDto>("lab profile group",
                                              [](const auto& m) { LabProfileGroupMapper::toEntity(m); }),
        answer<MedicalTreatment_MedicalCareServiceDto>("medical treatment",
                                                       [](const auto& m) { MedicalTreatmentMapper{}.toEntity(m); }),
        answer<MedicalCase_MedicalCareServiceDto>("medical case",
                                                  [](const auto& m) { MedicalCaseMapper{}.toEntity(m); }),
        answer<Animal_PatientServiceDto>("animal", [](const auto& m) { PatientAnimalMapper::toEntity(m); }),
        answer<LiveStock_PatientServiceDto>("livestock", [](const auto& m) { PatientLiveStockMapper::toEntity(m); }),
        answer<ExternalLabOrder_LabDataExternalLabServiceDto>(
            "external lab order", [](const auto& m) { ExternalLabOrderMapper{}.toEntity(m); }),
        answer<ReferenceLab_ReferenceLabServiceDto>("reference lab",
                                                    [](const auto& m) { ReferenceLabMapper{}.toEntity(m); }),
        answer<ReferenceLabClient_ReferenceLabServiceDto>(
            "reference lab client", [](const auto& m) { ReferenceLabClientMapper{}.toEntity(m); }),
        answer<ReferenceLabBreed_LabDataExternalLabServiceDto>(
            "reference lab breed", [](const auto& m) { ReferenceLabBreedMapper{}.toEntity(m); }),
        answer<ReferenceLabSpecies_LabDataExternalLabServiceDto>(
            "reference lab species", [](const auto& m) { ReferenceLabSpeciesMapper{}.toEntity(m); }),
        answer<Tenant_TenantServiceDto>("tenant", [](const auto& m) { TenantTenantMapper::toEntity(m); }),
        answer<Branch_TenantServiceDto>("branch", [](const auto& m) { BranchMapper::toEntity(m); }),
        answer<User_UserServiceDto>("user", [](const auto& m) { MovraUserMapper::toEntity(m); }),
        answer<Tenant_UserServiceDto>("user's tenant", [](const auto& m) { MovraTenantMapper::toEntity(m); }),
    };
}

// Counts how the mutations of one answer type ended. Every mutation adds to exactly one of the
// three.
struct Tally
{
    // These answers never reached a mapper, so a high share means the mappers were exercised less.
    std::uint64_t rejectedByParser = 0;
    std::uint64_t entities = 0;
    std::uint64_t failures = 0;
};

// True means the mapper returned, false that it threw. The entity itself is not inspected, so a
// wrong but well-formed one still counts as true.
bool mapsToEntity(const AnswerType& type, const Message& message)
{
    try {
        type.map(message);
        return true;
    } catch (...) {
        // Any exception is a failure the repository call returns; only crashes and UB are faults.
        return false;
    }
}

TEST(MutatedAnswerTest, EveryMutatedAnswerEndsInAnEntityOrAFailure)
{
    // Invalid UTF-8 makes the parser log each rejection; the tally below says it all.
    google::protobuf::SetLogHandler(nullptr);
    const std::uint64_t seed = envNumber("MOVRA_MUTATION_SEED", 20261217);
    const std::uint64_t perType = envNumber("MOVRA_MUTATIONS_PER_TYPE", kDefaultMutationsPerType);
    std::cout << "mutation seed " << seed << " (MOVRA_MUTATION_SEED), " << perType
              << " mutations per answer type (MOVRA_MUTATIONS_PER_TYPE)\n";

    const std::vector<AnswerType> types = answerTypes();
    for (std::size_t t = 0; t < types.size(); ++t) {
        const AnswerType& type = types[t];
        // Each type has its own generator, so its mutations do not depend on how many draws the
        // types before it used. Seed 1 with t = 2 gives 1000005; overflow just wraps in unsigned
        // arithmetic. A different count per type only shortens or extends the sequence: mutation
        // 17 is the same in a run of 100 and a run of 10000.
        Rng rng(seed * 1000003u + t);
        // A few valid answers to start from, so that oneofs and optional parts vary.
        std::vector<std::string> valid;
        for (int i = 0; i < 8; ++i) {
            auto message = type.make();
            fill(*message, rng, 0);
            // Kept as bytes, so each mutation starts from an intact copy and damage does not add
            // up over the run.
            valid.push_back(message->SerializeAsString());
        }
        {
            auto message = type.make();
            ASSERT_TRUE(message->ParseFromString(valid.front())) << type.name;
            // Without this check a mapper that throws on everything would pass, since failures are
            // an accepted ending below. It covers the first of the eight answers.
            EXPECT_NO_THROW(type.map(*message)) << "the unmutated " << type.name << " maps to an entity";
        }

        Tally tally;
        for (std::uint64_t i = 0; i < perType; ++i) {
            // Adds the type and the mutation number to any expectation that fails within this
            // iteration.
            SCOPED_TRACE(type.name + ", mutation " + std::to_string(i));
            std::string bytes = valid[below(rng, valid.size())];
            // About one mutation in three works on fields. Those bytes are parsed untouched and
            // the message is changed afterwards, while byte mutations have to get past the parser
            // first.
            const bool atFieldLevel = below(rng, 3) == 0;
            if (!atFieldLevel)
                mutateBytes(bytes, rng);
            auto message = type.make();
            // A rejected answer is a proper ending too: it is counted here and skips the mapper.
            if (!message->ParseFromString(bytes)) {
                ++tally.rejectedByParser;
                continue;
            }
            if (atFieldLevel) {
                // The rounds add up on the same message, so a later one may hit a value set
                // earlier, or find nothing left if the fields were cleared.
                const int rounds = 1 + int(below(rng, 3));
                for (int r = 0; r < rounds; ++r)
                    mutateField(*message, rng);
            }
            if (mapsToEntity(type, *message))
                ++tally.entities;
            else
                ++tally.failures;
        }
        std::cout << type.name << ": " << perType << " mutations, " << tally.entities << " entities, " << tally.failures
                  << " failures, " << tally.rejectedByParser << " rejected by the parser\n";
        // Guards the bookkeeping: a new path through the loop that forgets to count, or counts
        // twice, shows up here.
        EXPECT_EQ(tally.entities + tally.failures + tally.rejectedByParser, perType);
    }
}

} // namespace
} // namespace movra
