/*
 * Tests how MedicalTreatmentsCubit turns a patient's treatment entries into groups by case and
 * day, and how it keeps them right through failures, reloads, moves and overlapping runs. A test
 * seeds the fake source, builds a cubit with makeCubit, starts it with init and compares the
 * resulting state. Without a hold the fake answers at once, so the state can be checked right
 * after the call. With a hold placed before the read, the test sees the half-loaded state and then
 * releases it. The fixture also records the emitted states, for tests that care about the steps in
 * between.
 */
#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/treatment_timeline/fake_timeline_source.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace timeline_testing;

// Keeps the order inside the group, so comparing the result checks sorting as well as membership.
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
    // Conversion to UTC matters for t4 at 23:30 on 1 March: in a zone one hour ahead, its local
    // day would be 2 March and it would join t1 and t2.
    return date.toUtc().date().toString(Qt::ISODate);
}

class MedicalTreatmentsCubitTest : public ::testing::Test
{
protected:
    // Loaded before each test, so a language chosen by an earlier test does not carry over.
    void SetUp() override { L10n::load(u"en"); }

    // The cubit gets the source that is current at this moment, so a test that swaps the source
    // must do so first. Nothing is read until the test calls init.
    std::unique_ptr<MedicalTreatmentsCubit> makeCubit(std::optional<MedicalCaseId> caseId = std::nullopt)
    {
        auto cubit = std::make_unique<MedicalTreatmentsCubit>(source, PatientId(QStringLiteral("patient")),
                                                              std::move(caseId), nullptr, &utcDay);
        // The callback captures the fixture and appends to the one shared list, so a test that
        // builds several cubits or looks at a single step clears states in between.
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
        // The times are out of order on purpose: t1 at 9:00 is listed before t2 at 18:00, so a
        // group sorted newest first has to swap them.
        const auto t1 = treatment(QStringLiteral("t1"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 9));
        const auto t2 = treatment(QStringLiteral("t2"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 18));
        const auto t3 = treatment(QStringLiteral("t3"), QStringLiteral("c2"), DateTime::utc(2026, 3, 2, 12));
        const auto t4 = treatment(QStringLiteral("t4"), QStringLiteral("c1"), DateTime::utc(2026, 3, 1, 23, 30));
        for (const auto& t : {t1, t2, t3, t4}) {
            // Entry and record come from the same treatment, so they agree on case and day until a
            // test replaces one of them.
            source->addEntry(t);
            source->addTreatment(t, t.medicalCaseId == c1.id ? c1 : c2);
        }
    }

    // A fresh source per test, since the test framework builds a new fixture object for each one.
    // It is shared with the cubits, so the test can go on changing it while they run.
    std::shared_ptr<FakeTimelineSource> source = std::make_shared<FakeTimelineSource>();
    std::vector<MedicalTreatmentsState> states;
};

// The seed gives three groups: c1 on 2 March with t2 and t1, c2 on 2 March with t3, and c1 on 1
// March with t4. The same case on two days makes two groups, and on the shared day c1 stands
// before c2 because it was listed first.
TEST_F(MedicalTreatmentsCubitTest, GroupsByCaseAndDayInFirstAppearanceOrderNewestFirstInside)
{
    seedTwoCases();
    auto cubit = makeCubit();
    cubit->init();

    const MedicalTreatmentsState& s = cubit->state();
    // The size is asserted, not just expected, because the lines below index into the list.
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

// The three treatments share one time, so the date cannot order them. a and b also share their
// type, which leaves the identifier to put b before a.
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
    // Listed in an order that differs from the expected r, b, a, so merely keeping the input order
    // would fail.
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
    // The case of the second group does not answer yet, so loading stops with one group shown.
    auto held = source->hold(QStringLiteral("case:c2"));
    auto cubit = makeCubit();
    cubit->init();

    // isLoading ends with the first group, while hasAllTreatmentsLoaded waits for the last one;
    // the two flags must not be treated as one.
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 1);
    EXPECT_FALSE(cubit->state().hasAllTreatmentsLoaded);

    // The rest of the run happens inside this call, so the final state is there when it returns.
    held->release();
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 3);
    EXPECT_TRUE(cubit->state().hasAllTreatmentsLoaded);

    // Initial, identifiers grouped, then one state per group, then the final one.
    ASSERT_GE(states.size(), 5u);
    EXPECT_TRUE(states[0].isLoading);
    EXPECT_TRUE(states[0].dailyCases.isEmpty() || states[0].groupedMedicalTreatments.isEmpty());
}

