#pragma once

#include "core/components/bloc/state_holder.h"
#include "core/components/features/change_stream/change_stream_state.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "tests/core/components/bloc/manual_event.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

namespace movra::testing_customers {

// Turns a call the test did not plan for into an ordinary failed result, so it surfaces through
// the caller's error handling. Script also falls back on it for identifiers without answers.
template<class T>
Result<T> unused()
{
    return Result<T>::failure(makeFailure<UnknownFailure>(500, QStringLiteral("not used here")));
}

// Signature carries its own parameter list and const. Commas inside its parentheses do not split
// the macro arguments, but a Type with a bare top-level comma would.
#define MOVRA_UNUSED(Type, Signature) \
    QCoro::Task<Result<Type>> Signature override { co_return unused<Type>(); }

inline FailurePtr notFound()
{
    return std::make_shared<const GrpcEntityNotFoundFailure>(5, QStringLiteral("gone"));
}

// Uses the general failure type, unlike notFound(), so code that branches on the failure's type
// can tell the two apart.
inline FailurePtr serverDown()
{
    return std::make_shared<const GrpcFailure>(14, QStringLiteral("down"), QStringLiteral("error_unavailable"));
}

inline PatientOwnerPtr owner(const QString& id, QList<TypedAnimalId> animals = {},
                             const QString& lastName = QStringLiteral("Novak"))
{
    PatientOwnerBuildArguments o;
    o.id = PatientOwnerId(id);
    o.firstName = QStringLiteral("Jana");
    o.lastName = lastName;
    o.animalIds = std::move(animals);
    return PatientOwner::build(o);
}

// The owner is always "o-1", so a test that needs the two linked must build its owner with that
// id. The fixed date keeps the result independent of the clock.
inline PatientPtr animal(const QString& id, const QString& name = QStringLiteral("Bello"))
{
    PatientBuildArguments p;
    p.id = PatientId(id);
    p.patientOwnerId = PatientOwnerId(QStringLiteral("o-1"));
    p.name = name;
    return Patient::build(p, DateTime::utc(2026, 1, 1));
}

inline TypedAnimalId animalId(const QString& id)
{
    return TypedAnimalId(id, false);
}

// One scripted answer; when `gate` is given the answer waits until the test sets it.
template<class T>
struct Scripted
{
    Result<T> answer;
    std::optional<testing::ManualEvent> gate;
};

// Takes its argument by value because the coroutine may suspend at the gate after next() has
// returned, and a reference to next()'s local would then dangle.
template<class T>
QCoro::Task<Result<T>> answerOf(Scripted<T> scripted)
{
    if (scripted.gate) {
        co_await *scripted.gate;
    }
    co_return scripted.answer;
}

// Answers per identifier, in order; the last answer repeats.
template<class T>
class Script
{
public:
    void add(const QString& id, Result<T> answer, std::optional<testing::ManualEvent> gate = std::nullopt)
    {
        m_answers[id].append(Scripted<T>{std::move(answer), std::move(gate)});
    }
    // This is a plain function, not a coroutine: the call is logged and its answer chosen before
    // the task is returned. Overlapping reads therefore get answers in call order, even if an
    // earlier one is still waiting at its gate.
    QCoro::Task<Result<T>> next(const QString& id)
    {
        m_calls.append(id);
        QList<Scripted<T>>& answers = m_answers[id];
        if (answers.isEmpty()) {
            return answerOf(Scripted<T>{unused<T>(), std::nullopt});
        }
        // With answers A and B queued, the first call removes A, and the second and later calls
        // copy B, which stays in the list.
        Scripted<T> scripted = answers.size() > 1 ? answers.takeFirst() : answers.first();
        return answerOf(std::move(scripted));
    }
    const QStringList& calls() const { return m_calls; }

private:
    QHash<QString, QList<Scripted<T>>> m_answers;
    QStringList m_calls;
};

class FakeOwners final : public PatientOwnerRepository
{
public:
    // Mutable because the const overrides must still consume answers and log calls.
    mutable Script<PatientOwnerPtr> reads;
    QList<PatientOwnerId> all;
    mutable QList<int> pagesRead;
    mutable QList<PatientOwnerId> pageForIdCalls;

