/*
 * Gives the timeline tests a source they can script and a way to stop its reads halfway. A test
 * fills the tables with the add methods and may place a Hold on a key before the read it wants to
 * stop. The table-backed reads log their key, wait if that key has a hold, and only then look up
 * the answer. Releasing the hold resumes the waiting coroutines inside the release call, so the
 * test can compare the state before and after it.
 */
#pragma once

#include "core/components/features/treatment_timeline/treatment_timeline_source.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QHash>
#include <QStringList>

#include <coroutine>
#include <memory>
#include <vector>

namespace movra::timeline_testing {

// Holds the calls that wait on it until the test releases them.
class Hold
{
public:
    // Suspends the caller unless the hold is already open; after release, a later wait passes
    // straight through.
    struct Awaiter
    {
        // A plain pointer back to the Hold, which therefore has to outlive the coroutines waiting
        // on it.
        Hold* hold;
        bool await_ready() const noexcept { return hold->m_open; }
        void await_suspend(std::coroutine_handle<> waiter) { hold->m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }
    void release()
    {
        // Opened before anything is resumed, so a coroutine that waits again on this hold while it
        // runs does not suspend a second time.
        m_open = true;
        // Moved out first, because resumed code may reach this hold again and must not change the
        // vector being looped over.
        auto waiters = std::move(m_waiters);
        for (auto waiter : waiters) {
            waiter.resume();
        }
    }
    bool hasWaiters() const { return !m_waiters.empty(); }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// The code is the same for each failure made here, so tests tell failures apart by their message.
inline FailurePtr failure(const QString& message)
{
    return makeFailure<UnknownFailure>(500, message);
}

inline std::shared_ptr<const MovraUserHuman> person(const QString& id, const QString& first)
{
    HumanUserData data;
    data.firstName = first;
    data.lastName = QStringLiteral("Vet");
    return std::make_shared<const MovraUserHuman>(UniqueId(QStringLiteral("b2c-") + id), UserId(id),
                                                  id + QStringLiteral("@practice.example"), data, LegalData{});
}

inline MedicalCase medicalCase(const QString& id, MedicalCaseStatus state = MedicalCaseStatus::opened)
{
    MedicalCase c;
    c.id = MedicalCaseId(id);
    c.reason = QStringLiteral("Reason of ") + id;
    c.state = state;
    return c;
}

inline MedicalTreatment treatment(
    const QString& id, const QString& caseId, DateTime date,
    MedicalTreatmentDetailedType type = MedicalTreatmentDetailedType::pointOfCareLabUnknown)
{
    MedicalTreatment t;
    t.id = MedicalTreatmentId(id);
    t.medicalCaseId = MedicalCaseId(caseId);
    t.treatmentDateUtc = date;
    t.detailedType = type;
    t.reason = QStringLiteral("Treatment ") + id;
    return t;
}

// Answers from tables the test fills; a call whose key has a hold waits for its release.
// Keys: "entries", "case:<id>", "treatment:<id>".
class FakeTimelineSource final : public TreatmentTimelineSource
{
public:
    // Starts as a successful empty list, which is the case of a patient without treatments.
    Result<QList<PatientTreatmentEntry>> entries = Result<QList<PatientTreatmentEntry>>::success({});
    // Keyed by the bare identifier, such as "c1", whereas holds and calls use the prefixed form
    // "case:c1". An identifier that is not in the table makes the read fail, so removing one
    // simulates a failing read.
    QHash<QString, Result<MedicalCaseRecord>> cases;
    QHash<QString, Result<MedicalTreatmentRecord>> treatments;
    // Shared with the waiting coroutines, so clearing this table frees later calls but does not
    // resume those already waiting.
    QHash<QString, std::shared_ptr<Hold>> holds;
    // Filled in call order, including reads that are still waiting on a hold.
    QStringList calls;
    // Null means both PDF calls succeed with an empty document.
    FailurePtr pdfFailure;

    // Set it before the call that should wait, since the lookup happens once, when the call is
    // made. A second hold for the same key replaces the first for later calls only.
    std::shared_ptr<Hold> hold(const QString& key)
    {
        auto h = std::make_shared<Hold>();
        holds.insert(key, h);
        return h;
    }

