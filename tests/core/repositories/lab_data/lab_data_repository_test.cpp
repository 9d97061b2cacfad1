/*
 * Checks lab data in two layers: the mappers that turn protobuf messages into history entries and
 * parameter configurations, and the repository that reads and updates them through the fake
 * backend. The mapper tests fill in only the fields they are about, which also shows how absent
 * values are read. The repository tests compare results with the seeded data and, where the choice
 * of request matters, with what the backend received. One test scripts a malformed reply to see it
 * become a failure.
 */
#include "core/repositories/lab_data/data/lab_data_repository_tulm_api.h"
#include "core/repositories/lab_data/data/lab_history_mappers.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/medical_care/seeded_backend.h"

#include <gtest/gtest.h>

#include <map>

namespace movra {
namespace {

using testing::awaitResult;
namespace seed = fake::seed;

// A wrapper message can be absent, so a wrapped empty string is not the same as a field left out.
// Several tests here depend on that difference.
google::protobuf::StringValue wrap(const std::string& value)
{
    google::protobuf::StringValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// --- Mappers -------------------------------------------------------------------------------

TEST(LabResultHistoryMapperTest, RangesKeysAndMinMaxText)
{
    LabDeviceOrderResultHistory_LabDataServiceDto dto;
    dto.mutable_max()->set_value(6.1);
    *dto.mutable_min_max() = wrap("");
    const LabResultHistory entry = LabResultHistoryMapper{}.toEntity(dto);
    // Only max was set. Once one bound is present, the missing one reads as 0.0.
    EXPECT_EQ(entry.min, std::optional<double>(0.0));
    EXPECT_EQ(entry.max, std::optional<double>(6.1));
    // A text that is present but empty counts as no text.
    EXPECT_FALSE(entry.minMax.has_value());
    EXPECT_FALSE(entry.valueNumeric.has_value());
    // Absent sort keys read as 0, while the absent numeric value above stays absent.
    EXPECT_EQ(entry.parameterGroupSortKey, 0);
    EXPECT_EQ(entry.sortKey, 0);
    EXPECT_TRUE(entry.labParameterId.value().isEmpty());

    *dto.mutable_min_max() = wrap("3.9 - 6.1");
    // Leaves the entry without any bound, so min is now empty instead of the 0.0 seen above.
    dto.clear_max();
    const LabResultHistory other = LabResultHistoryMapper{}.toEntity(dto);
    EXPECT_EQ(other.minMax, std::optional<QString>(QStringLiteral("3.9 - 6.1")));
    EXPECT_FALSE(other.min.has_value());
}

TEST(LabResultHistoryMapperTest, GroupingKey)
{
    // A null parameter leaves lab_parameter_id unset and "" sets it to empty text. Both have to
    // end in the same key.
    const auto entry = [](const char* parameter, const char* name, const char* shortName, const char* unit) {
        LabDeviceOrderResultHistory_LabDataServiceDto dto;
        if (parameter) {
            *dto.mutable_lab_parameter_id() = wrap(parameter);
        }
        *dto.mutable_lab_parameter_name() = wrap(name);
        dto.set_lab_parameter_short_name(shortName);
        *dto.mutable_unit() = wrap(unit);
        return LabResultHistoryMapper{}.toEntity(dto).groupingKey;
    };
    EXPECT_EQ(entry(nullptr, "Glucose", "GLU", "mmol/l"), QStringLiteral("Glucose-GLU-mmol/l"));
    // With an identifier, names and unit no longer count, so a renamed parameter stays in its
    // group.
    EXPECT_EQ(entry("p1", "Glucose", "GLU", "mmol/l"), entry("p1", "Blood sugar", "BZ", "mg/dl"));
    EXPECT_EQ(entry("", "Glucose", "GLU", "mmol/l"), entry(nullptr, "Glucose", "GLU", "mmol/l"));
    // Without an identifier the unit is part of the key, which keeps mmol/l and mg/dl values
    // apart.
    EXPECT_NE(entry(nullptr, "Glucose", "GLU", "mmol/l"), entry(nullptr, "Glucose", "GLU", "mg/dl"));
}

TEST(ParameterConfigurationTest, ChangeabilityAndUnitMapping)
{
    const struct
    {
        const char* si;
        const char* conventional;
        std::optional<double> factor;
        // Only equal units together with a factor of 1 rule a change out. In the third case the
        // factor is 1 but the units differ, and in the second the units match but the factor reads
        // as 0, so both are changeable.
        bool changeable;
    } cases[] = {{"mg/dl", "mg/dl", 1.0, false},
                 {"mg/dl", "mg/dl", std::nullopt, true}, // an absent factor reads as 0
                 {"mmol/l", "mg/dl", 1.0, true},
                 {"mmol/l", "mg/dl", 18.0, true}};
    for (const auto& c : cases) {
        // A new message for each case, so that a factor set for one cannot carry over to the next.
        ParameterConfiguration_LabDataServiceDto dto;
        *dto.mutable_si_unit() = wrap(c.si);
        *dto.mutable_conventional_unit() = wrap(c.conventional);
        if (c.factor) {
            dto.mutable_factor_si_to_conventional()->set_value(*c.factor);
        }
        EXPECT_EQ(ParameterConfigurationMapper{}.toEntity(dto).isChangeable(), c.changeable) << c.si << c.conventional;
    }

    ParameterConfiguration_LabDataServiceDto dto;
    dto.set_active_display_unit(DISPLAY_CONVENTIONAL_UNIT);
    dto.mutable_parameter_group_sort_key()->set_value(4);
    dto.mutable_sort_key()->set_value(10);
    const ParameterConfiguration configuration = ParameterConfigurationMapper{}.toEntity(dto);
    EXPECT_EQ(configuration.activeUnitType, UnitType::conventionalUnit);
    // Group key 4 and parameter key 10, joined by an underscore.
    EXPECT_EQ(configuration.groupAndParameterSortKey(), QStringLiteral("4_10"));
    // A number that stands for neither unit falls back to siUnit.
    dto.set_active_display_unit(static_cast<ParameterDisplayUnit>(5));
    EXPECT_EQ(ParameterConfigurationMapper{}.toEntity(dto).activeUnitType, UnitType::siUnit);

    EXPECT_EQ(UnitTypeMapper{}.toDto(UnitType::siUnit), DISPLAY_SI_UNIT);
    EXPECT_EQ(UnitTypeMapper{}.toDto(UnitType::conventionalUnit), DISPLAY_CONVENTIONAL_UNIT);
}

// --- Repository against the fake backend ---------------------------------------------------

class LabDataRepositoryTest : public testing::SeededBackendTest
{
protected:
    // Declared before repository, which is initialized from it.
    std::shared_ptr<LabDataDataSourceTulmApi> dataSource = std::make_shared<LabDataDataSourceTulmApi>(config());
    LabDataRepositoryTulmApi repository{dataSource};
};

TEST_F(LabDataRepositoryTest, HistoryAcrossTheTreatmentsOfOnePatient)
{
    const Result<LabHistory> all = awaitResult(repository.readLabDeviceOrderResultHistoryForTreatment(
        MedicalTreatmentId(QString::fromLatin1(seed::kTreatmentBelloHematology))));
    ASSERT_TRUE(all.isSuccess()) << all.failure()->toString().toStdString();
    // Both history reads use the same endpoint and differ in the filter: ALL_VALUES here,
    // HISTORICAL_CRITICAL_VALUES for the critical values below.
    EXPECT_EQ(lastRequest<ReadLabDeviceOrderResultHistoryForTreatmentRequest>(
                  "/LabDataService/ReadLabDeviceOrderResultHistoryForTreatment")
                  .filter(),
              ALL_VALUES);

    // Ammonia from the in-house and the reference-lab result, on two dates, under one key.
    std::map<QString, std::vector<LabResultHistory>> byKey;
    for (const LabResultHistory& entry : all.data().entries) {
        byKey[entry.groupingKey].push_back(entry);
    }
    // A missing key would make operator[] add an empty vector, so the size check fails cleanly.
    // The reference survives the later lookup, as inserting into a std::map does not move its
    // elements.
    const auto& ammonia = byKey[QString::fromLatin1(seed::kLabParameterAmmonia)];
    ASSERT_EQ(ammonia.size(), 2u);
    EXPECT_NE(ammonia[0].dateTimeUtc, ammonia[1].dateTimeUtc);
    // Entries keep the order of the response within their group, so this also fixes which of the
    // two comes first.
    EXPECT_EQ(ammonia[0].valueNumeric, std::optional<double>(142));
    EXPECT_EQ(byKey[QString::fromLatin1(seed::kLabParameterHaemoglobin)].size(), 1u);

    const Result<LabHistory> critical = awaitResult(repository.readCriticalLabOrderResultHistoryForTreatment(
        MedicalTreatmentId(QString::fromLatin1(seed::kTreatmentBelloChemistry))));
    ASSERT_TRUE(critical.isSuccess());
    EXPECT_EQ(lastRequest<ReadLabDeviceOrderResultHistoryForTreatmentRequest>(
                  "/LabDataService/ReadLabDeviceOrderResultHistoryForTreatment")
                  .filter(),
              HISTORICAL_CRITICAL_VALUES);
    // The parameters critical in this treatment's own result (the high ammonia), with the values
    // the patient had of them up to that result: nothing from a later or an unrelated result.
    ASSERT_EQ(critical.data().entries.size(), 1);
    const LabResultHistory& entry = critical.data().entries.front();
    EXPECT_EQ(entry.groupingKey, QString::fromLatin1(seed::kLabParameterAmmonia));
    // Both values are optional and must be present before the comparison below dereferences them.
    ASSERT_TRUE(entry.valueNumeric && entry.max);
    EXPECT_GT(*entry.valueNumeric, *entry.max);
}

TEST_F(LabDataRepositoryTest, HistoryOfAnUnknownTreatmentIsTheBackendsNotFound)
{
    testing::RecordedLog log;
    const Result<LabHistory> result =
        awaitResult(repository.readLabDeviceOrderResultHistoryForTreatment(MedicalTreatmentId(QStringLiteral("nope"))));
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(result.failure()));
    EXPECT_TRUE(log.loggedOnceBy(LabDataRepositoryTulmApi::name()));
}

TEST_F(LabDataRepositoryTest, ParameterConfigurationAndUnitChange)
{
    const auto configurations = awaitResult(repository.readParameterConfiguration());
    ASSERT_TRUE(configurations.isSuccess());
    // An ASSERT, since the checks below index into the list.
    ASSERT_EQ(configurations.data().size(), 3);
    EXPECT_EQ(configurations.data()[0].labParameterId.value(), QString::fromLatin1(seed::kLabParameterAmmonia));
    EXPECT_EQ(configurations.data()[1].labParameterId.value(), QString::fromLatin1(seed::kLabParameterHaemoglobin));
    EXPECT_EQ(configurations.data()[0].activeUnitType, UnitType::siUnit);
    EXPECT_TRUE(configurations.data()[0].isChangeable());

    const auto ammonia = LabProfileParameterReferenceId(QString::fromLatin1(seed::kLabParameterAmmonia));
    const auto changed = awaitResult(repository.updateParameterConfiguration(ammonia, UnitType::conventionalUnit));
    ASSERT_TRUE(changed.isSuccess());
    // The answer is the identifier of the changed parameter, not its new configuration; that takes
    // another read.
    EXPECT_EQ(changed.data(), ammonia);
    EXPECT_EQ(
        lastRequest<UpdateParameterConfigurationRequest>("/LabDataService/UpdateParameterConfiguration").active_unit(),
        DISPLAY_CONVENTIONAL_UNIT);
    const auto reread = awaitResult(repository.readParameterConfiguration());
    // Shows that the change was stored and not merely acknowledged. Index 0 relies on ammonia
    // still being listed first.
    EXPECT_EQ(reread.data()[0].activeUnitType, UnitType::conventionalUnit);

    const auto failed = awaitResult(repository.updateParameterConfiguration(
        LabProfileParameterReferenceId(QStringLiteral("unknown")), UnitType::siUnit));
    EXPECT_TRUE(failed.isFailure());
}

TEST_F(LabDataRepositoryTest, MalformedTableInTheHistoryIsAnUnknownFailure)
{
    ReadLabDeviceOrderResultHistoryForTreatmentResponse response;
    auto* text = response.add_history()->add_value_text_formatted();
    text->set_text_element_type(TABLE);
    // A table of zero rows is the malformed part: the call itself succeeds, and the failure arises
    // only when the reply is turned into entities.
    text->mutable_row_count()->set_value(0);
    backend->script("/LabDataService/ReadLabDeviceOrderResultHistoryForTreatment", fake::FakeReply::of(response));
    const auto result =
        awaitResult(repository.readLabDeviceOrderResultHistoryForTreatment(MedicalTreatmentId(QStringLiteral("x"))));
    // Cleared before the first ASSERT, because a failing one would leave the function with the
    // scripted reply still in place.
    backend->script("/LabDataService/ReadLabDeviceOrderResultHistoryForTreatment", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(result.isFailure());
    // The code of an unknown failure, as no gRPC error took place.
    EXPECT_EQ(result.failure()->code(), 500);
    EXPECT_TRUE(result.failure()->message().startsWith(QStringLiteral("Unknown failure: ")));
}

} // namespace
} // namespace movra