    QCoro::Task<Result<PatientOwnerPtr>> read(PatientOwnerId id) const override { return reads.next(id.value()); }
    QCoro::Task<Result<PatientOwnerPage>> readAllIds(int page, int pageSize) const override
    {
        pagesRead.append(page);
        PatientOwnerPage result;
        result.page = page;
        result.pageSize = pageSize;
        // Pages count from 1: with five ids and a page size of 2, page 3 starts at offset 4 and
        // holds one id. A page past the end is an empty success.
        result.ids = all.mid((page - 1) * pageSize, pageSize);
        co_return Result<PatientOwnerPage>::success(result);
    }
    QCoro::Task<Result<PatientOwnerPage>> findPageForId(PatientOwnerId id, int pageSize) const override
    {
        pageForIdCalls.append(id);
        const int index = int(all.indexOf(id));
        // An id at index 4 with page size 2 lands on page 3. An unknown id gives index -1 and
        // yields page 1 as a success, so callers must check whether the id is really in the page.
        // The page size must not be zero.
        const int page = index < 0 ? 1 : index / pageSize + 1;
        PatientOwnerPage result;
        result.page = page;
        result.pageSize = pageSize;
        result.ids = all.mid((page - 1) * pageSize, pageSize);
        co_return Result<PatientOwnerPage>::success(result);
    }
    MOVRA_UNUSED(PatientOwnerId, create(PatientOwnerPtr) const)
    MOVRA_UNUSED(PatientOwnerId, update(PatientOwnerPtr) const)
    MOVRA_UNUSED(void, remove(PatientOwnerPtr) const)
};

class FakePatients final : public PatientRepository
{
public:
    mutable Script<PatientPtr> reads;

    // Only the id's value selects the script, so the flag that animalId() sets to false plays no
    // part in the lookup.
    QCoro::Task<Result<PatientPtr>> read(TypedAnimalId id) const override { return reads.next(id.value()); }
    MOVRA_UNUSED(PatientId, create(PatientPtr) const)
    MOVRA_UNUSED(PatientId, update(PatientPtr) const)
    MOVRA_UNUSED(void, remove(PatientId) const)
};

// Field order matters, as FakeSearch fills it by position. The defaulted equality lets a test
// compare a whole call list at once.
struct SearchCall
{
    int page = 0;
    int pageSize = 0;
    QString query;
    bool operator==(const SearchCall&) const = default;
};

class FakeSearch final : public ElasticSearchRepository
{
public:
    // Hits are returned whatever the query says; the query is only recorded.
    QList<PatientOwnerId> ownerHits;
    QList<TestGuideId> testGuideHits;
    std::optional<FailurePtr> testGuideFailure;
    mutable QList<SearchCall> ownerCalls;
    mutable QList<SearchCall> testGuideCalls;

    QCoro::Task<Result<PatientOwnerPage>> searchPatientOwner(int page, int pageSize, QString query) const override
    {
        ownerCalls.append({page, pageSize, query});
        PatientOwnerPage result;
        result.page = page;
        result.pageSize = pageSize;
        result.ids = ownerHits.mid((page - 1) * pageSize, pageSize);
        co_return Result<PatientOwnerPage>::success(result);
    }
    QCoro::Task<Result<TestGuidePage>> searchTestGuides(int page, int pageSize, QString query) const override
    {
        // Logged before the failure check, so failed searches count as calls too. The failure
        // applies to each search until the test resets it.
        testGuideCalls.append({page, pageSize, query});
        if (testGuideFailure) {
            co_return Result<TestGuidePage>::failure(*testGuideFailure);
        }
        TestGuidePage result;
        result.page = page;
        result.pageSize = pageSize;
        result.ids = testGuideHits.mid((page - 1) * pageSize, pageSize);
        co_return Result<TestGuidePage>::success(result);
    }
    MOVRA_UNUSED(MedicalCasePage, searchMedicalCases(int, int, QString) const)
    MOVRA_UNUSED(MedicalCasePage, searchMedicalCasesForPatient(int, int, PatientId, QString) const)
};

// The application's change stream, fed by hand.
class TestChangeStream final : public Cubit<ChangeStreamState>
{
public:
    TestChangeStream() : Cubit<ChangeStreamState>(ChangeStreamState::initial()) {}

    template<class Id>
    void publish(Id id, ChangeType type, ChangedBy by = ChangedBy::otherClient,
                 StreamType streamType = StreamType::patientOwner)
    {
        // Starts from the current state, so fields not set here carry over between events.
        ChangeStreamState next = state();
        next.isStarted = true;
        next.changeEvent = ChangeEvent::of(std::move(id), type, QStringLiteral("client"), by,
                                           DateTime::utc(2026, 3, 1, 10, 0, ++m_seconds), streamType);
        emitState(std::move(next));
    }

private:
    int m_seconds = 0;
};

#undef MOVRA_UNUSED

} // namespace movra::testing_customers