// An empty entry list is a success, not a failure, and must still end loading; otherwise the flag
// would stay set for a patient without treatments.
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
    // One row per kind of failure: breakIt damages a fully seeded source, and the other fields say
    // what must remain.
    struct Case
    {
        const char* name;
        std::function<void(FakeTimelineSource&)> breakIt;
        bool expectFailure;
        int expectedGroups;
        // Empty means the identifiers are not compared, as in the rows that expect no group at
        // all.
        QStringList firstGroupIds;
    };
    // A lost treatment and a lost case weigh differently. Without t1 the first group still shows
    // t2 and no failure is set. Without a case, loading stops there with a failure: losing c1
    // leaves 0 groups, while losing c2 leaves the one group read before it.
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
             // Replaces the seeded c1 with a record whose veterinarian is not set. The read itself
             // succeeds, yet the cubit must treat it as a failure.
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
        // Each row damages its source, so the next one needs a new source, seeded before breakIt
        // runs and before the cubit is built.
        source = std::make_shared<FakeTimelineSource>();
        seedTwoCases();
        c.breakIt(*source);
        auto cubit = makeCubit();
        cubit->init();
        const MedicalTreatmentsState& s = cubit->state();
        EXPECT_FALSE(s.isLoading);
        EXPECT_EQ(static_cast<bool>(s.failure), c.expectFailure);
        // Stops the test on a mismatch, so index 0 below is not read from an empty list.
        ASSERT_EQ(s.groupedMedicalTreatments.size(), c.expectedGroups);
        if (!c.firstGroupIds.isEmpty()) {
            EXPECT_EQ(idsOf(s.groupedMedicalTreatments[0]), c.firstGroupIds);
        }
    }
}

// Opened for c2, whose first group is the second in the list and holds just t3. The scroll target
// must be known before any group is shown, so it cannot depend on the loop having reached that
// group.
TEST_F(MedicalTreatmentsCubitTest, OpenedForACaseTargetsTheNewestTreatmentOfItsFirstGroup)
{
    seedTwoCases();
    auto cubit = makeCubit(MedicalCaseId(QStringLiteral("c2")));
    // Holding c1 stops the loop at its very first group. The hold may come after makeCubit,
    // because it is looked up when init makes the read.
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
    // Removes the record but not the entry, so c2 still has a group on 2 March with nothing
    // readable in it.
    source->treatments.remove(QStringLiteral("t3"));
    auto cubit = makeCubit(MedicalCaseId(QStringLiteral("c2")));
    cubit->init();
    EXPECT_FALSE(cubit->state().scrollToTreatmentId);
    EXPECT_TRUE(cubit->state().hasAllTreatmentsLoaded);
    // The group of c2 still counts although its one treatment could not be read, so users of the
    // state must expect a group with an empty treatment list.
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 3);
}

// The first run is left waiting in its second group while a second run loads everything. Whatever
// the first run gets back afterwards is stale; appending it would add groups twice.
TEST_F(MedicalTreatmentsCubitTest, ANewInitSupersedesAnEarlierRunStillAppendingGroups)
{
    seedTwoCases();
    auto held = source->hold(QStringLiteral("case:c2"));
    auto cubit = makeCubit();
    cubit->init();
    // Set so that the second init can be seen to clear it.
    cubit->setActiveTreatmentId(MedicalTreatmentId(QStringLiteral("t1")));
    ASSERT_EQ(cubit->state().groupedMedicalTreatments.size(), 1);

    // Lets the second run read c2 freely. The first run stays suspended on its own Hold, which the
    // local held pointer also keeps alive.
    source->holds.clear();
    cubit->init();
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 3);
    EXPECT_FALSE(cubit->state().activeTreatmentId);
    // A copy, not a reference, since it is compared with the live state after the release.
    const MedicalTreatmentsState afterSecond = cubit->state();

    // The first run's held read completes now and must not append anything.
    held->release();
    EXPECT_EQ(cubit->state(), afterSecond);
}

