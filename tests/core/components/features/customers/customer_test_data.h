#pragma once

// Sample customers and animals, and the shared repository fakes answering them per identifier,
// each answer held back until the test lets it go where it says so.

#include "testing/fakes/fake_elastic_search_repository.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"
#include "testing/fakes/test_change_stream.h"
#include "tests/core/bloc/manual_event.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

namespace movra::testing_customers {

template<class T>
Result<T> unused()
{
    return Result<T>::failure(makeFailure<UnknownFailure>(500, QStringLiteral("not used here")));
}

inline FailurePtr notFound()
{
    return std::make_shared<const GrpcEntityNotFoundFailure>(5, QStringLiteral("gone"));
}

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
    // Two overloads rather than a defaulted optional gate: GCC 12 takes the defaulted temporary
    // for uninitialised when the call is inlined.
    void add(const QString& id, Result<T> answer) { m_answers[id].append(Scripted<T>{std::move(answer), {}}); }
    void add(const QString& id, Result<T> answer, testing::ManualEvent gate)
    {
        m_answers[id].append(Scripted<T>{std::move(answer), std::move(gate)});
    }
    QCoro::Task<Result<T>> next(const QString& id)
    {
        m_calls.append(id);
        QList<Scripted<T>>& answers = m_answers[id];
        if (answers.isEmpty()) {
            return answerOf(Scripted<T>{unused<T>(), std::nullopt});
        }
        Scripted<T> scripted = answers.size() > 1 ? answers.takeFirst() : answers.first();
        return answerOf(std::move(scripted));
    }
    const QStringList& calls() const { return m_calls; }

private:
    QHash<QString, QList<Scripted<T>>> m_answers;
    QStringList m_calls;
};

// Customers read per identifier from `reads` and listed in pages of `all`.
class ScriptedOwners final : public testing::FakePatientOwnerRepository
{
public:
    ScriptedOwners()
    {
        onRead.runs([this](const PatientOwnerId& id) { return reads.next(id.value()); });
        onReadAllIds.answersWith([this](int page, int pageSize) { return pageOf(page, pageSize); });
        onFindPageForId.answersWith([this](const PatientOwnerId& id, int pageSize) {
            const int index = int(all.indexOf(id));
            return pageOf(index < 0 ? 1 : index / pageSize + 1, pageSize);
        });
    }

    Script<PatientOwnerPtr> reads;
    QList<PatientOwnerId> all;

private:
    Result<PatientOwnerPage> pageOf(int page, int pageSize) const
    {
        PatientOwnerPage result;
        result.page = page;
        result.pageSize = pageSize;
        result.ids = all.mid((page - 1) * pageSize, pageSize);
        return Result<PatientOwnerPage>::success(result);
    }
};

// Animals read per identifier from `reads`.
class ScriptedPatients final : public testing::FakePatientRepository
{
public:
    ScriptedPatients()
    {
        onRead.runs([this](const TypedAnimalId& id) { return reads.next(id.value()); });
    }

    Script<PatientPtr> reads;
};

// A search that finds the given customers and test guides, in pages.
class ScriptedSearch final : public testing::FakeElasticSearchRepository
{
public:
    ScriptedSearch()
    {
        onSearchPatientOwner.answersWith([this](int page, int pageSize, const QString&) {
            PatientOwnerPage result;
            result.page = page;
            result.pageSize = pageSize;
            result.ids = ownerHits.mid((page - 1) * pageSize, pageSize);
            return Result<PatientOwnerPage>::success(result);
        });
        onSearchTestGuides.answersWith([this](int page, int pageSize, const QString&) {
            if (testGuideFailure) {
                return Result<TestGuidePage>::failure(*testGuideFailure);
            }
            TestGuidePage result;
            result.page = page;
            result.pageSize = pageSize;
            result.ids = testGuideHits.mid((page - 1) * pageSize, pageSize);
            return Result<TestGuidePage>::success(result);
        });
    }

    QList<PatientOwnerId> ownerHits;
    QList<TestGuideId> testGuideHits;
    std::optional<FailurePtr> testGuideFailure;
};

using testing::TestChangeStream;

} // namespace movra::testing_customers
