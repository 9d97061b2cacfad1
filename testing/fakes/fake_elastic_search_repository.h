/*
 * Stands in for the search repository in tests: a search forwards its arguments to its own
 * FakeCall, which records them, picks the scripted answer and returns the task the caller awaits.
 * The searches are const and can still record, because a FakeCall keeps its state behind a shared
 * pointer. Scripting has to come before the search, since the answer is chosen when the call is
 * made.
 */
#pragma once

// Full-text searches, each call scriptable and recorded.

#include "core/repositories/search/domain/elastic_search_repository.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeElasticSearchRepository : public ElasticSearchRepository
{
public:
    FakeCall<PatientOwnerPage, int, int, QString> onSearchPatientOwner{
        QStringLiteral("ElasticSearchRepository::searchPatientOwner")};
    FakeCall<MedicalCasePage, int, int, QString> onSearchMedicalCases{
        QStringLiteral("ElasticSearchRepository::searchMedicalCases")};
    // The patient sits between the paging and the query, so arguments<2>() gives patient ids here
    // but the query texts for the other three searches.
    FakeCall<MedicalCasePage, int, int, PatientId, QString> onSearchMedicalCasesForPatient{
        QStringLiteral("ElasticSearchRepository::searchMedicalCasesForPatient")};
    FakeCall<TestGuidePage, int, int, QString> onSearchTestGuides{
        QStringLiteral("ElasticSearchRepository::searchTestGuides")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        // A search already pending keeps the delay it was made with. For a held search the delay
        // only starts once the test has released it.
        onSearchPatientOwner.after(delay);
        onSearchMedicalCases.after(delay);
        onSearchMedicalCasesForPatient.after(delay);
        onSearchTestGuides.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const
    {
        return onSearchPatientOwner.answered() + onSearchMedicalCases.answered() +
               onSearchMedicalCasesForPatient.answered() + onSearchTestGuides.answered();
    }

    QCoro::Task<Result<PatientOwnerPage>> searchPatientOwner(int page, int pageSize, QString query) const override
    {
        return onSearchPatientOwner(std::move(page), std::move(pageSize), std::move(query));
    }
    QCoro::Task<Result<MedicalCasePage>> searchMedicalCases(int page, int pageSize, QString query) const override
    {
        return onSearchMedicalCases(std::move(page), std::move(pageSize), std::move(query));
    }
    QCoro::Task<Result<MedicalCasePage>> searchMedicalCasesForPatient(int page, int pageSize, PatientId patientId,
                                                                      QString query) const override
    {
        return onSearchMedicalCasesForPatient(std::move(page), std::move(pageSize), std::move(patientId),
                                              std::move(query));
    }
    QCoro::Task<Result<TestGuidePage>> searchTestGuides(int page, int pageSize, QString query) const override
    {
        return onSearchTestGuides(std::move(page), std::move(pageSize), std::move(query));
    }
};

} // namespace movra::testing