// Two ways for a cubit to end while a read is pending: closed but still alive, where the state
// must stay as it was, and destroyed, where the resumed read must find no cubit to write to.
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
    // Held on a treatment this time, so the cubit is destroyed at a different point of the second
    // group than the case read above.
    auto heldAgain = source->hold(QStringLiteral("treatment:t3"));
    auto doomed = makeCubit();
    doomed->init();
    // Destroys the cubit while its read is suspended; the hold and the source live on in the test.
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
    // The call log proves that no read was made; an unchanged state alone could also come from a
    // read whose answer was dropped.
    EXPECT_EQ(source->callCount(QStringLiteral("treatment:elsewhere")), 0);
    EXPECT_EQ(cubit->state(), before);

    // Known: the fresh record replaces the old one in its group, which stays newest first when
    // the time moved within the day.
    MedicalTreatment changed = treatment(QStringLiteral("t1"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 23));
    // A changed text besides the changed time shows that the whole record was replaced and not
    // just moved. At 23:00, t1 now comes before t2 at 18:00.
    changed.reason = QStringLiteral("changed");
    source->addTreatment(changed, medicalCase(QStringLiteral("c1")));
    cubit->refreshTreatment(MedicalTreatmentId(QStringLiteral("t1")));
    // Refers into the cubit's own state, so it is used only before the next refresh changes that
    // state.
    const auto& group = cubit->state().groupedMedicalTreatments[0];
    EXPECT_EQ(idsOf(group), (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
    EXPECT_EQ(group.medicalTreatments[0].medicalTreatment.reason, QStringLiteral("changed"));
    // The group of c2 must stay equal to its earlier copy, since a refresh within one day has no
    // reason to touch other groups.
    EXPECT_EQ(cubit->state().groupedMedicalTreatments[1], before.groupedMedicalTreatments[1]);

    // A failing re-read sets the failure and keeps the groups.
    source->treatments.insert(QStringLiteral("t3"),
                              Result<MedicalTreatmentRecord>::failure(failure(QStringLiteral("gone"))));
    cubit->refreshTreatment(MedicalTreatmentId(QStringLiteral("t3")));
    EXPECT_TRUE(cubit->state().failure);
    EXPECT_EQ(cubit->state().groupedMedicalTreatments.size(), 3);
}

// A reload differs from init: the old list stays visible until the new one is complete, pinned
// headers are kept, and a failed reload leaves the groups alone.
TEST_F(MedicalTreatmentsCubitTest, AReloadPutsTheFreshGroupsInAtOnceOrKeepsTheListWithTheFailure)
{
    seedTwoCases();
    auto cubit = makeCubit();
    cubit->init();
    // Adds a second pinned header to the one set by init, so a reload that reset the pins to their
    // starting state would be noticed.
    cubit->addStickyCase(StickyCaseInfo{QStringLiteral("d1"), medicalCase(QStringLiteral("c1")), nullptr});
    const MedicalTreatmentsState before = cubit->state();

    // t3 (the only treatment of c2) was removed meanwhile.
    QList<PatientTreatmentEntry> entries = source->entries.data();
    entries.erase(
        std::remove_if(entries.begin(), entries.end(),
                       [](const PatientTreatmentEntry& e) { return e.treatmentId.value() == QStringLiteral("t3"); }),
        entries.end());
    source->entries = Result<QList<PatientTreatmentEntry>>::success(entries);
    // Drops the states from init, so that the count below covers the reload alone.
    states.clear();
    QCoro::waitFor(cubit->reload());
    ASSERT_EQ(states.size(), 1u) << "one change, no loading state in between";
    ASSERT_EQ(cubit->state().groupedMedicalTreatments.size(), 2);
    // Without c2 the former group 2 moves up to index 1, and both remaining groups keep their
    // content.
    EXPECT_EQ(cubit->state().groupedMedicalTreatments[0], before.groupedMedicalTreatments[0]);
    EXPECT_EQ(cubit->state().groupedMedicalTreatments[1], before.groupedMedicalTreatments[2]);
    EXPECT_EQ(cubit->state().stickyCases, before.stickyCases);

    const MedicalTreatmentsState reloaded = cubit->state();
    // Now the entry list itself fails, which must add the failure without emptying the list on
    // screen.
    source->entries = Result<QList<PatientTreatmentEntry>>::failure(failure(QStringLiteral("down")));
    QCoro::waitFor(cubit->reload());
    EXPECT_TRUE(cubit->state().failure);
    EXPECT_EQ(cubit->state().groupedMedicalTreatments, reloaded.groupedMedicalTreatments);
}

// Works on an empty timeline: these setters take the identifier or header as given and do not
// require it to belong to a shown group.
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
    // Headers form a stack: with d1 and then d2 added, one removal takes d2 and leaves d1.
    cubit->addStickyCase(StickyCaseInfo{QStringLiteral("d1"), medicalCase(QStringLiteral("c1")), nullptr});
    cubit->addStickyCase(StickyCaseInfo{QStringLiteral("d2"), medicalCase(QStringLiteral("c2")), nullptr});
    cubit->removeStickyCase();
    ASSERT_EQ(cubit->state().stickyCases.size(), 1);
    EXPECT_EQ(cubit->state().stickyCases[0].day, QStringLiteral("d1"));
}

