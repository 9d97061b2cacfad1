/*
 * Checks how laboratory parameters are sorted, grouped and opened for a unit change, and how the
 * cubit reads and changes their active unit. The grouping tests call plain functions on hand-made
 * rows. The backend tests run the cubit through the real repository class against a seeded store
 * and look at the state, the number of calls and what a second read returns. A change shows in the
 * state first and is sent afterwards, so a failure leaves the new choice visible until the list is
 * read again.
 */
#include "core/components/features/tenant_settings/tenant_unit_settings_cubit.h"
#include "core/repositories/lab_data/data/lab_data_repository_tulm_api.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/medical_care/seeded_backend.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;
using testing::waitUntil;

// Sets just the ids and sort keys that grouping needs; units and factor keep their defaults.
ParameterConfiguration row(const char* parameter, const char* group, qint64 groupKey, qint64 sortKey)
{
    ParameterConfiguration c;
    c.labParameterId = LabProfileParameterReferenceId(QString::fromLatin1(parameter));
    c.parameterGroupId = ParameterGroupReferenceId(QString::fromLatin1(group));
    c.parameterGroupSortKey = groupKey;
    c.sortKey = sortKey;
    return c;
}

// Keeps the order of the rows, so a comparison checks the sorting as well as the content.
QStringList ids(const QList<ParameterConfiguration>& rows)
{
    QStringList out;
    for (const auto& r : rows) {
        out << r.labParameterId.value();
    }
    return out;
}

TEST(UnitSettingsGroupsTest, SortedAsTextThenGroupedByFirstAppearance)
{
    const QList<UnitSettingsGroup> groups = unitSettingsGroups({
        row("p9-3", "g9", 9, 3),
        row("p9-12", "g9", 9, 12),
        row("p10-2", "g10", 10, 2),
        row("p10-1", "g10", 10, 1),
    });
    ASSERT_EQ(groups.size(), 2);
    // Compared as text: "10_…" before "9_…", and "9_12" before "9_3".
    EXPECT_EQ(groups[0].groupId.value(), QStringLiteral("g10"));
    // The rows were passed in as 2, 1 and come out sorted within their group.
    EXPECT_EQ(ids(groups[0].rows), (QStringList{"p10-1", "p10-2"}));
    EXPECT_EQ(ids(groups[1].rows), (QStringList{"p9-12", "p9-3"}));
    EXPECT_TRUE(unitSettingsGroups({}).isEmpty());
}

TEST(UnitSettingsGroupsTest, ChoiceNeedsAnAdministratorAndAChangeableParameter)
{
    // A choice makes sense when the two units differ or the factor is not 1: "mg/dl" on both sides
    // with factor 2.0 still counts. The last case meets both conditions and fails for lack of the
    // administrator role.
    const struct
    {
        const char* si;
        const char* conventional;
        double factor;
        bool admin;
        bool enabled;
    } cases[] = {
        {"mg/dl", "mg/dl", 1.0, true, false},
        {"mmol/l", "mg/dl", 1.0, true, true},
        {"mg/dl", "mg/dl", 2.0, true, true},
        {"mmol/l", "mg/dl", 18.0, false, false},
    };
    for (const auto& c : cases) {
        ParameterConfiguration configuration;
        configuration.siUnit = QString::fromLatin1(c.si);
        configuration.conventionalUnit = QString::fromLatin1(c.conventional);
        configuration.factorSiToConventional = c.factor;
        EXPECT_EQ(unitChoiceEnabled(configuration, c.admin), c.enabled) << c.si << c.conventional << c.factor;
    }
}

class UnitSettingsBackendTest : public testing::SeededBackendTest
{
protected:
    // Initialised while the fixture is constructed, before any SetUp() runs, so config() has to be
    // usable by then.
    std::shared_ptr<LabDataRepositoryTulmApi> repository =
        std::make_shared<LabDataRepositoryTulmApi>(std::make_shared<LabDataDataSourceTulmApi>(config()));

