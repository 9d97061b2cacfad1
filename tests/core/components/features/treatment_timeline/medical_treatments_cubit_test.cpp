#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/treatment_timeline/fake_timeline_source.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace timeline_testing;

QStringList idsOf(const GroupedMedicalTreatments& group)
{
    QStringList ids;
    for (const MedicalTreatmentRecord& record : group.medicalTreatments) {
        ids << record.medicalTreatment.id.value();
    }
    return ids;
}

// The day text in UTC, so the grouping does not depend on the machine's time zone.
QString utcDay(const DateTime& date)
{
    return date.toUtc().date().toString(Qt::ISODate);
}

class MedicalTreatmentsCubitTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }

    std::unique_ptr<MedicalTreatmentsCubit> makeCubit(std::optional<MedicalCaseId> caseId = std::nullopt)
    {
        auto cubit = std::make_unique<MedicalTreatmentsCubit>(source, PatientId(QStringLiteral("patient")),
                                                              std::move(caseId), nullptr, &utcDay);
        cubit->subscribe(nullptr, [this](const MedicalTreatmentsState&, const MedicalTreatmentsState& current) {
            states.push_back(current);
        });
        return cubit;
    }

    // Two cases over two days, entries in the backend's order: c1 on day 2 (two treatments),
    // c2 on day 2, c1 on day 1.
    void seedTwoCases()
    {
        const MedicalCase c1 = medicalCase(QStringLiteral("c1"));
        const MedicalCase c2 = medicalCase(QStringLiteral("c2"));
        source->addCase(c1);
        source->addCase(c2);
        const auto t1 = treatment(QStringLiteral("t1"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 9));
        const auto t2 = treatment(QStringLiteral("t2"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 18));
        const auto t3 = treatment(QStringLiteral("t3"), QStringLiteral("c2"), DateTime::utc(2026, 3, 2, 12));
        const auto t4 = treatment(QStringLiteral("t4"), QStringLiteral("c1"), DateTime::utc(2026, 3, 1, 23, 30));
        for (const auto& t : {t1, t2, t3, t4}) {
            source->addEntry(t);
            source->addTreatment(t, t.medicalCaseId == c1.id ? c1 : c2);
        }
    }

    std::shared_ptr<FakeTimelineSource> source = std::make_shared<FakeTimelineSource>();
    std::vector<MedicalTreatmentsState> states;
};

TEST_F(MedicalTreatmentsCubitTest, GroupsByCaseAndDayInFirstAppearanceOrderNewestFirstInside)
{
    seedTwoCases();
    auto cubit = makeCubit();
    cubit->init();

    const MedicalTreatmentsState& s = cubit->state();
    ASSERT_EQ(s.dailyCases.size(), 3);
    EXPECT_EQ(s.dailyCases[0].key, (DailyCaseKey{MedicalCaseId(QStringLiteral("c1")), QStringLiteral("2026-03-02")}));
    EXPECT_EQ(s.dailyCases[1].key, (DailyCaseKey{MedicalCaseId(QStringLiteral("c2")), QStringLiteral("2026-03-02")}));
    EXPECT_EQ(s.dailyCases[2].key, (DailyCaseKey{MedicalCaseId(QStringLiteral("c1")), QStringLiteral("2026-03-01")}));
    ASSERT_EQ(s.groupedMedicalTreatments.size(), 3);
    EXPECT_EQ(idsOf(s.groupedMedicalTreatments[0]), (QStringList{QStringLiteral("t2"), QStringLiteral("t1")}));
    EXPECT_EQ(idsOf(s.groupedMedicalTreatments[1]), QStringList{QStringLiteral("t3")});
    EXPECT_EQ(s.groupedMedicalTreatments[2].medicalCase.id.value(), QStringLiteral("c1"));
    EXPECT_EQ(s.groupedMedicalTreatments[2].day, QStringLiteral("2026-03-01"));
    EXPECT_FALSE(s.isLoading);
    EXPECT_TRUE(s.hasAllTreatmentsLoaded);
    EXPECT_FALSE(s.failure);
    // Only the first group is pinned from the start.
    ASSERT_EQ(s.stickyCases.size(), 1);
    EXPECT_EQ(s.stickyCases[0].medicalCase.id.value(), QStringLiteral("c1"));
    EXPECT_EQ(s.stickyCases[0].day, QStringLiteral("2026-03-02"));
}

