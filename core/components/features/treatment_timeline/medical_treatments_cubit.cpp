#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"

#include "core/components/features/treatment_timeline/treatment_timeline_source.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "tulm_api/failures/unknown_failure.h"
#include "tulm_api/result/concurrent_reads.h"

#include <algorithm>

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

// The day groups of the entries, in the order in which each (case, day) first occurs.
QList<DailyCase> dailyCasesOf(const QList<PatientTreatmentEntry>& entries,
                              const MedicalTreatmentsCubit::DayText& dayText)
{
    QList<DailyCase> dailyCases;
    for (const PatientTreatmentEntry& entry : entries) {
        const DailyCaseKey key{entry.medicalCaseId, dayText(entry.treatmentDateUtc)};
        auto found = std::find_if(dailyCases.begin(), dailyCases.end(),
                                  [&key](const DailyCase& daily) { return daily.key == key; });
        if (found == dailyCases.end()) {
            dailyCases.append(DailyCase{key, {}});
            found = std::prev(dailyCases.end());
        }
        found->treatmentIds.append(entry.treatmentId);
    }
    return dailyCases;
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
    if (isClosed()) {
        co_return;
    }
    // A later run supersedes this one: after every wait the run checks it is still current,
    // so it never appends its groups to the newer run's list.
    const quint64 generation = ++m_generation;
    const auto current = [this, generation] { return generation == m_generation; };
    emitState(MedicalTreatmentsState{});
    if (!m_source) {
        finishLoading(noSourceFailure());
        co_return;
    }
    const auto source = m_source;

    try {
        auto entriesRead = owned([&] { return source->readTreatmentEntries(m_patientId); });
        const Result<QList<PatientTreatmentEntry>> entries = co_await guard(std::move(entriesRead));
        if (!current()) {
            co_return;
        }
        if (entries.isFailure()) {
            MedicalTreatmentsState next = state();
            next.isLoading = false;
            next.failure = entries.failure();
            emitState(next);
            co_return;
        }

        const QList<DailyCase> dailyCases = dailyCasesOf(entries.data(), m_dayText);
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
                auto startRead = owned([&] {
                    return getGroupedMedicalTreatmentsForDay(startCase.key.caseId, startCase.key.day,
                                                             startCase.treatmentIds);
                });
                const Result<GroupedMedicalTreatments> group = co_await guard(std::move(startRead));
                if (!current()) {
                    co_return;
                }
                // A group that cannot be read, or has no readable treatment, gives no target.
                if (!group.isFailure() && !group.data().medicalTreatments.isEmpty()) {
                    setScrollToTreatmentId(group.data().medicalTreatments.first().medicalTreatment.id);
                }
            }
        }

        for (qsizetype index = 0; index < dailyCases.size(); ++index) {
            const DailyCase daily = dailyCases.at(index);
            auto groupRead = owned(
                [&] { return getGroupedMedicalTreatmentsForDay(daily.key.caseId, daily.key.day, daily.treatmentIds); });
            const Result<GroupedMedicalTreatments> group = co_await guard(std::move(groupRead));
            if (!current()) {
                co_return;
            }
            if (group.isFailure()) {
                // The failure ends the loading of this and every later group: the view shows it
                // instead of waiting for ever.
                finishLoading(group.failure());
                co_return;
            }
            MedicalTreatmentsState next = state();
            if (index == 0) {
                next.stickyCases.append(
                    StickyCaseInfo{group.data().day, group.data().medicalCase, group.data().veterinarian});
            }
            next.isLoading = false;
            next.groupedMedicalTreatments.append(group.data());
            emitState(next);
        }
        finishLoading(nullptr);
    } catch (const OperationCancelled&) {
        co_return;
    }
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
    std::stable_sort(group.medicalTreatments.begin(), group.medicalTreatments.end(),
                     [](const MedicalTreatmentRecord& a, const MedicalTreatmentRecord& b) {
                         return b.medicalTreatment.compareTo(a.medicalTreatment) < 0;
                     });
    co_return R::success(std::move(group));
}

QCoro::Task<> MedicalTreatmentsCubit::refreshTreatment(MedicalTreatmentId id)
{
    if (isClosed() || !m_source) {
        co_return;
    }
    const bool known = std::any_of(state().dailyCases.begin(), state().dailyCases.end(),
                                   [&id](const DailyCase& daily) { return daily.treatmentIds.contains(id); });
    if (!known) {
        co_return;
    }
    const quint64 generation = m_generation;
    const auto source = m_source;
    Result<MedicalTreatmentRecord> result = Result<MedicalTreatmentRecord>::failure(noSourceFailure());
    try {
        auto reading = owned([&] { return source->readMedicalTreatment(id); });
        result = co_await guard(std::move(reading));
    } catch (const OperationCancelled&) {
        co_return;
    }
    // A reload started meanwhile owns the state now; this answer belongs to the old run.
    if (generation != m_generation) {
        co_return;
    }
    MedicalTreatmentsState next = state();
    if (result.isFailure()) {
        next.failure = result.failure();
        emitState(next);
        co_return;
    }
    const MedicalTreatmentRecord& fresh = result.data();
    for (GroupedMedicalTreatments& group : next.groupedMedicalTreatments) {
        for (MedicalTreatmentRecord& record : group.medicalTreatments) {
            if (record.medicalTreatment.id == fresh.medicalTreatment.id) {
                record = fresh;
            }
        }
    }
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
    const quint64 generation = ++m_generation;
    const auto current = [this, generation] { return generation == m_generation; };
    const auto source = m_source;
    const auto keepListWith = [this](FailurePtr failure) {
        MedicalTreatmentsState next = state();
        next.failure = std::move(failure);
        emitState(next);
    };
    try {
        auto entriesRead = owned([&] { return source->readTreatmentEntries(m_patientId); });
        const Result<QList<PatientTreatmentEntry>> entries = co_await guard(std::move(entriesRead));
        if (!current()) {
            co_return;
        }
        if (entries.isFailure()) {
            keepListWith(entries.failure());
            co_return;
        }
        const QList<DailyCase> dailyCases = dailyCasesOf(entries.data(), m_dayText);
        QList<GroupedMedicalTreatments> groups;
        for (const DailyCase& daily : dailyCases) {
            auto groupRead = owned(
                [&] { return getGroupedMedicalTreatmentsForDay(daily.key.caseId, daily.key.day, daily.treatmentIds); });
            const Result<GroupedMedicalTreatments> group = co_await guard(std::move(groupRead));
            if (!current()) {
                co_return;
            }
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
        next.dailyCases = dailyCases;
        next.groupedMedicalTreatments = std::move(groups);
        next.isLoading = false;
        next.hasAllTreatmentsLoaded = true;
        emitState(next);
    } catch (const OperationCancelled&) {
        co_return;
    }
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

void MedicalTreatmentsCubit::removeStickyCase()
{
    if (state().stickyCases.isEmpty()) {
        return;
    }
    MedicalTreatmentsState next = state();
    next.stickyCases.removeLast();
    emitState(next);
}

QCoro::Task<> MedicalTreatmentsCubit::resetFailure()
{
    MedicalTreatmentsState next = state();
    next.failure = nullptr;
    emitState(next);
    co_return;
}

} // namespace movra
