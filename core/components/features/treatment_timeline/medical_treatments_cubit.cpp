#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"

#include "core/components/features/treatment_timeline/treatment_timeline_source.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "tulm_api/failures/unknown_failure.h"
#include "tulm_api/result/concurrent_reads.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace movra {

namespace {

FailurePtr noSourceFailure()
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                       QStringLiteral("Unknown failure: no medical care repositories"));
}

FailurePtr noVeterinarianFailure()
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                       QStringLiteral("Unknown failure: the medical case has no veterinarian"));
}

// The day groups of the entries, newest day first. A backend may list treatments in any order,
// and a history out of date order misleads whoever reads it. The days are ordered by their
// newest treatment: the days of one calendar are disjoint stretches of time, so that orders them
// as their dates do, whatever the day text. The keys of one day keep the order in which each
// first occurs in the backend's answer, and the treatments of a key the backend's order.
QList<DailyCase> dailyCasesOf(const QList<PatientTreatmentEntry>& entries,
                              const MedicalTreatmentsCubit::DayText& dayText)
{
    struct Day
    {
        DateTime newest;
        QList<DailyCase> cases;
    };
    std::vector<Day> days;
    QHash<QString, std::size_t> dayIndex;
    QHash<DailyCaseKey, std::pair<std::size_t, qsizetype>> caseIndex;
    for (const PatientTreatmentEntry& entry : entries) {
        const DailyCaseKey key{entry.medicalCaseId, dayText(entry.treatmentDateUtc)};
        auto foundDay = dayIndex.constFind(key.day);
        if (foundDay == dayIndex.cend()) {
            foundDay = dayIndex.insert(key.day, days.size());
            days.push_back(Day{entry.treatmentDateUtc, {}});
        }
        Day& day = days[*foundDay];
        day.newest = std::max(day.newest, entry.treatmentDateUtc);
        auto foundCase = caseIndex.constFind(key);
        if (foundCase == caseIndex.cend()) {
            foundCase = caseIndex.insert(key, {*foundDay, day.cases.size()});
            day.cases.append(DailyCase{key, {}});
        }
        days[foundCase->first].cases[foundCase->second].treatmentIds.append(entry.treatmentId);
    }
    std::stable_sort(days.begin(), days.end(), [](const Day& a, const Day& b) { return b.newest < a.newest; });
    QList<DailyCase> dailyCases;
    dailyCases.reserve(caseIndex.size());
    for (Day& day : days) {
        dailyCases.append(std::move(day.cases));
    }
    return dailyCases;
}

// Where each key stands in the timeline.
QHash<DailyCaseKey, qsizetype> ranksOf(const QList<DailyCase>& dailyCases)
{
    QHash<DailyCaseKey, qsizetype> ranks;
    ranks.reserve(dailyCases.size());
    for (qsizetype i = 0; i < dailyCases.size(); ++i) {
        ranks.insert(dailyCases.at(i).key, i);
    }
    return ranks;
}

DailyCaseKey keyOf(const GroupedMedicalTreatments& group)
{
    return DailyCaseKey{group.medicalCase.id, group.day};
}

void sortNewestFirst(QList<MedicalTreatmentRecord>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const MedicalTreatmentRecord& a, const MedicalTreatmentRecord& b) {
                         return b.medicalTreatment.compareTo(a.medicalTreatment) < 0;
                     });
}

// Whether a fresh read of a group shows what the old one does (people compared by value).
bool readsAsBefore(const GroupedMedicalTreatments& old, const GroupedMedicalTreatments& fresh)
{
    const bool sameVeterinarian =
        old.veterinarian == fresh.veterinarian ||
        (old.veterinarian && fresh.veterinarian &&
         static_cast<const MovraUser&>(*old.veterinarian) == static_cast<const MovraUser&>(*fresh.veterinarian));
    return sameVeterinarian && old.medicalCase == fresh.medicalCase && old.day == fresh.day &&
           sameRecords(old.medicalTreatments, fresh.medicalTreatments);
}

} // namespace

bool sameRecords(const QList<MedicalTreatmentRecord>& lhs, const QList<MedicalTreatmentRecord>& rhs)
{
    return std::equal(lhs.begin(), lhs.end(), rhs.begin(), rhs.end(), sameRecord);
}