TEST_F(MedicalTreatmentsCubitTest, TiesAreBrokenByDetailedTypeThenIdentifierDescending)
{
    const MedicalCase c1 = medicalCase(QStringLiteral("c1"));
    source->addCase(c1);
    const DateTime same = DateTime::utc(2026, 3, 2, 9);
    const auto a = treatment(QStringLiteral("a"), QStringLiteral("c1"), same,
                             MedicalTreatmentDetailedType::pointOfCareLabHematology);
    const auto b = treatment(QStringLiteral("b"), QStringLiteral("c1"), same,
                             MedicalTreatmentDetailedType::pointOfCareLabHematology);
    const auto r =
        treatment(QStringLiteral("r"), QStringLiteral("c1"), same, MedicalTreatmentDetailedType::referenceLabUnknown);
    for (const auto& t : {a, r, b}) {
        source->addEntry(t);
        source->addTreatment(t, c1);
    }
    auto cubit = makeCubit();
    cubit->init();
    ASSERT_EQ(cubit->state().groupedMedicalTreatments.size(), 1);
    EXPECT_EQ(idsOf(cubit->state().groupedMedicalTreatments[0]),
              (QStringList{QStringLiteral("r"), QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(MedicalTreatmentsCubitTest, ShowsTheFirstGroupWhileLaterGroupsAreStillRead)
{
    seedTwoCases();
    auto held = source->hold(QStringLiteral("case:c2"));
    auto cubit = makeCubit();
    cubit->init();

    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 1);
    EXPECT_FALSE(cubit->state().hasAllTreatmentsLoaded);

    held->release();
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 3);
    EXPECT_TRUE(cubit->state().hasAllTreatmentsLoaded);

    // Initial, identifiers grouped, then one state per group, then the final one.
    ASSERT_GE(states.size(), 5u);
    EXPECT_TRUE(states[0].isLoading);
    EXPECT_TRUE(states[0].dailyCases.isEmpty() || states[0].groupedMedicalTreatments.isEmpty());
}

TEST_F(MedicalTreatmentsCubitTest, NoTreatmentsEndsLoadingWithEverythingEmpty)
{
    auto cubit = makeCubit();
    cubit->init();
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_TRUE(cubit->state().hasAllTreatmentsLoaded);
    EXPECT_TRUE(cubit->state().dailyCases.isEmpty());
    EXPECT_FALSE(cubit->state().failure);
}

TEST_F(MedicalTreatmentsCubitTest, FailuresWhileLoading)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeTimelineSource&)> breakIt;
        bool expectFailure;
        int expectedGroups;
        QStringList firstGroupIds;
    };
    const std::vector<Case> cases = {
        {"identifier list fails",
         [](FakeTimelineSource& s) {
             s.entries = Result<QList<PatientTreatmentEntry>>::failure(failure(QStringLiteral("ids")));
         },
         true,
         0,
         {}},
        {"one treatment of a group fails: left out",
         [](FakeTimelineSource& s) { s.treatments.remove(QStringLiteral("t1")); },
         false,
         3,
         {QStringLiteral("t2")}},
        {"case of the first group fails: loading ends with the failure",
         [](FakeTimelineSource& s) { s.cases.remove(QStringLiteral("c1")); },
         true,
         0,
         {}},
        {"case of a later group fails: earlier groups stay",
         [](FakeTimelineSource& s) { s.cases.remove(QStringLiteral("c2")); },
         true,
         1,
         {QStringLiteral("t2"), QStringLiteral("t1")}},
        {"case without veterinarian ends loading",
         [](FakeTimelineSource& s) {
             MedicalCaseRecord record;
             record.medicalCase = medicalCase(QStringLiteral("c1"));
             s.cases.insert(QStringLiteral("c1"), Result<MedicalCaseRecord>::success(record));
         },
         true,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source = std::make_shared<FakeTimelineSource>();
        seedTwoCases();
        c.breakIt(*source);
        auto cubit = makeCubit();
        cubit->init();
        const MedicalTreatmentsState& s = cubit->state();
        EXPECT_FALSE(s.isLoading);
        EXPECT_EQ(static_cast<bool>(s.failure), c.expectFailure);
        ASSERT_EQ(s.groupedMedicalTreatments.size(), c.expectedGroups);
        if (!c.firstGroupIds.isEmpty()) {
            EXPECT_EQ(idsOf(s.groupedMedicalTreatments[0]), c.firstGroupIds);
        }
    }
}