// "case/day" of each group, as the timeline shows them.
QStringList keysOf(const QList<GroupedMedicalTreatments>& groups)
{
    QStringList keys;
    for (const GroupedMedicalTreatments& group : groups) {
        keys << group.medicalCase.id.value() + QLatin1Char('/') + group.day;
    }
    return keys;
}

// The same text form for the daily cases, so one expected list can check them and the loaded
// groups alike.
QStringList keysOf(const QList<DailyCase>& dailyCases)
{
    QStringList keys;
    for (const DailyCase& daily : dailyCases) {
        keys << daily.key.caseId.value() + QLatin1Char('/') + daily.key.day;
    }
    return keys;
}

// The backend's order must not decide the order of the days, but it does decide which case comes
// first within a day. Each row lists the same seven treatments in another order.
TEST_F(MedicalTreatmentsCubitTest, DaysRunNewestFirstWhateverOrderTheBackendListsThemIn)
{
    // Bello's case over four days and a second case on one of them; `a` and `b` are on the same
    // day in c1, `x` in c2 on that day too.
    const QList<MedicalTreatment> all{
        treatment(QStringLiteral("jan10"), QStringLiteral("c1"), DateTime::utc(2026, 1, 10, 9)),
        treatment(QStringLiteral("feb03"), QStringLiteral("c1"), DateTime::utc(2026, 2, 3, 14)),
        treatment(QStringLiteral("mar05"), QStringLiteral("c1"), DateTime::utc(2026, 3, 5, 16)),
        treatment(QStringLiteral("jan11a"), QStringLiteral("c1"), DateTime::utc(2026, 1, 11, 8)),
        treatment(QStringLiteral("jan11b"), QStringLiteral("c1"), DateTime::utc(2026, 1, 11, 20)),
        treatment(QStringLiteral("jan11x"), QStringLiteral("c2"), DateTime::utc(2026, 1, 11, 12)),
        treatment(QStringLiteral("mar01"), QStringLiteral("c1"), DateTime::utc(2026, 3, 1, 7)),
    };
    struct Case
    {
        const char* name;
        QStringList listed;
        QStringList expected;
    };
    // Applies when jan11a or jan11b is listed before jan11x: c1 then precedes c2 on 11 January.
    const QStringList c1First{"c1/2026-03-05", "c1/2026-03-01", "c1/2026-02-03",
                              "c1/2026-01-11", "c2/2026-01-11", "c1/2026-01-10"};
    // Applies when jan11x is listed first on that day. Only the two groups of 11 January change
    // places.
    const QStringList c2First{"c1/2026-03-05", "c1/2026-03-01", "c1/2026-02-03",
                              "c2/2026-01-11", "c1/2026-01-11", "c1/2026-01-10"};
    const std::vector<Case> cases{
        {"by identifier, as the old seed did",
         {"jan10", "feb03", "mar05", "jan11a", "jan11b", "jan11x", "mar01"},
         c1First},
        {"newest first", {"mar05", "mar01", "feb03", "jan11b", "jan11x", "jan11a", "jan10"}, c1First},
        {"oldest first", {"jan10", "jan11a", "jan11x", "jan11b", "feb03", "mar01", "mar05"}, c1First},
        {"the other case first on the shared day",
         {"jan11x", "mar01", "jan10", "jan11b", "mar05", "feb03", "jan11a"},
         c2First},
    };
    const MedicalCase c1 = medicalCase(QStringLiteral("c1"));
    const MedicalCase c2 = medicalCase(QStringLiteral("c2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source = std::make_shared<FakeTimelineSource>();
        source->addCase(c1);
        source->addCase(c2);
        for (const QString& id : c.listed) {
            // Dereferenced without a check, so an identifier added to a row must also exist in the
            // list above.
            const auto t = *std::find_if(all.begin(), all.end(), [&id](const auto& t) { return t.id.value() == id; });
            source->addEntry(t);
            source->addTreatment(t, t.medicalCaseId == c1.id ? c1 : c2);
        }
        // States of the previous row would otherwise be compared with this row's expected order.
        states.clear();
        auto cubit = makeCubit();
        cubit->init();
        EXPECT_EQ(keysOf(cubit->state().dailyCases), c.expected);
        EXPECT_EQ(keysOf(cubit->state().groupedMedicalTreatments), c.expected);
        // Positions 3 and 4 are the two groups of 11 January in either order. Two treatments of c1
        // and one of c2 make 3, so none was lost or doubled.
        EXPECT_EQ(idsOf(cubit->state().groupedMedicalTreatments[3]).size() +
                      idsOf(cubit->state().groupedMedicalTreatments[4]).size(),
                  3);
        // While the groups come in, what is shown is always the start of the final list.
        for (const MedicalTreatmentsState& state : states) {
            const QStringList shown = keysOf(state.groupedMedicalTreatments);
            // Compares with as many leading keys as are shown, so an empty list passes. A group
            // inserted above one already visible would fail here.
            EXPECT_EQ(shown, c.expected.mid(0, shown.size()));
        }
        // The newest day is pinned from the start.
        ASSERT_FALSE(cubit->state().stickyCases.isEmpty());
        EXPECT_EQ(cubit->state().stickyCases.first().day, QStringLiteral("2026-03-05"));
    }
}

// The rows build on each other with one cubit, so their order matters: each starts from the groups
// the previous move left behind.
TEST_F(MedicalTreatmentsCubitTest, ATreatmentMovedToAnotherDayGoesToThatDaysGroup)
{
    seedTwoCases();
    // c3 is readable but has no entry, so it is not shown until a treatment moves to it.
    source->addCase(medicalCase(QStringLiteral("c3")));
    auto cubit = makeCubit();
    cubit->init();
    ASSERT_EQ(keysOf(cubit->state().groupedMedicalTreatments),
              (QStringList{"c1/2026-03-02", "c2/2026-03-02", "c1/2026-03-01"}));

    struct Move
    {
        const char* name;
        QString id;
        QString caseId;
        DateTime date;
        QStringList expected;
        // The full content of the group that holds the treatment after the move, newest first.
        QStringList groupOfMoved;
    };
    const std::vector<Move> moves{
        // To a newer day of its case: a new group at the top, made with the case shown already.
        {"to a newer day",
         "t1",
         "c1",
         DateTime::utc(2026, 3, 5, 10),
         {"c1/2026-03-05", "c1/2026-03-02", "c2/2026-03-02", "c1/2026-03-01"},
         {"t1"}},
        // Back to its old day, newest there.
        {"back",
         "t1",
         "c1",
         DateTime::utc(2026, 3, 2, 20),
         {"c1/2026-03-02", "c2/2026-03-02", "c1/2026-03-01"},
         {"t1", "t2"}},
        // The only treatment of a group to another day: its old group goes, and on the new day
        // it stands where the backend listed it, before t4.
        {"the last of its group",
         "t3",
         "c2",
         DateTime::utc(2026, 3, 1, 8),
         {"c1/2026-03-02", "c2/2026-03-01", "c1/2026-03-01"},
         {"t3"}},
        // To a case none of whose days is shown: the case is read.
        {"to another case",
         "t4",
         "c3",
         DateTime::utc(2026, 3, 1, 6),
         {"c1/2026-03-02", "c2/2026-03-01", "c3/2026-03-01"},
         {"t4"}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        // Replaces the record alone. The source's entry still names the old day and case, so the
        // cubit can learn of the move only from the record it reads again.
        source->addTreatment(treatment(move.id, move.caseId, move.date), medicalCase(move.caseId));
        QCoro::waitFor(cubit->refreshTreatment(MedicalTreatmentId(move.id)));
        const MedicalTreatmentsState& state = cubit->state();
        EXPECT_FALSE(state.failure);
        EXPECT_EQ(keysOf(state.dailyCases), move.expected);
        EXPECT_EQ(keysOf(state.groupedMedicalTreatments), move.expected);
        // Counts the groups that contain the moved treatment. The result must be 1: 0 would mean
        // it was lost, 2 that a copy stayed in its old group.
        qsizetype holding = 0;
        for (const GroupedMedicalTreatments& group : state.groupedMedicalTreatments) {
            if (idsOf(group).contains(move.id)) {
                ++holding;
                EXPECT_EQ(idsOf(group), move.groupOfMoved);
                EXPECT_EQ(group.medicalCase.id.value(), move.caseId);
                // A group newly made by a move needs its veterinarian too, whether its case was
                // shown before or had to be read.
                EXPECT_TRUE(group.veterinarian);
            }
        }
        EXPECT_EQ(holding, 1);
    }
}

// A refresh arrives in the middle of a run. The run planned its groups from the old entries, where
// t2 is on 2 March, so it must take the move into account when it reaches the group of 1 March.
TEST_F(MedicalTreatmentsCubitTest, ATreatmentMovedWhileTheGroupsAreReadEndsUpOnItsNewDayOnly)
{
    seedTwoCases();
    // The second group's case answers only after t2 has moved to the last day, not read yet.
    auto held = source->hold(QStringLiteral("case:c2"));
    auto cubit = makeCubit();
    cubit->init();
    ASSERT_EQ(cubit->state().groupedMedicalTreatments.size(), 1);
    source->addTreatment(treatment(QStringLiteral("t2"), QStringLiteral("c1"), DateTime::utc(2026, 3, 1, 6)),
                         medicalCase(QStringLiteral("c1")));
    // Completes although the run is still held, because the hold covers the case of c2 and this
    // refresh reads t2.
    QCoro::waitFor(cubit->refreshTreatment(MedicalTreatmentId(QStringLiteral("t2"))));
    held->release();

    const MedicalTreatmentsState& state = cubit->state();
    ASSERT_TRUE(state.hasAllTreatmentsLoaded);
    EXPECT_EQ(keysOf(state.groupedMedicalTreatments), (QStringList{"c1/2026-03-02", "c2/2026-03-02", "c1/2026-03-01"}));
    EXPECT_EQ(idsOf(state.groupedMedicalTreatments[0]), QStringList{QStringLiteral("t1")});
    // t4 at 23:30 stays ahead of t2 at 6:00, so the late arrival is sorted in and not just
    // appended.
    EXPECT_EQ(idsOf(state.groupedMedicalTreatments[2]), (QStringList{QStringLiteral("t4"), QStringLiteral("t2")}));
}

// The index counts from 0 and is included: pinning through 2 gives three headers, with the named
// group last. A smaller index shortens the stack again.
TEST_F(MedicalTreatmentsCubitTest, PinningThroughAGroupStacksTheGroupsAboveIt)
{
    seedTwoCases();
    auto cubit = makeCubit();
    cubit->init();
    cubit->pinThrough(2);
    ASSERT_EQ(cubit->state().stickyCases.size(), 3);
    EXPECT_EQ(cubit->state().stickyCases.last().day, QStringLiteral("2026-03-01"));
    // Cleared so that an emission caused by the repeated call would be the only element.
    states.clear();
    cubit->pinThrough(2);
    EXPECT_TRUE(states.empty()) << "the same stack is not emitted again";
    cubit->pinThrough(0);
    ASSERT_EQ(cubit->state().stickyCases.size(), 1);
    EXPECT_EQ(cubit->state().stickyCases.last().medicalCase.id.value(), QStringLiteral("c1"));
}

TEST_F(MedicalTreatmentsCubitTest, DefaultDayTextUsesTheCataloguesDatePattern)
{
    // Midday UTC is the same calendar day in every zone the practices are in.
    EXPECT_EQ(MedicalTreatmentsCubit::defaultDayText(DateTime::utc(2026, 3, 10, 12)), QStringLiteral("3/10/2026"));
    // The same instant must now give the German form, so the pattern has to follow the language
    // loaded at the time of the call.
    L10n::load(u"de");
    EXPECT_EQ(MedicalTreatmentsCubit::defaultDayText(DateTime::utc(2026, 3, 10, 12)), QStringLiteral("10.03.2026"));
    // Puts English back, since the loaded language is not tied to this fixture and would outlast
    // the test.
    L10n::load(u"en");
}

} // namespace
} // namespace movra
