#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/components/use_cases/medical_treatment_use_case.h"

#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class TreatmentTimelineSource;

// Records compare by value of the treatment and case and by identity of the people read with
// them (a fresh read is a change).
bool sameRecords(const QList<MedicalTreatmentRecord>& lhs, const QList<MedicalTreatmentRecord>& rhs);

// One medical case on one day, its treatments newest first.
struct GroupedMedicalTreatments
{
    MedicalCase medicalCase;
    std::shared_ptr<const MovraUserHuman> veterinarian;
    QString day;
    QList<MedicalTreatmentRecord> medicalTreatments;

    bool operator==(const GroupedMedicalTreatments& other) const
    {
        return medicalCase == other.medicalCase && veterinarian == other.veterinarian && day == other.day &&
               sameRecords(medicalTreatments, other.medicalTreatments);
    }
};

// What the pinned header above the list names.
struct StickyCaseInfo
{
    QString day;
    MedicalCase medicalCase;
    std::shared_ptr<const MovraUserHuman> veterinarian;

    bool operator==(const StickyCaseInfo&) const = default;
};

struct DailyCaseKey
{
    MedicalCaseId caseId;
    QString day;

    bool operator==(const DailyCaseKey&) const = default;
};

inline size_t qHash(const DailyCaseKey& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.caseId.value(), key.day);
}

// The treatments of one (case, day) key. The list of them runs newest day first, whatever order
// the backend lists the treatments in; the keys of one day keep the order in which each first
// occurs in the backend's answer.
struct DailyCase
{
    DailyCaseKey key;
    QList<MedicalTreatmentId> treatmentIds;

    bool operator==(const DailyCase&) const = default;
};

struct MedicalTreatmentsState : KivoCubitBaseState
{
    MedicalTreatmentsState() { isLoading = true; }

    std::optional<MedicalTreatmentId> activeTreatmentId;
    std::optional<MedicalTreatmentId> scrollToTreatmentId;
    QList<DailyCase> dailyCases;
    QList<GroupedMedicalTreatments> groupedMedicalTreatments;
    QList<StickyCaseInfo> stickyCases;
    bool hasAllTreatmentsLoaded = false;

    bool isTreatmentActive(const MedicalTreatmentId& id) const { return activeTreatmentId && *activeTreatmentId == id; }

    bool operator==(const MedicalTreatmentsState&) const = default;
};

// The treatment timeline of one patient: reads the identifiers of all its treatments at once,
// groups them by medical case and local day, then reads the groups one after the other so the
// newest group shows as soon as it is read. Also holds the active treatment (the one Ombrix
// shows), a pending scroll target and the stack of pinned case headers.
class MedicalTreatmentsCubit : public KivoCubitBase<MedicalTreatmentsState>
{
public:
    // The day text of a treatment date; by default the current catalogue's date pattern in
    // local time.
    using DayText = std::function<QString(const DateTime&)>;

    MedicalTreatmentsCubit(std::shared_ptr<TreatmentTimelineSource> source, PatientId patientId,
                           std::optional<MedicalCaseId> medicalCaseId, QObject* parent = nullptr, DayText dayText = {});

    static QString defaultDayText(const DateTime& treatmentDateUtc);

    // (Re)loads everything; a newer run supersedes a running one.
    QCoro::Task<> init();
    // Reads one group: the case (its failure is the result) and every treatment at once;
    // treatments that cannot be read are left out.
    QCoro::Task<Result<GroupedMedicalTreatments>> getGroupedMedicalTreatmentsForDay(MedicalCaseId caseId, QString day,
                                                                                    QList<MedicalTreatmentId> ids);
    // Re-reads one treatment and replaces it wherever it is shown.
    // A treatment moved to another day or case moves to that day's group (made when it is new),
    // and a group left empty goes.
    QCoro::Task<> refreshTreatment(MedicalTreatmentId id);
    // Reads everything again while the list stays as it is, then puts the fresh groups in at
    // once; a group that reads as before stays the same, so its section is not built anew. The
    // active treatment and the pinned headers stay; a failure is kept and the list too. Before
    // the first run has finished this is a new run.
    QCoro::Task<> reload();

    void setActiveTreatmentId(std::optional<MedicalTreatmentId> id);
    void setScrollToTreatmentId(std::optional<MedicalTreatmentId> id);
    void addStickyCase(StickyCaseInfo info);
    // Pins the groups up to `index`: the stack holds the headers of the groups scrolled out of
    // view, so the last one names the group at the top. Nothing emitted when that is the stack
    // already.
    void pinThrough(qsizetype index);
    // Drops the last pinned header; nothing on an empty stack.
    void removeStickyCase();


    const std::optional<MedicalCaseId>& medicalCaseId() const { return m_medicalCaseId; }

private:
    void finishLoading(FailurePtr failure);
    // Puts a group read by the loading run in its place among the loaded ones; false when its
    // key has gone meanwhile.
    QCoro::Task<> readTimeline(LoadRun run);
    QCoro::Task<> readAgain(LoadRun run);
    QCoro::Task<> refreshIn(LoadRun run, MedicalTreatmentId id);
    bool placeReadGroup(MedicalTreatmentsState& next, GroupedMedicalTreatments group) const;
    // Where each key stands among the given ones.
    const QHash<DailyCaseKey, qsizetype>& ranksIn(const QList<DailyCase>& dailyCases) const;

    std::shared_ptr<TreatmentTimelineSource> m_source;
    PatientId m_patientId;
    std::optional<MedicalCaseId> m_medicalCaseId;
    DayText m_dayText;
    // What the backend listed, with what refreshed treatments read since: the groups are made
    // from it again when a treatment moves.
    QList<PatientTreatmentEntry> m_entries;
    // The keys ranked last and their ranks: the groups of one answer are placed one by one
    // among the same keys.
    mutable QList<DailyCase> m_rankedCases;
    mutable QHash<DailyCaseKey, qsizetype> m_ranks;
};

} // namespace movra