    // A case with its veterinarian, and one record per treatment with the case.
    void addCase(const MedicalCase& c,
                 std::shared_ptr<const MovraUserHuman> vet = person(QStringLiteral("vet"), QStringLiteral("Ada")))
    {
        MedicalCaseRecord record;
        record.medicalCase = c;
        record.veterinarian = std::move(vet);
        cases.insert(c.id.value(), Result<MedicalCaseRecord>::success(record));
    }
    // Replaces the record stored under the same identifier, which is how a test changes a
    // treatment. The entry list is not touched and keeps the old case and date.
    void addTreatment(const MedicalTreatment& t, std::optional<MedicalCase> c = std::nullopt)
    {
        MedicalTreatmentRecord record;
        record.medicalTreatment = t;
        record.medicalCase = c;
        record.veterinarian = person(QStringLiteral("orderer"), QStringLiteral("Bea"));
        treatments.insert(t.id.value(), Result<MedicalTreatmentRecord>::success(record));
    }
    void addEntry(const MedicalTreatment& t)
    {
        // data() is read on success only; after a failed list, the new entry starts a fresh one.
        QList<PatientTreatmentEntry> list = entries.isFailure() ? QList<PatientTreatmentEntry>{} : entries.data();
        list.append(PatientTreatmentEntry{t.medicalCaseId, t.treatmentDateUtc, t.id});
        entries = Result<QList<PatientTreatmentEntry>>::success(list);
    }

    QCoro::Task<Result<QList<PatientTreatmentEntry>>> readTreatmentEntries(PatientId) override
    {
        co_await waitFor(QStringLiteral("entries"));
        // A copy: the promise would move out of a member.
        Result<QList<PatientTreatmentEntry>> answer = entries;
        co_return answer;
    }
    QCoro::Task<Result<MedicalCaseRecord>> readMedicalCase(MedicalCaseId id) override
    {
        const QString key = QStringLiteral("case:") + id.value();
        co_await waitFor(key);
        // Looked up after the wait, so a record changed or removed during the hold affects this
        // answer.
        co_return cases.value(id.value(), Result<MedicalCaseRecord>::failure(failure(QStringLiteral("no case"))));
    }
    QCoro::Task<Result<MedicalTreatmentRecord>> readMedicalTreatment(MedicalTreatmentId id) override
    {
        const QString key = QStringLiteral("treatment:") + id.value();
        co_await waitFor(key);
        co_return treatments.value(id.value(),
                                   Result<MedicalTreatmentRecord>::failure(failure(QStringLiteral("no treatment"))));
    }
    QCoro::Task<Result<bool>> markMedicalTreatmentAsRead(MedicalTreatmentId id) override
    {
        // Logged under "read:", apart from the "treatment:" key of a normal read. The call then
        // fails on purpose, without looking at holds.
        calls.append(QStringLiteral("read:") + id.value());
        co_return Result<bool>::failure(failure(QStringLiteral("ignored")));
    }
    QCoro::Task<Result<ExternalLabPDF>> openLabResultPdf(QString languageCode, MedicalTreatmentId id) override
    {
        calls.append(QStringLiteral("resultPdf:") + languageCode + QLatin1Char(':') + id.value());
        co_return pdfAnswer();
    }
    QCoro::Task<Result<ExternalLabPDF>> openLabOrderPdf(QString languageCode, MedicalTreatmentId id) override
    {
        calls.append(QStringLiteral("orderPdf:") + languageCode + QLatin1Char(':') + id.value());
        co_return pdfAnswer();
    }

    // Counts exact matches, so "case:c2" does not include "case:c21".
    int callCount(const QString& key) const { return static_cast<int>(calls.count(key)); }

private:
    Result<ExternalLabPDF> pdfAnswer() const
    {
        return pdfFailure ? Result<ExternalLabPDF>::failure(pdfFailure) : Result<ExternalLabPDF>::success({});
    }
    // Takes the key by value, so the coroutine frame owns it while suspended.
    QCoro::Task<> waitFor(QString key)
    {
        calls.append(key);
        // The local shared pointer keeps the Hold alive during the wait, even if the test clears
        // the holds table meanwhile.
        if (auto h = holds.value(key)) {
            co_await h->wait();
        }
    }
};

} // namespace movra::timeline_testing