TEST_F(MedicalTreatmentsCubitTest, OpenedForACaseTargetsTheNewestTreatmentOfItsFirstGroup)
{
    seedTwoCases();
    auto cubit = makeCubit(MedicalCaseId(QStringLiteral("c2")));
    auto held = source->hold(QStringLiteral("case:c1"));
    cubit->init();
    // Set before the first group is shown.
    ASSERT_TRUE(cubit->state().scrollToTreatmentId);
    EXPECT_EQ(cubit->state().scrollToTreatmentId->value(), QStringLiteral("t3"));
    EXPECT_TRUE(cubit->state().groupedMedicalTreatments.isEmpty());
    held->release();
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 3);
    // The start group is read once for the target and once in the loop.
    EXPECT_EQ(source->callCount(QStringLiteral("case:c2")), 2);
}

TEST_F(MedicalTreatmentsCubitTest, AStartGroupWithoutReadableTreatmentsGivesNoTargetAndLoadingGoesOn)
{
    seedTwoCases();
    source->treatments.remove(QStringLiteral("t3"));
    auto cubit = makeCubit(MedicalCaseId(QStringLiteral("c2")));
    cubit->init();
    EXPECT_FALSE(cubit->state().scrollToTreatmentId);
    EXPECT_TRUE(cubit->state().hasAllTreatmentsLoaded);
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 3);
}

TEST_F(MedicalTreatmentsCubitTest, ANewInitSupersedesAnEarlierRunStillAppendingGroups)
{
    seedTwoCases();
    auto held = source->hold(QStringLiteral("case:c2"));
    auto cubit = makeCubit();
    cubit->init();
    cubit->setActiveTreatmentId(MedicalTreatmentId(QStringLiteral("t1")));
    ASSERT_EQ(cubit->state().groupedMedicalTreatments.size(), 1);

    source->holds.clear();
    cubit->init();
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 3);
    EXPECT_FALSE(cubit->state().activeTreatmentId);
    const MedicalTreatmentsState afterSecond = cubit->state();

    // The first run's held read completes now and must not append anything.
    held->release();
    EXPECT_EQ(cubit->state(), afterSecond);
}

TEST_F(MedicalTreatmentsCubitTest, ClosedOrDestroyedWhileReadingChangesNothing)
{
    seedTwoCases();
    auto held = source->hold(QStringLiteral("case:c2"));
    auto cubit = makeCubit();
    cubit->init();
    cubit->close();
    const MedicalTreatmentsState atClose = cubit->state();
    held->release();
    EXPECT_EQ(cubit->state(), atClose);

    source = std::make_shared<FakeTimelineSource>();
    seedTwoCases();
    auto heldAgain = source->hold(QStringLiteral("treatment:t3"));
    auto doomed = makeCubit();
    doomed->init();
    doomed.reset();
    heldAgain->release(); // must not touch the destroyed holder
}

TEST_F(MedicalTreatmentsCubitTest, RefreshReplacesOnlyAKnownTreatmentInPlace)
{
    seedTwoCases();
    auto cubit = makeCubit();
    cubit->init();
    const MedicalTreatmentsState before = cubit->state();

    // Unknown: no read, no change.
    cubit->refreshTreatment(MedicalTreatmentId(QStringLiteral("elsewhere")));
    EXPECT_EQ(source->callCount(QStringLiteral("treatment:elsewhere")), 0);
    EXPECT_EQ(cubit->state(), before);

    // Known: the fresh record replaces the old one where it stands, even if its date moved.
    MedicalTreatment changed = treatment(QStringLiteral("t1"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 23));
    changed.reason = QStringLiteral("changed");
    source->addTreatment(changed, medicalCase(QStringLiteral("c1")));
    cubit->refreshTreatment(MedicalTreatmentId(QStringLiteral("t1")));
    const auto& group = cubit->state().groupedMedicalTreatments[0];
    EXPECT_EQ(idsOf(group), (QStringList{QStringLiteral("t2"), QStringLiteral("t1")}));
    EXPECT_EQ(group.medicalTreatments[1].medicalTreatment.reason, QStringLiteral("changed"));
    EXPECT_EQ(cubit->state().groupedMedicalTreatments[1], before.groupedMedicalTreatments[1]);

    // A failing re-read sets the failure and keeps the groups.
    source->treatments.insert(QStringLiteral("t3"),
                              Result<MedicalTreatmentRecord>::failure(failure(QStringLiteral("gone"))));
    cubit->refreshTreatment(MedicalTreatmentId(QStringLiteral("t3")));
    EXPECT_TRUE(cubit->state().failure);
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 3);
}