MedicalTreatmentsCubit::MedicalTreatmentsCubit(std::shared_ptr<TreatmentTimelineSource> source, PatientId patientId,
                                               std::optional<MedicalCaseId> medicalCaseId, QObject* parent,
                                               DayText dayText)
    : KivoCubitBase<MedicalTreatmentsState>(MedicalTreatmentsState{}, parent)
    , m_source(std::move(source))
    , m_patientId(std::move(patientId))
    , m_medicalCaseId(std::move(medicalCaseId))
    , m_dayText(dayText ? std::move(dayText) : DayText(&MedicalTreatmentsCubit::defaultDayText))
{
}

QString MedicalTreatmentsCubit::defaultDayText(const DateTime& treatmentDateUtc)
{
    return DateTimeFormats::dateFormat().format(treatmentDateUtc.toUtc().toQDateTime());
}

QCoro::Task<> MedicalTreatmentsCubit::init()
{
    // A later run supersedes this one, so it never appends its groups to the newer run's list.
    return loadInSteps([this](const LoadRun& run) { return readTimeline(run); });
}

QCoro::Task<> MedicalTreatmentsCubit::readTimeline(LoadRun run)
{
    emitState(MedicalTreatmentsState{});
    if (!m_source) {
        finishLoading(noSourceFailure());
        co_return;
    }
    const auto source = m_source;

    auto entriesRead = run.begin([&] { return source->readTreatmentEntries(m_patientId); });
    const Result<QList<PatientTreatmentEntry>> entries = co_await run.read(std::move(entriesRead));
    if (entries.isFailure()) {
        MedicalTreatmentsState next = state();
        next.isLoading = false;
        next.failure = entries.failure();
        emitState(next);
        co_return;
    }

    m_entries = entries.data();
    const QList<DailyCase> dailyCases = dailyCasesOf(m_entries, m_dayText);
    {
        MedicalTreatmentsState next = state();
        next.dailyCases = dailyCases;
        emitState(next);
    }

    if (m_medicalCaseId) {
        const auto start = std::find_if(dailyCases.begin(), dailyCases.end(), [this](const DailyCase& daily) {
            return daily.key.caseId == *m_medicalCaseId;
        });
        if (start != dailyCases.end()) {
            const DailyCase startCase = *start;
            auto startRead = run.begin([&] {
                return getGroupedMedicalTreatmentsForDay(startCase.key.caseId, startCase.key.day,
                                                         startCase.treatmentIds);
            });
            const Result<GroupedMedicalTreatments> group = co_await run.read(std::move(startRead));
            // A group that cannot be read, or has no readable treatment, gives no target.
            if (!group.isFailure() && !group.data().medicalTreatments.isEmpty()) {
                setScrollToTreatmentId(group.data().medicalTreatments.first().medicalTreatment.id);
            }
        }
    }

    // The groups are read in the timeline's order, the next one always from the state as it
    // is then: a treatment refreshed meanwhile may have moved to a day not read yet.
    QSet<DailyCaseKey> read;
    while (true) {
        const QList<DailyCase>& keys = state().dailyCases;
        const auto unread = std::find_if(keys.cbegin(), keys.cend(),
                                         [&read](const DailyCase& daily) { return !read.contains(daily.key); });
        if (unread == keys.cend()) {
            break;
        }
        const DailyCase daily = *unread;
        read.insert(daily.key);
        auto groupRead = run.begin(
            [&] { return getGroupedMedicalTreatmentsForDay(daily.key.caseId, daily.key.day, daily.treatmentIds); });
        const Result<GroupedMedicalTreatments> group = co_await run.read(std::move(groupRead));
        if (group.isFailure()) {
            // The failure ends the loading of this and every later group: the view shows it
            // instead of waiting for ever.
            finishLoading(group.failure());
            co_return;
        }
        MedicalTreatmentsState next = state();
        const bool first = next.groupedMedicalTreatments.isEmpty();
        if (!placeReadGroup(next, group.data())) {
            continue;
        }
        if (first && next.stickyCases.isEmpty()) {
            const GroupedMedicalTreatments& top = next.groupedMedicalTreatments.first();
            next.stickyCases.append(StickyCaseInfo{top.day, top.medicalCase, top.veterinarian});
        }
        next.isLoading = false;
        emitState(next);
    }
    finishLoading(nullptr);
}

const QHash<DailyCaseKey, qsizetype>& MedicalTreatmentsCubit::ranksIn(const QList<DailyCase>& dailyCases) const
{
    // A list that shares its data with the one ranked last holds the same keys: a change to
    // either would have given it data of its own.
    const bool same = !m_rankedCases.isEmpty() && m_rankedCases.size() == dailyCases.size() &&
                      m_rankedCases.constData() == dailyCases.constData();
    if (!same) {
        m_ranks = ranksOf(dailyCases);
        m_rankedCases = dailyCases;
    }
    return m_ranks;
}