    // Returns a reference into the given state, so it is valid no longer than that state. A
    // missing row throws, which fails the test instead of comparing some other row.
    static const ParameterConfiguration& ammoniaOf(const TenantUnitSettingsState& state)
    {
        for (const auto& c : state.parameterConfigurations) {
            if (c.labParameterId.value() == QString::fromLatin1(seed::kLabParameterAmmonia)) {
                return c;
            }
        }
        throw std::runtime_error("no ammonia");
    }
};

TEST_F(UnitSettingsBackendTest, ChangeShowsAtOnceAndIsStored)
{
    TenantUnitSettingsCubit cubit(repository);
    EXPECT_TRUE(cubit.state().isLoading);
    cubit.init();
    ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
    ASSERT_EQ(cubit.state().parameterConfigurations.size(), 3);
    // Copied, so that the later change of the state cannot affect it.
    const ParameterConfiguration ammonia = ammoniaOf(cubit.state());
    ASSERT_EQ(ammonia.activeUnitType, UnitType::siUnit);

    cubit.changeParametersActiveUnit(ammonia, UnitType::conventionalUnit);
    EXPECT_EQ(ammoniaOf(cubit.state()).activeUnitType, UnitType::conventionalUnit); // before the answer
    ASSERT_TRUE(waitUntil([&] { return callCount("/LabDataService/UpdateParameterConfiguration") == 1; }));

    // The call count shows that the request arrived; a second cubit with its own read shows that
    // the new unit was stored.
    TenantUnitSettingsCubit reread(repository);
    reread.init();
    ASSERT_TRUE(waitUntil([&] { return !reread.state().isLoading; }));
    EXPECT_EQ(ammoniaOf(reread.state()).activeUnitType, UnitType::conventionalUnit);
    EXPECT_FALSE(cubit.state().failure);
}

TEST_F(UnitSettingsBackendTest, FailedChangeKeepsTheChoiceUntilTheFailureIsClearedAndReread)
{
    TenantUnitSettingsCubit cubit(repository);
    cubit.init();
    ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
    // The parameter disappears at the backend before the change arrives.
    store->remove(seed::kParameterConfigurationTable, seed::kLabParameterAmmonia, MEDICAL_TREATMENT_STREAM, "");
    // The cubit has not read again, so it still lists the row that the store has lost.
    const ParameterConfiguration ammonia = ammoniaOf(cubit.state());
    cubit.changeParametersActiveUnit(ammonia, UnitType::conventionalUnit);
    ASSERT_TRUE(waitUntil([&] { return cubit.state().failure != nullptr; }));
    EXPECT_EQ(ammoniaOf(cubit.state()).activeUnitType, UnitType::conventionalUnit);

    // What closing the error box does: clear, then read again.
    cubit.resetFailure();
    cubit.init();
    // The list shrinks from 3 rows to 2 once the new read is in, so its size tells the fresh list
    // from the old one.
    ASSERT_TRUE(waitUntil([&] { return cubit.state().parameterConfigurations.size() == 2; }));
    EXPECT_FALSE(cubit.state().failure);
}

TEST_F(UnitSettingsBackendTest, ChangeOfARowNoLongerListedSendsNothing)
{
    TenantUnitSettingsCubit cubit(repository);
    cubit.init();
    ASSERT_TRUE(waitUntil([&] { return !cubit.state().isLoading; }));
    const TenantUnitSettingsState before = cubit.state();
    cubit.changeParametersActiveUnit(row("unknown", "g", 1, 1), UnitType::conventionalUnit);
    // Gives a wrongly queued request the chance to run before the checks.
    QCoreApplication::processEvents();
    // Comparing whole states also rules out a failure or a loading mark left behind.
    EXPECT_EQ(cubit.state(), before);
    EXPECT_EQ(callCount("/LabDataService/UpdateParameterConfiguration"), 0u);
}

} // namespace
} // namespace movra