TEST_F(MedicalTreatmentsCubitTest, AReloadPutsTheFreshGroupsInAtOnceOrKeepsTheListWithTheFailure)
{
    seedTwoCases();
    auto cubit = makeCubit();
    cubit->init();
    cubit->addStickyCase(StickyCaseInfo{QStringLiteral("d1"), medicalCase(QStringLiteral("c1")), nullptr});
    const MedicalTreatmentsState before = cubit->state();

    // t3 (the only treatment of c2) was removed meanwhile.
    QList<PatientTreatmentEntry> entries = source->entries.data();
    entries.erase(
        std::remove_if(entries.begin(), entries.end(),
                       [](const PatientTreatmentEntry& e) { return e.treatmentId.value() == QStringLiteral("t3"); }),
        entries.end());
    source->entries = Result<QList<PatientTreatmentEntry>>::success(entries);
    states.clear();
    QCoro::waitFor(cubit->reload());
    ASSERT_EQ(states.size(), 1u) << "one change, no loading state in between";
    ASSERT_EQ(cubit->state().groupedMedicalTreatments.size(), 2);
    EXPECT_EQ(cubit->state().groupedMedicalTreatments[0], before.groupedMedicalTreatments[0]);
    EXPECT_EQ(cubit->state().groupedMedicalTreatments[1], before.groupedMedicalTreatments[2]);
    EXPECT_EQ(cubit->state().stickyCases, before.stickyCases);

    const MedicalTreatmentsState reloaded = cubit->state();
    source->entries = Result<QList<PatientTreatmentEntry>>::failure(failure(QStringLiteral("down")));
    QCoro::waitFor(cubit->reload());
    EXPECT_TRUE(cubit->state().failure);
    EXPECT_EQ(cubit->state().groupedMedicalTreatments, reloaded.groupedMedicalTreatments);
}

TEST_F(MedicalTreatmentsCubitTest, ActiveTreatmentScrollTargetAndPinnedHeaders)
{
    auto cubit = makeCubit();
    cubit->init();
    const MedicalTreatmentId id(QStringLiteral("t9"));
    EXPECT_FALSE(cubit->state().isTreatmentActive(id));
    cubit->setActiveTreatmentId(id);
    EXPECT_TRUE(cubit->state().isTreatmentActive(id));
    EXPECT_FALSE(cubit->state().isTreatmentActive(MedicalTreatmentId(QStringLiteral("t8"))));

    cubit->setScrollToTreatmentId(id);
    EXPECT_EQ(cubit->state().scrollToTreatmentId, id);
    cubit->setScrollToTreatmentId(std::nullopt);
    EXPECT_FALSE(cubit->state().scrollToTreatmentId);

    // Removing from an empty stack does nothing.
    cubit->removeStickyCase();
    EXPECT_TRUE(cubit->state().stickyCases.isEmpty());
    cubit->addStickyCase(StickyCaseInfo{QStringLiteral("d1"), medicalCase(QStringLiteral("c1")), nullptr});
    cubit->addStickyCase(StickyCaseInfo{QStringLiteral("d2"), medicalCase(QStringLiteral("c2")), nullptr});
    cubit->removeStickyCase();
    ASSERT_EQ(cubit->state().stickyCases.size(), 1);
    EXPECT_EQ(cubit->state().stickyCases[0].day, QStringLiteral("d1"));
}

TEST_F(MedicalTreatmentsCubitTest, DefaultDayTextUsesTheCataloguesDatePattern)
{
    // Midday UTC is the same calendar day in every zone the practices are in.
    EXPECT_EQ(MedicalTreatmentsCubit::defaultDayText(DateTime::utc(2026, 3, 10, 12)), QStringLiteral("3/10/2026"));
    L10n::load(u"de");
    EXPECT_EQ(MedicalTreatmentsCubit::defaultDayText(DateTime::utc(2026, 3, 10, 12)), QStringLiteral("10.03.2026"));
    L10n::load(u"en");
}

} // namespace
} // namespace movra