bool MedicalTreatmentsCubit::placeReadGroup(MedicalTreatmentsState& next, GroupedMedicalTreatments group) const
{
    const QHash<DailyCaseKey, qsizetype>& ranks = ranksIn(next.dailyCases);
    const DailyCaseKey key = keyOf(group);
    const auto rank = ranks.constFind(key);
    if (rank == ranks.cend()) {
        return false;
    }
    // Only what still belongs to the key: a treatment refreshed meanwhile may have moved away.
    const QList<MedicalTreatmentId>& ids = next.dailyCases.at(*rank).treatmentIds;
    group.medicalTreatments.removeIf(
        [&ids](const MedicalTreatmentRecord& record) { return !ids.contains(record.medicalTreatment.id); });
    QList<GroupedMedicalTreatments>& groups = next.groupedMedicalTreatments;
    qsizetype at = 0;
    while (at < groups.size()) {
        const DailyCaseKey shown = keyOf(groups.at(at));
        if (shown == key) {
            // A treatment that moved here while the group was read is kept as it was put here.
            for (const MedicalTreatmentRecord& record : groups.at(at).medicalTreatments) {
                const bool inRead = std::any_of(group.medicalTreatments.cbegin(), group.medicalTreatments.cend(),
                                                [&record](const MedicalTreatmentRecord& r) {
                                                    return r.medicalTreatment.id == record.medicalTreatment.id;
                                                });
                if (!inRead && ids.contains(record.medicalTreatment.id)) {
                    group.medicalTreatments.append(record);
                }
            }
            sortNewestFirst(group.medicalTreatments);
            groups[at] = std::move(group);
            return true;
        }
        if (ranks.value(shown, -1) > *rank) {
            break;
        }
        ++at;
    }
    groups.insert(at, std::move(group));
    return true;
}

void MedicalTreatmentsCubit::finishLoading(FailurePtr failure)
{
    MedicalTreatmentsState next = state();
    next.isLoading = false;
    next.hasAllTreatmentsLoaded = true;
    if (failure) {
        next.failure = std::move(failure);
    }
    emitState(next);
}

QCoro::Task<Result<GroupedMedicalTreatments>> MedicalTreatmentsCubit::getGroupedMedicalTreatmentsForDay(
    MedicalCaseId caseId, QString day, QList<MedicalTreatmentId> ids)
{
    using R = Result<GroupedMedicalTreatments>;
    if (!m_source) {
        co_return R::failure(noSourceFailure());
    }
    // The source is held by this frame: the read may outlive the state holder.
    const auto source = m_source;
    const Result<MedicalCaseRecord> medicalCase = co_await source->readMedicalCase(std::move(caseId));
    if (medicalCase.isFailure()) {
        co_return R::failure(medicalCase.failure());
    }
    if (!medicalCase.data().veterinarian) {
        co_return R::failure(noVeterinarianFailure());
    }

    // A treatment that cannot be read is left out of its day.
    QCoro::Task<ConcurrentReads<MedicalTreatmentRecord>> running = readConcurrently<MedicalTreatmentRecord>(
        std::move(ids), [source](MedicalTreatmentId id) { return source->readMedicalTreatment(std::move(id)); });
    ConcurrentReads<MedicalTreatmentRecord> reads = co_await std::move(running);

    GroupedMedicalTreatments group;
    group.medicalCase = medicalCase.data().medicalCase;
    group.veterinarian = medicalCase.data().veterinarian;
    group.day = std::move(day);
    for (auto& record : reads.values) {
        if (record) {
            group.medicalTreatments.append(std::move(*record));
        }
    }
    sortNewestFirst(group.medicalTreatments);
    co_return R::success(std::move(group));
}

QCoro::Task<> MedicalTreatmentsCubit::refreshTreatment(MedicalTreatmentId id)
{
    // A reload started meanwhile owns the state then; this answer belongs to the old run.
    return joinLoad([this, id = std::move(id)](const LoadRun& run) { return refreshIn(run, id); });
}

QCoro::Task<> MedicalTreatmentsCubit::refreshIn(LoadRun run, MedicalTreatmentId id)
{
    if (!m_source) {
        co_return;
    }
    const bool known = std::any_of(state().dailyCases.begin(), state().dailyCases.end(),
                                   [&id](const DailyCase& daily) { return daily.treatmentIds.contains(id); });
    if (!known) {
        co_return;
    }
    const auto source = m_source;
    const Result<MedicalTreatmentRecord> result = co_await run.read([&] { return source->readMedicalTreatment(id); });
    MedicalTreatmentsState next = state();
    if (result.isFailure()) {
        next.failure = result.failure();
        emitState(next);
        co_return;
    }
    const MedicalTreatmentRecord fresh = result.data();
    const MedicalTreatment& treatment = fresh.medicalTreatment;
    const DailyCaseKey freshKey{treatment.medicalCaseId, m_dayText(treatment.treatmentDateUtc)};
    const auto oldCase = std::find_if(next.dailyCases.cbegin(), next.dailyCases.cend(),
                                      [&id](const DailyCase& daily) { return daily.treatmentIds.contains(id); });
    if (oldCase == next.dailyCases.cend() || oldCase->key == freshKey) {
        // Still on its day: replaced where it is shown, and its group kept newest first (its
        // time may have changed).
        for (GroupedMedicalTreatments& group : next.groupedMedicalTreatments) {
            bool replaced = false;
            for (MedicalTreatmentRecord& record : group.medicalTreatments) {
                if (record.medicalTreatment.id == treatment.id) {
                    record = fresh;
                    replaced = true;
                }
            }
            if (replaced) {
                sortNewestFirst(group.medicalTreatments);
            }
        }
        for (PatientTreatmentEntry& entry : m_entries) {
            if (entry.treatmentId == treatment.id) {
                entry.treatmentDateUtc = treatment.treatmentDateUtc;
            }
        }
        emitState(next);
        co_return;
    }

    // Moved to another day (or case): the groups are made again from the listed entries, and
    // the treatment goes to the group of its new key.
    for (PatientTreatmentEntry& entry : m_entries) {
        if (entry.treatmentId == treatment.id) {
            entry.treatmentDateUtc = treatment.treatmentDateUtc;
            entry.medicalCaseId = treatment.medicalCaseId;
        }
    }
    // The case and its veterinarian for a new group: from a shown day of the case, else read
    // with its people, as a group is.
    const auto caseOf = [&freshKey](const QList<GroupedMedicalTreatments>& groups) {
        return std::find_if(groups.cbegin(), groups.cend(), [&freshKey](const GroupedMedicalTreatments& group) {
            return group.medicalCase.id == freshKey.caseId;
        });
    };
    std::optional<MedicalCaseRecord> readCase;
    if (caseOf(next.groupedMedicalTreatments) == next.groupedMedicalTreatments.cend()) {
        const Result<MedicalCaseRecord> medicalCase =
            co_await run.read([&] { return source->readMedicalCase(freshKey.caseId); });
        if (medicalCase.isFailure() || !medicalCase.data().veterinarian) {
            next = state();
            next.failure = medicalCase.isFailure() ? medicalCase.failure() : noVeterinarianFailure();
            emitState(next);
            co_return;
        }
        readCase = medicalCase.data();
    }

    next = state();
    next.dailyCases = dailyCasesOf(m_entries, m_dayText);
    const QHash<DailyCaseKey, qsizetype> ranks = ranksOf(next.dailyCases);
    QList<GroupedMedicalTreatments>& groups = next.groupedMedicalTreatments;
    for (GroupedMedicalTreatments& group : groups) {
        group.medicalTreatments.removeIf(
            [&id](const MedicalTreatmentRecord& record) { return record.medicalTreatment.id == id; });
    }
    auto target = std::find_if(groups.begin(), groups.end(),
                               [&freshKey](const GroupedMedicalTreatments& group) { return keyOf(group) == freshKey; });
    if (target == groups.end()) {
        GroupedMedicalTreatments made;
        if (const auto sameCase = caseOf(groups); sameCase != groups.cend()) {
            made.medicalCase = sameCase->medicalCase;
            made.veterinarian = sameCase->veterinarian;
        } else if (readCase) {
            made.medicalCase = readCase->medicalCase;
            made.veterinarian = readCase->veterinarian;
        } else {
            // The case's last shown day went while the case was read: read again with the rest.
            co_await reload();
            co_return;
        }
        made.day = freshKey.day;
        groups.append(std::move(made));
        target = std::prev(groups.end());
    }
    target->medicalTreatments.append(fresh);
    sortNewestFirst(target->medicalTreatments);
    // A day left without treatments goes (a group none of whose treatments could be read stays).
    groups.removeIf([&ranks](const GroupedMedicalTreatments& group) { return !ranks.contains(keyOf(group)); });
    std::stable_sort(groups.begin(), groups.end(),
                     [&ranks](const auto& a, const auto& b) { return ranks.value(keyOf(a)) < ranks.value(keyOf(b)); });
    emitState(next);
}

QCoro::Task<> MedicalTreatmentsCubit::reload()
{
    if (isClosed()) {
        co_return;
    }
    if (!m_source || !state().hasAllTreatmentsLoaded) {
        co_await init();
        co_return;
    }
    co_await loadInSteps([this](const LoadRun& run) { return readAgain(run); });
}

QCoro::Task<> MedicalTreatmentsCubit::readAgain(LoadRun run)
{
    const auto source = m_source;
    const auto keepListWith = [this](FailurePtr failure) {
        MedicalTreatmentsState next = state();
        next.failure = std::move(failure);
        emitState(next);
    };
    auto entriesRead = run.begin([&] { return source->readTreatmentEntries(m_patientId); });
    const Result<QList<PatientTreatmentEntry>> entries = co_await run.read(std::move(entriesRead));
    if (entries.isFailure()) {
        keepListWith(entries.failure());
        co_return;
    }
    const QList<DailyCase> dailyCases = dailyCasesOf(entries.data(), m_dayText);
    QList<PatientTreatmentEntry> listed = entries.data();
    QList<GroupedMedicalTreatments> groups;
    for (const DailyCase& daily : dailyCases) {
        auto groupRead = run.begin(
            [&] { return getGroupedMedicalTreatmentsForDay(daily.key.caseId, daily.key.day, daily.treatmentIds); });
        const Result<GroupedMedicalTreatments> group = co_await run.read(std::move(groupRead));
        if (group.isFailure()) {
            keepListWith(group.failure());
            co_return;
        }
        groups.append(group.data());
    }
    MedicalTreatmentsState next = state();
    for (GroupedMedicalTreatments& group : groups) {
        const auto old =
            std::find_if(next.groupedMedicalTreatments.cbegin(), next.groupedMedicalTreatments.cend(),
                         [&group](const GroupedMedicalTreatments& shown) { return readsAsBefore(shown, group); });
        if (old != next.groupedMedicalTreatments.cend()) {
            group = *old;
        }
    }
    m_entries = std::move(listed);
    next.dailyCases = dailyCases;
    next.groupedMedicalTreatments = std::move(groups);
    next.isLoading = false;
    next.hasAllTreatmentsLoaded = true;
    emitState(next);
}

void MedicalTreatmentsCubit::setActiveTreatmentId(std::optional<MedicalTreatmentId> id)
{
    MedicalTreatmentsState next = state();
    next.activeTreatmentId = std::move(id);
    emitState(next);
}

void MedicalTreatmentsCubit::setScrollToTreatmentId(std::optional<MedicalTreatmentId> id)
{
    MedicalTreatmentsState next = state();
    next.scrollToTreatmentId = std::move(id);
    emitState(next);
}

void MedicalTreatmentsCubit::addStickyCase(StickyCaseInfo info)
{
    MedicalTreatmentsState next = state();
    next.stickyCases.append(std::move(info));
    emitState(next);
}

void MedicalTreatmentsCubit::pinThrough(qsizetype index)
{
    const QList<GroupedMedicalTreatments>& groups = state().groupedMedicalTreatments;
    if (groups.isEmpty()) {
        return;
    }
    index = std::clamp<qsizetype>(index, 0, groups.size() - 1);
    QList<StickyCaseInfo> pinned;
    pinned.reserve(index + 1);
    for (qsizetype i = 0; i <= index; ++i) {
        const GroupedMedicalTreatments& group = groups.at(i);
        pinned.append(StickyCaseInfo{group.day, group.medicalCase, group.veterinarian});
    }
    if (pinned == state().stickyCases) {
        return;
    }
    MedicalTreatmentsState next = state();
    next.stickyCases = std::move(pinned);
    emitState(next);
}

void MedicalTreatmentsCubit::removeStickyCase()
{
    if (state().stickyCases.isEmpty()) {
        return;
    }
    MedicalTreatmentsState next = state();
    next.stickyCases.removeLast();
    emitState(next);
}

} // namespace movra
